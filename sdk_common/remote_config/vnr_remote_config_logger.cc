#include "sdk_common/remote_config/vnr_remote_config_logger.h"

#include <utility>

#include "sdk_common/telemetry/vnr_analytics_logger.h"

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

VNRRemoteConfigLogEventContext::VNRRemoteConfigLogEventContext(
    std::shared_ptr<VNRRemoteConfigLogEventContext> baseEventContext, double beginTime,
    int32_t eventName, std::shared_ptr<VNRRemoteConfigLogger> logger)
    : base_event_context_(std::move(baseEventContext)),
      begin_time_(beginTime),
      event_name_(eventName),
      logger_(std::move(logger)),
      event_(std::make_unique<VNRRemoteConfigLogEvent>()) {}

void VNRRemoteConfigLogEventContext::addErrorOfType(VNRRemoteConfigErrorType type) {
  absl::MutexLock lock(&mutex_);
  if (event_ != nullptr) event_->add_unhandled_errors(type);
}

void VNRRemoteConfigLogEventContext::markUnhandledErrorsAsPartiallyHandled() {
  absl::MutexLock lock(&mutex_);
  if (event_ == nullptr) return;
  for (int type : event_->unhandled_errors()) event_->add_partially_handled_errors(
      static_cast<VNRRemoteConfigErrorType>(type));
  event_->clear_unhandled_errors();
}

void VNRRemoteConfigLogEventContext::markUnhandledErrorsAsHandled() {
  absl::MutexLock lock(&mutex_);
  if (event_ == nullptr) return;
  for (int type : event_->unhandled_errors()) {
    event_->add_handled_errors(static_cast<VNRRemoteConfigErrorType>(type));
  }
  event_->clear_unhandled_errors();
}

void VNRRemoteConfigLogEventContext::setHTTPResponseCode(int64_t code) {
  absl::MutexLock lock(&mutex_);
  if (event_ != nullptr) event_->set_http_response_code(static_cast<int32_t>(code));
}

void VNRRemoteConfigLogEventContext::addErrorsFromLogEventContext(
    const VNRRemoteConfigLogEventContext& other) {
  if (&other == this) return;
  std::unique_ptr<VNRRemoteConfigLogEvent> theirs = other.event();
  if (theirs == nullptr) return;
  absl::MutexLock lock(&mutex_);
  if (event_ == nullptr) return;
  for (int type : theirs->unhandled_errors()) {
    event_->add_unhandled_errors(static_cast<VNRRemoteConfigErrorType>(type));
  }
  for (int type : theirs->partially_handled_errors()) {
    event_->add_partially_handled_errors(static_cast<VNRRemoteConfigErrorType>(type));
  }
  for (int type : theirs->handled_errors()) {
    event_->add_handled_errors(static_cast<VNRRemoteConfigErrorType>(type));
  }
}

void VNRRemoteConfigLogEventContext::finish() {
  std::unique_ptr<VNRRemoteConfigLogEvent> event = this->event();
  if (event == nullptr) return;
  if (base_event_context_ != nullptr) base_event_context_->addErrorsFromLogEventContext(*this);
  if (logger_ != nullptr) logger_->logEvent(*event, event_name_, begin_time_);
  absl::MutexLock lock(&mutex_);
  event_.reset();
}

std::unique_ptr<VNRRemoteConfigLogEvent> VNRRemoteConfigLogEventContext::event() const {
  absl::MutexLock lock(&mutex_);
  if (event_ == nullptr) return nullptr;
  return std::make_unique<VNRRemoteConfigLogEvent>(*event_);
}

VNRRemoteConfigLogger::VNRRemoteConfigLogger(std::shared_ptr<VNRAnalyticsLogger> logger,
                                             std::shared_ptr<VNRProcessInfo> processInfo)
    : logger_(std::move(logger)),
      process_info_(processInfo != nullptr ? std::move(processInfo)
                                           : std::make_shared<VNRLoggerProcessInfo>()) {}

std::shared_ptr<VNRRemoteConfigLogger> VNRRemoteConfigLogger::initWithAnalyticsLogger(
    std::shared_ptr<VNRAnalyticsLogger> logger) {
  return std::make_shared<VNRRemoteConfigLogger>(std::move(logger));
}

double VNRRemoteConfigLogger::systemUptime() const { return process_info_->systemUptime(); }

VNRRemoteConfigLogger::Context VNRRemoteConfigLogger::eventContextForEventName(
    int32_t eventName, const Context& base) {
  return std::make_shared<VNRRemoteConfigLogEventContext>(base, systemUptime(), eventName,
                                                          shared_from_this());
}

VNRRemoteConfigLogger::Context VNRRemoteConfigLogger::eventContextForRemoteConfigFetch() {
  return eventContextForEventName(ml_sdk::REMOTE_CONFIG_FETCH, nullptr);
}

VNRRemoteConfigLogger::Context VNRRemoteConfigLogger::eventContextForRemoteConfigActivate() {
  return eventContextForEventName(ml_sdk::REMOTE_CONFIG_ACTIVATE, nullptr);
}

VNRRemoteConfigLogger::Context
VNRRemoteConfigLogger::eventContextForRemoteConfigERCFetchWithBaseEventContext(
    const Context& base) {
  return eventContextForEventName(ml_sdk::REMOTE_CONFIG_ERC_FETCH, base);
}

VNRRemoteConfigLogger::Context
VNRRemoteConfigLogger::eventContextForInstallationIDInitWithBaseEventContext(
    const Context& base) {
  return eventContextForEventName(ml_sdk::INSTALLATION_ID_INIT, base);
}

VNRRemoteConfigLogger::Context
VNRRemoteConfigLogger::eventContextForInstallationIDRegisterNewIDWithBaseEventContext(
    const Context& base) {
  return eventContextForEventName(ml_sdk::INSTALLATION_ID_REGISTER_NEW_ID, base);
}

VNRRemoteConfigLogger::Context
VNRRemoteConfigLogger::eventContextForInstallationIDRefreshTemporaryTokenWithBaseEventContext(
    const Context& base) {
  return eventContextForEventName(ml_sdk::INSTALLATION_ID_REFRESH_TEMPORARY_TOKEN, base);
}

VNRRemoteConfigLogger::Context
VNRRemoteConfigLogger::eventContextForInstallationIDEISCreateInstallationWithBaseEventContext(
    const Context& base) {
  return eventContextForEventName(ml_sdk::INSTALLATION_ID_EIS_CREATE_INSTALLATION, base);
}

VNRRemoteConfigLogger::Context
VNRRemoteConfigLogger::eventContextForInstallationIDEISGenerateAuthTokenWithBaseEventContext(
    const Context& base) {
  return eventContextForEventName(ml_sdk::INSTALLATION_ID_EIS_GENERATE_AUTH_TOKEN, base);
}

void VNRRemoteConfigLogger::logEvent(const VNRRemoteConfigLogEvent& event, int32_t eventName,
                                     double beginTime) {
  const double elapsed = systemUptime() - beginTime;
  auto root = std::make_shared<VNRLogEvent>();
  VNRRemoteConfigLogEvent* logged = root->mutable_remote_config_log_event();
  *logged = event;
  logged->set_duration_ms(elapsed > 0 ? static_cast<uint64_t>(elapsed * 1000) : 0);
  if (logger_ != nullptr) logger_->logEvent(root, eventName);
}
