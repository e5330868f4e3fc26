// BandwidthLimit: what a transfer loop reports to after each piece it moves,
// to be paced, plus an optional thread-safe log of transfer events that a
// monitoring thread may drain.
#ifndef FILE_BANDWIDTHLIMIT_BANDWIDTHLIMIT_H_
#define FILE_BANDWIDTHLIMIT_BANDWIDTHLIMIT_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"

namespace util {
class Clock;
}  // namespace util

// One transfer event; owned by whoever holds it.
struct BandwidthLimitEvent {
  int32_t context = 0;  // a BandwidthLimit::EventContext
  int32_t type = 0;     // a BandwidthLimit::EventType
  int64_t bytes = 0;
  // Time since the previous event of the same limit; zero for a start.
  absl::Duration duration;

  // "Context: copy; Type: read; Bytes: 10; Duration: 0.250000".
  std::string DebugString() const;
};

class BandwidthLimit {
 public:
  // Where an event comes from.
  enum EventContext : int32_t {
    kUnknown = 0,
    kCopy = 1,
  };
  // What happened; the bytes of an event are the start position or total
  // (kStart), the bytes moved, or the bytes asked for (kReadError).
  enum EventType : int32_t {
    kStart = 0,
    kRead = 1,
    kReadError = 2,
    kWrite = 3,
    kWriteError = 4,
  };
  using EventQueue = std::deque<std::unique_ptr<BandwidthLimitEvent>>;

  // Names of contexts and types; values outside the enumerations are
  // "unknown".
  static const char* GetEventContextName(int32_t context);
  static const char* GetEventTypeName(int32_t type);

  // Current Unix time in whole seconds.
  static int64_t Now();

  // Events are timed on `clock` (not owned; the real clock when null).
  BandwidthLimit();
  explicit BandwidthLimit(bool record_events, util::Clock* clock = nullptr);
  BandwidthLimit(const BandwidthLimit&) = delete;
  BandwidthLimit& operator=(const BandwidthLimit&) = delete;
  virtual ~BandwidthLimit();

  // Accounts `delta` bytes and returns when the transfer may go on; the
  // result is the planned wait in seconds. The base class cannot pace: fatal.
  virtual double Throttle(int64_t delta);
  // Seconds still to wait before `delta` more bytes may go. Base: fatal.
  virtual double ComputeDelay(int64_t delta);
  // Ends a transfer; the next call starts a new one. Base: nothing.
  virtual void Done() {}
  // The effective rate in bytes per second; the largest int64 means none.
  virtual int64_t bandwidth() const = 0;
  // Records an event only when the limit was made with recording on.
  virtual void AddEvent(EventContext context, EventType type, int64_t bytes);
  // The oldest recorded event, now the caller's; null when there is none or
  // nothing is recorded.
  virtual BandwidthLimitEvent* GetEvent();
  // The smaller of `rate` and the process-wide cap `copy_bwlimit` (KiB per
  // second), either read as unlimited when below 1.
  virtual int64_t CleanUpRate(int64_t rate) const;

  bool record_events() const { return record_events_; }

 protected:
  util::Clock* clock() const { return clock_; }

 private:
  util::Clock* const clock_;
  const bool record_events_;
  absl::Mutex mutex_;
  // Exists only when events are recorded.
  const std::unique_ptr<EventQueue> event_queue_ ABSL_GUARDED_BY(mutex_);
  absl::Time last_event_time_ ABSL_GUARDED_BY(mutex_);
};

#endif  // FILE_BANDWIDTHLIMIT_BANDWIDTHLIMIT_H_
