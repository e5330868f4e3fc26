// One non-English language's package on disk within one context: where it
// lives, whether it is there, how it is downloaded (through the verified
// model downloader), unpacked, installed and deleted. Loaders are shared:
// one per (language, context) for the process. Every load ends with a
// VNRTranslateModelLoadingDidCompleteNotification. At start-up each context
// moves packages of the older directory layout into place.
#ifndef TRANSLATE_VNR_TRANSLATE_MODEL_LOADER_H_
#define TRANSLATE_VNR_TRANSLATE_MODEL_LOADER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "platform/components/component_container.h"
#include "platform/dispatch/dispatch.h"
#include "platform/errors/error.h"
#include "sdk_common/vnr_model_downloader.h"
#include "translate/vnr_translate_language.h"
#include "translate/vnr_translator_logger.h"

class VNRContext;
class VNRExponentialBackoff;
class VNRNLAnalyticsLogger;
class VNRRemoteModelInfo;
class VNRTranslateModelInfoRetriever;
class VNRTranslateRemoteModel;

inline constexpr char VNRTranslateModelLoadingDidCompleteNotification[] =
    "com.vantor.nl.translate.model-loading-did-complete";
inline constexpr char VNRTranslateModelLoadingErrorKey[] = "error";
inline constexpr char VNRTranslateRootDirectoryName[] = "com.quillon.vantor.nl.translate";
inline constexpr char VNRTranslateLegacyRootDirectoryName[] =
    "com.quillon.emberlyml.nl.translate";
inline constexpr char VNRTranslatePackageVersion[] = "25";
inline constexpr char VNRTranslateModelLoaderQueueLabel[] =
    "com.quillon.vantor.nl.translate.modelloader";
inline constexpr platform::ComponentProtocol VNRTranslateZipFileModelProtocol{
    "VNRTranslateZipFileModel"};

