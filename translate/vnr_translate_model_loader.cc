#include "translate/vnr_translate_model_loader.h"

#include <map>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/notification.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/file_manager/file_manager.h"
#include "platform/notifications/notification_center.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/remote_config/vnr_exponential_backoff.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_component_interop.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_file_manager.h"
#include "sdk_common/vnr_log.h"
#include "sdk_common/vnr_remote_model.h"
#include "translate/vnr_translate_model_info_retriever.h"
#include "translate/vnr_translator_options.h"
#include "translate/vnr_unzipper.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

constexpr char kDownloadedHashKey[] = "downloaded_hash";
constexpr char kStaleUserDefaults[] = "Unable to download model due to stale user defaults.";
constexpr char kDeleteSelfIsNil[] = "Failed to delete the downloaded model because self is nil.";

// Download statuses of the translation event.
constexpr int32_t kStatusNoError = 0;
constexpr int32_t kStatusUnhandledHTTPCode = 8;
constexpr int32_t kStatusInsufficientSpace = 11;
constexpr int32_t kStatusUnknownError = 15;
constexpr int32_t kStatusPostDownloadMoveFileFailed = 17;
constexpr int32_t kStatusPostDownloadUnzipFailed = 18;
constexpr int32_t kStatusDriverObjectDeallocated = 20;
constexpr int32_t kStatusHTTPCancelled = 499;

std::string DescriptionOf(const platform::ErrorPtr& error) {
  return error != nullptr ? error->DebugString() : "(null)";
}

std::string EngineCode(const VNRTranslateLanguage& language) {
  return VNRTranslateInternalLanguageCodeForLanguage(language).value_or(language);
}

std::string ContextName(const std::shared_ptr<VNRContext>& context) {
  return context != nullptr ? context->name() : VNRDefaultContextName;
}

std::string ModelDirectoryName(const VNRTranslateLanguage& language,
                               const std::string& contextName) {
  return absl::StrCat(VNRTranslateRemoteModel::translateModelNameForLanguage(language), "_",
                      contextName);
}

std::string PackageDirectoryName(const std::string& translateModelName) {
  return absl::StrCat("dict.", translateModelName, "_", VNRTranslatePackageVersion);
}

struct LoaderTable {
  absl::Mutex mutex;
  std::map<std::string, std::shared_ptr<VNRTranslateModelLoader>> loaders
      ABSL_GUARDED_BY(mutex);
};

LoaderTable& Loaders() {
  static auto* table = new LoaderTable;
  return *table;
}

bool IsDirectory(const std::string& path) {
  bool is_directory = false;
  return platform::FileManager::FileExists(path, &is_directory) && is_directory;
}

