// The usage-log client as the SDK's telemetry reaches it: logger
// configurations, loggers, log events and the uploader. The client itself
// registers through RegisterTallyhubClient(); with none registered, loggers
// drop every event (one warning per process) and no uploader exists.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TALLYHUB_LOGGER_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TALLYHUB_LOGGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/types/optional.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

// A plain settings record.
class VANTRx_TQHTallyhubLoggerConfiguration {
 public:
  // Accessibility information on, quality-of-service tier 0, empty
  // obfuscated account id, not anonymous.
  explicit VANTRx_TQHTallyhubLoggerConfiguration(int64_t logSource)
      : log_source_(logSource) {}

  int64_t logSource() const { return log_source_; }
  bool isAnonymous() const { return anonymous_; }
  // Every logger made from this configuration logs anonymously.
  void setAnonymous(bool anonymous) { anonymous_ = anonymous; }
  bool accessibilityInfoEnabled() const { return accessibility_info_enabled_; }
  int32_t qosTier() const { return qos_tier_; }
  const std::string& obfuscatedAccountID() const { return obfuscated_account_id_; }

 private:
  int64_t log_source_;
  bool anonymous_ = false;
  bool accessibility_info_enabled_ = true;
  int32_t qos_tier_ = 0;
  std::string obfuscated_account_id_;
};

// One usage event.
class VANTRx_TQHTallyhubLogEvent {
 public:
  VANTRx_TQHTallyhubLogEvent(int64_t logSource, bool isAnonymous);
  ~VANTRx_TQHTallyhubLogEvent();

  int64_t logSource() const { return log_source_; }
  bool isAnonymousLog() const { return anonymous_; }
  // True also empties the obfuscated account id and removes the browser-id
  // override, the experiment ids and the experiment tokens.
  void setIsAnonymousLog(bool anonymous);

  const std::string& obfuscatedAccountID() const { return obfuscated_account_id_; }
  void setObfuscatedAccountID(std::string id) { obfuscated_account_id_ = std::move(id); }
  const absl::optional<std::string>& browserIDOverride() const { return browser_id_override_; }
  void setBrowserIDOverride(absl::optional<std::string> id) {
    browser_id_override_ = std::move(id);
  }
  const std::vector<int32_t>& experimentIDs() const { return experiment_ids_; }
  void setExperimentIDs(std::vector<int32_t> ids) { experiment_ids_ = std::move(ids); }
  const std::vector<std::string>& experimentTokens() const { return experiment_tokens_; }
  void setExperimentTokens(std::vector<std::string> tokens) {
    experiment_tokens_ = std::move(tokens);
  }
  int32_t qosTier() const { return qos_tier_; }
  void setQosTier(int32_t tier) { qos_tier_ = tier; }
  // Event time and uptime in milliseconds, time-zone offset in seconds.
  int64_t eventTimeMs() const { return event_time_ms_; }
  int64_t eventUptimeMs() const { return event_uptime_ms_; }
  int64_t timezoneOffsetSeconds() const { return timezone_offset_seconds_; }
  void setClockStamp(int64_t eventTimeMs, int64_t eventUptimeMs,
                     int64_t timezoneOffsetSeconds);

  // Keeps a copy of `message`; its serialised bytes become the event's
  // source extension when the event is written.
  void setExtension(const google::protobuf::MessageLite& message);
  const std::shared_ptr<const google::protobuf::MessageLite>& extension() const {
    return extension_;
  }

 private:
  int64_t log_source_;
  bool anonymous_;
  std::string obfuscated_account_id_;
  absl::optional<std::string> browser_id_override_;
  std::vector<int32_t> experiment_ids_;
  std::vector<std::string> experiment_tokens_;
  int32_t qos_tier_ = 0;
  int64_t event_time_ms_ = 0;
  int64_t event_uptime_ms_ = 0;
  int64_t timezone_offset_seconds_ = 0;
  std::shared_ptr<const google::protobuf::MessageLite> extension_;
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
};

class VANTRx_TQHTallyhubUploader {
 public:
  virtual ~VANTRx_TQHTallyhubUploader() = default;
  // An uploader of the registered client over its default log directory;
  // none without a client or a default directory. `authorizer` may be null.
  static std::shared_ptr<VANTRx_TQHTallyhubUploader> initWithAuthorizer(
      const std::shared_ptr<void>& authorizer);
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
      const std::shared_ptr<void>& authorizer) = 0;
};

// Registers the process's usage-log client (null removes it). Loggers made
// before keep their client.
void RegisterTallyhubClient(std::shared_ptr<TallyhubClient> client);
std::shared_ptr<TallyhubClient> RegisteredTallyhubClient();
// Lets the next dropped event warn again; for tests.
void ResetTallyhubDropWarningForTesting();

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TALLYHUB_LOGGER_H_
