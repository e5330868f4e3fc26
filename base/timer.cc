#include "base/timer.h"

#include <atomic>
#include <cmath>

#include "absl/base/internal/cycleclock.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/once.h"

double CycleTimerRoot::cycles_per_second_ = 0;
double CycleTimerRoot::seconds_per_cycle_ = 0;
int32_t CycleTimerRoot::cycles_per_ms_ = 0;
double CycleTimerRoot::ms_per_cycle_ = 0;
int32_t CycleTimerRoot::cycles_per_usec_ = 0;
double CycleTimerRoot::usec_per_cycle_ = 0;

namespace {

std::atomic<uint32_t> cycle_timer_once{0};

void CalibrateCycleTimer() {
  const double cps = absl::base_internal::CycleClock::Frequency();
  CHECK_GT(cps, 0.0);
  CycleTimerRoot::cycles_per_second_ = cps;
  CycleTimerRoot::seconds_per_cycle_ = 1.0 / cps;
  CycleTimerRoot::cycles_per_ms_ = static_cast<int32_t>(cps / 1000);
  CycleTimerRoot::ms_per_cycle_ = InverseCeiling(CycleTimerRoot::cycles_per_ms_);
  CycleTimerRoot::cycles_per_usec_ = static_cast<int32_t>(cps / 1000000);
  CycleTimerRoot::usec_per_cycle_ =
      InverseCeiling(CycleTimerRoot::cycles_per_usec_);
}

double WallSeconds() {
  return absl::ToDoubleSeconds(absl::Now() - absl::UnixEpoch());
}

}  // namespace

void CycleTimerRoot::Init() {
  if (cycle_timer_once.load(std::memory_order_acquire) == kQuillonOnceDone) {
    return;
  }
  QuillonOnceInternalInit(&cycle_timer_once, &CalibrateCycleTimer, nullptr,
                          nullptr, absl::base_internal::SCHEDULE_KERNEL_ONLY);
}

double InverseCeiling(int x) {
  CHECK_GE(x, 1);
  double r = 1.0 / x;
  while (static_cast<int>(r * x) < 1) r = std::nextafter(r, 1.0);
  return r;
}

ScopedWallTime::ScopedWallTime(double* accumulator)
    : accumulator_(accumulator), start_(WallSeconds()) {}

ScopedWallTime::~ScopedWallTime() { *accumulator_ += WallSeconds() - start_; }

ElapsedTimer::ElapsedTimer(const char* label, double threshold_seconds)
    : label_(label),
      threshold_seconds_(threshold_seconds),
      start_(absl::base_internal::CycleClock::Now()) {
  CycleTimerRoot::Init();
}

ElapsedTimer::~ElapsedTimer() {
  const double elapsed =
      static_cast<double>(absl::base_internal::CycleClock::Now() - start_) *
      CycleTimerRoot::seconds_per_cycle_;
  if (elapsed > threshold_seconds_) {
    LOG(INFO) << label_ << ": " << elapsed * 1000 << " ms (elapsed)";
  }
}
