// Collaborators of the model downloader: the app-version string, the record
// of model versions found incompatible with it, and download telemetry.
#ifndef SDK_COMMON_VNR_MODEL_DOWNLOAD_SUPPORT_H_
#define SDK_COMMON_VNR_MODEL_DOWNLOAD_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/types/optional.h"

class VNRAnalyticsLogger;
class VNRContext;
class VNRRemoteModel;
class VNRRemoteModelInfo;
namespace platform {
class UserDefaults;
}  // namespace platform

class VNRModelDownloadUtilities {
 public:
  // The framework bundle's version: its build version when non-empty, else
  // its short version when non-empty, else its numeric version.
  static std::string appVersion();
  static std::string appVersionWithBundleVersion(const std::string& bundleVersion,
                                                 const std::string& shortVersion,
                                                 uint32_t numericVersion);
};

class VNRModelPreferencesManager {
 public:
  // Over the standard store, made once.
  static std::shared_ptr<VNRModelPreferencesManager> sharedManager();
  // `userDefaults` must outlive the manager.
  explicit VNRModelPreferencesManager(platform::UserDefaults* userDefaults);

  platform::UserDefaults* userDefaults() const { return user_defaults_; }

  // Stores the info's digest, name and the current app version when all
  // three are non-empty (warning 3001); else warning 3000 and nothing.
  void saveIncompatibleModelInfo(const VNRRemoteModelInfo& modelInfo,
                                 const std::shared_ptr<VNRContext>& context);
  absl::optional<std::string> modelHashForIncompatibleModelInfo(
      const VNRRemoteModelInfo& modelInfo, const std::shared_ptr<VNRContext>& context);
  absl::optional<std::string> appVersionForIncompatibleModelInfo(
      const VNRRemoteModelInfo& modelInfo, const std::shared_ptr<VNRContext>& context);
  void saveAppVersion(const std::string& appVersion, const VNRRemoteModelInfo& modelInfo,
                      const std::shared_ptr<VNRContext>& context);
  // "com.quillon.emberly.ml.cloud.<context name>.<info name>.<name>".
  std::string userDefaultsKeyForModelInfo(const VNRRemoteModelInfo& modelInfo,
                                          const std::shared_ptr<VNRContext>& context,
                                          const std::string& name) const;

 private:
  platform::UserDefaults* const user_defaults_;
};

class VNRModelDownloadLogger {
 public:
  // The context's analytics logger for SDK version "8.0.0", logger type 0.
  VNRModelDownloadLogger(std::shared_ptr<VNRRemoteModel> remoteModel,
                         const std::shared_ptr<VNRContext>& context);
  VNRModelDownloadLogger(std::shared_ptr<VNRRemoteModel> remoteModel,
                         std::shared_ptr<VNRAnalyticsLogger> analyticsLogger);
  virtual ~VNRModelDownloadLogger();

  const std::shared_ptr<VNRRemoteModel>& remoteModel() const { return remote_model_; }
  void setRemoteModel(std::shared_ptr<VNRRemoteModel> model) { remote_model_ = std::move(model); }
  const std::shared_ptr<VNRAnalyticsLogger>& analyticsLogger() const { return analytics_logger_; }
  void setAnalyticsLogger(std::shared_ptr<VNRAnalyticsLogger> logger) {
    analytics_logger_ = std::move(logger);
  }

  // Download statuses and error codes are the telemetry schema's values;
  // others are left unset. A missing HTTP code gives failure status 0.
  void logDownloadEventWithStatus(int32_t status, int32_t errorCode);
  virtual void logDownloadEventWithStatus(int32_t status, int32_t errorCode,
                                          absl::optional<int64_t> httpCode);

 private:
  std::shared_ptr<VNRRemoteModel> remote_model_;
  std::shared_ptr<VNRAnalyticsLogger> analytics_logger_;
};

#endif  // SDK_COMMON_VNR_MODEL_DOWNLOAD_SUPPORT_H_
