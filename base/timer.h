// Cycle-counter calibration and two scoped timers.
#ifndef BASE_TIMER_H_
#define BASE_TIMER_H_

#include <cstdint>

// The conversions of cycle-counter ticks into time units, measured once per
// process by Init(); read them only after Init() returned.
class CycleTimerRoot {
 public:
  // Calibrates on the first call; later calls return at once.
  static void Init();

  static double cycles_per_second_;
  static double seconds_per_cycle_;
  static int32_t cycles_per_ms_;
  static double ms_per_cycle_;
  static int32_t cycles_per_usec_;
  static double usec_per_cycle_;
};

// The smallest r >= 1/x with (int)(r * x) >= 1, so that a count of x ticks
// multiplied by r is never truncated below 1. Fatal for x < 1.
double InverseCeiling(int x);

// Adds the wall-clock seconds spent in its scope to *accumulator.
class ScopedWallTime {
 public:
  explicit ScopedWallTime(double* accumulator);
  ScopedWallTime(const ScopedWallTime&) = delete;
  ScopedWallTime& operator=(const ScopedWallTime&) = delete;
  ~ScopedWallTime();

 private:
  double* const accumulator_;
  const double start_;
};

// Logs "<label>: <ms> ms (elapsed)" at info when its scope took longer than
// the threshold.
class ElapsedTimer {
 public:
  ElapsedTimer(const char* label, double threshold_seconds);
  ElapsedTimer(const ElapsedTimer&) = delete;
  ElapsedTimer& operator=(const ElapsedTimer&) = delete;
  ~ElapsedTimer();

 private:
  const char* const label_;
  const double threshold_seconds_;
  const int64_t start_;  // cycle-counter tick
};

#endif  // BASE_TIMER_H_
