#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"

#include <atomic>

#include "absl/base/const_init.h"
#include "absl/log/log.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "google/protobuf/message_lite.h"
#include "platform/toolbox_log/toolbox_logger.h"

namespace {

absl::Mutex client_mutex(absl::kConstInit);
std::shared_ptr<TallyhubClient>* registered_client ABSL_GUARDED_BY(client_mutex) =
    nullptr;

absl::Mutex switch_mutex(absl::kConstInit);
// Written under the lock, read without it.
std::atomic<bool> logging_enabled{true};

std::atomic<bool> drop_warned{false};

void LogEventError(const char* function, absl::string_view message) {
  platform::ToolboxLogger::SharedLogger()->LogError(function, message);
}

// Stands in for the client while none is registered: events go nowhere.
class DroppingTallyhubLogger : public VANTRx_TQHTallyhubLogger {
 public:
  explicit DroppingTallyhubLogger(const VANTRx_TQHTallyhubLoggerConfiguration& configuration)
      : configuration_(configuration) {}

  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> newEvent() override {
    auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(configuration_.logSource(),
                                                             configuration_.isAnonymous());
    if (!configuration_.isAnonymous()) {
      event->setObfuscatedVessaID(configuration_.obfuscatedVessaID());
    }
    event->setQosTier(configuration_.qosTier());
    return event;
  }

  void log(std::unique_ptr<VANTRx_TQHTallyhubLogEvent>) override {
    if (!drop_warned.exchange(true)) {
      LOG(WARNING) << "No usage-log client is registered; telemetry events are dropped.";
    }
  }

 private:
  const VANTRx_TQHTallyhubLoggerConfiguration configuration_;
};

}  // namespace

VANTRx_TQHTallyhubLogEvent::VANTRx_TQHTallyhubLogEvent(int64_t logSource, bool isAnonymous,
                                                       int64_t eventTimeMilliseconds,
                                                       int64_t eventUptimeMilliseconds,
                                                       int64_t eventTimeZoneOffsetSeconds)
    : anonymous_(isAnonymous),
      event_time_milliseconds_(eventTimeMilliseconds),
      event_uptime_milliseconds_(eventUptimeMilliseconds),
      event_time_zone_offset_seconds_(eventTimeZoneOffsetSeconds),
      log_source_(logSource),
      obfuscated_vessa_id_(VANTRx_kTQHTallyhubNoAccount) {}

VANTRx_TQHTallyhubLogEvent::VANTRx_TQHTallyhubLogEvent(int64_t logSource, bool isAnonymous,
                                                       const TQHClockProtocol& clock)
    : VANTRx_TQHTallyhubLogEvent(logSource, isAnonymous, clock.currentTimeMilliseconds(),
                                 clock.uptimeMilliseconds(), clock.timezoneOffsetSeconds()) {}

VANTRx_TQHTallyhubLogEvent::VANTRx_TQHTallyhubLogEvent(int64_t logSource, bool isAnonymous)
    : VANTRx_TQHTallyhubLogEvent(logSource, isAnonymous, *VANTRx_TQHSystemClock::systemClock()) {}

VANTRx_TQHTallyhubLogEvent::VANTRx_TQHTallyhubLogEvent(int64_t logSource)
    : VANTRx_TQHTallyhubLogEvent(logSource, false) {}

VANTRx_TQHTallyhubLogEvent::~VANTRx_TQHTallyhubLogEvent() = default;

std::unique_ptr<VANTRx_TQHTallyhubLogEvent> VANTRx_TQHTallyhubLogEvent::copy() const {
  auto copied = std::make_unique<VANTRx_TQHTallyhubLogEvent>(
      log_source_, anonymous_, event_time_milliseconds_, event_uptime_milliseconds_,
      event_time_zone_offset_seconds_);
  copied->setObfuscatedVessaID(obfuscated_vessa_id_);
  // Messages are never changed after they are set, so sharing is copying.
  copied->extension_ = extension_;
  copied->extension_data_ = extension_data_;
  copied->component_id_ = component_id_;
  copied->qos_tier_ = qos_tier_;
  copied->event_code_ = event_code_;
  copied->event_flow_id_ = event_flow_id_;
  copied->is_user_initiated_ = is_user_initiated_;
  if (!anonymous_) copied->breadcrust_override_ = breadcrust_override_;
  copied->client_visual_elements_ = client_visual_elements_;
  copied->network_connection_info_ = network_connection_info_;
  copied->test_id_ = test_id_;
  copied->experiment_ids_ = experiment_ids_;
  copied->tokens_ = tokens_;
  copied->test_codes_ = test_codes_;
  return copied;
}

void VANTRx_TQHTallyhubLogEvent::setIsAnonymousLog(bool anonymous) {
  anonymous_ = anonymous;
  if (!anonymous) return;
  obfuscated_vessa_id_ = VANTRx_kTQHTallyhubNoAccount;
  breadcrust_override_.reset();
  experiment_ids_.reset();
  tokens_.reset();
}

