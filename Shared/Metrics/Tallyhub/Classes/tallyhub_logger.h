// The usage-log client as the SDK's telemetry reaches it: logger
// configurations, loggers, log events and the uploader. The client itself
// registers through RegisterTallyhubClient(); with none registered, loggers
// drop every event (one warning per process) and no uploader exists.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TALLYHUB_LOGGER_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TALLYHUB_LOGGER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/types/optional.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google
namespace tallyhub {
namespace wire {
class NetworkConnectionInfo;
}  // namespace wire
}  // namespace tallyhub
class TQHClockProtocol;
class TQHTallyhubAuthorizer;
class VANTRx_FQWFlagwellExperimentTokens;
class VANTRx_TQHTallyhubLogEvent;

// "No account": the obfuscated account id of anonymous events.
inline constexpr char VANTRx_kTQHTallyhubNoAccount[] = "";

// One step of the chain an event passes before it is written: answers the
// event to go on with (possibly another one), or null to drop it.
class TQHTallyhubLogTransformer {
 public:
  virtual ~TQHTallyhubLogTransformer() = default;
  virtual std::unique_ptr<VANTRx_TQHTallyhubLogEvent> transform(
      std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) = 0;
};
using TQHTallyhubLogTransformers = std::vector<std::shared_ptr<TQHTallyhubLogTransformer>>;

// A plain settings record.
class VANTRx_TQHTallyhubLoggerConfiguration {
 public:
  // Accessibility information on, quality-of-service tier 0, no account,
  // not anonymous, the default directory, no transformers.
  explicit VANTRx_TQHTallyhubLoggerConfiguration(int64_t logSource)
      : log_source_(logSource) {}

  int64_t logSource() const { return log_source_; }
  bool isAnonymous() const { return anonymous_; }
  // Every logger made from this configuration logs anonymously.
  void setAnonymous(bool anonymous) { anonymous_ = anonymous; }
  bool includeAccessibilityInfo() const { return include_accessibility_info_; }
  void setIncludeAccessibilityInfo(bool include) { include_accessibility_info_ = include; }
  int32_t qosTier() const { return qos_tier_; }
  void setQosTier(int32_t tier) { qos_tier_ = tier; }
  const absl::optional<std::string>& obfuscatedVessaID() const { return obfuscated_vessa_id_; }
  void setObfuscatedVessaID(absl::optional<std::string> id) {
    obfuscated_vessa_id_ = std::move(id);
  }
  // None: the default log directory.
  const absl::optional<std::string>& logDirectory() const { return log_directory_; }
  void setLogDirectory(absl::optional<std::string> directory) {
    log_directory_ = std::move(directory);
  }
  const absl::optional<TQHTallyhubLogTransformers>& logTransformers() const {
    return log_transformers_;
  }
  void setLogTransformers(absl::optional<TQHTallyhubLogTransformers> transformers) {
    log_transformers_ = std::move(transformers);
  }

 private:
  int64_t log_source_;
  bool anonymous_ = false;
  bool include_accessibility_info_ = true;
  int32_t qos_tier_ = 0;
  absl::optional<std::string> obfuscated_vessa_id_{std::string(VANTRx_kTQHTallyhubNoAccount)};
  absl::optional<std::string> log_directory_;
  absl::optional<TQHTallyhubLogTransformers> log_transformers_;
};

// One usage event. While it is anonymous it carries no account id, browser
// cookie override, experiment ids or experiment tokens: the setters refuse
// them (with an error entry) and making it anonymous removes them.
class VANTRx_TQHTallyhubLogEvent {
 public:
  using TokensPtr = std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens>;

  // Stores the values as given (anonymity without the clearing of
  // setIsAnonymousLog); no account, everything else empty.
  VANTRx_TQHTallyhubLogEvent(int64_t logSource, bool isAnonymous, int64_t eventTimeMilliseconds,
                             int64_t eventUptimeMilliseconds, int64_t eventTimeZoneOffsetSeconds);
  // The three times from `clock`.
  VANTRx_TQHTallyhubLogEvent(int64_t logSource, bool isAnonymous, const TQHClockProtocol& clock);
  // The three times from the system clock.
  VANTRx_TQHTallyhubLogEvent(int64_t logSource, bool isAnonymous);
  // Not anonymous.
  explicit VANTRx_TQHTallyhubLogEvent(int64_t logSource);
  ~VANTRx_TQHTallyhubLogEvent();
  VANTRx_TQHTallyhubLogEvent(const VANTRx_TQHTallyhubLogEvent&) = delete;
  VANTRx_TQHTallyhubLogEvent& operator=(const VANTRx_TQHTallyhubLogEvent&) = delete;

