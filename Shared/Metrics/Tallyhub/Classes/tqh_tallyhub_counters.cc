#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"

#include <time.h>

#include <functional>

#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "absl/base/internal/endian.h"
#include "absl/strings/str_format.h"
#include "google/protobuf/message_lite.h"
#include "security/util/md5.h"

uint64_t VANTRx_TQHTallyhubCountersRMXMetricHashForString(absl::string_view name) {
  security::MD5 md5;
  md5.Update(name);
  const std::string digest = md5.Digest();
  return absl::big_endian::Load64(digest.data());
}

uint64_t TQHRawMonotonicNanoseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC_RAW, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

namespace {

absl::optional<std::string> SerializedDimension(const google::protobuf::MessageLite* dimension) {
  if (dimension == nullptr) return absl::nullopt;
  return dimension->SerializeAsString();
}

const std::string* DimensionPointer(const absl::optional<std::string>& dimension) {
  return dimension.has_value() ? &*dimension : nullptr;
}

}  // namespace

VANTRx_TQHTallyhubCounters::VANTRx_TQHTallyhubCounters()
    : VANTRx_TQHTallyhubCounters(VANTRx_TQHSystemClock::systemClock()) {}

VANTRx_TQHTallyhubCounters::VANTRx_TQHTallyhubCounters(std::shared_ptr<TQHClockProtocol> clock)
    : clock_(std::move(clock)) {}

VANTRx_TQHTallyhubCounters::~VANTRx_TQHTallyhubCounters() = default;

void VANTRx_TQHTallyhubCounters::incrementCounterWithName(
    absl::string_view name, const google::protobuf::MessageLite* dimension, int64_t bucket,
    int64_t amount) {
  const uint64_t name_hash = VANTRx_TQHTallyhubCountersRMXMetricHashForString(name);
  const absl::optional<std::string> serialized = SerializedDimension(dimension);
  absl::MutexLock lock(&mutex_);
  tallyhub::counters::Bucket* target = BucketLocked(bucket, name_hash, DimensionPointer(serialized));
  target->set_count(target->count() + amount);
}

absl::optional<VANTRx_TQHTallyhubCounters::CountersList>
VANTRx_TQHTallyhubCounters::countersProtosAndReset(bool clear) {
  absl::MutexLock lock(&mutex_);
  if (counters_.empty()) return absl::nullopt;
  CountersList taken = counters_;
  if (clear) counters_.clear();
  return taken;
}

void VANTRx_TQHTallyhubCounters::reset() {
  absl::MutexLock lock(&mutex_);
  counters_.clear();
}

std::shared_ptr<tallyhub::counters::Counters>
VANTRx_TQHTallyhubCounters::countersProtoWithDimension(const std::string* serializedDimension) {
  absl::MutexLock lock(&mutex_);
  return ElementLocked(serializedDimension);
}

tallyhub::counters::Counter* VANTRx_TQHTallyhubCounters::counterProtoNamed(
    uint64_t nameHash, const std::string* serializedDimension) {
  absl::MutexLock lock(&mutex_);
  tallyhub::counters::Counters* element = ElementLocked(serializedDimension).get();
  for (tallyhub::counters::Counter& counter : *element->mutable_counter()) {
    if (counter.has_hashed_name() && counter.hashed_name() == nameHash) return &counter;
  }
  tallyhub::counters::Counter* counter = element->add_counter();
  counter->set_hashed_name(nameHash);
  return counter;
}

tallyhub::counters::Bucket* VANTRx_TQHTallyhubCounters::bucketProtoWithBucketKey(
    int64_t bucketKey, uint64_t nameHash, const std::string* serializedDimension) {
  absl::MutexLock lock(&mutex_);
  return BucketLocked(bucketKey, nameHash, serializedDimension);
}

std::shared_ptr<tallyhub::counters::Counters> VANTRx_TQHTallyhubCounters::ElementLocked(
    const std::string* serializedDimension) {
  for (const std::shared_ptr<tallyhub::counters::Counters>& element : counters_) {
    if (serializedDimension == nullptr) {
      if (!element->has_dimensions_instance()) return element;
    } else if (element->has_dimensions_instance() &&
               element->dimensions_instance() == *serializedDimension) {
      return element;
    }
  }
  auto element = std::make_shared<tallyhub::counters::Counters>();
  if (serializedDimension != nullptr) element->set_dimensions_instance(*serializedDimension);
  element->set_uptime_millis(clock_->uptimeMilliseconds());
  counters_.push_back(element);
  return element;
}

