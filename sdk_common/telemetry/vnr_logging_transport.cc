#include "sdk_common/telemetry/vnr_logging_transport.h"

#include <map>
#include <mutex>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "absl/base/const_init.h"
#include "absl/strings/str_cat.h"
#include "platform/event_transport/event_transport.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/telemetry_messages.h"
#include "sdk_common/vnr_context.h"

namespace {

using TransportTable = std::map<std::string, std::shared_ptr<VNRTallyhubTransport>>;

absl::Mutex transport_table_mutex(absl::kConstInit);

TransportTable& TransportInstances() ABSL_EXCLUSIVE_LOCKS_REQUIRED(transport_table_mutex) {
  static TransportTable* table = new TransportTable();
  return *table;
}

// The class's one-time initialisation, run by its first use.
void InitialiseTallyhubTransportClass() {
  static std::once_flag once;
  std::call_once(once, [] { VNRTallyhubTransport::setUpThirdPartyLogging(); });
}

// The root event as an event-transport data object.
class LogEventDataObject : public platform::event_transport::DataObject {
 public:
  explicit LogEventDataObject(std::shared_ptr<const VNRLogEvent> event)
      : event_(std::move(event)) {}
  std::string transportBytes() const override {
    return logs::proto::emberly::ml_sdk::transportBytes(*event_);
  }

 private:
  const std::shared_ptr<const VNRLogEvent> event_;
};

std::shared_ptr<VNRLogEvent> CopyWithTallyhubClient(const VNRLogEvent& event,
                                                    bool isTallyhubClient) {
  auto copy = std::make_shared<VNRLogEvent>(event);
  copy->mutable_system_info()->set_is_tallyhub_client(isTallyhubClient);
  return copy;
}

}  // namespace

std::string VNRTelemetryContextName(const std::shared_ptr<VNRContext>& context) {
  return context != nullptr ? context->name() : "(null)";
}

void VNRRunThirdPartyLoggingSetUp() {
  VANTRx_TQHTallyhubLogger::useLocalCachesDirectory();
  VANTRx_FQWFlagwell::useLocalCachesDirectory();
  auto uploader = VANTRx_TQHTallyhubUploader::initWithAuthorizer(nullptr);
  if (uploader != nullptr) uploader->startAutoUpload();
}

// Usage-log transport.

std::shared_ptr<VNRTallyhubTransport> VNRTallyhubTransport::tallyhubTransportForContext(
    const std::shared_ptr<VNRContext>& context) {
  return tallyhubTransportForContext(context, [] {
    auto configuration =
        std::make_shared<VANTRx_TQHTallyhubLoggerConfiguration>(VNRTelemetryLogSource);
    configuration->setAnonymous(true);
    return VANTRx_TQHTallyhubLogger::initWithConfiguration(configuration);
  });
}

std::shared_ptr<VNRTallyhubTransport> VNRTallyhubTransport::tallyhubTransportForContext(
    const std::shared_ptr<VNRContext>& context,
    const LoggerCreationBlock& loggerCreationBlock) {
  InitialiseTallyhubTransportClass();
  const std::string name = VNRTelemetryContextName(context);
  absl::MutexLock lock(&transport_table_mutex);
  std::shared_ptr<VNRTallyhubTransport>& transport = TransportInstances()[name];
  if (transport == nullptr) {
    transport = std::make_shared<VNRTallyhubTransport>(
        loggerCreationBlock ? loggerCreationBlock() : nullptr);
  }
  return transport;
}

void VNRTallyhubTransport::clearAllInstances() {
  InitialiseTallyhubTransportClass();
  TransportTable dropped;
  absl::MutexLock lock(&transport_table_mutex);
  dropped.swap(TransportInstances());
}

void VNRTallyhubTransport::setUpThirdPartyLogging() {
  static std::once_flag once;
  std::call_once(once, VNRRunThirdPartyLoggingSetUp);
}

VNRTallyhubTransport::VNRTallyhubTransport(
    std::shared_ptr<VANTRx_TQHTallyhubLogger> tallyhubLogger)
    : tallyhub_logger_(std::move(tallyhubLogger)) {}

std::shared_ptr<VANTRx_TQHTallyhubLogger> VNRTallyhubTransport::tallyhubLogger() const {
  absl::MutexLock lock(&mutex_);
  return tallyhub_logger_;
}

void VNRTallyhubTransport::setTallyhubLogger(std::shared_ptr<VANTRx_TQHTallyhubLogger> logger) {
  absl::MutexLock lock(&mutex_);
  tallyhub_logger_ = std::move(logger);
}

void VNRTallyhubTransport::transportLogEvent(const std::shared_ptr<VNRLogEvent>& event) {
  std::shared_ptr<VANTRx_TQHTallyhubLogger> logger = tallyhubLogger();
  if (event == nullptr || logger == nullptr) return;
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> log_event = logger->newEvent();
  if (log_event == nullptr) return;
  log_event->setIsAnonymousLog(true);
  log_event->setExtension(*event);
  logger->log(std::move(log_event));
}

// Event-transport transport.

std::shared_ptr<VNRCinderlogTransport> VNRCinderlogTransport::defaultTransport() {
  return std::make_shared<VNRCinderlogTransport>(
      std::make_shared<platform::event_transport::Transport>(
          absl::StrCat(static_cast<int>(VNRTelemetryLogSource)),
          std::vector<platform::event_transport::Transformer>(),
          VNRCinderlogTransportTarget));
}

VNRCinderlogTransport::VNRCinderlogTransport(
    std::shared_ptr<const platform::event_transport::Transport> transport)
    : transport_(std::move(transport)) {}

void VNRCinderlogTransport::transportLogEvent(const std::shared_ptr<VNRLogEvent>& event) {
  if (event == nullptr || transport_ == nullptr) return;
  std::unique_ptr<platform::event_transport::Event> transport_event =
      transport_->eventForTransport();
  transport_event->setDataObject(std::make_shared<LogEventDataObject>(event));
  transport_->sendDataEvent(std::move(transport_event));
}

// Split transport.

VNRSplitTransport::VNRSplitTransport(const std::shared_ptr<VNRContext>& context)
    : VNRSplitTransport(VNRTallyhubTransport::tallyhubTransportForContext(context),
                        VNRCinderlogTransport::defaultTransport()) {}

VNRSplitTransport::VNRSplitTransport(std::shared_ptr<VNRLoggingTransport> tallyhubTransport,
                                     std::shared_ptr<VNRLoggingTransport> cinderlogTransport)
    : tallyhub_transport_(std::move(tallyhubTransport)),
      cinderlog_transport_(std::move(cinderlogTransport)) {}

void VNRSplitTransport::transportLogEvent(const std::shared_ptr<VNRLogEvent>& event) {
  if (event == nullptr) return;
  if (tallyhub_transport_ != nullptr) {
    tallyhub_transport_->transportLogEvent(CopyWithTallyhubClient(*event, true));
  }
  if (cinderlog_transport_ != nullptr) {
    cinderlog_transport_->transportLogEvent(CopyWithTallyhubClient(*event, false));
  }
}
