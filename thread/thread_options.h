// Options for starting a Thread: stack and guard sizes, FIFO real-time
// scheduling, nice level and joinability. A value type; each Thread keeps its
// own copy.
#ifndef THREAD_THREAD_OPTIONS_H_
#define THREAD_THREAD_OPTIONS_H_

#include <cstdint>

#include "absl/flags/declare.h"

// Defaults of Options::stack_size() and guard_size(), read when an Options
// object is made; 0 means the built-in size.
ABSL_DECLARE_FLAG(int32_t, default_thread_stack_size);
ABSL_DECLARE_FLAG(int32_t, default_thread_stack_guard);

namespace thread {

class Options {
 public:
  static constexpr int32_t kNormalScheduling = 1;
  static constexpr int32_t kFifoScheduling = 3;

  Options();

  // Bytes; 0 means 1,998,848.
  int64_t stack_size() const { return stack_size_; }
  void set_stack_size(int64_t bytes) { stack_size_ = bytes; }
  // Bytes; 0 means 1 MiB.
  int64_t guard_size() const { return guard_size_; }
  void set_guard_size(int64_t bytes) { guard_size_ = bytes; }
  // kNormalScheduling or kFifoScheduling.
  int32_t scheduling_policy() const { return scheduling_policy_; }
  void set_scheduling_policy(int32_t policy) { scheduling_policy_ = policy; }
  // The FIFO priority; negative means the platform's maximum minus 1.
  int32_t priority() const { return priority_; }
  void set_priority(int32_t priority) { priority_ = priority; }
  // The increment the new thread passes to nice(); 0 means no call.
  int32_t nice_level() const { return nice_level_; }
  void set_nice_level(int32_t level) { nice_level_ = level; }
  bool joinable() const { return joinable_; }
  void set_joinable(bool joinable) { joinable_ = joinable; }

 private:
  int64_t stack_size_;
  int64_t guard_size_;
  int32_t scheduling_policy_ = kNormalScheduling;
  int32_t priority_ = -1;
  int32_t nice_level_ = 0;
  bool joinable_ = false;
};

}  // namespace thread

#endif  // THREAD_THREAD_OPTIONS_H_
