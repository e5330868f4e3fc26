// Profiling hooks of the interpreter.
#ifndef PLATFORM_TFLITE_PROFILER_H_
#define PLATFORM_TFLITE_PROFILER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tflite {
namespace profiling {

struct ProfileEvent {
  enum class EventType {
    DEFAULT = 1,
    // One per node run; metadata is the node index.
    OPERATOR_INVOKE_EVENT = 2,
  };
  std::string tag;
  EventType event_type = EventType::DEFAULT;
  int64_t event_metadata = 0;
  uint64_t begin_timestamp_us = 0;
  uint64_t end_timestamp_us = 0;
};

class Profiler {
 public:
  virtual ~Profiler() = default;
  // Returns a handle that the matching EndEvent receives.
  virtual uint32_t BeginEvent(const char* tag, ProfileEvent::EventType type,
                              int64_t event_metadata) = 0;
  virtual void EndEvent(uint32_t event_handle) = 0;
};

// Records nothing.
class NoopProfiler : public Profiler {
 public:
  uint32_t BeginEvent(const char*, ProfileEvent::EventType, int64_t) override {
    return 0;
  }
  void EndEvent(uint32_t) override {}
  std::vector<const ProfileEvent*> GetProfileEvents() const { return {}; }
};

namespace time {
// Monotonic clock in microseconds.
uint64_t NowMicros();
}  // namespace time

}  // namespace profiling

using Profiler = profiling::Profiler;

}  // namespace tflite

#endif  // PLATFORM_TFLITE_PROFILER_H_
