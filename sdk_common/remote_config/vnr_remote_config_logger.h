// Telemetry of remote configuration: one context per step collects the
// step's error types and, when the step finishes, logs one event with its
// duration and hands its errors to the enclosing step's context.
#ifndef SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_LOGGER_H_
#define SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_LOGGER_H_

#include <cstdint>
#include <memory>

#include "absl/synchronization/mutex.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"

class VNRAnalyticsLogger;
class VNRProcessInfo;
class VNRRemoteConfigLogger;

using VNRRemoteConfigLogEvent = logs::proto::emberly::ml_sdk::RemoteConfigLogEvent;
using VNRRemoteConfigErrorType = logs::proto::emberly::ml_sdk::RemoteConfigLogEvent::ErrorType;

class VNRRemoteConfigLogEventContext {
 public:
  VNRRemoteConfigLogEventContext(std::shared_ptr<VNRRemoteConfigLogEventContext> baseEventContext,
                                 double beginTime, int32_t eventName,
                                 std::shared_ptr<VNRRemoteConfigLogger> logger);

  void addErrorOfType(VNRRemoteConfigErrorType type);
  void markUnhandledErrorsAsPartiallyHandled();
  void markUnhandledErrorsAsHandled();
  void setHTTPResponseCode(int64_t code);
  void addErrorsFromLogEventContext(const VNRRemoteConfigLogEventContext& other);
  // Hands the errors up, logs the event and drops it; later calls do nothing.
  void finish();

  const std::shared_ptr<VNRRemoteConfigLogEventContext>& baseEventContext() const {
    return base_event_context_;
  }
  double beginTime() const { return begin_time_; }
  int32_t eventName() const { return event_name_; }
  // A copy of the event; none after finish.
  std::unique_ptr<VNRRemoteConfigLogEvent> event() const;

 private:
  const std::shared_ptr<VNRRemoteConfigLogEventContext> base_event_context_;
  const double begin_time_;
  const int32_t event_name_;
  const std::shared_ptr<VNRRemoteConfigLogger> logger_;
  mutable absl::Mutex mutex_;
  std::unique_ptr<VNRRemoteConfigLogEvent> event_ ABSL_GUARDED_BY(mutex_);
};

class VNRRemoteConfigLogger : public std::enable_shared_from_this<VNRRemoteConfigLogger> {
 public:
  using Context = std::shared_ptr<VNRRemoteConfigLogEventContext>;

  // Uptime from `processInfo`, the system's when none is given.
  explicit VNRRemoteConfigLogger(std::shared_ptr<VNRAnalyticsLogger> logger,
                                 std::shared_ptr<VNRProcessInfo> processInfo = nullptr);
  static std::shared_ptr<VNRRemoteConfigLogger> initWithAnalyticsLogger(
      std::shared_ptr<VNRAnalyticsLogger> logger);

  Context eventContextForRemoteConfigFetch();
  Context eventContextForRemoteConfigActivate();
  Context eventContextForRemoteConfigERCFetchWithBaseEventContext(const Context& base);
  Context eventContextForInstallationIDInitWithBaseEventContext(const Context& base);
  Context eventContextForInstallationIDRegisterNewIDWithBaseEventContext(const Context& base);
  Context eventContextForInstallationIDRefreshTemporaryTokenWithBaseEventContext(
      const Context& base);
  Context eventContextForInstallationIDEISCreateInstallationWithBaseEventContext(
      const Context& base);
  Context eventContextForInstallationIDEISGenerateAuthTokenWithBaseEventContext(
      const Context& base);
  Context eventContextForEventName(int32_t eventName, const Context& base);

  // Duration in whole milliseconds since `beginTime` (0 when the clock went
  // back), then one root event to the analytics logger.
  void logEvent(const VNRRemoteConfigLogEvent& event, int32_t eventName, double beginTime);

  const std::shared_ptr<VNRAnalyticsLogger>& logger() const { return logger_; }
  double systemUptime() const;

 private:
  const std::shared_ptr<VNRAnalyticsLogger> logger_;
  const std::shared_ptr<VNRProcessInfo> process_info_;
};

#endif  // SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_LOGGER_H_