void MigrateLegacyData(const std::string& contextName) {
  const std::string legacyRoot = VNRTranslateModelLoader::translateLegacyRootDirectoryURL();
  if (!VNRFileManager::isFileReachableAtURL(legacyRoot)) return;
  std::vector<std::string> entries;
  platform::ErrorPtr error;
  if (!platform::FileManager::ContentsOfDirectory(legacyRoot, &entries, &error)) {
    VNRLog(VNRLogLevelError, 22005,
           absl::StrFormat("Failed to get contents of legacy root directory %s: %s", legacyRoot,
                           DescriptionOf(error)));
    return;
  }
  for (const std::string& entryName : entries) {
    const std::string entry = absl::StrCat(legacyRoot, "/", entryName);
    const std::vector<std::string> parts = absl::StrSplit(entryName, '_');
    if (!IsDirectory(entry) || parts.size() < 3) continue;
    const std::string name = absl::StrCat(parts[0], "_", parts[1]);
    const std::string legacyPackage = absl::StrCat(entry, "/", PackageDirectoryName(name));
    if (!VNRFileManager::isFileReachableAtURL(legacyPackage)) return;
    const std::string newPackage =
        absl::StrCat(VNRTranslateModelLoader::translateRootDirectoryURL(), "/", name, "_",
                     contextName, "/", PackageDirectoryName(name));
    std::vector<std::string> files;
    if (!platform::FileManager::ContentsOfDirectory(legacyPackage, &files, &error)) {
      VNRLog(VNRLogLevelError, 22006,
             absl::StrFormat("Failed to get contents of legacy dict directory %s: %s",
                             legacyPackage, DescriptionOf(error)));
      continue;
    }
    for (const std::string& file : files) {
      const std::string from = absl::StrCat(legacyPackage, "/", file);
      const std::string to = absl::StrCat(newPackage, "/", file);
      if (VNRFileManager::isFileReachableAtURL(to)) {
        if (!VNRFileManager::removeItemIfExistsAtURL(from, &error)) {
          VNRLog(VNRLogLevelError, 22007,
                 absl::StrFormat("Failed to delete legacy dict file %s: %s", from,
                                 DescriptionOf(error)));
        }
      } else if (!VNRFileManager::moveItemFromURL(from, to, &error)) {
        VNRLog(VNRLogLevelError, 22008,
               absl::StrFormat("Failed to move legacy dict file %s to %s: %s", from, to,
                               DescriptionOf(error)));
      }
    }
    if (!VNRFileManager::removeEmptyDirectoryAtURL(legacyPackage, &error)) {
      VNRLog(VNRLogLevelError, 22009,
             absl::StrFormat("Failed to delete legacy directory %s: %s", legacyPackage,
                             DescriptionOf(error)));
      continue;
    }
    if (!VNRFileManager::removeEmptyDirectoryAtURL(entry, &error)) {
      VNRLog(VNRLogLevelError, 22009,
             absl::StrFormat("Failed to delete legacy directory %s: %s", entry,
                             DescriptionOf(error)));
    } else {
      VNRLog(VNRLogLevelInfo, 22010, absl::StrFormat("Migrated legacy model at %s", entry));
    }
  }
  if (!VNRFileManager::removeEmptyDirectoryAtURL(legacyRoot, &error)) {
    VNRLog(VNRLogLevelError, 22009,
           absl::StrFormat("Failed to delete legacy directory %s: %s", legacyRoot,
                           DescriptionOf(error)));
  }
}

std::vector<platform::Component> RegisteredComponents() {
  return VNRTranslateModelLoader::componentsToRegister();
}

const platform::ComponentRegistration kRegistration("VNRTranslateModelLoader",
                                                    &RegisteredComponents);

}  // namespace

std::vector<platform::Component> VNRTranslateModelLoader::componentsToRegister() {
  platform::Component component;
  component.protocol = &VNRTranslateModelLoaderEarlyStartupProtocol;
  component.timing = platform::InstantiationTiming::kEager;
  component.creation_block = [](platform::ComponentContainer* container,
                                bool* isCacheable) -> std::shared_ptr<void> {
    auto context = std::dynamic_pointer_cast<VNRContext>(container->host());
    if (context != nullptr) migrateLegacyDataForContext(context);
    return nullptr;
  };
  return {component};
}

std::shared_ptr<platform::dispatch::Queue> VNRTranslateModelLoader::modelLoaderDispatchQueue() {
  static const auto* queue = new std::shared_ptr<platform::dispatch::Queue>(
      platform::dispatch::CreateSerialQueue(VNRTranslateModelLoaderQueueLabel));
  return *queue;
}

VNRExponentialBackoff& VNRTranslateModelLoader::exponentialBackoff() {
  static auto* backoff = new VNRExponentialBackoff;
  return *backoff;
}

std::shared_ptr<VNRTranslateModelLoader>
VNRTranslateModelLoader::translateModelLoaderForTranslateModel(
    const std::shared_ptr<VNRTranslateRemoteModel>& translateModel,
    const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRNLAnalyticsLogger>& logger) {
  if (translateModel == nullptr || !translateModel->language().has_value() ||
      *translateModel->language() == VNRTranslateLanguageEnglish) {
    return nullptr;
  }
  const std::string key = keyForLanguage(*translateModel->language(), context);
  LoaderTable& table = Loaders();
  absl::MutexLock lock(&table.mutex);
  auto& loader = table.loaders[key];
  if (loader == nullptr) loader = initWithTranslateModel(translateModel, context, logger);
  return loader;
}

