#include "sdk_common/telemetry/vnr_analytics_logger.h"

#include <algorithm>
#include <cmath>

#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "absl/base/const_init.h"
#include "absl/log/log.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/device_info/device_info.h"
#include "platform/device_info/random_uuid.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/telemetry_messages.h"
#include "sdk_common/telemetry/vnr_nl_analytics_logger.h"
#include "sdk_common/vnr_log.h"

std::atomic<bool> VANTRx_gIsVantorLogAggregationEnabled{true};

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
using LoggerTable = std::map<std::string, std::shared_ptr<VNRAnalyticsLogger>>;

constexpr char kFullFactoryName[] =
    "statsLoggerForContext:sdkVersion:tallyhubLogger:cinderlogTransport:loggerType:"
    "userDefaults:tfLiteVersion:processInfo:";

absl::Mutex table_mutex(absl::kConstInit);
std::atomic<bool> throttling_disabled{false};

LoggerTable& Instances() ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_mutex) {
  static LoggerTable* table = new LoggerTable();
  return *table;
}

// The class's one-time initialisation, run by its first use.
void InitialiseClass() {
  static std::once_flag once;
  std::call_once(once, [] { VNRAnalyticsLogger::setUpThirdPartyLogging(); });
}

// A version-4 UUID in its 36-character text form, from the kernel's
// strong random source.
// Drawn when the program is loaded.
const std::string* const backup_instance_id = new std::string(platform::NewRandomUUID());

std::shared_ptr<platform::UserDefaults> StandardUserDefaults() {
  // The standard store lives for the whole process.
  return std::shared_ptr<platform::UserDefaults>(&platform::UserDefaults::Standard(),
                                                 [](platform::UserDefaults*) {});
}

}  // namespace

double VNRLoggerProcessInfo::systemUptime() const { return VNRSystemUptimeSeconds(); }

std::shared_ptr<VNRAnalyticsLogger> VNRAnalyticsLogger::statsLoggerForContext(
    const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
    int64_t loggerType) {
  return statsLoggerForContext(context, sdkVersion, loggerType, "NA");
}

std::shared_ptr<VNRAnalyticsLogger> VNRAnalyticsLogger::statsLoggerForContext(
    const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
    int64_t loggerType, const std::string& tfLiteVersion) {
  auto configuration =
      std::make_shared<VANTRx_TQHTallyhubLoggerConfiguration>(VNRTelemetryLogSource);
  configuration->setAnonymous(true);
  return statsLoggerForContext(
      context, sdkVersion, VANTRx_TQHTallyhubLogger::initWithConfiguration(configuration),
      VNRCinderlogTransport::defaultTransport(), loggerType, StandardUserDefaults(),
      tfLiteVersion, std::make_shared<VNRLoggerProcessInfo>());
}

std::shared_ptr<VNRAnalyticsLogger> VNRAnalyticsLogger::statsLoggerForContext(
    const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
    const std::shared_ptr<VANTRx_TQHTallyhubLogger>& tallyhubLogger,
    const std::shared_ptr<VNRLoggingTransport>& cinderlogTransport, int64_t loggerType,
    const std::shared_ptr<platform::UserDefaults>& userDefaults) {
  return statsLoggerForContext(context, sdkVersion, tallyhubLogger, cinderlogTransport,
                               loggerType, userDefaults, "NA");
}

std::shared_ptr<VNRAnalyticsLogger> VNRAnalyticsLogger::statsLoggerForContext(
    const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
    const std::shared_ptr<VANTRx_TQHTallyhubLogger>& tallyhubLogger,
    const std::shared_ptr<VNRLoggingTransport>& cinderlogTransport, int64_t loggerType,
    const std::shared_ptr<platform::UserDefaults>& userDefaults,
    const std::string& tfLiteVersion) {
  return statsLoggerForContext(context, sdkVersion, tallyhubLogger, cinderlogTransport,
                               loggerType, userDefaults, tfLiteVersion,
                               std::make_shared<VNRLoggerProcessInfo>());
}

