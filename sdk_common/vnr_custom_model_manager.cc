#include "sdk_common/vnr_custom_model_manager.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/base/const_init.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/synchronization/mutex.h"
#include "file/path/path.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/file_manager/file_manager.h"
#include "sdk_common/remote_config/vnr_remote_config_files.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/vnr_analytics_logger.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_exception.h"
#include "sdk_common/vnr_file_manager.h"
#include "sdk_common/vnr_log.h"
#include "sdk_common/vnr_model_manifest.h"

namespace ml_sdk = logs::proto::emberly::ml_sdk;

namespace {

constexpr char kRootDirectoryName[] = "com.quillon.vantor.custommodel";
constexpr char kModelFileName[] = "model.tflite";
constexpr char kLabelsFileName[] = "labels.txt";
constexpr char kManifestFileName[] = "manifest.json";
constexpr char kVersion0[] = "modelV0";
constexpr char kVersion1[] = "modelV1";
constexpr char kLabelsKey[] = "labels";

// Guards the clean-up flag (the file queue's lock).
ABSL_CONST_INIT absl::Mutex file_queue_mutex(absl::kConstInit);
bool clean_up_pending ABSL_GUARDED_BY(file_queue_mutex) = true;

std::string DescriptionOf(const platform::ErrorPtr& error) {
  return error != nullptr ? error->DebugString() : "(null)";
}

std::string VersionDirectoryName(uint64_t version) {
  return absl::StrFormat("modelV%lu", static_cast<unsigned long>(version));
}

platform::ErrorPtr InvalidNameError(const std::string& name) {
  return vnr_invalidArgumentMLErrorWithDescription(
      absl::StrFormat("Invalid custom model name: %s.", name));
}

platform::ErrorPtr InvalidContextNameError(const std::string& name) {
  return vnr_invalidArgumentMLErrorWithDescription(
      absl::StrFormat("Invalid custom model context name: %s.", name));
}

std::vector<platform::Component> CustomModelManagerComponents() {
  platform::Component component;
  component.protocol = &VNRCustomModelManagerInteropProtocol;
  component.timing = platform::InstantiationTiming::kLazy;
  component.creation_block = [](platform::ComponentContainer* container, bool* isCacheable) {
    *isCacheable = true;
    auto context = std::dynamic_pointer_cast<VNRContext>(container->host());
    std::shared_ptr<VNRCustomModelManagerInterop> manager =
        VNRCustomModelManager::initWithContext(context);
    return std::static_pointer_cast<void>(manager);
  };
  return {component};
}

platform::ComponentRegistration custom_model_manager_registration(
    "VNRCustomModelManager", &CustomModelManagerComponents);

}  // namespace

VNRCustomRemoteModel::VNRCustomRemoteModel(const VNRRemoteModelSource& remoteModelSource)
    : VNRRemoteModel(remoteModelSource.modelName(), &VNRCustomModelManagerInteropProtocol) {}

std::shared_ptr<VNRCustomRemoteModel> VNRCustomRemoteModel::initWithRemoteModelSource(
    const VNRRemoteModelSource& remoteModelSource) {
  return std::make_shared<VNRCustomRemoteModel>(remoteModelSource);
}

bool VNRCustomRemoteModel::IsOfReceiverClass(const VNRRemoteModel& other) const {
  return dynamic_cast<const VNRCustomRemoteModel*>(&other) != nullptr;
}

std::shared_ptr<VNRCustomModelManager> VNRCustomModelManager::initWithContext(
    const std::shared_ptr<VNRContext>& context) {
  return initWithContext(context, VNRAnalyticsLogger::statsLoggerForContext(context, "8.0.0", 6));
}

std::shared_ptr<VNRCustomModelManager> VNRCustomModelManager::initWithContext(
    const std::shared_ptr<VNRContext>& context, std::shared_ptr<VNRAnalyticsLogger> logger) {
  std::shared_ptr<VNRCustomModelManager> manager(
      new VNRCustomModelManager(context, std::move(logger)));
  absl::MutexLock lock(&file_queue_mutex);
  if (clean_up_pending) {
    clean_up_pending = false;
    addBlockToFileIOQueue([] { cleanUpRemoteModelsDirectory(); });
  }
  return manager;
}

