// The flag library's own usage logger: it counts the store's operations in
// automatic counters and logs them (log source 70), and optionally the
// operations themselves (log source 69), through the shared log writer.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGER_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_meta_logger.h"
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

inline constexpr int64_t kFQWFlagwellOperationLogSource = 69;
inline constexpr int64_t kFQWFlagwellCountersLogSource = 70;

class VANTRx_FQWFlagwellLogger final
    : public TQHTallyhubAutoCountersDelegate,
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
  const std::shared_ptr<VANTRx_TQHTallyhubAutoCounters>& autoCounters() const { return auto_counters_; }
  void setAutoCounters(std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> counters) {
    auto_counters_ = std::move(counters);
  }

 private:
  VANTRx_FQWFlagwellLogger() = default;
  bool BooleanFlag(absl::string_view name, bool defaultValue);

  std::shared_ptr<TQHClockProtocol> clock_;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymous_id_store_;
  std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags_;
  std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> auto_counters_;
  absl::Mutex directory_mutex_;
  absl::optional<std::string> tallyhub_log_directory_ ABSL_GUARDED_BY(directory_mutex_);
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGER_H_
