#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"

#include <atomic>

#include "absl/base/const_init.h"
#include "absl/log/log.h"
#include "absl/synchronization/mutex.h"
#include "google/protobuf/message_lite.h"

namespace {

absl::Mutex client_mutex(absl::kConstInit);
std::shared_ptr<TallyhubClient>* registered_client ABSL_GUARDED_BY(client_mutex) =
    nullptr;

absl::Mutex switch_mutex(absl::kConstInit);
bool logging_enabled ABSL_GUARDED_BY(switch_mutex) = true;

std::atomic<bool> drop_warned{false};

// Stands in for the client while none is registered: events go nowhere.
class DroppingTallyhubLogger : public VANTRx_TQHTallyhubLogger {
 public:
  explicit DroppingTallyhubLogger(const VANTRx_TQHTallyhubLoggerConfiguration& configuration)
      : configuration_(configuration) {}

  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> newEvent() override {
    auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(
        configuration_.logSource(), configuration_.isAnonymous());
    event->setObfuscatedAccountID(configuration_.obfuscatedAccountID());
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

VANTRx_TQHTallyhubLogEvent::VANTRx_TQHTallyhubLogEvent(int64_t logSource, bool isAnonymous)
    : log_source_(logSource), anonymous_(isAnonymous) {}

VANTRx_TQHTallyhubLogEvent::~VANTRx_TQHTallyhubLogEvent() = default;

void VANTRx_TQHTallyhubLogEvent::setIsAnonymousLog(bool anonymous) {
  anonymous_ = anonymous;
  if (!anonymous) return;
  obfuscated_account_id_.clear();
  browser_id_override_.reset();
  experiment_ids_.clear();
  experiment_tokens_.clear();
}

void VANTRx_TQHTallyhubLogEvent::setClockStamp(int64_t eventTimeMs, int64_t eventUptimeMs,
                                               int64_t timezoneOffsetSeconds) {
  event_time_ms_ = eventTimeMs;
  event_uptime_ms_ = eventUptimeMs;
  timezone_offset_seconds_ = timezoneOffsetSeconds;
}

void VANTRx_TQHTallyhubLogEvent::setExtension(const google::protobuf::MessageLite& message) {
  std::shared_ptr<google::protobuf::MessageLite> copy(message.New());
  copy->CheckTypeAndMergeFrom(message);
  extension_ = std::move(copy);
}

std::shared_ptr<VANTRx_TQHTallyhubLogger> VANTRx_TQHTallyhubLogger::initWithConfiguration(
    const std::shared_ptr<const VANTRx_TQHTallyhubLoggerConfiguration>& configuration) {
  if (configuration == nullptr) {
    LOG(ERROR) << "configuration must not be nil.";
    return nullptr;
  }
  std::shared_ptr<TallyhubClient> client = RegisteredTallyhubClient();
  if (client == nullptr) return std::make_shared<DroppingTallyhubLogger>(*configuration);
  return client->NewLogger(*configuration);
}

void VANTRx_TQHTallyhubLogger::setEnabled(bool enabled) {
  absl::MutexLock lock(&switch_mutex);
  logging_enabled = enabled;
}

void VANTRx_TQHTallyhubLogger::disableLogging() { setEnabled(false); }

bool VANTRx_TQHTallyhubLogger::isEnabled() {
  absl::MutexLock lock(&switch_mutex);
  return logging_enabled;
}

void VANTRx_TQHTallyhubLogger::useLocalCachesDirectory() {
  std::shared_ptr<TallyhubClient> client = RegisteredTallyhubClient();
  if (client != nullptr) client->UseLocalCachesDirectory();
}

std::shared_ptr<VANTRx_TQHTallyhubUploader> VANTRx_TQHTallyhubUploader::initWithAuthorizer(
    const std::shared_ptr<void>& authorizer) {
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
