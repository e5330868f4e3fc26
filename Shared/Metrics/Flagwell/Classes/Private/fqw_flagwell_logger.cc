#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logger.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/Private/fqw_internal_flagwell_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"

namespace {

constexpr char kLogCountersFlag[] = "log_counters";
constexpr char kMaxCountersFlag[] = "api_counters_max_count";
constexpr char kLogEventsFlag[] = "log_events";
constexpr int64_t kDefaultMaxCounters = 200;

}  // namespace

std::shared_ptr<VANTRx_FQWFlagwellLogger> VANTRx_FQWFlagwellLogger::initWithClock(
    std::shared_ptr<TQHClockProtocol> clock, absl::optional<std::string> tallyhubLogDirectory,
    std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore,
    std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags) {
  std::shared_ptr<VANTRx_FQWFlagwellLogger> logger(new VANTRx_FQWFlagwellLogger());
  logger->clock_ = clock;
  logger->tallyhub_log_directory_ = std::move(tallyhubLogDirectory);
  logger->pseudonymous_id_store_ = std::move(pseudonymousIDStore);
  logger->flags_ = std::move(flags);
  logger->auto_counters_ = VANTRx_TQHTallyhubAutoCounters::initWithDelegate(
      std::weak_ptr<TQHTallyhubAutoCountersDelegate>(logger), std::move(clock), true);
  return logger;
}

void VANTRx_FQWFlagwellLogger::increaseCounterWithName(absl::string_view name, int64_t bucket,
                                                       int64_t amount) {
  auto_counters_->increaseCounterWithName(std::string(name), nullptr, bucket, amount);
}

void VANTRx_FQWFlagwellLogger::flushCountersToLogger() { auto_counters_->flushCountersToLogger(); }

bool VANTRx_FQWFlagwellLogger::BooleanFlag(absl::string_view name, bool defaultValue) {
  return FQWInternalFlagwellNumberFlag(flags_.get(), name, defaultValue ? 1 : 0) != 0;
}

bool VANTRx_FQWFlagwellLogger::shouldLogCounters() { return BooleanFlag(kLogCountersFlag, true); }

int64_t VANTRx_FQWFlagwellLogger::maxCounterCount() {
  return FQWInternalFlagwellNumberFlag(flags_.get(), kMaxCountersFlag, kDefaultMaxCounters);
}

void VANTRx_FQWFlagwellLogger::logOperationEventWithExtension(
    std::shared_ptr<const google::protobuf::MessageLite> message,
    absl::optional<int64_t> eventCode) {
  if (!BooleanFlag(kLogEventsFlag, false)) return;
  logWithLogSource(kFQWFlagwellOperationLogSource, std::move(message), eventCode);
}

void VANTRx_FQWFlagwellLogger::logCounters(VANTRx_TQHTallyhubCounters& counters) {
  absl::optional<VANTRx_TQHTallyhubCounters::CountersList> messages =
      counters.countersProtosAndReset(true);
  if (!messages) return;
  for (const std::shared_ptr<tallyhub::counters::Counters>& message : *messages) {
    logWithLogSource(kFQWFlagwellCountersLogSource, message, absl::nullopt);
  }
}

absl::optional<std::string> VANTRx_FQWFlagwellLogger::tallyhubLogDirectory() {
  absl::MutexLock lock(&directory_mutex_);
  return tallyhub_log_directory_;
}

void VANTRx_FQWFlagwellLogger::setTallyhubLogDirectory(absl::optional<std::string> directory) {
  absl::MutexLock lock(&directory_mutex_);
  tallyhub_log_directory_ = std::move(directory);
}

void VANTRx_FQWFlagwellLogger::logWithLogSource(
    int64_t logSource, std::shared_ptr<const google::protobuf::MessageLite> extension,
    absl::optional<int64_t> eventCode) {
  auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(logSource, false, *clock_);
  if (eventCode) event->setEventCode(static_cast<int32_t>(*eventCode));
  event->setExtension(std::move(extension));
  if (flags_ != nullptr) {
    if (VANTRx_FQWFlagwellExperimentTokens::Ptr tokens = flags_->tokens()) {
      event->addExperimentTokens(std::move(tokens));
    }
  }
  absl::optional<std::string> directory;
  {
    absl::MutexLock lock(&directory_mutex_);
    if (!tallyhub_log_directory_) {
      tallyhub_log_directory_ = VANTRx_TQHTallyhubFileUtility::defaultLogDirectory();
    }
    directory = tallyhub_log_directory_;
  }
  VANTRx_TQHLogWriter::sharedInstance().writeLog(std::move(event), pseudonymous_id_store_,
                                                 std::move(directory), clock_, {}, false,
                                                 nullptr);
}
