#include "sdk_common/remote_config/vnr_remote_config.h"

#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "nlohmann/json.hpp"
#include "platform/dispatch/dispatch.h"
#include "platform/notifications/notification_center.h"
#include "sdk_common/remote_config/vnr_config_content.h"
#include "sdk_common/remote_config/vnr_config_fetch_http_client.h"
#include "sdk_common/remote_config/vnr_emberly_installations.h"
#include "sdk_common/remote_config/vnr_remote_config_files.h"
#include "sdk_common/remote_config/vnr_remote_config_logger.h"
#include "sdk_common/telemetry/vnr_analytics_logger.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_file_manager.h"
#include "sdk_common/vnr_log.h"

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

namespace {

// A cache this old or younger is used without fetching.
constexpr absl::Duration kCacheFreshness = absl::Hours(12);

absl::Mutex shared_mutex(absl::kConstInit);
std::shared_ptr<VNRRemoteConfig>* shared_instance = nullptr;

}  // namespace

std::shared_ptr<VNRRemoteConfig> VNRRemoteConfig::remoteConfig() {
  absl::MutexLock lock(&shared_mutex);
  if (shared_instance == nullptr) shared_instance = new std::shared_ptr<VNRRemoteConfig>();
  if (*shared_instance == nullptr) {
    *shared_instance = std::make_shared<VNRRemoteConfig>(
        VNREmberlyInstallationsRestClient::restClient(),
        VNRConfigFetchHTTPClient::configFetchHTTPClient(),
        VNRRemoteConfigLogger::initWithAnalyticsLogger(
            VNRAnalyticsLogger::statsLoggerForContext(VNRContext::defaultContext(), "4.2.0", 5)));
  }
  return *shared_instance;
}

void VNRRemoteConfig::deleteRemoteConfig() {
  absl::MutexLock lock(&shared_mutex);
  if (shared_instance != nullptr) shared_instance->reset();
}

VNRRemoteConfig::VNRRemoteConfig(
    std::shared_ptr<VNREmberlyInstallationsRestClient> installationIdClient,
    std::shared_ptr<VNRConfigFetchHTTPClient> configFetchClient,
    std::shared_ptr<VNRRemoteConfigLogger> remoteConfigLogger)
    : installation_id_client_(std::move(installationIdClient)),
      config_fetch_client_(std::move(configFetchClient)),
      remote_config_logger_(std::move(remoteConfigLogger)) {}

void VNRRemoteConfig::setDefaults(const Config& defaults) {
  absl::MutexLock lock(&mutex_);
  for (const auto& [key, value] : defaults) default_config_[key] = value;
}

void VNRRemoteConfig::clearDefaults() {
  absl::MutexLock lock(&mutex_);
  default_config_.clear();
}

std::string VNRRemoteConfig::configValueForKey(const std::string& key) {
  absl::MutexLock lock(&mutex_);
  if (active_config_.has_value()) {
    const auto it = active_config_->find(key);
    if (it != active_config_->end()) return it->second;
  }
  const auto it = default_config_.find(key);
  return it != default_config_.end() ? it->second : "";
}

bool VNRRemoteConfig::isFetchInProgress() {
  absl::MutexLock lock(&mutex_);
  return is_fetch_in_progress_;
}

std::string VNRRemoteConfig::pathForConfig() {
  return VNRRemoteConfigDirectoryURL() + "/remote_config.json";
}

absl::optional<std::string> VNRRemoteConfig::unquote(const std::string& key,
                                                     const std::string& value,
                                                     platform::ErrorPtr* error) {
  if (value.empty()) return std::string();
  // The value alone is parsed, so it cannot reach outside its own text.
  const nlohmann::json json = nlohmann::json::parse(value, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    vnr_saveInternalMLErrorWithDescription(
        absl::StrCat("Config value for key ", key, " is not valid JSON."),
        VNRJSONParserError(/*parsed=*/false),
        error);
    return absl::nullopt;
  }
  if (!json.is_string()) {
    vnr_saveInternalMLErrorWithDescription(
        absl::StrCat("Config value for key ", key, " is not a string."), error);
    return absl::nullopt;
  }
  return json.get<std::string>();
}