void VNRTranslateModelLoader::clearTranslateModelLoaderInstances() {
  LoaderTable& table = Loaders();
  absl::MutexLock lock(&table.mutex);
  table.loaders.clear();
}

std::string VNRTranslateModelLoader::keyForLanguage(const VNRTranslateLanguage& language,
                                                    const std::shared_ptr<VNRContext>& context) {
  return absl::StrCat(EngineCode(language), "|", ContextName(context));
}

std::string VNRTranslateModelLoader::translateRootDirectoryURL() {
  return absl::StrCat(VNRFileManager::applicationSupportDirectoryURL(), "/",
                      VNRTranslateRootDirectoryName);
}

std::string VNRTranslateModelLoader::translateLegacyRootDirectoryURL() {
  return absl::StrCat(VNRFileManager::applicationSupportDirectoryURL(), "/",
                      VNRTranslateLegacyRootDirectoryName);
}

std::string VNRTranslateModelLoader::modelDirectoryNameForLanguage(
    const VNRTranslateLanguage& language, const std::shared_ptr<VNRContext>& context) {
  return ModelDirectoryName(language, ContextName(context));
}

std::string VNRTranslateModelLoader::modelDirectoryURLForLanguage(
    const VNRTranslateLanguage& language, const std::shared_ptr<VNRContext>& context) {
  return absl::StrCat(translateRootDirectoryURL(), "/",
                      modelDirectoryNameForLanguage(language, context));
}

std::string VNRTranslateModelLoader::packageDirectoryNameForLanguage(
    const VNRTranslateLanguage& language) {
  return PackageDirectoryName(VNRTranslateRemoteModel::translateModelNameForLanguage(language));
}

std::string VNRTranslateModelLoader::modelDictionaryURLForLanguage(
    const VNRTranslateLanguage& language, const std::shared_ptr<VNRContext>& context) {
  return absl::StrCat(modelDirectoryURLForLanguage(language, context), "/",
                      packageDirectoryNameForLanguage(language));
}

bool VNRTranslateModelLoader::isLanguageModelAvailableForLanguage(
    const VNRTranslateLanguage& language, const std::shared_ptr<VNRContext>& context) {
  if (language == VNRTranslateLanguageEnglish) return true;
  return VNRFileManager::isFileReachableAtURL(modelDictionaryURLForLanguage(language, context));
}

std::shared_ptr<VNRRemoteModel> VNRTranslateModelLoader::zipFileModelForLanguage(
    const VNRTranslateLanguage& language) {
  return std::make_shared<VNRRemoteModel>(
      absl::StrCat(VNRTranslateRemoteModel::remoteModelNameForLanguage(language), ":_zip"),
      &VNRTranslateZipFileModelProtocol);
}

std::shared_ptr<VNRModelDownloader> VNRTranslateModelLoader::downloaderWithRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel,
    const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever,
    const std::shared_ptr<VNRNLAnalyticsLogger>& logger) {
  return VNRModelDownloader::downloaderForRemoteModel(remoteModel, context, modelInfoRetriever);
}

int32_t VNRTranslateModelLoader::logStatusCodeForHttpStatusCode(int64_t httpStatusCode) {
  if (httpStatusCode >= INT32_MIN && httpStatusCode <= INT32_MAX &&
      ml_sdk::OnDeviceTranslationLogEvent_Status_IsValid(static_cast<int>(httpStatusCode))) {
    return static_cast<int32_t>(httpStatusCode);
  }
  return kStatusUnhandledHTTPCode;
}

int32_t VNRTranslateModelLoader::logStatusCodeForVNRErrorDomainCode(int64_t code) {
  if (code == 1) return kStatusHTTPCancelled;
  if (code == 8) return kStatusInsufficientSpace;
  return kStatusUnknownError;
}

int32_t VNRTranslateModelLoader::logStatusCodeForVNRDownloadErrorCode(int64_t code) {
  return code == 0 ? kStatusDriverObjectDeallocated : kStatusUnknownError;
}

void VNRTranslateModelLoader::migrateLegacyDataForContext(
    const std::shared_ptr<VNRContext>& context) {
  modelLoaderDispatchQueue()->Async(
      [contextName = ContextName(context)] { MigrateLegacyData(contextName); });
}

