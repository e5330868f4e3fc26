// Custom models: models an application trains itself and either bundles
// (a local model) or has hosted on a server (a custom remote model). The
// manager answers the model-manager operations for custom remote models,
// installs downloads into versioned directories with their labels and
// manifest, hands a consumer the model to run, and deletes or invalidates
// installed models. All its file work runs on one class-wide queue.
#ifndef SDK_COMMON_VNR_CUSTOM_MODEL_MANAGER_H_
#define SDK_COMMON_VNR_CUSTOM_MODEL_MANAGER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "absl/types/optional.h"
#include "platform/dispatch/dispatch.h"
#include "platform/errors/error.h"
#include "sdk_common/vnr_component_interop.h"
#include "sdk_common/vnr_model_downloader.h"
#include "sdk_common/vnr_remote_model.h"

class VNRAnalyticsLogger;
class VNRContext;
class VNRLocalModel;
class VNRModelManifest;
namespace platform {
namespace dispatch {
class OperationQueue;
}  // namespace dispatch
}  // namespace platform

// The line feed between labels in "labels.txt".
inline constexpr char VNRCustomModelLabelsDelimiterInFile[] = "\n";

// Raised on the caller's thread when no model-info source is registered.
inline constexpr char VNRLinkEmberlyMissingExceptionName[] = "VantorLinkEmberlyMissing";
inline constexpr char VNRLinkEmberlyMissingReason[] =
    "Missing LinkEmberly SDK. To use Emberly-hosted custom remote models, please include "
    "Vantor LinkEmberly SDK.";

class VNRCustomRemoteModel : public VNRRemoteModel {
 public:
  // Named by the source's model name; managed by the custom-model manager.
  explicit VNRCustomRemoteModel(const VNRRemoteModelSource& remoteModelSource);
  static std::shared_ptr<VNRCustomRemoteModel> initWithRemoteModelSource(
      const VNRRemoteModelSource& remoteModelSource);

 protected:
  bool IsOfReceiverClass(const VNRRemoteModel& other) const override;
};