std::shared_ptr<VNRAnalyticsLogger> VNRAnalyticsLogger::statsLoggerForContext(
    const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
    const std::shared_ptr<VANTRx_TQHTallyhubLogger>& tallyhubLogger,
    const std::shared_ptr<VNRLoggingTransport>& cinderlogTransport, int64_t loggerType,
    const std::shared_ptr<platform::UserDefaults>& userDefaults,
    const std::string& tfLiteVersion, const std::shared_ptr<VNRProcessInfo>& processInfo) {
  InitialiseClass();
  if (context == nullptr) {
    VNRLog(VNRLogLevelWarning, 15000,
           absl::StrFormat("Input context can not be nil: %s", kFullFactoryName));
    return nullptr;
  }
  const std::string key = keyForContext(context, loggerType);
  absl::MutexLock lock(&table_mutex);
  std::shared_ptr<VNRAnalyticsLogger>& logger = Instances()[key];
  if (logger == nullptr) {
    logger = std::make_shared<VNRAnalyticsLogger>(context, sdkVersion, tallyhubLogger,
                                                  cinderlogTransport, loggerType, userDefaults,
                                                  tfLiteVersion, processInfo);
  }
  return logger;
}

std::string VNRAnalyticsLogger::keyForContext(const std::shared_ptr<VNRContext>& context,
                                              int64_t loggerType) {
  return absl::StrCat(VNRTelemetryContextName(context), "|",
                      moduleNameFromLoggerType(loggerType).value_or("(null)"));
}

absl::optional<std::string> VNRAnalyticsLogger::moduleNameFromLoggerType(int64_t loggerType) {
  switch (loggerType) {
    case 0: return std::string("commonDownloader");
    case 1: return std::string("digitalInk");
    case 2: return std::string("linkEmberly");
    case 3: return std::string("vurnDownloader");
    case 4: return std::string("naturalLanguage");
    case 5: return std::string("remoteConfig");
    case 6: return std::string("vision");
    default: return absl::nullopt;
  }
}

void VNRAnalyticsLogger::clearLoggerInstances() {
  InitialiseClass();
  LoggerTable dropped;
  absl::MutexLock lock(&table_mutex);
  dropped.swap(Instances());
}

bool VNRAnalyticsLogger::isThrottlingDisabled() { return throttling_disabled; }

void VNRAnalyticsLogger::setThrottlingDisabled(bool disabled) { throttling_disabled = disabled; }

void VNRAnalyticsLogger::setUpThirdPartyLogging() {
  static std::once_flag once;
  std::call_once(once, VNRRunThirdPartyLoggingSetUp);
}

VNRAnalyticsLogger::VNRAnalyticsLogger(const std::shared_ptr<VNRContext>& context,
                                       std::string sdkVersion,
                                       std::shared_ptr<VANTRx_TQHTallyhubLogger> tallyhubLogger,
                                       std::shared_ptr<VNRLoggingTransport> cinderlogTransport,
                                       int64_t loggerType,
                                       std::shared_ptr<platform::UserDefaults> userDefaults,
                                       std::string tfLiteVersion,
                                       std::shared_ptr<VNRProcessInfo> processInfo)
    : cinderlog_transport_(std::move(cinderlogTransport)),
      logger_type_(loggerType),
      user_defaults_(userDefaults != nullptr ? std::move(userDefaults) : StandardUserDefaults()),
      stats_enabled_key_(absl::StrFormat("com.quillon.emberly.ml.%s.%s.isStatsCollectionEnabled",
                                         moduleNameFromLoggerType(loggerType).value_or("(null)"),
                                         VNRTelemetryContextName(context))),
      app_bundle_id_(platform::BundleInfo::FrameworkBundleIdentifier()),
      app_bundle_version_(platform::BundleInfo::FrameworkBundleVersion()),
      sdk_version_(std::move(sdkVersion)),
      tf_lite_schema_version_(std::move(tfLiteVersion)),
      process_info_(processInfo != nullptr ? std::move(processInfo)
                                           : std::make_shared<VNRLoggerProcessInfo>()),
      tallyhub_logger_(std::move(tallyhubLogger)) {}

