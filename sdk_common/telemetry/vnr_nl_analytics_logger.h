// The language features' telemetry logger: fills in an event's system
// information, throttles per event name and hands the event to one
// transport.
#ifndef SDK_COMMON_TELEMETRY_VNR_NL_ANALYTICS_LOGGER_H_
#define SDK_COMMON_TELEMETRY_VNR_NL_ANALYTICS_LOGGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"

// The system's uptime in seconds.
double VNRSystemUptimeSeconds();

// Events of one name pass a throttle at most once per this many seconds.
inline constexpr double VNRThrottleWindowSeconds = 30.0;

class VNRNLSystemClock {
 public:
  virtual ~VNRNLSystemClock() = default;
  virtual double systemUpTime() const = 0;
};

class VNRNLSystemClockImpl : public VNRNLSystemClock {
 public:
  double systemUpTime() const override { return VNRSystemUptimeSeconds(); }
};

class VNRNLAnalyticsLogger {
 public:
  // tfLite version -1 (none) and the system clock.
  static std::shared_ptr<VNRNLAnalyticsLogger> statsLoggerForContext(
      const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
      const std::shared_ptr<VNRLoggingTransport>& loggingTransport, int64_t loggerType);
  // One logger per key; the first request for a key fixes its arguments.
  static std::shared_ptr<VNRNLAnalyticsLogger> statsLoggerForContext(
      const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
      const std::shared_ptr<VNRLoggingTransport>& loggingTransport, int64_t loggerType,
      int32_t tfLiteVersion, const std::shared_ptr<VNRNLSystemClock>& systemClock);
  // "<context name>|<module name>|<transport class name>"; "(null)" for a
  // missing part.
  static std::string keyForContext(const std::shared_ptr<VNRContext>& context,
                                   int64_t loggerType,
                                   const std::shared_ptr<VNRLoggingTransport>& loggingTransport);
  // 0 "commonDownloader", 1 "modelInterpreter", 2 "naturalLanguage",
  // 3 "vision"; none for any other.
  static absl::optional<std::string> moduleNameFromLoggerType(int64_t loggerType);
  static void clearLoggerInstances();
  static bool isThrottlingDisabled();
  static void setThrottlingDisabled(bool disabled);

  VNRNLAnalyticsLogger(std::shared_ptr<VNRLoggingTransport> transport, std::string sdkVersion,
                       int64_t loggerType, int32_t tfLiteVersion,
                       std::shared_ptr<VNRNLSystemClock> systemClock);

  // Sets the event's system information and name (the caller's event
  // changes) and hands it to the transport.
  void logEvent(const std::shared_ptr<VNRLogEvent>& event, int32_t name);
  // Logs unless an event of this name passed within the last 30 seconds.
  void logThrottledEvent(const std::shared_ptr<VNRLogEvent>& event, int32_t name);

  std::shared_ptr<VNRLoggingTransport> transport() const;
  void setTransport(std::shared_ptr<VNRLoggingTransport> transport);
  int64_t loggerType() const;
  void setLoggerType(int64_t loggerType);
  std::shared_ptr<VNRNLSystemClock> systemClock() const;
  void setSystemClock(std::shared_ptr<VNRNLSystemClock> clock);
  int32_t tfLiteSchemaVersion() const { return tf_lite_schema_version_; }
  const std::string& sdkVersion() const { return sdk_version_; }
  const absl::optional<std::string>& appBundleID() const { return app_bundle_id_; }
  const absl::optional<std::string>& appBundleVersion() const { return app_bundle_version_; }

 private:
  const int32_t tf_lite_schema_version_;
  const absl::optional<std::string> app_bundle_id_;
  const absl::optional<std::string> app_bundle_version_;
  const std::string sdk_version_;
  mutable absl::Mutex mutex_;
  std::shared_ptr<VNRLoggingTransport> transport_ ABSL_GUARDED_BY(mutex_);
  int64_t logger_type_ ABSL_GUARDED_BY(mutex_);
  std::map<int32_t, double> log_timestamps_ ABSL_GUARDED_BY(mutex_);
  std::shared_ptr<VNRNLSystemClock> system_clock_ ABSL_GUARDED_BY(mutex_);
};

#endif  // SDK_COMMON_TELEMETRY_VNR_NL_ANALYTICS_LOGGER_H_