absl::optional<VNRRemoteConfig::Config> VNRRemoteConfig::convertConfig(
    const Config& config, platform::ErrorPtr* error) {
  Config converted;
  for (const auto& [key, value] : config) {
    absl::optional<std::string> unquoted = unquote(key, value, error);
    if (!unquoted.has_value()) return absl::nullopt;
    converted[key] = std::move(*unquoted);
  }
  return converted;
}

std::shared_ptr<VNRRemoteConfigLogEventContext> VNRRemoteConfig::currentContext() {
  absl::MutexLock lock(&mutex_);
  return log_event_context_;
}

void VNRRemoteConfig::fetchAndActivate() {
  {
    absl::MutexLock lock(&mutex_);
    if (is_fetch_in_progress_) return;
    is_fetch_in_progress_ = true;
    log_event_context_ = remote_config_logger_->eventContextForRemoteConfigFetch();
  }
  std::weak_ptr<VNRRemoteConfig> weak = weak_from_this();
  configFromDiskWithCompletionHandler(
      [weak](std::shared_ptr<VNRConfigContent> content, platform::ErrorPtr error) {
        if (auto self = weak.lock()) self->didLoadCache(std::move(content), std::move(error));
      });
}

void VNRRemoteConfig::configFromDiskWithCompletionHandler(
    std::function<void(std::shared_ptr<VNRConfigContent>, platform::ErrorPtr)> completion) {
  auto context = currentContext();
  platform::dispatch::GlobalQueue()->Async([context, completion] {
    platform::ErrorPtr fileError;
    platform::ErrorPtr error;
    std::shared_ptr<VNRConfigContent> content;
    const absl::optional<std::string> data = VNRReadFile(pathForConfig(), &fileError);
    if (!data.has_value()) {
      context->addErrorOfType(ml_sdk::RemoteConfigLogEvent::FILE_READ_FAILED);
      error = vnr_internalMLErrorWithDescription("Couldn't read file.", fileError);
    } else {
      content = VNRConfigContent::initWithJSONData(*data, context.get(), &error);
    }
    VNRSafeDispatchOnMain([completion, content, error] { completion(content, error); });
  });
}

void VNRRemoteConfig::didLoadCache(std::shared_ptr<VNRConfigContent> content,
                                   platform::ErrorPtr error) {
  auto& center = platform::NotificationCenter::DefaultCenter();
  auto context = currentContext();
  if (content == nullptr) {
    VNRLog(4, 8000, absl::StrCat("Error reading configs: ", error->DebugString()));
    center.Post(VNRRemoteConfigLoadCacheDidFailNotification, shared_from_this(),
                {{VNRRemoteConfigLoadCacheErrorKey, error}});
    fetchFromServer();
    return;
  }
  platform::ErrorPtr conversionError;
  absl::optional<Config> converted = convertConfig(content->content(), &conversionError);
  if (converted.has_value()) {
    absl::MutexLock lock(&mutex_);
    active_config_ = std::move(converted);
  } else {
    VNRLog(4, 8001, absl::StrCat("Error parsing on-disk configs: ",
                                 conversionError->DebugString()));
    context->addErrorOfType(ml_sdk::RemoteConfigLogEvent::FILE_READ_RETURNED_INVALID_DATA);
  }
  if (conversionError == nullptr) {
    center.Post(VNRRemoteConfigLoadCacheDidSucceedNotification, shared_from_this());
  } else {
    center.Post(VNRRemoteConfigLoadCacheDidFailNotification, shared_from_this(),
                {{VNRRemoteConfigLoadCacheErrorKey, conversionError}});
  }
  // A fetch date in the future counts as stale, so a wrong clock cannot
  // keep an old cache alive.
  const absl::Duration age = absl::Now() - content->fetchTimestamp();
  if (conversionError == nullptr && age >= absl::ZeroDuration() && age <= kCacheFreshness) {
    markFetchCompleteWithError(nullptr);
    return;
  }
  fetchFromServer();
}