void VNRAnalyticsLogger::logEvent(const std::shared_ptr<VNRLogEvent>& event, int32_t name) {
  if (event == nullptr || !isStatsCollectionEnabled()) return;
  if (!ml_sdk::EventName_IsValid(name)) {
    LOG_FIRST_N(WARNING, 1) << "Telemetry event with unknown name " << name << " dropped.";
    return;
  }
  ml_sdk::SystemInfo* info = event->mutable_system_info();
  info->Clear();
  info->set_tflite_schema_version(tf_lite_schema_version_.empty() ? "NA"
                                                                  : tf_lite_schema_version_);
  info->set_app_id(app_bundle_id_);
  info->set_app_version(app_bundle_version_);
  info->set_ml_sdk_version(sdk_version_);
  for (const std::string& language : platform::DeviceInfo::PreferredLanguages()) {
    info->add_languages(language);
  }
  info->set_ml_sdk_instance_id(SDKInstanceID());
  info->set_is_tallyhub_client(true);
  info->set_is_standalone_vantor(true);
  event->set_event_name(static_cast<ml_sdk::EventName>(name));

  std::shared_ptr<VANTRx_TQHTallyhubLogger> logger = tallyhubLogger();
  if (logger != nullptr) {
    std::unique_ptr<VANTRx_TQHTallyhubLogEvent> log_event = logger->newEvent();
    if (log_event != nullptr) {
      log_event->setIsAnonymousLog(true);
      log_event->setExtension(*event);
      logger->log(std::move(log_event));
    }
  }
  if (isCinderlogEnabled() && cinderlog_transport_ != nullptr) {
    auto copy = std::make_shared<VNRLogEvent>(*event);
    copy->mutable_system_info()->set_is_tallyhub_client(false);
    cinderlog_transport_->transportLogEvent(copy);
  }
}

void VNRAnalyticsLogger::logThrottledEvent(const std::shared_ptr<VNRLogEvent>& event,
                                           int32_t name) {
  if (!isStatsCollectionEnabled()) return;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const double now = process_info_->systemUptime();
    auto last = log_timestamps_.find(name);
    const bool passes = last == log_timestamps_.end() || throttling_disabled ||
                        now - last->second > VNRThrottleWindowSeconds;
    if (!passes) return;
    log_timestamps_[name] = now;
  }
  logEvent(event, name);
}

void VNRAnalyticsLogger::logThrottledEvent(const std::shared_ptr<VNRLogEvent>& event,
                                           int32_t name,
                                           VNRAggregationProvider* aggregationProvider) {
  logThrottledEvent(event, name);
  if (VANTRx_gIsVantorLogAggregationEnabled) {
    aggregateOnLogEvent(event, name, aggregationProvider);
  }
}

bool VNRAnalyticsLogger::isStatsCollectionEnabled() const {
  if (!user_defaults_->HasKey(stats_enabled_key_)) return true;
  return user_defaults_->BoolForKey(stats_enabled_key_);
}

void VNRAnalyticsLogger::setStatsCollectionEnabled(bool enabled) {
  if (enabled) {
    user_defaults_->RemoveObjectForKey(stats_enabled_key_);
  } else {
    user_defaults_->SetBool(stats_enabled_key_, false);
  }
  synchronizeUserDefaults();
}

std::string VNRAnalyticsLogger::SDKInstanceID() {
  absl::optional<std::string> stored = user_defaults_->StringForKey(VNRSDKInstanceIDKey);
  if (stored.has_value() && !stored->empty()) return *stored;
  user_defaults_->SetString(VNRSDKInstanceIDKey, *backup_instance_id);
  synchronizeUserDefaults();
  return *backup_instance_id;
}