VNRCustomModelManager::VNRCustomModelManager(const std::shared_ptr<VNRContext>& context,
                                             std::shared_ptr<VNRAnalyticsLogger> logger)
    : context_(context), logger_(std::move(logger)) {}

VNRCustomModelManager::~VNRCustomModelManager() = default;

void VNRCustomModelManager::ResetCleanUpFlagForTesting() {
  absl::MutexLock lock(&file_queue_mutex);
  clean_up_pending = true;
}

bool VNRCustomModelManager::isValidModelName(const std::string& name) {
  return file::IsSafePathComponent(name);
}

platform::ErrorPtr VNRCustomModelManager::PathNamesError(
    const std::shared_ptr<VNRRemoteModel>& remoteModel) const {
  if (remoteModel == nullptr || !isValidModelName(remoteModel->name())) {
    return InvalidNameError(remoteModel != nullptr ? remoteModel->name() : "");
  }
  // The application names its context; the name becomes a directory.
  auto context = context_.lock();
  if (context != nullptr && !file::IsSafePathComponent(context->name())) {
    return InvalidContextNameError(context->name());
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Model-manager operations

bool VNRCustomModelManager::isModelDownloaded(const std::shared_ptr<VNRRemoteModel>& remoteModel) {
  if (PathNamesError(remoteModel) != nullptr) return false;
  const bool downloaded = downloaderForRemoteModel(remoteModel)->isRemoteModelDownloaded();
  logIsModelDownloadedEvent(downloaded);
  return downloaded;
}

std::shared_ptr<platform::Progress> VNRCustomModelManager::downloadModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel,
    const std::shared_ptr<VNRModelDownloadConditions>& conditions) {
  if (PathNamesError(remoteModel) != nullptr) return nullptr;
  auto downloader = downloaderForRemoteModel(remoteModel);
  return downloader->downloadRemoteModelWithConditions(
      conditions != nullptr ? *conditions : VNRModelDownloadConditions());
}

void VNRCustomModelManager::deleteDownloadedModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel,
    std::function<void(platform::ErrorPtr error)> completion) {
  if (platform::ErrorPtr error = PathNamesError(remoteModel); error != nullptr) {
    VNRSafeDispatchOnMain([completion, error] {
      if (completion) completion(error);
    });
    return;
  }
  // Looked up here so that a missing source raises on the caller's thread.
  auto downloader = downloaderForRemoteModel(remoteModel);
  std::weak_ptr<VNRCustomModelManager> weak = weak_from_this();
  addBlockToFileIOQueue([weak, remoteModel, downloader, completion] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRLog(VNRLogLevelWarning, 27004,
             "Failed to delete the downloaded custom remote model because self is nil.");
      return;
    }
    platform::ErrorPtr error;
    if (VNRFileManager::removeItemIfExistsAtURL(self->directoryURLForRemoteModel(remoteModel),
                                                &error)) {
      VNRSafeDispatchOnMain([self, downloader, completion] {
        downloader->removeDownloadedModelHash();
        self->logDeleteDownloadedModelEvent(true);
        if (completion) completion(nullptr);
      });
      return;
    }
    VNRLog(VNRLogLevelError, 27005,
           absl::StrFormat("Failed to delete the downloaded custom remote model (%s), error: %s",
                           remoteModel->description(), DescriptionOf(error)));
    VNRSafeDispatchOnMain([self, completion, error] {
      self->logDeleteDownloadedModelEvent(false);
      if (completion) completion(error);
    });
  });
}

// ---------------------------------------------------------------------------
// Consumer operations

