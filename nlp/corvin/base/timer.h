// The phrase decoder's CPU and wall-clock timer.
#ifndef NLP_CORVIN_BASE_TIMER_H_
#define NLP_CORVIN_BASE_TIMER_H_

#include <cstdint>

namespace corvin_base {

class Timer {
 public:
  // One timed step: its elapsed times and the clock readings it started at,
  // all in nanoseconds.
  struct Cycle {
    int64_t cpu_nsec = 0;
    int64_t wall_nsec = 0;
    int64_t cpu_mark = 0;
    int64_t wall_mark = 0;
  };
};

}  // namespace corvin_base

#endif  // NLP_CORVIN_BASE_TIMER_H_
