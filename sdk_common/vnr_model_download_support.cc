#include "sdk_common/vnr_model_download_support.h"

#include <utility>

#include "absl/strings/str_format.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/vnr_analytics_logger.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_log.h"
#include "sdk_common/vnr_remote_model.h"

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

namespace {

constexpr char kIncompatibleModelName[] = "incompatible_model";
constexpr char kPreviousAppVersionName[] = "previous_app_version";

}  // namespace

std::string VNRModelDownloadUtilities::appVersion() {
  return appVersionWithBundleVersion(platform::BundleInfo::FrameworkBundleVersion(),
                                     platform::BundleInfo::FrameworkShortVersion(), 0);
}

std::string VNRModelDownloadUtilities::appVersionWithBundleVersion(
    const std::string& bundleVersion, const std::string& shortVersion, uint32_t numericVersion) {
  if (!bundleVersion.empty()) return bundleVersion;
  if (!shortVersion.empty()) return shortVersion;
  return absl::StrFormat("%u", numericVersion);
}

std::shared_ptr<VNRModelPreferencesManager> VNRModelPreferencesManager::sharedManager() {
  static const std::shared_ptr<VNRModelPreferencesManager>* const manager =
      new std::shared_ptr<VNRModelPreferencesManager>(
          std::make_shared<VNRModelPreferencesManager>(&platform::UserDefaults::Standard()));
  return *manager;
}

VNRModelPreferencesManager::VNRModelPreferencesManager(platform::UserDefaults* userDefaults)
    : user_defaults_(userDefaults) {}

std::string VNRModelPreferencesManager::userDefaultsKeyForModelInfo(
    const VNRRemoteModelInfo& modelInfo, const std::shared_ptr<VNRContext>& context,
    const std::string& name) const {
  return absl::StrFormat("com.quillon.emberly.ml.cloud.%s.%s.%s",
                         context != nullptr ? context->name() : "(null)", modelInfo.name(), name);
}

void VNRModelPreferencesManager::saveIncompatibleModelInfo(
    const VNRRemoteModelInfo& modelInfo, const std::shared_ptr<VNRContext>& context) {
  const std::string& hash = modelInfo.sha256Hash();
  const std::string& name = modelInfo.name();
  const std::string appVersion = VNRModelDownloadUtilities::appVersion();
  if (hash.empty() || name.empty() || appVersion.empty()) {
    VNRLog(VNRLogLevelWarning, 3000,
           absl::StrFormat("Invalid model info: (ModelHash: %s, ModelName: %s, AppVersion: %s).",
                           hash, name, appVersion));
    return;
  }
  VNRLog(VNRLogLevelWarning, 3001,
         absl::StrFormat("Saving an incompatible model with hash: %s, name: %s, app version: %s.",
                         hash, name, appVersion));
  user_defaults_->SetDictionary(
      userDefaultsKeyForModelInfo(modelInfo, context, kIncompatibleModelName),
      {{"hash", hash}, {"name", name}, {"app_version", appVersion}});
  saveAppVersion(appVersion, modelInfo, context);
}

absl::optional<std::string> VNRModelPreferencesManager::modelHashForIncompatibleModelInfo(
    const VNRRemoteModelInfo& modelInfo, const std::shared_ptr<VNRContext>& context) {
  auto record = user_defaults_->DictionaryForKey(
      userDefaultsKeyForModelInfo(modelInfo, context, kIncompatibleModelName));
  if (!record.has_value()) return absl::nullopt;
  auto it = record->find("hash");
  if (it == record->end()) return absl::nullopt;
  const std::string* hash = absl::get_if<std::string>(&it->second);
  if (hash == nullptr) return absl::nullopt;
  return *hash;
}

absl::optional<std::string> VNRModelPreferencesManager::appVersionForIncompatibleModelInfo(
    const VNRRemoteModelInfo& modelInfo, const std::shared_ptr<VNRContext>& context) {
  return user_defaults_->StringForKey(
      userDefaultsKeyForModelInfo(modelInfo, context, kPreviousAppVersionName));
}

void VNRModelPreferencesManager::saveAppVersion(const std::string& appVersion,
                                                const VNRRemoteModelInfo& modelInfo,
                                                const std::shared_ptr<VNRContext>& context) {
  user_defaults_->SetString(
      userDefaultsKeyForModelInfo(modelInfo, context, kPreviousAppVersionName), appVersion);
}

VNRModelDownloadLogger::VNRModelDownloadLogger(std::shared_ptr<VNRRemoteModel> remoteModel,
                                               const std::shared_ptr<VNRContext>& context)
    : VNRModelDownloadLogger(std::move(remoteModel),
                             VNRAnalyticsLogger::statsLoggerForContext(context, "8.0.0", 0)) {}

VNRModelDownloadLogger::VNRModelDownloadLogger(std::shared_ptr<VNRRemoteModel> remoteModel,
                                               std::shared_ptr<VNRAnalyticsLogger> analyticsLogger)
    : remote_model_(std::move(remoteModel)), analytics_logger_(std::move(analyticsLogger)) {}

VNRModelDownloadLogger::~VNRModelDownloadLogger() = default;

void VNRModelDownloadLogger::logDownloadEventWithStatus(int32_t status, int32_t errorCode) {
  logDownloadEventWithStatus(status, errorCode, absl::nullopt);
}

void VNRModelDownloadLogger::logDownloadEventWithStatus(int32_t status, int32_t errorCode,
                                                        absl::optional<int64_t> httpCode) {
  auto event = std::make_shared<VNRLogEvent>();
  ml_sdk::ModelDownloadLogEvent* download = event->mutable_model_download_log_event();
  // The message is copied: a message object has one owner.
  if (remote_model_ != nullptr) {
    if (auto options = remote_model_->loggingProtoOptions()) *download->mutable_options() = *options;
  }
  if (ml_sdk::ModelDownloadLogEvent::DownloadStatus_IsValid(status)) {
    download->set_download_status(
        static_cast<ml_sdk::ModelDownloadLogEvent::DownloadStatus>(status));
  }
  if (ml_sdk::ErrorCode_IsValid(errorCode)) {
    download->set_error_code(static_cast<ml_sdk::ErrorCode>(errorCode));
  }
  download->set_download_failure_status(httpCode.value_or(0));
  if (analytics_logger_ != nullptr) analytics_logger_->logEvent(event, ml_sdk::MODEL_DOWNLOAD);
}
