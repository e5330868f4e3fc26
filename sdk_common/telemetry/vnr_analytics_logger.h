// The telemetry front of the SDK services (downloads, custom models, remote
// configuration): fills in an event's system information, honours the
// per-module statistics switch, throttles or aggregates, and hands events
// to the usage-log client and, for some logger types, the event transport.
// Nothing here reports failure to a caller.
#ifndef SDK_COMMON_TELEMETRY_VNR_ANALYTICS_LOGGER_H_
#define SDK_COMMON_TELEMETRY_VNR_ANALYTICS_LOGGER_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google
namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {
class DurationStats;
}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs
namespace platform {
class UserDefaults;
}  // namespace platform

// Switches aggregation on; nothing in the system writes it.
extern std::atomic<bool> VANTRx_gIsVantorLogAggregationEnabled;

inline constexpr char VNRSDKInstanceIDKey[] = "com.quillon.emberly.ml.instanceID";

class VNRProcessInfo {
 public:
  virtual ~VNRProcessInfo() = default;
  virtual double systemUptime() const = 0;
};

class VNRLoggerProcessInfo : public VNRProcessInfo {
 public:
  double systemUptime() const override;
};

// Groups like events and builds their aggregate.
class VNRAggregationProvider {
 public:
  virtual ~VNRAggregationProvider() = default;
  virtual uint64_t durationMsFromLogEvent(const VNRLogEvent& event) = 0;
  // 0 when the event cannot be mapped.
  virtual int32_t aggregationEventNameFromCommonLogEvent(const VNRLogEvent& event) = 0;
  // Null when the event has no key.
  virtual std::shared_ptr<const google::protobuf::MessageLite> aggregatedLogEventKeyFromLogEvent(
      const VNRLogEvent& event) = 0;
  virtual std::shared_ptr<VNRLogEvent> aggregatedLogEventFromLogEventKey(
      const google::protobuf::MessageLite& key, uint32_t count,
      const logs::proto::emberly::ml_sdk::DurationStats& durationStats) = 0;
};

class VNRAnalyticsLogger {
 public:
  // tfLite version "NA", anonymous usage-log logger of source 715, a new
  // event transport, the standard user defaults, the system uptime.
  static std::shared_ptr<VNRAnalyticsLogger> statsLoggerForContext(
      const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
      int64_t loggerType);
  static std::shared_ptr<VNRAnalyticsLogger> statsLoggerForContext(
      const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
      int64_t loggerType, const std::string& tfLiteVersion);
  static std::shared_ptr<VNRAnalyticsLogger> statsLoggerForContext(
      const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
      const std::shared_ptr<VANTRx_TQHTallyhubLogger>& tallyhubLogger,
      const std::shared_ptr<VNRLoggingTransport>& cinderlogTransport, int64_t loggerType,
      const std::shared_ptr<platform::UserDefaults>& userDefaults);
  static std::shared_ptr<VNRAnalyticsLogger> statsLoggerForContext(
      const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
      const std::shared_ptr<VANTRx_TQHTallyhubLogger>& tallyhubLogger,
      const std::shared_ptr<VNRLoggingTransport>& cinderlogTransport, int64_t loggerType,
      const std::shared_ptr<platform::UserDefaults>& userDefaults,
      const std::string& tfLiteVersion);
  // The full factory: one logger per (context name, module); the first
  // request for a key fixes its arguments. No context: warning 15000, none.
  static std::shared_ptr<VNRAnalyticsLogger> statsLoggerForContext(
      const std::shared_ptr<VNRContext>& context, const std::string& sdkVersion,
      const std::shared_ptr<VANTRx_TQHTallyhubLogger>& tallyhubLogger,
      const std::shared_ptr<VNRLoggingTransport>& cinderlogTransport, int64_t loggerType,
      const std::shared_ptr<platform::UserDefaults>& userDefaults,
      const std::string& tfLiteVersion, const std::shared_ptr<VNRProcessInfo>& processInfo);
  // "<context name>|<module name>" ("(null)" for a missing part).
  static std::string keyForContext(const std::shared_ptr<VNRContext>& context,
                                   int64_t loggerType);
  static absl::optional<std::string> moduleNameFromLoggerType(int64_t loggerType);
  static void clearLoggerInstances();
  static bool isThrottlingDisabled();
  static void setThrottlingDisabled(bool disabled);
  // Once per process for this class.
  static void setUpThirdPartyLogging();