tallyhub::counters::Bucket* VANTRx_TQHTallyhubCounters::BucketLocked(
    int64_t bucketKey, uint64_t nameHash, const std::string* serializedDimension) {
  tallyhub::counters::Counters* element = ElementLocked(serializedDimension).get();
  tallyhub::counters::Counter* counter = nullptr;
  for (tallyhub::counters::Counter& candidate : *element->mutable_counter()) {
    if (candidate.has_hashed_name() && candidate.hashed_name() == nameHash) {
      counter = &candidate;
      break;
    }
  }
  if (counter == nullptr) {
    counter = element->add_counter();
    counter->set_hashed_name(nameHash);
  }
  for (tallyhub::counters::Bucket& bucket : *counter->mutable_bucket()) {
    if (bucket.key() == bucketKey) return &bucket;
  }
  tallyhub::counters::Bucket* bucket = counter->add_bucket();
  bucket->set_key(bucketKey);
  bucket->set_count(0);
  return bucket;
}

namespace {

std::string HandleDescription(const char* className, const void* object,
                              const std::string& name) {
  return absl::StrFormat("<%s: %p, %s>", className, object, name);
}

}  // namespace

size_t TQHTallyhubNamedCounterHandle::hash() const {
  return std::hash<const void*>()(counters_.get()) * 31 + std::hash<std::string>()(name_);
}

std::string TQHTallyhubNamedCounterHandle::Describe(const char* className) const {
  return HandleDescription(className, this, name_);
}

void VANTRx_TQHTallyhubCounterInstance::incrementWithDimension(
    const google::protobuf::MessageLite* dimension, int64_t amount) {
  counters_->incrementCounterWithName(name_, dimension, 0, amount);
}

void VANTRx_TQHTallyhubIntegerHistogram::incrementBucket(
    int64_t bucket, const google::protobuf::MessageLite* dimension) {
  counters_->incrementCounterWithName(name_, dimension, bucket, 1);
}

VANTRx_TQHTallyhubTimerHistogram::VANTRx_TQHTallyhubTimerHistogram(
    absl::string_view name, std::shared_ptr<VANTRx_TQHTallyhubCounters> counters)
    : VANTRx_TQHTallyhubTimerHistogram(name, std::move(counters), &TQHRawMonotonicNanoseconds) {}

VANTRx_TQHTallyhubTimerHistogram::VANTRx_TQHTallyhubTimerHistogram(
    absl::string_view name, std::shared_ptr<VANTRx_TQHTallyhubCounters> counters,
    RawNanosecondsFunction rawNanoseconds)
    : name_(name), counters_(std::move(counters)), raw_nanoseconds_(rawNanoseconds) {}

void VANTRx_TQHTallyhubTimerHistogram::start() {
  if (timer_running_) return;
  start_time_in_ns_ = raw_nanoseconds_();
  timer_running_ = true;
}

void VANTRx_TQHTallyhubTimerHistogram::stopAndLogTimeWithDimension(
    const google::protobuf::MessageLite* dimension) {
  if (!timer_running_) return;
  const uint64_t elapsed_ns = raw_nanoseconds_() - start_time_in_ns_;
  counters_->incrementCounterWithName(name_, dimension,
                                      static_cast<int64_t>(elapsed_ns / 1000000u), 1);
  timer_running_ = false;
}

std::unique_ptr<VANTRx_TQHTallyhubTimerHistogram> VANTRx_TQHTallyhubTimerHistogram::copy() const {
  return std::make_unique<VANTRx_TQHTallyhubTimerHistogram>(name_, counters_, raw_nanoseconds_);
}

std::string VANTRx_TQHTallyhubTimerHistogram::description() const {
  return HandleDescription("VANTRx_TQHTallyhubTimerHistogram", this, name_);
}