void VNRCustomModelManager::loadLocalModel(const std::shared_ptr<VNRLocalModel>& localModel,
                                           const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                           LoadBlock block) {
  std::weak_ptr<VNRCustomModelManager> weak = weak_from_this();
  addBlockToFileIOQueue([weak, localModel, remoteModel, block] {
    auto self = weak.lock();
    if (self == nullptr) {
      if (block) {
        block(absl::nullopt, nullptr,
              vnr_unknownMLErrorWithDescription(
                  "Failed to get the custom model file path because self is nil."));
      }
      return;
    }
    self->LoadOnFileQueue(localModel, remoteModel, block);
  });
}

void VNRCustomModelManager::LoadOnFileQueue(const std::shared_ptr<VNRLocalModel>& localModel,
                                            const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                            const LoadBlock& block) {
  if (!block) return;
  if (remoteModel != nullptr) {
    if (platform::ErrorPtr error = PathNamesError(remoteModel); error != nullptr) {
      block(absl::nullopt, nullptr, error);
      return;
    }
    platform::ErrorPtr error;
    absl::optional<std::string> manifestPath =
        ReachablePath(remoteModel, manifestFileURLForRemoteModel(remoteModel, 0), &error);
    if (error != nullptr) {
      block(absl::nullopt, nullptr, error);
      return;
    }
    if (manifestPath.has_value() && !manifestPath->empty()) {
      VNRLog(VNRLogLevelDebug, 27000, "Using custom remote model with manifest.");
      platform::ErrorPtr readError;
      auto manifest = modelManifestFromPath(*manifestPath, &readError);
      block(absl::nullopt, manifest, readError);
      return;
    }
    absl::optional<std::string> modelPath =
        ReachablePath(remoteModel, modelFileURLForRemoteModel(remoteModel, 0), &error);
    if (error != nullptr) {
      block(absl::nullopt, nullptr, error);
      return;
    }
    if (modelPath.has_value() && !modelPath->empty()) {
      VNRLog(VNRLogLevelDebug, 27001, "Using custom remote model without manifest.");
      block(modelPath, nullptr, nullptr);
      return;
    }
  }
  if (localModel != nullptr && !localModel->manifestPath().empty()) {
    VNRLog(VNRLogLevelDebug, 27002, "Using custom local model with manifest.");
    platform::ErrorPtr readError;
    auto manifest = modelManifestFromPath(localModel->manifestPath(), &readError);
    block(absl::nullopt, manifest, readError);
    return;
  }
  if (localModel != nullptr && !localModel->path().empty()) {
    block(localModel->path(), nullptr, nullptr);
    return;
  }
  const std::string described = remoteModel != nullptr ? remoteModel->description()
                                : localModel != nullptr ? localModel->description()
                                                        : "(null)";
  block(absl::nullopt, nullptr,
        vnr_unknownMLErrorWithDescription(absl::StrFormat(
            "Failed to load the custom model as no valid models currently exist on the device "
            "for the given model: %s. Please make sure to download the custom remote model "
            "first or bundle a valid custom local model before running the inference.",
            described)));
}

platform::ErrorPtr VNRCustomModelManager::invalidateDownloadedRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel) {
  if (platform::ErrorPtr error = PathNamesError(remoteModel); error != nullptr) return error;
  auto downloader = downloaderForRemoteModel(remoteModel);
  std::weak_ptr<VNRCustomModelManager> weak = weak_from_this();
  addBlockToFileIOQueue([weak, remoteModel, downloader] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRLog(VNRLogLevelWarning, 27021,
             "Failed to invalidate the downloaded Tunecraft remote model because `self` is "
             "`nil`.");
      return;
    }
    const std::string directory = self->directoryURLForRemoteModel(remoteModel, 0);
    if (platform::FileManager::FileExists(directory)) {
      platform::ErrorPtr error;
      if (!VNRFileManager::removeItemIfExistsAtURL(directory, &error)) {
        VNRLog(VNRLogLevelError, 27024,
               absl::StrFormat(
                   "Failed to remove invalid Tunecraft remote model's directory (%s), error: %s",
                   directory, DescriptionOf(error)));
        return;
      }
      VNRLog(VNRLogLevelDebug, 27023,
             absl::StrFormat("Invalid Tunecraft remote model was removed from URL: %s", directory));
    }
    VNRSafeDispatchOnMain([downloader] { downloader->invalidateDownloadedModelHash(); });
  });
  return nullptr;
}