std::shared_ptr<VNRTranslateModelLoader> VNRTranslateModelLoader::initWithTranslateModel(
    const std::shared_ptr<VNRTranslateRemoteModel>& translateModel,
    const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRNLAnalyticsLogger>& logger) {
  std::shared_ptr<VNRTranslateModelLoader> loader(
      new VNRTranslateModelLoader(translateModel, context, logger));
  loader->downloader_->setDelegate(loader);
  return loader;
}

VNRTranslateModelLoader::VNRTranslateModelLoader(
    const std::shared_ptr<VNRTranslateRemoteModel>& translateModel,
    const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRNLAnalyticsLogger>& logger)
    : language_(translateModel->language().value_or(VNRTranslateAbsentLanguageText)),
      model_dictionary_url_(modelDictionaryURLForLanguage(language_, context)),
      context_(context),
      context_name_(ContextName(context)),
      logger_(logger) {
  auto zipModel = zipFileModelForLanguage(language_);
  model_info_retriever_ = VNRTranslateModelInfoRetriever::initWithTranslateModelName(
      VNRTranslateRemoteModel::translateModelNameForLanguage(language_), zipModel->name(), logger);
  downloader_ = downloaderWithRemoteModel(zipModel, context, model_info_retriever_, logger);
}

std::shared_ptr<VNRRemoteModelInfo> VNRTranslateModelLoader::remoteModelInfo() const {
  absl::MutexLock lock(&mutex_);
  return remote_model_info_;
}

void VNRTranslateModelLoader::loadWithConditions(const VNRModelDownloadConditions& conditions) {
  auto shared_conditions = std::make_shared<VNRModelDownloadConditions>(conditions);
  std::weak_ptr<VNRTranslateModelLoader> weak = weak_from_this();
  exponentialBackoff().dispatchBlock(
      [weak, shared_conditions] {
        if (auto self = weak.lock()) self->LoadOnQueue(shared_conditions);
      },
      modelLoaderDispatchQueue());
}

void VNRTranslateModelLoader::LoadOnQueue(
    const std::shared_ptr<VNRModelDownloadConditions>& conditions) {
  std::weak_ptr<VNRTranslateModelLoader> weak = weak_from_this();
  getModelInfoIfNecessaryWithCompletion([weak, conditions](
                                            std::shared_ptr<VNRRemoteModelInfo> info,
                                            platform::ErrorPtr error) {
    auto self = weak.lock();
    if (self == nullptr) return;
    if (error != nullptr) {
      self->markModelLoadingCompleteWithError(error, nullptr);
      return;
    }
    {
      absl::MutexLock lock(&self->mutex_);
      self->remote_model_info_ = info;
    }
    const bool installed = self->isModelDownloaded();
    if (installed && info != nullptr &&
        self->downloader_->downloadedModelHash() == absl::optional<std::string>(info->sha256Hash())) {
      self->markModelLoadingCompleteWithError(nullptr, nullptr);
      return;
    }
    bool mayStart = installed || !self->downloader_->isRemoteModelDownloaded();
    if (!mayStart) {
      // Recorded as downloaded, yet the directory is gone: forget the record.
      self->removeDownloadedModelHash();
      mayStart = !self->downloader_->isRemoteModelDownloaded();
    }
    if (!mayStart) {
      self->markModelLoadingCompleteWithError(vnr_unknownMLErrorWithDescription(kStaleUserDefaults),
                                              nullptr);
      return;
    }
    if (!installed) {
      self->downloader_->downloadRemoteModelWithConditions(*conditions);
      return;
    }
    // Another revision is installed: it goes first.
    self->deleteDownloadedModelWithCompletion([weak, conditions](platform::ErrorPtr error) {
      auto self = weak.lock();
      if (self == nullptr) return;
      if (error != nullptr) {
        self->markModelLoadingCompleteWithError(error, nullptr);
        return;
      }
      self->downloader_->downloadRemoteModelWithConditions(*conditions);
    });
  });
}