class VNRCustomModelManager : public VNRCustomModelManagerInterop,
                              public VNRModelDownloading,
                              public std::enable_shared_from_this<VNRCustomModelManager> {
 public:
  // Called once, on the file queue, with the model path or the manifest
  // (or neither) and an error.
  using LoadBlock = std::function<void(const absl::optional<std::string>& modelPath,
                                       const std::shared_ptr<VNRModelManifest>& manifest,
                                       const platform::ErrorPtr& error)>;

  // With the context's analytics logger (SDK version "8.0.0", type 6).
  static std::shared_ptr<VNRCustomModelManager> initWithContext(
      const std::shared_ptr<VNRContext>& context);
  // The first manager of the process schedules the start-up clean-up.
  static std::shared_ptr<VNRCustomModelManager> initWithContext(
      const std::shared_ptr<VNRContext>& context, std::shared_ptr<VNRAnalyticsLogger> logger);
  ~VNRCustomModelManager() override;

  // Empty once the context is released.
  std::shared_ptr<VNRContext> context() const { return context_.lock(); }
  const std::shared_ptr<VNRAnalyticsLogger>& logger() const { return logger_; }

  // Model-manager operations. Those that reach a downloader throw
  // VNRException "VantorLinkEmberlyMissing" when no model-info source is
  // registered. A model or context whose name cannot be a directory name is
  // refused: not downloaded, no progress, an invalid-argument error naming
  // the model name or the context name.
  bool isModelDownloaded(const std::shared_ptr<VNRRemoteModel>& remoteModel) override;
  std::shared_ptr<platform::Progress> downloadModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      const std::shared_ptr<VNRModelDownloadConditions>& conditions) override;
  // The completion runs on the main queue.
  void deleteDownloadedModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                             std::function<void(platform::ErrorPtr error)> completion) override;

  // Consumer operations. First match: the remote model's manifest, its
  // model file, the local model's manifest, its path.
  void loadLocalModel(const std::shared_ptr<VNRLocalModel>& localModel,
                      const std::shared_ptr<VNRRemoteModel>& remoteModel, LoadBlock block);
  // Removes the installed version and marks its digest invalid. Returns the
  // refusal of a bad model name; null once the work is queued.
  platform::ErrorPtr invalidateDownloadedRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel);

  // Download delegate: installs the verified file.
  void modelDownloaderDidCompleteDownloadWithModelPath(
      const std::shared_ptr<VNRModelDownloader>& downloader,
      const absl::optional<std::string>& modelPath,
      const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error,
      std::function<void(platform::ErrorPtr error)> completion) override;

  // The model's downloader with this manager as its delegate; throws when
  // no model-info source is registered.
  std::shared_ptr<VNRModelDownloader> downloaderForRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel);

  // Paths: root / context name / model name [/ "modelV<version>" / file].
  std::string directoryURLForRemoteModel(const std::shared_ptr<VNRRemoteModel>& remoteModel) const;
  std::string directoryURLForRemoteModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                         uint64_t version) const;
  std::string modelFileURLForRemoteModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                         uint64_t version) const;
  std::string manifestFileURLForRemoteModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                            uint64_t version) const;
  std::string labelsFileURLForRemoteModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                          uint64_t version) const;
  // The version-0 file when it is reachable; otherwise a model recorded as
  // downloaded has its digest cleared, and none. Throws as above when the
  // file is missing and no model-info source is registered.
  absl::optional<std::string> manifestPathForRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel);
  absl::optional<std::string> modelPathForRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel);

  static std::shared_ptr<platform::dispatch::OperationQueue> fileIOQueue();
  // "com.quillon.vantor.custommodel" under Application Support.
  static std::string customRootDirectoryURL();
  // Empty for a name that is not a safe path component.
  static std::string remoteModelsDirectoryURLForContextWithName(const std::string& name);
  // Creates the root and marks it excluded from backup.
  static bool createRemoteModelsRootDirectoryWithError(platform::ErrorPtr* error);
  static std::shared_ptr<VNRModelManifest> modelManifestFromPath(const std::string& path,
                                                                 platform::ErrorPtr* error);
  // Turns every "modelV1" under the root into "modelV0".
  static void cleanUpRemoteModelsDirectory();
  static void addBlockToFileIOQueue(platform::dispatch::Block block);
  // Sets the clean-up flag again, as a new process start would.
  static void ResetCleanUpFlagForTesting();

  // Whether `name` can name a model directory: not empty, ".", "..", and
  // without "/" or NUL (file::IsSafePathComponent).
  static bool isValidModelName(const std::string& name);

 private:
  // The refusal of a model name or of the context's name that cannot be one
  // directory; null when both can.
  platform::ErrorPtr PathNamesError(const std::shared_ptr<VNRRemoteModel>& remoteModel) const;
  VNRCustomModelManager(const std::shared_ptr<VNRContext>& context,
                        std::shared_ptr<VNRAnalyticsLogger> logger);

  // The downloader, or none with an unknown error carrying the missing
  // source's text; for queued work, which must not throw.
  std::shared_ptr<VNRModelDownloader> DownloaderOrError(
      const std::shared_ptr<VNRRemoteModel>& remoteModel, platform::ErrorPtr* error);
  absl::optional<std::string> ReachablePath(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                            const std::string& path, platform::ErrorPtr* error);
  void LoadOnFileQueue(const std::shared_ptr<VNRLocalModel>& localModel,
                       const std::shared_ptr<VNRRemoteModel>& remoteModel, const LoadBlock& block);
  void InstallOnFileQueue(const std::shared_ptr<VNRModelDownloader>& downloader,
                          const std::string& modelPath,
                          const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
                          const std::function<void(platform::ErrorPtr)>& completion);
  absl::optional<uint64_t> modelVersionFromMovingCustomRemoteModelAtURL(
      const std::string& url, const std::shared_ptr<VNRModelDownloader>& downloader);
  bool saveLabelsInModelInfo(const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
                             uint64_t version,
                             const std::shared_ptr<VNRModelDownloader>& downloader);
  bool saveManifestForVersion(uint64_t version,
                              const std::shared_ptr<VNRModelDownloader>& downloader);
  void removeDirectoryForRemoteModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                     uint64_t version);
  void logIsModelDownloadedEvent(bool isDownloaded);
  void logDeleteDownloadedModelEvent(bool isSuccessful);

  std::weak_ptr<VNRContext> context_;
  std::shared_ptr<VNRAnalyticsLogger> logger_;
};

#endif  // SDK_COMMON_VNR_CUSTOM_MODEL_MANAGER_H_
