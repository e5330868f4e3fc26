// The flag library's own usage logger: it counts the store's operations in
// automatic counters and logs them (log source 70), and optionally the
// operations themselves (log source 69), through the shared log writer.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGER_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

class FQWInternalFlagwellFlagsProtocol;
class TQHClockProtocol;
class VANTRx_KZPPseudonymousIDStore;
class VANTRx_TQHTallyhubCounters;
namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google
namespace platform {
namespace dispatch {
class Queue;
}  // namespace dispatch
}  // namespace platform

inline constexpr int64_t kFQWFlagwellOperationLogSource = 69;
inline constexpr int64_t kFQWFlagwellCountersLogSource = 70;

// Decides whether counting happens, when counters are flushed, and logs them.
class FQWFlagwellAutoCountersDelegate {
 public:
  virtual ~FQWFlagwellAutoCountersDelegate() = default;
  virtual void logCounters(VANTRx_TQHTallyhubCounters& counters) = 0;
  virtual bool shouldLogCounters() = 0;
  virtual int64_t maxCounterCount() = 0;
};

// Counts on its own serial queue "TQHTallyhubAutoCounters" and hands the
// counters to its delegate after maxCounterCount increments, on demand and,
// with regular flushing, when the application enters the background; also
// when it terminates.
class FQWFlagwellAutoCounters
    : public std::enable_shared_from_this<FQWFlagwellAutoCounters> {
 public:
  static std::shared_ptr<FQWFlagwellAutoCounters> initWithDelegate(
      std::weak_ptr<FQWFlagwellAutoCountersDelegate> delegate,
      std::shared_ptr<TQHClockProtocol> clock, bool regularFlush);
  ~FQWFlagwellAutoCounters();
  FQWFlagwellAutoCounters(const FQWFlagwellAutoCounters&) = delete;
  FQWFlagwellAutoCounters& operator=(const FQWFlagwellAutoCounters&) = delete;

  // Returns at once; counting runs on the queue. `dimension` may be null.
  void increaseCounterWithName(absl::string_view name,
                               std::shared_ptr<const google::protobuf::MessageLite> dimension,
                               int64_t bucket, int64_t amount);
  // Runs the flush on the queue and waits for it; never call it there.
  void flushCountersToLogger();
  // On the queue only.
  void flushCountersToLoggerInternal();

  const std::shared_ptr<VANTRx_TQHTallyhubCounters>& counters() const { return counters_; }
  const std::shared_ptr<platform::dispatch::Queue>& queue() const { return queue_; }
  // On the queue only.
  int64_t totalCount() const { return total_count_; }

 private:
  FQWFlagwellAutoCounters() = default;

  std::weak_ptr<FQWFlagwellAutoCountersDelegate> delegate_;
  std::shared_ptr<VANTRx_TQHTallyhubCounters> counters_;
  std::shared_ptr<platform::dispatch::Queue> queue_;
  int64_t total_count_ = 0;
  int64_t terminate_observer_ = 0;
  int64_t background_observer_ = 0;
};

class VANTRx_FQWFlagwellLogger final
    : public FQWFlagwellAutoCountersDelegate,
      public std::enable_shared_from_this<VANTRx_FQWFlagwellLogger> {
 public:
  // No log directory: the usage-log default directory, taken on first use.
  static std::shared_ptr<VANTRx_FQWFlagwellLogger> initWithClock(
      std::shared_ptr<TQHClockProtocol> clock, absl::optional<std::string> tallyhubLogDirectory,
      std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore,
      std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags);

  void increaseCounterWithName(absl::string_view name) { increaseCounterWithName(name, 0, 1); }
  void increaseCounterWithName(absl::string_view name, int64_t bucket, int64_t amount);
  void flushCountersToLogger();
  // Only while "log_events" is true: an event of log source 69.
  void logOperationEventWithExtension(std::shared_ptr<const google::protobuf::MessageLite> message,
                                      absl::optional<int64_t> eventCode);
  void logWithLogSource(int64_t logSource,
                        std::shared_ptr<const google::protobuf::MessageLite> extension,
                        absl::optional<int64_t> eventCode);

  // One event of log source 70 per counters message; resets the counters.
  void logCounters(VANTRx_TQHTallyhubCounters& counters) override;
  // "log_counters", default true.
  bool shouldLogCounters() override;
  // "api_counters_max_count", default 200.
  int64_t maxCounterCount() override;

  // Set these before the logger is shared between threads.
  const std::shared_ptr<TQHClockProtocol>& clock() const { return clock_; }
  void setClock(std::shared_ptr<TQHClockProtocol> clock) { clock_ = std::move(clock); }
  const std::shared_ptr<VANTRx_KZPPseudonymousIDStore>& pseudonymousIDStore() const {
    return pseudonymous_id_store_;
  }
  void setPseudonymousIDStore(std::shared_ptr<VANTRx_KZPPseudonymousIDStore> store) {
    pseudonymous_id_store_ = std::move(store);
  }
  const std::shared_ptr<FQWInternalFlagwellFlagsProtocol>& flags() const { return flags_; }
  void setFlags(std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags) {
    flags_ = std::move(flags);
  }
  absl::optional<std::string> tallyhubLogDirectory();
  void setTallyhubLogDirectory(absl::optional<std::string> directory);
  const std::shared_ptr<FQWFlagwellAutoCounters>& autoCounters() const { return auto_counters_; }
  void setAutoCounters(std::shared_ptr<FQWFlagwellAutoCounters> counters) {
    auto_counters_ = std::move(counters);
  }

 private:
  VANTRx_FQWFlagwellLogger() = default;
  bool BooleanFlag(absl::string_view name, bool defaultValue);

  std::shared_ptr<TQHClockProtocol> clock_;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymous_id_store_;
  std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags_;
  std::shared_ptr<FQWFlagwellAutoCounters> auto_counters_;
  absl::Mutex directory_mutex_;
  absl::optional<std::string> tallyhub_log_directory_ ABSL_GUARDED_BY(directory_mutex_);
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGER_H_