void VNRTranslateModelLoader::getModelInfoIfNecessaryWithCompletion(InfoCompletion completion) {
  auto info = remoteModelInfo();
  if (info != nullptr) {
    completion(info, nullptr);
    return;
  }
  model_info_retriever_->retrieveModelInfoForRemoteModel(
      downloader_->remoteModel(), modelLoaderDispatchQueue(), std::move(completion));
}

bool VNRTranslateModelLoader::isModelDownloaded() const {
  return downloader_->isRemoteModelDownloaded() &&
         VNRFileManager::isFileReachableAtURL(
             absl::StrCat(translateRootDirectoryURL(), "/",
                          ModelDirectoryName(language_, context_name_)));
}

void VNRTranslateModelLoader::deleteDownloadedModelWithCompletion(ErrorCompletion completion) {
  std::weak_ptr<VNRTranslateModelLoader> weak = weak_from_this();
  modelLoaderDispatchQueue()->Async([weak, completion = std::move(completion)] {
    auto self = weak.lock();
    platform::ErrorPtr error;
    if (self == nullptr) {
      error = vnr_unknownMLErrorWithDescription(kDeleteSelfIsNil);
    } else {
      self->removeDownloadedModelHash();
      VNRFileManager::removeItemIfExistsAtURL(
          absl::StrCat(translateRootDirectoryURL(), "/",
                       ModelDirectoryName(self->language_, self->context_name_)),
          &error);
    }
    if (completion) VNRSafeDispatchOnMain([completion, error] { completion(error); });
  });
}

void VNRTranslateModelLoader::removeDownloadedModelHash() {
  downloader_->removeDownloadedModelHash();
  downloader_->downloaderSerialOperationQueue()->WaitUntilAllOperationsAreFinished();
  platform::UserDefaults* defaults = downloader_->userDefaults();
  defaults->SetString(downloader_->modelDownloadKeyStringWithName(kDownloadedHashKey), "");
  defaults->Synchronize();
}

void VNRTranslateModelLoader::LogDownloadError(const platform::ErrorPtr& error) {
  if (error->HasKey(VNRErrorUserInfoKeyHttpStatusCode)) {
    const int64_t code = error->IntegerForKey(VNRErrorUserInfoKeyHttpStatusCode);
    logger_.logThrottledDownloadHttpResponseCode(static_cast<int32_t>(code),
                                                 logStatusCodeForHttpStatusCode(code));
    return;
  }
  int32_t status = kStatusUnknownError;
  if (error->domain() == VNRErrorDomain) {
    status = logStatusCodeForVNRErrorDomainCode(error->code());
  } else if (error->domain() == VNRDownloadErrorDomain) {
    status = logStatusCodeForVNRDownloadErrorCode(error->code());
  }
  logger_.logThrottledDownloadEventWithStatus(status);
}

bool VNRTranslateModelLoader::UnpackArchive(const std::string& archivePath,
                                            const std::string& folder,
                                            platform::ErrorPtr* error) {
  // Whatever lies there (leftovers, links) must not be written through.
  VNRFileManager::removeItemIfExistsAtURL(folder, nullptr);
  bool ok = platform::FileManager::CreateDirectory(folder, true, error) &&
            VNRUnzipper::unzipFileAtURL(archivePath, folder, error);
  const std::string packageName = packageDirectoryNameForLanguage(language_);
  if (ok && !IsDirectory(absl::StrCat(folder, "/", packageName))) {
    vnr_saveInternalMLErrorWithDescription(
        absl::StrCat("Downloaded archive holds no package directory ", packageName, "."), error);
    ok = false;
  }
  if (!ok) VNRFileManager::removeItemIfExistsAtURL(folder, nullptr);
  return ok;
}