  VNRAnalyticsLogger(const std::shared_ptr<VNRContext>& context, std::string sdkVersion,
                     std::shared_ptr<VANTRx_TQHTallyhubLogger> tallyhubLogger,
                     std::shared_ptr<VNRLoggingTransport> cinderlogTransport,
                     int64_t loggerType, std::shared_ptr<platform::UserDefaults> userDefaults,
                     std::string tfLiteVersion, std::shared_ptr<VNRProcessInfo> processInfo);

  // Logs at once (unless statistics collection is off). The caller's event
  // gets the system information and the name.
  void logEvent(const std::shared_ptr<VNRLogEvent>& event, int32_t name);
  // Logs unless an event of the same name passed within the last 30 s.
  void logThrottledEvent(const std::shared_ptr<VNRLogEvent>& event, int32_t name);
  // The throttled call, then aggregation through `provider`.
  void logThrottledEvent(const std::shared_ptr<VNRLogEvent>& event, int32_t name,
                         VNRAggregationProvider* aggregationProvider);

  // Kept in the user defaults under statsEnabledKey(); absent means on.
  bool isStatsCollectionEnabled() const;
  void setStatsCollectionEnabled(bool enabled);
  // The persisted instance id; an absent or empty one becomes the process's
  // backup id and is stored.
  std::string SDKInstanceID();

  bool isCinderlogEnabled() const;
  void aggregateOnLogEvent(const std::shared_ptr<VNRLogEvent>& event, int32_t name,
                           VNRAggregationProvider* aggregationProvider);
  // None for an empty list.
  static std::unique_ptr<logs::proto::emberly::ml_sdk::DurationStats> statisticsFromDurations(
      const std::vector<uint64_t>& durations);
  bool shouldSendAggregateLogForEventName(int32_t name);
  // The key's sort text: its deterministic serialisation in hexadecimal.
  static std::string valueDescriptionOfMessage(const google::protobuf::MessageLite& message);
  void synchronizeUserDefaults();

  std::shared_ptr<VANTRx_TQHTallyhubLogger> tallyhubLogger() const;
  void setTallyhubLogger(std::shared_ptr<VANTRx_TQHTallyhubLogger> logger);
  const std::shared_ptr<VNRLoggingTransport>& cinderlogTransport() const {
    return cinderlog_transport_;
  }
  int64_t loggerType() const { return logger_type_; }
  const std::string& statsEnabledKey() const { return stats_enabled_key_; }
  const std::string& appBundleID() const { return app_bundle_id_; }
  const std::string& appBundleVersion() const { return app_bundle_version_; }
  const std::string& sdkVersion() const { return sdk_version_; }
  const std::string& tfLiteSchemaVersion() const { return tf_lite_schema_version_; }

 private:
  struct KeyDurations {
    std::shared_ptr<const google::protobuf::MessageLite> key;
    std::vector<uint64_t> durations;
  };
  // Keys by their sort text, so equal contents share one entry.
  using KeyMap = std::map<std::string, KeyDurations>;

  const std::shared_ptr<VNRLoggingTransport> cinderlog_transport_;
  const int64_t logger_type_;
  const std::shared_ptr<platform::UserDefaults> user_defaults_;
  const std::string stats_enabled_key_;
  const std::string app_bundle_id_;
  const std::string app_bundle_version_;
  const std::string sdk_version_;
  const std::string tf_lite_schema_version_;
  const std::shared_ptr<VNRProcessInfo> process_info_;

  // Re-entrant: the window check runs inside the aggregation step.
  mutable std::recursive_mutex mutex_;
  std::shared_ptr<VANTRx_TQHTallyhubLogger> tallyhub_logger_;
  std::map<int32_t, double> log_timestamps_;
  std::map<int32_t, double> event_name_to_last_aggregation_time_;
  std::map<int32_t, KeyMap> event_name_to_durations_;
};

#endif  // SDK_COMMON_TELEMETRY_VNR_ANALYTICS_LOGGER_H_
