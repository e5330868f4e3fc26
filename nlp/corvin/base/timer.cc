#include "nlp/corvin/base/timer.h"

#include <time.h>

#include "absl/log/check.h"

namespace corvin_base {
namespace {

int64_t NowInNsec(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

void Timer::Restart() {
  is_running_ = true;
  wall_start_ = wall_last_ = NowInNsec(CLOCK_MONOTONIC);
  cpu_start_ = cpu_last_ = NowInNsec(CLOCK_THREAD_CPUTIME_ID);
}

int64_t Timer::CPUInNsec() {
  if (is_running_) cpu_last_ = NowInNsec(CLOCK_THREAD_CPUTIME_ID);
  return cpu_last_ - cpu_start_;
}

int64_t Timer::WallInNsec() {
  if (is_running_) wall_last_ = NowInNsec(CLOCK_MONOTONIC);
  return wall_last_ - wall_start_;
}

void Timer::Restart(Cycle* cycle) {
  CHECK(IsRunning());
  cycle->cpu_mark = CPUInNsec();
  cycle->wall_mark = WallInNsec();
}

void Timer::Get(Cycle* cycle) {
  CHECK(is_running_);
  cycle->cpu_nsec = CPUInNsec() - cycle->cpu_mark;
  cycle->wall_nsec = WallInNsec() - cycle->wall_mark;
}

}  // namespace corvin_base