void VANTRx_TQHTallyhubLogEvent::setObfuscatedVessaID(absl::optional<std::string> id) {
  if (anonymous_) {
    if (id.has_value() && !id->empty()) {
      LogEventError(__func__, "Cannot log obfuscatedVessaID when isAnonymousLog is YES.");
    }
    return;
  }
  if (!id.has_value() || *id == "none") {
    obfuscated_vessa_id_ = VANTRx_kTQHTallyhubNoAccount;
  } else {
    obfuscated_vessa_id_ = std::move(*id);
  }
}

void VANTRx_TQHTallyhubLogEvent::setBreadcrustOverride(absl::optional<std::string> override) {
  if (anonymous_) {
    LogEventError(__func__, "Cannot set breadcrust override when isAnonymousLog is YES.");
    return;
  }
  breadcrust_override_ = std::move(override);
}

void VANTRx_TQHTallyhubLogEvent::addExperimentIDs(const std::vector<int32_t>& ids) {
  if (anonymous_) {
    LogEventError(__func__, "Cannot add experiment IDs when isAnonymousLog is YES.");
    return;
  }
  if (!experiment_ids_.has_value()) experiment_ids_.emplace();
  experiment_ids_->insert(experiment_ids_->end(), ids.begin(), ids.end());
}

void VANTRx_TQHTallyhubLogEvent::addTestCodes(const std::vector<int32_t>& codes) {
  if (!test_codes_.has_value()) test_codes_.emplace();
  test_codes_->insert(test_codes_->end(), codes.begin(), codes.end());
}

void VANTRx_TQHTallyhubLogEvent::addExperimentTokens(TokensPtr tokens) {
  if (anonymous_) {
    LogEventError(__func__, "Cannot add experiment tokens when isAnonymousLog is YES.");
    return;
  }
  if (!tokens_.has_value()) tokens_.emplace();
  tokens_->push_back(std::move(tokens));
}

void VANTRx_TQHTallyhubLogEvent::setExtension(const google::protobuf::MessageLite& message) {
  std::shared_ptr<google::protobuf::MessageLite> copy(message.New());
  copy->CheckTypeAndMergeFrom(message);
  extension_ = std::move(copy);
}

void VANTRx_TQHTallyhubLogger::logWithExtension(
    std::shared_ptr<const google::protobuf::MessageLite> message) {
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event = newEvent();
  event->setExtension(std::move(message));
  log(std::move(event));
}

void VANTRx_TQHTallyhubLogger::logWithBlock(
    const std::function<void(VANTRx_TQHTallyhubLogEvent&)>& fill) {
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event = newEvent();
  if (fill) fill(*event);
  log(std::move(event));
}

std::shared_ptr<VANTRx_TQHTallyhubLogger> VANTRx_TQHTallyhubLogger::initWithConfiguration(
    const std::shared_ptr<const VANTRx_TQHTallyhubLoggerConfiguration>& configuration) {
  if (configuration == nullptr) {
    platform::ToolboxLogger::SharedLogger()->LogAssertion(__func__,
                                                          "configuration must not be nil.");
    return nullptr;
  }
  std::shared_ptr<TallyhubClient> client = RegisteredTallyhubClient();
  if (client == nullptr) return std::make_shared<DroppingTallyhubLogger>(*configuration);
  return client->NewLogger(*configuration);
}

void VANTRx_TQHTallyhubLogger::setEnabled(bool enabled) {
  absl::MutexLock lock(&switch_mutex);
  logging_enabled.store(enabled);
}

void VANTRx_TQHTallyhubLogger::disableLogging() { setEnabled(false); }

bool VANTRx_TQHTallyhubLogger::isEnabled() { return logging_enabled.load(); }

void VANTRx_TQHTallyhubLogger::useLocalCachesDirectory() {
  std::shared_ptr<TallyhubClient> client = RegisteredTallyhubClient();
  if (client != nullptr) client->UseLocalCachesDirectory();
}

std::shared_ptr<VANTRx_TQHTallyhubUploader> VANTRx_TQHTallyhubUploader::initWithAuthorizer(
    const std::shared_ptr<TQHTallyhubAuthorizer>& authorizer) {
  std::shared_ptr<TallyhubClient> client = RegisteredTallyhubClient();
  if (client == nullptr) return nullptr;
  return client->NewUploader(authorizer);
}

void RegisterTallyhubClient(std::shared_ptr<TallyhubClient> client) {
  absl::MutexLock lock(&client_mutex);
  if (registered_client == nullptr) registered_client = new std::shared_ptr<TallyhubClient>();
  *registered_client = std::move(client);
}

std::shared_ptr<TallyhubClient> RegisteredTallyhubClient() {
  absl::MutexLock lock(&client_mutex);
  return registered_client == nullptr ? nullptr : *registered_client;
}

void ResetTallyhubDropWarningForTesting() { drop_warned = false; }