// ---------------------------------------------------------------------------
// Download delegate

void VNRCustomModelManager::modelDownloaderDidCompleteDownloadWithModelPath(
    const std::shared_ptr<VNRModelDownloader>& downloader,
    const absl::optional<std::string>& modelPath,
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error,
    std::function<void(platform::ErrorPtr error)> completion) {
  if (!completion) completion = [](platform::ErrorPtr) {};
  if (error != nullptr) {
    VNRLog(VNRLogLevelWarning, 27006,
           absl::StrFormat("Failed to download custom model due to error: %s",
                           error->localized_description()));
    completion(error);
    return;
  }
  if (!modelPath.has_value() || modelPath->empty()) {
    VNRLog(VNRLogLevelError, 27007, "Custom model already downloaded.");
    completion(nullptr);
    return;
  }
  if (modelInfo == nullptr) {
    // Completing keeps the download's progress from hanging.
    static constexpr char kNilInfo[] = "Custom model download completed with nil model info.";
    VNRLog(VNRLogLevelError, 27008, kNilInfo);
    completion(vnr_unknownMLErrorWithDescription(kNilInfo));
    return;
  }
  VNRLog(VNRLogLevelDebug, 27009, absl::StrFormat("Model was download to %s.", *modelPath));
  std::weak_ptr<VNRCustomModelManager> weak = weak_from_this();
  const std::string path = *modelPath;
  addBlockToFileIOQueue([weak, downloader, path, modelInfo, completion] {
    auto self = weak.lock();
    if (self == nullptr) {
      completion(vnr_unknownMLErrorWithDescription(
          "Failed to move custom remote model to the destined URL."));
      return;
    }
    self->InstallOnFileQueue(downloader, path, modelInfo, completion);
  });
}

void VNRCustomModelManager::InstallOnFileQueue(
    const std::shared_ptr<VNRModelDownloader>& downloader, const std::string& modelPath,
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
    const std::function<void(platform::ErrorPtr)>& completion) {
  const auto& remoteModel = downloader->remoteModel();
  if (platform::ErrorPtr error = PathNamesError(remoteModel); error != nullptr) {
    completion(error);
    return;
  }
  absl::optional<uint64_t> version = modelVersionFromMovingCustomRemoteModelAtURL(modelPath,
                                                                                  downloader);
  if (!version.has_value()) {
    completion(
        vnr_unknownMLErrorWithDescription("Failed to move custom remote model to the destined URL."));
    return;
  }
  bool hasLabels = false;
  if (modelInfo->inferenceInfo().has_value()) {
    auto it = modelInfo->inferenceInfo()->find(kLabelsKey);
    hasLabels = it != modelInfo->inferenceInfo()->end() && !it->second.empty();
  }
  remoteModel->setIsManifestModel(hasLabels);
  if (hasLabels) {
    if (!saveLabelsInModelInfo(modelInfo, *version, downloader)) {
      removeDirectoryForRemoteModel(remoteModel, *version);
      completion(vnr_unknownMLErrorWithDescription("Failed to save custom remote model labels file."));
      return;
    }
    if (!saveManifestForVersion(*version, downloader)) {
      removeDirectoryForRemoteModel(remoteModel, *version);
      completion(vnr_unknownMLErrorWithDescription("Failed to save Manifest for custom model."));
      return;
    }
  }
  VNRSafeDispatchOnMain([downloader, modelInfo, completion] {
    downloader->saveRemoteModelInfo(modelInfo);
    completion(nullptr);
  });
}