bool VNRAnalyticsLogger::isCinderlogEnabled() const {
  return logger_type_ != 0 && logger_type_ != 1 && logger_type_ != 3 && logger_type_ != 6;
}

void VNRAnalyticsLogger::aggregateOnLogEvent(const std::shared_ptr<VNRLogEvent>& event,
                                             int32_t /*name*/,
                                             VNRAggregationProvider* aggregationProvider) {
  if (event == nullptr || aggregationProvider == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const uint64_t duration = aggregationProvider->durationMsFromLogEvent(*event);
  const int32_t name = aggregationProvider->aggregationEventNameFromCommonLogEvent(*event);
  if (name == 0) {
    VNRLog(VNRLogLevelError, 15001, "Provider failed to parse aggregation event name.");
    return;
  }
  KeyMap& keys = event_name_to_durations_[name];
  std::shared_ptr<const google::protobuf::MessageLite> key =
      aggregationProvider->aggregatedLogEventKeyFromLogEvent(*event);
  if (key == nullptr) {
    VNRLog(VNRLogLevelError, 15002, "Provider failed to parse aggregation log event key.");
    return;
  }
  KeyDurations& entry = keys[valueDescriptionOfMessage(*key)];
  if (entry.key == nullptr) entry.key = key;
  entry.durations.push_back(duration);
  if (!shouldSendAggregateLogForEventName(name)) return;

  KeyMap flushed;
  flushed.swap(keys);
  for (const auto& [text, key_durations] : flushed) {
    std::unique_ptr<ml_sdk::DurationStats> stats = statisticsFromDurations(key_durations.durations);
    if (stats == nullptr) continue;
    std::shared_ptr<VNRLogEvent> aggregate = aggregationProvider->aggregatedLogEventFromLogEventKey(
        *key_durations.key, static_cast<uint32_t>(key_durations.durations.size()), *stats);
    if (aggregate != nullptr) logEvent(aggregate, aggregate->event_name());
  }
}

std::unique_ptr<ml_sdk::DurationStats> VNRAnalyticsLogger::statisticsFromDurations(
    const std::vector<uint64_t>& durations) {
  if (durations.empty()) return nullptr;
  std::vector<uint64_t> s = durations;
  std::sort(s.begin(), s.end());
  const size_t n = s.size();
  auto at = [&](double fraction) {
    return s[static_cast<size_t>(std::trunc(static_cast<double>(n) * fraction))];
  };
  uint64_t sum = 0;
  for (uint64_t d : s) sum += d;
  auto stats = std::make_unique<ml_sdk::DurationStats>();
  stats->set_min_ms(s.front());
  stats->set_max_ms(s.back());
  stats->set_first_quartile_ms(at(0.25));
  stats->set_median_ms(at(0.5));
  stats->set_third_quartile_ms(at(0.75));
  stats->set_avg_ms(sum / n);
  return stats;
}

bool VNRAnalyticsLogger::shouldSendAggregateLogForEventName(int32_t name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const double now = process_info_->systemUptime();
  auto last = event_name_to_last_aggregation_time_.find(name);
  if (last == event_name_to_last_aggregation_time_.end() ||
      now > last->second + VNRThrottleWindowSeconds) {
    event_name_to_last_aggregation_time_[name] = now;
    return true;
  }
  return false;
}

std::string VNRAnalyticsLogger::valueDescriptionOfMessage(
    const google::protobuf::MessageLite& message) {
  return absl::BytesToHexString(logs::proto::emberly::ml_sdk::DeterministicBytes(message));
}

void VNRAnalyticsLogger::synchronizeUserDefaults() { user_defaults_->Synchronize(); }

std::shared_ptr<VANTRx_TQHTallyhubLogger> VNRAnalyticsLogger::tallyhubLogger() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return tallyhub_logger_;
}

void VNRAnalyticsLogger::setTallyhubLogger(std::shared_ptr<VANTRx_TQHTallyhubLogger> logger) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  tallyhub_logger_ = std::move(logger);
}
