// Wall time as seconds since the Unix epoch in a double, and the rates of the
// cycle counter.
#ifndef BASE_WALLTIME_H_
#define BASE_WALLTIME_H_

#include <cstdint>
#include <utility>

#include "absl/time/time.h"

typedef double WallTime;

namespace base {

// Whole seconds plus the sub-second part; the infinite future and past give
// plus and minus infinity.
WallTime ToWallTime(absl::Time t);
absl::Time FromWallTime(WallTime w);

}  // namespace base

// Cycles per second of the cycle counter, and seconds per cycle.
int64_t WallTime_CPS();
double WallTime_SPC();

struct WallTimeConverter {
  // The current wall time, and the cycle counter read right after it.
  static std::pair<WallTime, int64_t> Now();
};

#endif  // BASE_WALLTIME_H_
