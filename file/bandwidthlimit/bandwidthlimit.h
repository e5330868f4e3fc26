// BandwidthLimit: what a transfer loop reports to after each piece it moves,
// to be paced, plus an optional log of transfer events.
#ifndef FILE_BANDWIDTHLIMIT_BANDWIDTHLIMIT_H_
#define FILE_BANDWIDTHLIMIT_BANDWIDTHLIMIT_H_

#include <cstdint>

class BandwidthLimit {
 public:
  // Where an event comes from.
  enum EventContext : int32_t {
    kUnknown = 0,
    kCopy = 1,
  };
  // What happened; the bytes of an event are the start position (kStart),
  // the bytes moved, or the bytes asked for (kReadError).
  enum EventType : int32_t {
    kStart = 0,
    kRead = 1,
    kReadError = 2,
    kWrite = 3,
    kWriteError = 4,
  };

  BandwidthLimit() = default;
  explicit BandwidthLimit(bool record_events) : record_events_(record_events) {}
  BandwidthLimit(const BandwidthLimit&) = delete;
  BandwidthLimit& operator=(const BandwidthLimit&) = delete;
  virtual ~BandwidthLimit();

  // Accounts `delta` bytes and returns when the transfer may go on; the
  // result is the planned wait in seconds. The base class cannot pace: fatal.
  virtual double Throttle(int64_t delta);

  // Records an event only when the limit was made with recording on.
  virtual void AddEvent(EventContext context, EventType type, int64_t bytes);

  bool record_events() const { return record_events_; }

 private:
  const bool record_events_ = false;
};

#endif  // FILE_BANDWIDTHLIMIT_BANDWIDTHLIMIT_H_