absl::optional<uint64_t> VNRCustomModelManager::modelVersionFromMovingCustomRemoteModelAtURL(
    const std::string& url, const std::shared_ptr<VNRModelDownloader>& downloader) {
  const auto& remoteModel = downloader->remoteModel();
  platform::ErrorPtr error;
  if (!createRemoteModelsRootDirectoryWithError(&error)) {
    VNRLog(VNRLogLevelError, 27014,
           absl::StrFormat("Failed to create the custom remote model's root directory for "
                           "storing the model file at URL: %s, error: %s",
                           directoryURLForRemoteModel(remoteModel), DescriptionOf(error)));
    return absl::nullopt;
  }
  uint64_t version = 0;
  if (platform::FileManager::FileExists(directoryURLForRemoteModel(remoteModel, 0))) {
    version = 1;
    const std::string v1 = directoryURLForRemoteModel(remoteModel, 1);
    if (!VNRFileManager::removeItemIfExistsAtURL(v1, &error)) {
      VNRLog(VNRLogLevelError, 27015,
             absl::StrFormat("Failed to remove v1 custom remote model directory %s, error: %s", v1,
                             DescriptionOf(error)));
      return absl::nullopt;
    }
  }
  const std::string destination = modelFileURLForRemoteModel(remoteModel, version);
  if (!VNRFileManager::moveItemFromURL(url, destination, &error)) {
    VNRLog(VNRLogLevelError, 27016,
           absl::StrFormat("Failed to move custom remote model file to %s, error: %s", destination,
                           DescriptionOf(error)));
    // An empty version directory left behind would pass for an installed
    // "modelV0" and send every later download to "modelV1".
    VNRFileManager::removeEmptyDirectoryAtURL(directoryURLForRemoteModel(remoteModel, version),
                                              nullptr);
    return absl::nullopt;
  }
  VNRLog(VNRLogLevelInfo, 27017,
         absl::StrFormat("Downloaded custom remote model was moved from (%s) to (%s)", url,
                         destination));
  return version;
}

bool VNRCustomModelManager::saveLabelsInModelInfo(
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, uint64_t version,
    const std::shared_ptr<VNRModelDownloader>& downloader) {
  std::vector<std::string> labels;
  if (modelInfo->inferenceInfo().has_value()) {
    auto it = modelInfo->inferenceInfo()->find(kLabelsKey);
    if (it != modelInfo->inferenceInfo()->end()) labels = it->second;
  }
  if (labels.empty()) {
    VNRLog(VNRLogLevelError, 27018, "Custom remote model inference info contains no labels");
    return false;
  }
  const std::string path = labelsFileURLForRemoteModel(downloader->remoteModel(), version);
  platform::ErrorPtr error;
  // Written as text only: the labels are data from the server.
  if (!VNRWriteFileAtomically(path, absl::StrJoin(labels, VNRCustomModelLabelsDelimiterInFile),
                              &error)) {
    VNRLog(VNRLogLevelError, 27019,
           absl::StrFormat("Failed to save custom remote model labels file at %s due to error: %s",
                           path, DescriptionOf(error)));
    return false;
  }
  return true;
}

bool VNRCustomModelManager::saveManifestForVersion(
    uint64_t version, const std::shared_ptr<VNRModelDownloader>& downloader) {
  // The files exist by now: the model was moved and the labels written.
  platform::ErrorPtr error;
  auto manifest = VNRModelManifest::initWithModelType(
      VNRModelTypeImageLabeling, directoryURLForRemoteModel(downloader->remoteModel(), version),
      kModelFileName, kLabelsFileName, &error);
  return manifest != nullptr && manifest->saveManifestToFileWithName(kManifestFileName, &error);
}

void VNRCustomModelManager::removeDirectoryForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, uint64_t version) {
  const std::string directory = directoryURLForRemoteModel(remoteModel, version);
  platform::ErrorPtr error;
  if (!VNRFileManager::removeItemIfExistsAtURL(directory, &error)) {
    VNRLog(VNRLogLevelError, 27022,
           absl::StrFormat("Failed to remove custom remote model directory %s, error: %s",
                           directory, DescriptionOf(error)));
  }
}

// ---------------------------------------------------------------------------
// Downloaders and paths

