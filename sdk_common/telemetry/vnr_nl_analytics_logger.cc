#include "sdk_common/telemetry/vnr_nl_analytics_logger.h"

#include <time.h>

#include <atomic>

#include "absl/base/const_init.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/device_info/device_info.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
using LoggerTable = std::map<std::string, std::shared_ptr<VNRNLAnalyticsLogger>>;

absl::Mutex table_mutex(absl::kConstInit);
std::atomic<bool> throttling_disabled{false};

LoggerTable& Instances() ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_mutex) {
  static LoggerTable* table = new LoggerTable();
  return *table;
}

absl::optional<std::string> NonEmpty(std::string value) {
  if (value.empty()) return absl::nullopt;
  return value;
}

}  // namespace

double VNRSystemUptimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::shared_ptr<VNRNLAnalyticsLogger> VNRNLAnalyticsLogger::statsLoggerForContext(
    const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
    const std::shared_ptr<VNRLoggingTransport>& loggingTransport, int64_t loggerType) {
  return statsLoggerForContext(context, sdkVersion, loggingTransport, loggerType, -1,
                               std::make_shared<VNRNLSystemClockImpl>());
}

std::shared_ptr<VNRNLAnalyticsLogger> VNRNLAnalyticsLogger::statsLoggerForContext(
    const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
    const std::shared_ptr<VNRLoggingTransport>& loggingTransport, int64_t loggerType,
    int32_t tfLiteVersion, const std::shared_ptr<VNRNLSystemClock>& systemClock) {
  const std::string key = keyForContext(context, loggerType, loggingTransport);
  absl::MutexLock lock(&table_mutex);
  std::shared_ptr<VNRNLAnalyticsLogger>& logger = Instances()[key];
  if (logger == nullptr) {
    logger = std::make_shared<VNRNLAnalyticsLogger>(loggingTransport, sdkVersion, loggerType,
                                                    tfLiteVersion, systemClock);
  }
  return logger;
}

std::string VNRNLAnalyticsLogger::keyForContext(
    const std::shared_ptr<VNRContext>& context, int64_t loggerType,
    const std::shared_ptr<VNRLoggingTransport>& loggingTransport) {
  return absl::StrCat(
      VNRTelemetryContextName(context), "|", moduleNameFromLoggerType(loggerType).value_or("(null)"),
      "|", loggingTransport != nullptr ? loggingTransport->transportClassName() : "(null)");
}

absl::optional<std::string> VNRNLAnalyticsLogger::moduleNameFromLoggerType(int64_t loggerType) {
  switch (loggerType) {
    case 0: return std::string("commonDownloader");
    case 1: return std::string("modelInterpreter");
    case 2: return std::string("naturalLanguage");
    case 3: return std::string("vision");
    default: return absl::nullopt;
  }
}

void VNRNLAnalyticsLogger::clearLoggerInstances() {
  LoggerTable dropped;
  absl::MutexLock lock(&table_mutex);
  dropped.swap(Instances());
}

bool VNRNLAnalyticsLogger::isThrottlingDisabled() { return throttling_disabled; }

void VNRNLAnalyticsLogger::setThrottlingDisabled(bool disabled) {
  throttling_disabled = disabled;
}

VNRNLAnalyticsLogger::VNRNLAnalyticsLogger(std::shared_ptr<VNRLoggingTransport> transport,
                                           std::string sdkVersion, int64_t loggerType,
                                           int32_t tfLiteVersion,
                                           std::shared_ptr<VNRNLSystemClock> systemClock)
    : tf_lite_schema_version_(tfLiteVersion),
      app_bundle_id_(NonEmpty(platform::BundleInfo::MainBundleIdentifier())),
      app_bundle_version_(NonEmpty(platform::BundleInfo::MainBundleVersion())),
      sdk_version_(std::move(sdkVersion)),
      transport_(std::move(transport)),
      logger_type_(loggerType),
      system_clock_(std::move(systemClock)) {}

void VNRNLAnalyticsLogger::logEvent(const std::shared_ptr<VNRLogEvent>& event, int32_t name) {
  if (event == nullptr) return;
  if (!ml_sdk::EventName_IsValid(name)) {
    LOG_FIRST_N(WARNING, 1) << "Telemetry event with unknown name " << name << " dropped.";
    return;
  }
  ml_sdk::SystemInfo* info = event->mutable_system_info();
  info->Clear();
  info->set_tflite_schema_version(
      tf_lite_schema_version_ < 0 ? "NA" : absl::StrCat(tf_lite_schema_version_));
  if (app_bundle_id_.has_value()) info->set_app_id(*app_bundle_id_);
  if (app_bundle_version_.has_value()) info->set_app_version(*app_bundle_version_);
  info->set_ml_sdk_version(sdk_version_);
  for (const std::string& language : platform::DeviceInfo::PreferredLanguages()) {
    info->add_languages(language);
  }
  info->set_is_standalone_vantor(true);
  event->set_event_name(static_cast<ml_sdk::EventName>(name));
  std::shared_ptr<VNRLoggingTransport> target = transport();
  if (target != nullptr) target->transportLogEvent(event);
}

void VNRNLAnalyticsLogger::logThrottledEvent(const std::shared_ptr<VNRLogEvent>& event,
                                             int32_t name) {
  {
    absl::MutexLock lock(&mutex_);
    const double now = system_clock_ != nullptr ? system_clock_->systemUpTime()
                                                : VNRSystemUptimeSeconds();
    auto last = log_timestamps_.find(name);
    const bool passes = last == log_timestamps_.end() || throttling_disabled ||
                        now - last->second > VNRThrottleWindowSeconds;
    if (!passes) return;
    log_timestamps_[name] = now;
  }
  logEvent(event, name);
}

std::shared_ptr<VNRLoggingTransport> VNRNLAnalyticsLogger::transport() const {
  absl::MutexLock lock(&mutex_);
  return transport_;
}

void VNRNLAnalyticsLogger::setTransport(std::shared_ptr<VNRLoggingTransport> transport) {
  absl::MutexLock lock(&mutex_);
  transport_ = std::move(transport);
}

int64_t VNRNLAnalyticsLogger::loggerType() const {
  absl::MutexLock lock(&mutex_);
  return logger_type_;
}

void VNRNLAnalyticsLogger::setLoggerType(int64_t loggerType) {
  absl::MutexLock lock(&mutex_);
  logger_type_ = loggerType;
}

std::shared_ptr<VNRNLSystemClock> VNRNLAnalyticsLogger::systemClock() const {
  absl::MutexLock lock(&mutex_);
  return system_clock_;
}

void VNRNLAnalyticsLogger::setSystemClock(std::shared_ptr<VNRNLSystemClock> clock) {
  absl::MutexLock lock(&mutex_);
  system_clock_ = std::move(clock);
}