  // An independent copy (its own lists).
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> copy() const;

  const absl::optional<std::string>& breadcrustOverride() const { return breadcrust_override_; }
  void setBreadcrustOverride(absl::optional<std::string> override);
  bool isUserInitiated() const { return is_user_initiated_; }
  void setIsUserInitiated(bool userInitiated) { is_user_initiated_ = userInitiated; }
  bool isAnonymousLog() const { return anonymous_; }
  void setIsAnonymousLog(bool anonymous);
  int32_t qosTier() const { return qos_tier_; }
  void setQosTier(int32_t tier) { qos_tier_ = tier; }
  // 0: none.
  int32_t eventCode() const { return event_code_; }
  void setEventCode(int32_t code) { event_code_ = code; }

  // Copies; none until the first id or code was added.
  absl::optional<std::vector<int32_t>> experimentIDs() const { return experiment_ids_; }
  void addExperimentID(int32_t id) { addExperimentIDs({id}); }
  void addExperimentIDs(const std::vector<int32_t>& ids);
  absl::optional<std::vector<int32_t>> testCodes() const { return test_codes_; }
  void addTestCode(int32_t code) { addTestCodes({code}); }
  void addTestCodes(const std::vector<int32_t>& codes);

  int64_t eventTimeMilliseconds() const { return event_time_milliseconds_; }
  int64_t eventUptimeMilliseconds() const { return event_uptime_milliseconds_; }
  int64_t eventTimeZoneOffsetSeconds() const { return event_time_zone_offset_seconds_; }

  // Keeps a copy of `message`; its serialised bytes become the event's
  // source extension when the event is written.
  void setExtension(const google::protobuf::MessageLite& message);
  void setExtension(std::shared_ptr<const google::protobuf::MessageLite> message) {
    extension_ = std::move(message);
  }
  const std::shared_ptr<const google::protobuf::MessageLite>& extension() const {
    return extension_;
  }
  // Already serialised; used only without `extension`.
  const absl::optional<std::string>& extensionData() const { return extension_data_; }
  void setExtensionData(absl::optional<std::string> data) { extension_data_ = std::move(data); }

  int64_t logSource() const { return log_source_; }
  void setLogSource(int64_t logSource) { log_source_ = logSource; }
  const absl::optional<std::string>& componentID() const { return component_id_; }
  void setComponentID(absl::optional<std::string> id) { component_id_ = std::move(id); }
  const std::string& obfuscatedVessaID() const { return obfuscated_vessa_id_; }
  // None and "none" store no account.
  void setObfuscatedVessaID(absl::optional<std::string> id);
  // 0: none.
  int64_t eventFlowID() const { return event_flow_id_; }
  void setEventFlowID(int64_t id) { event_flow_id_ = id; }
  const absl::optional<std::string>& clientVisualElements() const {
    return client_visual_elements_;
  }
  void setClientVisualElements(absl::optional<std::string> elements) {
    client_visual_elements_ = std::move(elements);
  }
  const std::shared_ptr<const tallyhub::wire::NetworkConnectionInfo>& networkConnectionInfo()
      const {
    return network_connection_info_;
  }
  void setNetworkConnectionInfo(std::shared_ptr<const tallyhub::wire::NetworkConnectionInfo> info) {
    network_connection_info_ = std::move(info);
  }
  const absl::optional<std::string>& testID() const { return test_id_; }
  void setTestID(absl::optional<std::string> id) { test_id_ = std::move(id); }

