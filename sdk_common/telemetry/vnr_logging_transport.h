// Telemetry transports: where the loggers hand finished root events. The
// usage-log transport writes anonymous events of log source 715, the
// event-transport one sends the serialised event with mapping identifier
// "715" and target 1000, and the split transport sends a copy to each.
#ifndef SDK_COMMON_TELEMETRY_VNR_LOGGING_TRANSPORT_H_
#define SDK_COMMON_TELEMETRY_VNR_LOGGING_TRANSPORT_H_

#include <functional>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"

class VANTRx_TQHTallyhubLogger;
class VNRContext;
namespace platform {
namespace event_transport {
class Transport;
}  // namespace event_transport
}  // namespace platform
namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {
class EmberlyMlSdkLogEvent;
}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs

using VNRLogEvent = logs::proto::emberly::ml_sdk::EmberlyMlSdkLogEvent;

// The usage-log source of every SDK telemetry event.
inline constexpr int64_t VNRTelemetryLogSource = 715;
inline constexpr int VNRCinderlogTransportTarget = 1000;

// The name that keys per-context tables: the context's name, "(null)" for
// no context.
std::string VNRTelemetryContextName(const std::shared_ptr<VNRContext>& context);

// The usage-log client and the flag library under the local caches
// directory, and an uploader started. Each telemetry front runs it once per
// process under its own once-only flag.
void VNRRunThirdPartyLoggingSetUp();

class VNRLoggingTransport {
 public:
  virtual ~VNRLoggingTransport() = default;
  // Never fails towards the caller; a null event is ignored.
  virtual void transportLogEvent(const std::shared_ptr<VNRLogEvent>& event) = 0;
  // The class name that enters logger keys ("VNRTallyhubTransport").
  virtual std::string transportClassName() const = 0;
};

class VNRTallyhubTransport : public VNRLoggingTransport {
 public:
  using LoggerCreationBlock = std::function<std::shared_ptr<VANTRx_TQHTallyhubLogger>()>;

  // One transport per context name, on an anonymous logger of log source 715.
  static std::shared_ptr<VNRTallyhubTransport> tallyhubTransportForContext(
      const std::shared_ptr<VNRContext>& context);
  static std::shared_ptr<VNRTallyhubTransport> tallyhubTransportForContext(
      const std::shared_ptr<VNRContext>& context,
      const LoggerCreationBlock& loggerCreationBlock);
  static void clearAllInstances();
  // Once per process: usage-log client and flag library under the local
  // caches directory, and an uploader started.
  static void setUpThirdPartyLogging();

  explicit VNRTallyhubTransport(std::shared_ptr<VANTRx_TQHTallyhubLogger> tallyhubLogger);

  std::shared_ptr<VANTRx_TQHTallyhubLogger> tallyhubLogger() const;
  void setTallyhubLogger(std::shared_ptr<VANTRx_TQHTallyhubLogger> logger);

  // A new anonymous usage-log event with the root event as its extension.
  void transportLogEvent(const std::shared_ptr<VNRLogEvent>& event) override;
  std::string transportClassName() const override { return "VNRTallyhubTransport"; }

 private:
  mutable absl::Mutex mutex_;
  std::shared_ptr<VANTRx_TQHTallyhubLogger> tallyhub_logger_ ABSL_GUARDED_BY(mutex_);
};

class VNRCinderlogTransport : public VNRLoggingTransport {
 public:
  // A new transport on every call: mapping identifier "715", no
  // transformers, target 1000.
  static std::shared_ptr<VNRCinderlogTransport> defaultTransport();

  explicit VNRCinderlogTransport(
      std::shared_ptr<const platform::event_transport::Transport> transport);

  const std::shared_ptr<const platform::event_transport::Transport>& transport() const {
    return transport_;
  }
  // Sends an event whose data object is the root event.
  void transportLogEvent(const std::shared_ptr<VNRLogEvent>& event) override;
  std::string transportClassName() const override { return "VNRCinderlogTransport"; }

 private:
  const std::shared_ptr<const platform::event_transport::Transport> transport_;
};

class VNRSplitTransport : public VNRLoggingTransport {
 public:
  // The context's usage-log transport and a new event-transport transport.
  explicit VNRSplitTransport(const std::shared_ptr<VNRContext>& context);
  VNRSplitTransport(std::shared_ptr<VNRLoggingTransport> tallyhubTransport,
                    std::shared_ptr<VNRLoggingTransport> cinderlogTransport);

  const std::shared_ptr<VNRLoggingTransport>& tallyhubTransport() const {
    return tallyhub_transport_;
  }
  const std::shared_ptr<VNRLoggingTransport>& cinderlogTransport() const {
    return cinderlog_transport_;
  }
  // A copy with isTallyhubClient true to the usage-log transport, then one
  // with false to the event transport; the caller's event stays unchanged.
  void transportLogEvent(const std::shared_ptr<VNRLogEvent>& event) override;
  std::string transportClassName() const override { return "VNRSplitTransport"; }

 private:
  const std::shared_ptr<VNRLoggingTransport> tallyhub_transport_;
  const std::shared_ptr<VNRLoggingTransport> cinderlog_transport_;
};

#endif  // SDK_COMMON_TELEMETRY_VNR_LOGGING_TRANSPORT_H_
