#include "file/bandwidthlimit/bandwidthlimit.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "util/time/clock.h"

ABSL_FLAG(int64_t, copy_bwlimit, 0,
          "Process-wide cap on file copies, in KiB per second; 0: no cap.");

namespace {

constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

}  // namespace

std::string BandwidthLimitEvent::DebugString() const {
  return absl::StrFormat("Context: %s; Type: %s; Bytes: %d; Duration: %f",
                         BandwidthLimit::GetEventContextName(context),
                         BandwidthLimit::GetEventTypeName(type), bytes,
                         absl::ToDoubleSeconds(duration));
}

const char* BandwidthLimit::GetEventContextName(int32_t context) {
  return context == kCopy ? "copy" : "unknown";
}

const char* BandwidthLimit::GetEventTypeName(int32_t type) {
  switch (type) {
    case kStart:
      return "start";
    case kRead:
      return "read";
    case kReadError:
      return "read error";
    case kWrite:
      return "write";
    case kWriteError:
      return "write error";
    default:
      return "unknown";
  }
}

int64_t BandwidthLimit::Now() { return absl::ToUnixMillis(absl::Now()) / 1000; }

BandwidthLimit::BandwidthLimit() : BandwidthLimit(false) {}

BandwidthLimit::BandwidthLimit(bool record_events, util::Clock* clock)
    : clock_(clock != nullptr ? clock : util::Clock::RealClock()),
      record_events_(record_events),
      event_queue_(record_events ? std::make_unique<EventQueue>() : nullptr),
      last_event_time_(clock_->TimeNow()) {}

BandwidthLimit::~BandwidthLimit() = default;

double BandwidthLimit::Throttle(int64_t delta) {
  LOG(FATAL) << "Throttle not implemented.";
  return 0;
}

double BandwidthLimit::ComputeDelay(int64_t delta) {
  LOG(FATAL) << "ComputeDelay not implemented.";
  return 0;
}

void BandwidthLimit::AddEvent(EventContext context, EventType type,
                              int64_t bytes) {
  if (!record_events_) return;
  auto event = std::make_unique<BandwidthLimitEvent>();
  event->context = context;
  event->type = type;
  event->bytes = bytes;
  absl::MutexLock lock(&mutex_);
  const absl::Time now = clock_->TimeNow();
  event->duration =
      type == kStart ? absl::ZeroDuration() : now - last_event_time_;
  last_event_time_ = now;
  event_queue_->push_back(std::move(event));
}

BandwidthLimitEvent* BandwidthLimit::GetEvent() {
  if (!record_events_) return nullptr;
  absl::MutexLock lock(&mutex_);
  if (event_queue_->empty()) return nullptr;
  BandwidthLimitEvent* event = event_queue_->front().release();
  event_queue_->pop_front();
  return event;
}

int64_t BandwidthLimit::CleanUpRate(int64_t rate) const {
  const int64_t cap_kib = absl::GetFlag(FLAGS_copy_bwlimit);
  // Saturates instead of overflowing.
  const int64_t cap = cap_kib < 1                 ? kUnlimited
                      : cap_kib > kUnlimited / 1024 ? kUnlimited
                                                    : cap_kib * 1024;
  const int64_t own = rate < 1 ? kUnlimited : rate;
  return std::min(cap, own);
}
