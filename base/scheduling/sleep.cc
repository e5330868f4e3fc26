// The sleep hook. Kept apart from the other hooks: Abseil's raw log names
// this file.
#include <errno.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/optimization.h"
#include "absl/synchronization/internal/per_thread_sem.h"
#include "absl/time/time.h"
#include "absl/types/optional.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/sync_hooks.h"

namespace {

// Raises the library's blocked-thread counter of the thread, if it has one,
// for the whole sleep.
class BlockedThreadCount {
 public:
  BlockedThreadCount()
      : counter_(absl::synchronization_internal::PerThreadSem::
                     GetThreadBlockedCounter()) {
    if (counter_ != nullptr) counter_->fetch_add(1, std::memory_order_relaxed);
  }
  ~BlockedThreadCount() {
    if (counter_ != nullptr) counter_->fetch_sub(1, std::memory_order_relaxed);
  }

 private:
  std::atomic<int>* const counter_;
};

void CountSpin(int count, const char* cause) {
  if (count == 100 || count == 1000 || count == 10000 || count == 100000) {
    ABSL_RAW_LOG(WARNING, "AbslInternalSleepFor: spinning: %d due to %s",
                 count, cause);
  }
}

void SleepChunk(absl::Duration chunk, int* interrupts, int* errors) {
  timespec remaining = absl::ToTimespec(chunk);
  while (nanosleep(&remaining, &remaining) != 0) {
    if (errno == EINTR) {
      CountSpin(++*interrupts, "interrupts");
    } else {
      CountSpin(++*errors, "errors");
      return;
    }
  }
}

}  // namespace

extern "C" void VANTRx_AbslInternalSleepFor(absl::Duration duration) {
  BlockedThreadCount blocked;
  // Shorter sleeps never involve the domain.
  absl::optional<base::scheduling::PotentiallyBlockingRegion> region;
  if (duration >= absl::Microseconds(5)) region.emplace();
  const absl::Duration max_chunk =
      absl::Seconds(std::numeric_limits<int64_t>::max());
  int interrupts = 0;
  int errors = 0;
  while (duration > absl::ZeroDuration()) {
    const absl::Duration chunk = std::min(duration, max_chunk);
    SleepChunk(chunk, &interrupts, &errors);
    duration -= chunk;
  }
}

extern "C" void ABSL_INTERNAL_C_SYMBOL(AbslInternalSleepFor)(
    absl::Duration duration) {
  VANTRx_AbslInternalSleepFor(duration);
}
