// The phrase decoder's CPU and wall-clock timer: the calling thread's CPU
// time and the monotonic clock, read together, in nanoseconds. Cycles time
// steps inside a running timer and feed the decoder's census.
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

  // Starts (or starts again) both clocks from now.
  void Restart();
  // Marks the start of a cycle; the timer must be running (fatal).
  void Restart(Cycle* cycle);
  // Closes a cycle: its times since its mark. The timer must be running
  // (fatal).
  void Get(Cycle* cycle);

  // Times since `Restart`. A running timer reads its clocks; a timer never
  // started answers 0.
  int64_t CPUInNsec();
  int64_t WallInNsec();

  bool IsRunning() const { return is_running_; }

 private:
  int64_t cpu_start_ = 0;
  int64_t cpu_last_ = 0;
  int64_t wall_start_ = 0;
  int64_t wall_last_ = 0;
  bool is_running_ = false;
};

}  // namespace corvin_base

#endif  // NLP_CORVIN_BASE_TIMER_H_
