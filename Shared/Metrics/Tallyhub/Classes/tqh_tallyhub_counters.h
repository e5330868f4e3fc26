// Named counters split by an optional dimension and an integer bucket, kept
// in the shape of the counters message so they can be logged as events, and
// small typed handles on one named counter.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_COUNTERS_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_COUNTERS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google
namespace tallyhub {
namespace counters {
class Bucket;
class Counter;
class Counters;
}  // namespace counters
}  // namespace tallyhub
class TQHClockProtocol;

// The first 8 bytes of the MD5 of the name's bytes, read big-endian: names
// travel only as this hash.
uint64_t VANTRx_TQHTallyhubCountersRMXMetricHashForString(absl::string_view name);

class VANTRx_TQHTallyhubCounters {
 public:
  using CountersList = std::vector<std::shared_ptr<tallyhub::counters::Counters>>;

  // With the system clock.
  VANTRx_TQHTallyhubCounters();
  explicit VANTRx_TQHTallyhubCounters(std::shared_ptr<TQHClockProtocol> clock);
  ~VANTRx_TQHTallyhubCounters();
  VANTRx_TQHTallyhubCounters(const VANTRx_TQHTallyhubCounters&) = delete;
  VANTRx_TQHTallyhubCounters& operator=(const VANTRx_TQHTallyhubCounters&) = delete;

  // `dimension` may be null (no dimension).
  void incrementCounterWithName(absl::string_view name,
                                const google::protobuf::MessageLite* dimension, int64_t bucket,
                                int64_t amount);
  // A copy of the list (its elements shared with the live list), cleared
  // when `clear`; none while the list is empty.
  absl::optional<CountersList> countersProtosAndReset(bool clear);
  void reset();

  // Finders that create what is missing; callers hold no lock, these take
  // the object's lock themselves. A null dimension is no dimension.
  std::shared_ptr<tallyhub::counters::Counters> countersProtoWithDimension(
      const std::string* serializedDimension);
  tallyhub::counters::Counter* counterProtoNamed(uint64_t nameHash,
                                                 const std::string* serializedDimension);
  tallyhub::counters::Bucket* bucketProtoWithBucketKey(int64_t bucketKey, uint64_t nameHash,
                                                       const std::string* serializedDimension);
  std::string descriptionForAllCountersWithName(absl::string_view name) const {
    return std::string(name);
  }

  const std::shared_ptr<TQHClockProtocol>& clock() const { return clock_; }

 private:
  std::shared_ptr<tallyhub::counters::Counters> ElementLocked(
      const std::string* serializedDimension) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  tallyhub::counters::Bucket* BucketLocked(int64_t bucketKey, uint64_t nameHash,
                                           const std::string* serializedDimension)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  absl::Mutex mutex_;
  CountersList counters_ ABSL_GUARDED_BY(mutex_);
  const std::shared_ptr<TQHClockProtocol> clock_;
};

// What the counter and histogram handles share: a name on a counters
// object; equal handles of one class have the same counters object and an
// equal name.
class TQHTallyhubNamedCounterHandle {
 public:
  const std::string& name() const { return name_; }
  const std::shared_ptr<VANTRx_TQHTallyhubCounters>& counters() const { return counters_; }
  // The counters object's hash × 31 + the name's hash.
  size_t hash() const;

 protected:
  TQHTallyhubNamedCounterHandle(absl::string_view name,
                                std::shared_ptr<VANTRx_TQHTallyhubCounters> counters)
      : name_(name), counters_(std::move(counters)) {}
  bool SameCounter(const TQHTallyhubNamedCounterHandle& other) const {
    return counters_ == other.counters_ && name_ == other.name_;
  }
  // "<class: address, name>".
  std::string Describe(const char* className) const;

  std::string name_;
  std::shared_ptr<VANTRx_TQHTallyhubCounters> counters_;
};

// A handle on one named counter: bucket 0.
class VANTRx_TQHTallyhubCounterInstance : public TQHTallyhubNamedCounterHandle {
 public:
  VANTRx_TQHTallyhubCounterInstance(absl::string_view name,
                                    std::shared_ptr<VANTRx_TQHTallyhubCounters> counters)
      : TQHTallyhubNamedCounterHandle(name, std::move(counters)) {}

  void increment() { incrementWithDimension(nullptr, 1); }
  void incrementWithDimension(const google::protobuf::MessageLite* dimension) {
    incrementWithDimension(dimension, 1);
  }
  void incrementWithDimension(const google::protobuf::MessageLite* dimension, int64_t amount);

  bool operator==(const VANTRx_TQHTallyhubCounterInstance& other) const {
    return SameCounter(other);
  }
  std::string description() const { return Describe("VANTRx_TQHTallyhubCounterInstance"); }
};

// A handle on one named counter whose buckets are caller-given numbers.
class VANTRx_TQHTallyhubIntegerHistogram : public TQHTallyhubNamedCounterHandle {
 public:
  VANTRx_TQHTallyhubIntegerHistogram(absl::string_view name,
                                     std::shared_ptr<VANTRx_TQHTallyhubCounters> counters)
      : TQHTallyhubNamedCounterHandle(name, std::move(counters)) {}

  void incrementBucket(int64_t bucket) { incrementBucket(bucket, nullptr); }
  void incrementBucket(int64_t bucket, const google::protobuf::MessageLite* dimension);

  bool operator==(const VANTRx_TQHTallyhubIntegerHistogram& other) const {
    return SameCounter(other);
  }
  std::string description() const { return Describe("VANTRx_TQHTallyhubIntegerHistogram"); }
};

// Counts elapsed whole milliseconds of the raw monotonic clock as buckets.
// Meant for one thread; timers compare by identity.
class VANTRx_TQHTallyhubTimerHistogram {
 public:
  using RawNanosecondsFunction = uint64_t (*)();

  VANTRx_TQHTallyhubTimerHistogram(absl::string_view name,
                                   std::shared_ptr<VANTRx_TQHTallyhubCounters> counters);
  // With another raw clock (tests).
  VANTRx_TQHTallyhubTimerHistogram(absl::string_view name,
                                   std::shared_ptr<VANTRx_TQHTallyhubCounters> counters,
                                   RawNanosecondsFunction rawNanoseconds);

  // Keeps the first start time while running.
  void start();
  void cancel() { timer_running_ = false; }
  void stopAndLogTime() { stopAndLogTimeWithDimension(nullptr); }
  // Nothing unless running.
  void stopAndLogTimeWithDimension(const google::protobuf::MessageLite* dimension);
  bool isTimerRunning() const { return timer_running_; }

  // A new, stopped timer with the same name and counters.
  std::unique_ptr<VANTRx_TQHTallyhubTimerHistogram> copy() const;

  const std::string& name() const { return name_; }
  const std::shared_ptr<VANTRx_TQHTallyhubCounters>& counters() const { return counters_; }
  std::string description() const;

 private:
  double start_time_in_seconds_ = 0;
  uint64_t start_time_in_ns_ = 0;
  std::string name_;
  std::shared_ptr<VANTRx_TQHTallyhubCounters> counters_;
  bool timer_running_ = false;
  RawNanosecondsFunction raw_nanoseconds_;
};

// The platform's raw monotonic clock in nanoseconds.
uint64_t TQHRawMonotonicNanoseconds();

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_COUNTERS_H_