std::shared_ptr<VNRModelDownloader> VNRCustomModelManager::DownloaderOrError(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, platform::ErrorPtr* error) {
  auto context = context_.lock();
  std::shared_ptr<VNRModelInfoRetrieverInterop> retriever;
  if (context != nullptr && context->container() != nullptr) {
    retriever = context->container()->Instance<VNRModelInfoRetrieverInterop>(
        VNRModelInfoRetrieverInteropProtocol);
  }
  if (retriever == nullptr) {
    vnr_saveUnknownMLErrorWithDescription(VNRLinkEmberlyMissingReason, error);
    return nullptr;
  }
  auto downloader = VNRModelDownloader::downloaderForRemoteModel(remoteModel, context, retriever);
  downloader->setDelegate(shared_from_this());
  return downloader;
}

std::shared_ptr<VNRModelDownloader> VNRCustomModelManager::downloaderForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel) {
  platform::ErrorPtr error;
  auto downloader = DownloaderOrError(remoteModel, &error);
  if (downloader == nullptr) {
    throw VNRException(VNRLinkEmberlyMissingExceptionName, VNRLinkEmberlyMissingReason);
  }
  return downloader;
}

absl::optional<std::string> VNRCustomModelManager::ReachablePath(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, const std::string& path,
    platform::ErrorPtr* error) {
  if (VNRFileManager::isFileReachableAtURL(path)) return path;
  auto downloader = DownloaderOrError(remoteModel, error);
  if (downloader != nullptr && downloader->isRemoteModelDownloaded()) {
    downloader->removeDownloadedModelHash();
  }
  return absl::nullopt;
}

absl::optional<std::string> VNRCustomModelManager::manifestPathForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel) {
  platform::ErrorPtr error;
  auto path = ReachablePath(remoteModel, manifestFileURLForRemoteModel(remoteModel, 0), &error);
  if (error != nullptr) {
    throw VNRException(VNRLinkEmberlyMissingExceptionName, VNRLinkEmberlyMissingReason);
  }
  return path;
}

absl::optional<std::string> VNRCustomModelManager::modelPathForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel) {
  platform::ErrorPtr error;
  auto path = ReachablePath(remoteModel, modelFileURLForRemoteModel(remoteModel, 0), &error);
  if (error != nullptr) {
    throw VNRException(VNRLinkEmberlyMissingExceptionName, VNRLinkEmberlyMissingReason);
  }
  return path;
}

std::string VNRCustomModelManager::directoryURLForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel) const {
  auto context = context_.lock();
  return file::JoinPath(customRootDirectoryURL(), context != nullptr ? context->name() : "",
                        remoteModel->name());
}

std::string VNRCustomModelManager::directoryURLForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, uint64_t version) const {
  return file::JoinPath(directoryURLForRemoteModel(remoteModel), VersionDirectoryName(version));
}

std::string VNRCustomModelManager::modelFileURLForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, uint64_t version) const {
  return file::JoinPath(directoryURLForRemoteModel(remoteModel, version), kModelFileName);
}

std::string VNRCustomModelManager::manifestFileURLForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, uint64_t version) const {
  return file::JoinPath(directoryURLForRemoteModel(remoteModel, version), kManifestFileName);
}

std::string VNRCustomModelManager::labelsFileURLForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, uint64_t version) const {
  return file::JoinPath(directoryURLForRemoteModel(remoteModel, version), kLabelsFileName);
}

// ---------------------------------------------------------------------------
// Class operations

std::shared_ptr<platform::dispatch::OperationQueue> VNRCustomModelManager::fileIOQueue() {
  static auto* const queue = [] {
    auto* made = new std::shared_ptr<platform::dispatch::OperationQueue>(
        platform::dispatch::OperationQueue::Create(
            "com.quillon.vantor.custommodelmanager.fileio"));
    (*made)->set_max_concurrent_operation_count(1);
    return made;
  }();
  return *queue;
}