void VNRTranslateModelLoader::modelDownloaderDidCompleteDownloadWithModelPath(
    const std::shared_ptr<VNRModelDownloader>& downloader,
    const absl::optional<std::string>& modelPath,
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error,
    std::function<void(platform::ErrorPtr error)> completion) {
  if (error != nullptr) {
    exponentialBackoff().increase();
    VNRLog(VNRLogLevelWarning, 22000,
           absl::StrFormat("Failed to download translate model with error: %s",
                           DescriptionOf(error)));
    LogDownloadError(error);
    markModelLoadingCompleteWithError(error, completion);
    return;
  }
  exponentialBackoff().reset();
  if (!modelPath.has_value()) {
    markModelLoadingCompleteWithError(nullptr, completion);
    return;
  }
  const std::string folder = absl::StrCat(platform::FileManager::TemporaryDirectory(), "/",
                                          ModelDirectoryName(language_, context_name_));
  platform::ErrorPtr unzipError;
  const bool unpacked = UnpackArchive(*modelPath, folder, &unzipError);
  removeDownloadedZipFileAtURL(*modelPath);
  if (!unpacked) {
    VNRLog(VNRLogLevelError, 22001,
           absl::StrFormat("Failed to unzip the translate model with error: %s",
                           DescriptionOf(unzipError)));
    logger_.logThrottledDownloadEventWithStatus(kStatusPostDownloadUnzipFailed);
    markModelLoadingCompleteWithError(unzipError, completion);
    return;
  }
  std::weak_ptr<VNRTranslateModelLoader> weak = weak_from_this();
  modelLoaderDispatchQueue()->Async([weak, folder, modelInfo, completion] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRFileManager::removeItemIfExistsAtURL(folder, nullptr);
      return;
    }
    platform::ErrorPtr moveError;
    const bool moved = self->moveTranslateRemoteModelAtURL(folder, modelInfo, &moveError);
    self->logger_.logThrottledDownloadEventWithStatus(moved ? kStatusNoError
                                                            : kStatusPostDownloadMoveFileFailed);
    if (moved) self->saveModelInfo(modelInfo);
    self->markModelLoadingCompleteWithError(moved ? nullptr : moveError, completion);
  });
}

void VNRTranslateModelLoader::markModelLoadingCompleteWithError(const platform::ErrorPtr& error,
                                                                const ErrorCompletion& completion) {
  notifyModelLoadingCompletedWithError(error);
  if (completion) completion(error);
}

void VNRTranslateModelLoader::notifyModelLoadingCompletedWithError(
    const platform::ErrorPtr& error) {
  std::map<std::string, absl::any> userInfo;
  if (error != nullptr) userInfo[VNRTranslateModelLoadingErrorKey] = error;
  platform::NotificationCenter::DefaultCenter().Post(VNRTranslateModelLoadingDidCompleteNotification,
                                                     shared_from_this(), std::move(userInfo));
}

void VNRTranslateModelLoader::saveModelInfo(const std::shared_ptr<VNRRemoteModelInfo>& modelInfo) {
  downloader_->saveRemoteModelInfo(modelInfo);
  downloader_->downloaderSerialOperationQueue()->WaitUntilAllOperationsAreFinished();
  downloader_->userDefaults()->Synchronize();
}

bool VNRTranslateModelLoader::moveTranslateRemoteModelAtURL(
    const std::string& url, const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
    platform::ErrorPtr* error) {
  const std::string target = absl::StrCat(translateRootDirectoryURL(), "/",
                                          ModelDirectoryName(language_, context_name_));
  if (VNRFileManager::isFileReachableAtURL(target)) {
    VNRFileManager::removeItemIfExistsAtURL(target, nullptr);
  }
  platform::ErrorPtr moveError;
  if (!VNRFileManager::moveItemFromURL(url, target, &moveError)) {
    VNRLog(VNRLogLevelError, 22002,
           absl::StrFormat("Failed to move the translate model with error: %s",
                           DescriptionOf(moveError)));
    if (error != nullptr) *error = moveError;
    return false;
  }
  VNRLog(VNRLogLevelInfo, 22003,
         absl::StrFormat("Downloaded translate model moved to URL: %s", target));
  if (error != nullptr) *error = nullptr;
  return true;
}

void VNRTranslateModelLoader::removeDownloadedZipFileAtURL(const std::string& url) {
  platform::ErrorPtr error;
  if (!VNRFileManager::removeItemIfExistsAtURL(url, &error)) {
    VNRLog(VNRLogLevelError, 22004,
           absl::StrFormat(
               "Failed to remove the downloaded translate model from temporary directory with "
               "error: %s",
               DescriptionOf(error)));
  }
}