class VNRTranslateModelLoader : public VNRModelDownloading,
                                public std::enable_shared_from_this<VNRTranslateModelLoader> {
 public:
  using ErrorCompletion = std::function<void(platform::ErrorPtr error)>;
  using InfoCompletion =
      std::function<void(std::shared_ptr<VNRRemoteModelInfo> info, platform::ErrorPtr error)>;

  // The class's start-up component: an eager VNRTranslateModelLoaderEarlyStartup
  // whose creation queues the legacy migration for the container's context.
  static std::vector<platform::Component> componentsToRegister();
  static std::shared_ptr<platform::dispatch::Queue> modelLoaderDispatchQueue();
  static VNRExponentialBackoff& exponentialBackoff();

  // None for "en" (or an unsupported code); else the shared loader.
  static std::shared_ptr<VNRTranslateModelLoader> translateModelLoaderForTranslateModel(
      const std::shared_ptr<VNRTranslateRemoteModel>& translateModel,
      const std::shared_ptr<VNRContext>& context,
      const std::shared_ptr<VNRNLAnalyticsLogger>& logger);
  static void clearTranslateModelLoaderInstances();
  // "<engine code>|<context name>".
  static std::string keyForLanguage(const VNRTranslateLanguage& language,
                                    const std::shared_ptr<VNRContext>& context);

  // Directory URLs are paths.
  static std::string translateRootDirectoryURL();
  static std::string translateLegacyRootDirectoryURL();
  static std::string modelDirectoryNameForLanguage(const VNRTranslateLanguage& language,
                                                   const std::shared_ptr<VNRContext>& context);
  static std::string modelDirectoryURLForLanguage(const VNRTranslateLanguage& language,
                                                  const std::shared_ptr<VNRContext>& context);
  static std::string modelDictionaryURLForLanguage(const VNRTranslateLanguage& language,
                                                   const std::shared_ptr<VNRContext>& context);
  // "dict.<translate model name>_25".
  static std::string packageDirectoryNameForLanguage(const VNRTranslateLanguage& language);
  // True for "en" without looking at the disk; else whether the package
  // directory exists.
  static bool isLanguageModelAvailableForLanguage(const VNRTranslateLanguage& language,
                                                  const std::shared_ptr<VNRContext>& context);
  // "translate:<name>:_zip", managed as VNRTranslateZipFileModel.
  static std::shared_ptr<VNRRemoteModel> zipFileModelForLanguage(
      const VNRTranslateLanguage& language);
  // The logger is not passed on.
  static std::shared_ptr<VNRModelDownloader> downloaderWithRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      const std::shared_ptr<VNRContext>& context,
      const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever,
      const std::shared_ptr<VNRNLAnalyticsLogger>& logger);
  static int32_t logStatusCodeForHttpStatusCode(int64_t httpStatusCode);
  static int32_t logStatusCodeForVNRErrorDomainCode(int64_t code);
  static int32_t logStatusCodeForVNRDownloadErrorCode(int64_t code);

  // Queues the move of the older layout's packages into this context's
  // layout on the loader queue and returns.
  static void migrateLegacyDataForContext(const std::shared_ptr<VNRContext>& context);

  static std::shared_ptr<VNRTranslateModelLoader> initWithTranslateModel(
      const std::shared_ptr<VNRTranslateRemoteModel>& translateModel,
      const std::shared_ptr<VNRContext>& context,
      const std::shared_ptr<VNRNLAnalyticsLogger>& logger);

  const VNRTranslateLanguage& language() const { return language_; }
  const std::string& modelDictionaryURL() const { return model_dictionary_url_; }
  std::shared_ptr<VNRContext> context() const { return context_.lock(); }
  VNRTranslatorLogger& logger() { return logger_; }
  const std::shared_ptr<VNRModelDownloader>& downloader() const { return downloader_; }
  const std::shared_ptr<VNRTranslateModelInfoRetriever>& modelInfoRetriever() const {
    return model_info_retriever_;
  }
  std::shared_ptr<VNRRemoteModelInfo> remoteModelInfo() const;

  // Makes the package present and current; ends with one completion
  // notification (unless the loader is gone before its work runs).
  void loadWithConditions(const VNRModelDownloadConditions& conditions);
  void getModelInfoIfNecessaryWithCompletion(InfoCompletion completion);
  bool isModelDownloaded() const;
  // The completion runs on the main queue.
  void deleteDownloadedModelWithCompletion(ErrorCompletion completion);
  // Blocks until the downloader's serial queue is empty.
  void removeDownloadedModelHash();
  void modelDownloaderDidCompleteDownloadWithModelPath(
      const std::shared_ptr<VNRModelDownloader>& downloader,
      const absl::optional<std::string>& modelPath,
      const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error,
      std::function<void(platform::ErrorPtr error)> completion) override;
  void markModelLoadingCompleteWithError(const platform::ErrorPtr& error,
                                         const ErrorCompletion& completion);
  void notifyModelLoadingCompletedWithError(const platform::ErrorPtr& error);
  // Blocks until the downloader's serial queue is empty.
  void saveModelInfo(const std::shared_ptr<VNRRemoteModelInfo>& modelInfo);
  bool moveTranslateRemoteModelAtURL(const std::string& url,
                                     const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
                                     platform::ErrorPtr* error);
  void removeDownloadedZipFileAtURL(const std::string& url);

 private:
  VNRTranslateModelLoader(const std::shared_ptr<VNRTranslateRemoteModel>& translateModel,
                          const std::shared_ptr<VNRContext>& context,
                          const std::shared_ptr<VNRNLAnalyticsLogger>& logger);
  void LoadOnQueue(const std::shared_ptr<VNRModelDownloadConditions>& conditions);
  // Unpacks into a fresh folder and checks that the package directory is at
  // its top; removes the folder on failure.
  bool UnpackArchive(const std::string& archivePath, const std::string& folder,
                     platform::ErrorPtr* error);
  void LogDownloadError(const platform::ErrorPtr& error);

  VNRTranslateLanguage language_;
  std::string model_dictionary_url_;
  std::weak_ptr<VNRContext> context_;
  std::string context_name_;
  VNRTranslatorLogger logger_;
  std::shared_ptr<VNRModelDownloader> downloader_;
  std::shared_ptr<VNRTranslateModelInfoRetriever> model_info_retriever_;
  mutable absl::Mutex mutex_;
  std::shared_ptr<VNRRemoteModelInfo> remote_model_info_ ABSL_GUARDED_BY(mutex_);
};

#endif  // TRANSLATE_VNR_TRANSLATE_MODEL_LOADER_H_