std::string VNRCustomModelManager::customRootDirectoryURL() {
  return file::JoinPath(VNRFileManager::applicationSupportDirectoryURL(), kRootDirectoryName);
}

std::string VNRCustomModelManager::remoteModelsDirectoryURLForContextWithName(
    const std::string& name) {
  if (!file::IsSafePathComponent(name)) return "";
  return file::JoinPath(customRootDirectoryURL(), name);
}

bool VNRCustomModelManager::createRemoteModelsRootDirectoryWithError(platform::ErrorPtr* error) {
  const std::string root = customRootDirectoryURL();
  return platform::FileManager::CreateDirectory(root, /*intermediates=*/true, error) &&
         VNRFileManager::addSkipBackupAttributeToDirectoryAtURL(root, error);
}

std::shared_ptr<VNRModelManifest> VNRCustomModelManager::modelManifestFromPath(
    const std::string& path, platform::ErrorPtr* error) {
  return VNRModelManifest::initWithModelType(VNRModelTypeImageLabeling,
                                             std::string(file::Dirname(path)),
                                             std::string(file::Basename(path)), error);
}

void VNRCustomModelManager::cleanUpRemoteModelsDirectory() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> newVersions;
  fs::recursive_directory_iterator it(customRootDirectoryURL(), ec);
  // A missing root has nothing to clean up.
  if (ec) return;
  for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code statusError;
    const fs::file_status status = it->symlink_status(statusError);
    if (statusError) {
      VNRLog(VNRLogLevelInfo, 27010,
             absl::StrFormat("Failed to get resource value for file URL: %s, error: %s",
                             it->path().string(), statusError.message()));
      continue;
    }
    if (fs::is_directory(status) && it->path().filename() == kVersion1) {
      newVersions.push_back(it->path());
      it.disable_recursion_pending();
    }
  }
  for (const fs::path& v1 : newVersions) {
    const std::string from = v1.string();
    const std::string to = (v1.parent_path() / kVersion0).string();
    platform::ErrorPtr error;
    if (platform::FileManager::FileExists(to) &&
        !VNRFileManager::removeItemIfExistsAtURL(to, &error)) {
      VNRLog(VNRLogLevelError, 27011,
             absl::StrFormat("Failed to remove v0 custom remote model directory %s, error: %s", to,
                             DescriptionOf(error)));
    }
    if (VNRFileManager::moveItemFromURL(from, to, &error)) {
      VNRLog(VNRLogLevelDebug, 27013,
             absl::StrFormat("Model was successfully moved from URL: %s to URL: %s", from, to));
    } else {
      VNRLog(VNRLogLevelError, 27012,
             absl::StrFormat("Failed to move model from URL: %s to URL: %s, error: %s", from, to,
                             DescriptionOf(error)));
    }
  }
}

void VNRCustomModelManager::addBlockToFileIOQueue(platform::dispatch::Block block) {
  fileIOQueue()->AddOperationWithBlock(std::move(block));
}

// ---------------------------------------------------------------------------
// Telemetry

void VNRCustomModelManager::logIsModelDownloadedEvent(bool isDownloaded) {
  if (logger_ == nullptr) return;
  auto event = std::make_shared<VNRLogEvent>();
  auto* downloaded = event->mutable_is_model_downloaded_log_event();
  downloaded->set_model_type(ml_sdk::ModelInfo::CUSTOM);
  downloaded->set_is_downloaded(isDownloaded);
  logger_->logEvent(event, ml_sdk::REMOTE_MODEL_IS_DOWNLOADED);
}

void VNRCustomModelManager::logDeleteDownloadedModelEvent(bool isSuccessful) {
  if (logger_ == nullptr) return;
  auto event = std::make_shared<VNRLogEvent>();
  auto* deleted = event->mutable_delete_model_log_event();
  deleted->set_model_type(ml_sdk::ModelInfo::CUSTOM);
  deleted->set_is_successful(isSuccessful);
  logger_->logEvent(event, ml_sdk::REMOTE_MODEL_DELETE_ON_DEVICE);
}