void VNRRemoteConfig::fetchFromServer() {
  auto context = currentContext();
  context->markUnhandledErrorsAsPartiallyHandled();
  std::weak_ptr<VNRRemoteConfig> weak = weak_from_this();
  installation_id_client_->getInstallationWithLogEventContext(
      context, [weak, context](std::shared_ptr<VNREmberlyInstallationInfo> installation,
                               platform::ErrorPtr error) {
        auto self = weak.lock();
        if (self == nullptr) return;
        if (installation == nullptr || error != nullptr) {
          if (error == nullptr) error = vnr_internalMLErrorWithDescription("No installation.");
          self->markFetchCompleteWithError(error);
          return;
        }
        self->config_fetch_client_->fetchWithInstallationInfo(
            installation, context,
            [weak](std::shared_ptr<VNRConfigContent> content, platform::ErrorPtr fetchError) {
              if (auto self = weak.lock()) {
                self->didFetchConfig(std::move(content), std::move(fetchError));
              }
            });
      });
}

void VNRRemoteConfig::didFetchConfig(std::shared_ptr<VNRConfigContent> content,
                                     platform::ErrorPtr error) {
  if (content == nullptr || error != nullptr) {
    if (error == nullptr) error = vnr_internalMLErrorWithDescription("No configuration.");
    markFetchCompleteWithError(error);
    return;
  }
  platform::ErrorPtr conversionError;
  absl::optional<Config> converted = convertConfig(content->content(), &conversionError);
  if (!converted.has_value()) {
    markFetchCompleteWithError(conversionError);
    return;
  }
  {
    absl::MutexLock lock(&mutex_);
    active_config_ = std::move(converted);
  }
  std::weak_ptr<VNRRemoteConfig> weak = weak_from_this();
  saveConfig(content, [weak](platform::ErrorPtr saveError) {
    if (auto self = weak.lock()) self->markFetchCompleteWithError(std::move(saveError));
  });
}

void VNRRemoteConfig::saveConfig(std::shared_ptr<VNRConfigContent> content,
                                 ErrorCompletion completion) {
  auto context = currentContext();
  platform::dispatch::GlobalQueue()->Async([content, context, completion] {
    platform::ErrorPtr fileError;
    platform::ErrorPtr error;
    const std::string path = pathForConfig();
    if (!VNRCreateDirectory(VNRRemoteConfigDirectoryURL(), &fileError)) {
      context->addErrorOfType(ml_sdk::RemoteConfigLogEvent::DIRECTORY_CREATION_FAILED);
      error = vnr_internalMLErrorWithDescription(
          "Error creating remote config directory on disk.", fileError);
    } else if (!VNRWriteFileAtomically(path, content->JSONData(), &fileError) ||
               !VNRFileManager::isFileReachableAtURL(path)) {
      context->addErrorOfType(ml_sdk::RemoteConfigLogEvent::FILE_WRITE_FAILED);
      error = vnr_unknownMLErrorWithDescription("Error saving remote config file on disk.");
    }
    VNRSafeDispatchOnMain([completion, error] { completion(error); });
  });
}

void VNRRemoteConfig::markFetchCompleteWithError(platform::ErrorPtr error) {
  // The end of a fetch is announced on the main queue, where the interface
  // layer expects every completion of these services.
  if (!platform::dispatch::IsMainThread()) {
    std::weak_ptr<VNRRemoteConfig> weak = weak_from_this();
    VNRSafeDispatchOnMain([weak, error] {
      if (auto self = weak.lock()) self->markFetchCompleteWithError(error);
    });
    return;
  }
  std::shared_ptr<VNRRemoteConfigLogEventContext> context;
  bool active = false;
  {
    absl::MutexLock lock(&mutex_);
    context = std::move(log_event_context_);
    log_event_context_.reset();
    active = active_config_.has_value();
  }
  if (context != nullptr) {
    if (active) context->markUnhandledErrorsAsPartiallyHandled();
    context->finish();
  }
  auto& center = platform::NotificationCenter::DefaultCenter();
  if (error == nullptr) {
    center.Post(VNRRemoteConfigFetchAndActivateDidSucceedNotification, shared_from_this());
  } else {
    center.Post(VNRRemoteConfigFetchAndActivateDidFailNotification, shared_from_this(),
                {{VNRRemoteConfigFetchAndActivateErrorKey, error}});
  }
  absl::MutexLock lock(&mutex_);
  is_fetch_in_progress_ = false;
}