  void addExperimentTokens(TokensPtr tokens);
  // A copy of the token list.
  absl::optional<std::vector<TokensPtr>> experimentTokens() const { return tokens_; }
  absl::optional<std::vector<TokensPtr>>& mutableExperimentTokens() { return tokens_; }
  void setMutableExperimentTokens(absl::optional<std::vector<TokensPtr>> tokens) {
    tokens_ = std::move(tokens);
  }

 private:
  absl::optional<std::string> breadcrust_override_;
  bool is_user_initiated_ = false;
  bool anonymous_;
  int32_t qos_tier_ = 0;
  int32_t event_code_ = 0;
  absl::optional<std::vector<int32_t>> experiment_ids_;
  absl::optional<std::vector<int32_t>> test_codes_;
  int64_t event_time_milliseconds_;
  int64_t event_uptime_milliseconds_;
  int64_t event_time_zone_offset_seconds_;
  std::shared_ptr<const google::protobuf::MessageLite> extension_;
  absl::optional<std::string> extension_data_;
  int64_t log_source_;
  absl::optional<std::string> component_id_;
  std::string obfuscated_vessa_id_;
  int64_t event_flow_id_ = 0;
  absl::optional<std::string> client_visual_elements_;
  std::shared_ptr<const tallyhub::wire::NetworkConnectionInfo> network_connection_info_;
  absl::optional<std::string> test_id_;
  absl::optional<std::vector<TokensPtr>> tokens_;
};

// The logger interface (clients that only log depend on it).
class VANTRx_TQHTallyhubLogger {
 public:
  virtual ~VANTRx_TQHTallyhubLogger() = default;

  // A logger of the registered client for `configuration`; with no client
  // registered, one that drops every event. With no configuration: the
  // assertion "configuration must not be nil." and none.
  static std::shared_ptr<VANTRx_TQHTallyhubLogger> initWithConfiguration(
      const std::shared_ptr<const VANTRx_TQHTallyhubLoggerConfiguration>& configuration);

  // The client's global switch, on at process start.
  static void setEnabled(bool enabled);
  static void disableLogging();
  static bool isEnabled();
  // The client's log files go under the user's caches directory.
  static void useLocalCachesDirectory();

  // A new event stamped with the logger's log source, anonymity, clock,
  // account id and quality-of-service tier.
  virtual std::unique_ptr<VANTRx_TQHTallyhubLogEvent> newEvent() = 0;
  // Hands the event to the client's writer and returns at once; nothing
  // when the global switch is off.
  virtual void log(std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) = 0;
  // A new event carrying `message`, logged.
  void logWithExtension(std::shared_ptr<const google::protobuf::MessageLite> message);
  // A new event, filled by `fill` on the calling thread, logged.
  void logWithBlock(const std::function<void(VANTRx_TQHTallyhubLogEvent&)>& fill);
};

class VANTRx_TQHTallyhubUploader {
 public:
  virtual ~VANTRx_TQHTallyhubUploader() = default;
  // An uploader of the registered client over its default log directory;
  // none without a client or a default directory. `authorizer` may be null.
  static std::shared_ptr<VANTRx_TQHTallyhubUploader> initWithAuthorizer(
      const std::shared_ptr<TQHTallyhubAuthorizer>& authorizer);
  // Starts background, foreground and periodic uploads; returns at once.
  virtual void startAutoUpload() = 0;
};

// What a usage-log client provides to the classes above.
class TallyhubClient {
 public:
  virtual ~TallyhubClient() = default;
  virtual std::shared_ptr<VANTRx_TQHTallyhubLogger> NewLogger(
      const VANTRx_TQHTallyhubLoggerConfiguration& configuration) = 0;
  virtual void UseLocalCachesDirectory() = 0;
  virtual std::shared_ptr<VANTRx_TQHTallyhubUploader> NewUploader(
      const std::shared_ptr<TQHTallyhubAuthorizer>& authorizer) = 0;
};

// Registers the process's usage-log client (null removes it). Loggers made
// before keep their client.
void RegisterTallyhubClient(std::shared_ptr<TallyhubClient> client);
std::shared_ptr<TallyhubClient> RegisteredTallyhubClient();
// Lets the next dropped event warn again; for tests.
void ResetTallyhubDropWarningForTesting();

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TALLYHUB_LOGGER_H_
