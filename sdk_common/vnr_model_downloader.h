// Downloads one remote model for one context: asks a model-info source
// where the version lives and what its SHA-256 is, fetches it to a
// temporary file of its own (with one fall-back address), checks disk space
// and the digest, and hands the verified file to its delegate for
// installation.
// The installed and pending digests are kept in user defaults.
#ifndef SDK_COMMON_VNR_MODEL_DOWNLOADER_H_
#define SDK_COMMON_VNR_MODEL_DOWNLOADER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "platform/components/component_container.h"
#include "platform/dispatch/dispatch.h"
#include "platform/errors/error.h"

class VNRContext;
class VNRModelDownloadConditions;
class VNRModelDownloadLogger;
class VNRModelDownloader;
class VNRModelHasher;
class VNRModelPreferencesManager;
class VNRRemoteModel;
class VNRRemoteModelInfo;
namespace platform {
class HTTPFetcher;
class HTTPFetcherService;
struct HTTPRequest;
struct HTTPSessionConfiguration;
class Progress;
class UserDefaults;
namespace dispatch {
class OperationQueue;
}  // namespace dispatch
}  // namespace platform

inline constexpr char VNRModelDownloadDidSucceedNotification[] =
    "com.quillon.vantor.notif.model-download-did-succeed";
inline constexpr char VNRModelDownloadDidFailNotification[] =
    "com.quillon.vantor.notif.model-download-did-fail";
inline constexpr char VNRModelDownloadUserInfoKeyRemoteModel[] =
    "VNRModelDownloadUserInfoKeyRemoteModel";
inline constexpr char VNRModelDownloadUserInfoKeyError[] = "VNRModelDownloadUserInfoKeyError";

// The component protocol of a model-info source.
inline constexpr platform::ComponentProtocol VNRModelInfoRetrieverInteropProtocol{
    "VNRModelInfoRetrieverInterop"};

// Where a model's current version lives.
class VNRModelInfoRetrieverInterop {
 public:
  using Completion =
      std::function<void(std::shared_ptr<VNRRemoteModelInfo> modelInfo, platform::ErrorPtr error)>;
  virtual ~VNRModelInfoRetrieverInterop() = default;
  // Calls the completion once, on `callbackQueue`.
  virtual void retrieveModelInfoForRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      std::shared_ptr<platform::dispatch::Queue> callbackQueue, Completion completion) = 0;
};

// Installs what the downloader delivers.
class VNRModelDownloading {
 public:
  virtual ~VNRModelDownloading() = default;
  // Must call `completion` once when done; the error it passes is the
  // download's final outcome.
  virtual void modelDownloaderDidCompleteDownloadWithModelPath(
      const std::shared_ptr<VNRModelDownloader>& downloader,
      const absl::optional<std::string>& modelPath,
      const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error,
      std::function<void(platform::ErrorPtr error)> completion) = 0;
};

class VNRModelDownloader : public std::enable_shared_from_this<VNRModelDownloader> {
 public:
  // The downloader of (context name, model identifier), made on first use;
  // it lives for the process and keeps its first model-info source.
  static std::shared_ptr<VNRModelDownloader> downloaderForRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      const std::shared_ptr<VNRContext>& context,
      const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever);
  static platform::HTTPRequest URLRequestWithURL(const std::string& url,
                                                 const std::map<std::string, std::string>& headers);
  static void clearModelDownloaderInstances();
  static void clearInvalidRemoteModels();
  static std::set<std::string> invalidRemoteModels();

  // With a new hasher, the shared preferences manager, a new fetcher
  // service and the standard user defaults.
  static std::shared_ptr<VNRModelDownloader> initWithRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      const std::shared_ptr<VNRContext>& context,
      const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever);
  static std::shared_ptr<VNRModelDownloader> initWithRemoteModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      const std::shared_ptr<VNRContext>& context, std::shared_ptr<VNRModelDownloadLogger> logger,
      const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever,
      std::shared_ptr<VNRModelHasher> hasher,
      std::shared_ptr<VNRModelPreferencesManager> preferencesManager,
      std::shared_ptr<platform::HTTPFetcherService> fetcherService,
      platform::UserDefaults* userDefaults);
  // Clears "pending_hash" and stops every fetcher of its service.
  ~VNRModelDownloader();
  VNRModelDownloader(const VNRModelDownloader&) = delete;
  VNRModelDownloader& operator=(const VNRModelDownloader&) = delete;

  bool isExplicitDownload() const;
  void setIsExplicitDownload(bool value);
  const std::shared_ptr<VNRRemoteModel>& remoteModel() const { return remote_model_; }
  std::shared_ptr<platform::Progress> progress() const;
  // Null installs a fresh progress of one unit.
  void setProgress(std::shared_ptr<platform::Progress> progress);
  absl::optional<double> maxRetryInterval() const;
  void setMaxRetryInterval(absl::optional<double> seconds);
  std::shared_ptr<VNRModelDownloading> delegate() const;
  // Held weakly.
  void setDelegate(const std::shared_ptr<VNRModelDownloading>& delegate);
  const std::shared_ptr<VNRContext>& context() const { return context_; }
  const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever() const {
    return model_info_retriever_;
  }
  const std::shared_ptr<VNRModelHasher>& hasher() const { return hasher_; }
  const std::shared_ptr<VNRModelPreferencesManager>& preferencesManager() const {
    return preferences_manager_;
  }
  platform::UserDefaults* userDefaults() const { return user_defaults_; }
  const std::shared_ptr<platform::HTTPFetcherService>& fetcherService() const {
    return fetcher_service_;
  }
  std::shared_ptr<platform::HTTPFetcher> currentDownloadFetcher() const;
  const std::shared_ptr<VNRModelDownloadLogger>& downloadLogger() const {
    return download_logger_;
  }
  const std::shared_ptr<platform::dispatch::OperationQueue>& downloaderSerialOperationQueue()
      const {
    return downloader_serial_operation_queue_;
  }
  const std::shared_ptr<platform::dispatch::Queue>& downloaderDispatchQueue() const {
    return downloader_dispatch_queue_;
  }
  const std::shared_ptr<platform::dispatch::Queue>& hasherCallbackSerialQueue() const {
    return hasher_callback_serial_queue_;
  }

  // Starts a download request; returns the progress that the request
  // completes (shared with a download of the same version already running).
  std::shared_ptr<platform::Progress> downloadRemoteModelWithConditions(
      const VNRModelDownloadConditions& conditions);
  bool isRemoteModelDownloaded() const;
  // The delegate installed this version (queued on the serial queue).
  void saveRemoteModelInfo(const std::shared_ptr<VNRRemoteModelInfo>& modelInfo);
  void invalidateDownloadedModelHash();
  // The model is being deleted: ends a running download with a cancelled
  // error through the delegate and clears both digests.
  void removeDownloadedModelHash();
  void saveIncompatibleRemoteModelInfo(const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
                                       const platform::ErrorPtr& validationError);

  absl::optional<std::string> downloadedModelHash() const;
  absl::optional<std::string> pendingModelHash() const;
  // "com.quillon.emberly.ml.cloud.<bundle id>.<context name>.<identifier>.<name>".
  std::string modelDownloadKeyStringWithName(const std::string& name) const;
  // "embr_model__<context name>__<identifier>" in the private temporary
  // directory, with "/" and "%" in the names percent-encoded. Each download
  // writes its own file, this name plus "." and six unique characters, so
  // that two downloads of one model (in one process or two) never share a
  // file; the file is removed once the delegate is done with it.
  std::string downloadedModelTempFileURL() const;

 private:
  VNRModelDownloader(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                     const std::shared_ptr<VNRContext>& context,
                     std::shared_ptr<VNRModelDownloadLogger> logger,
                     const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever,
                     std::shared_ptr<VNRModelHasher> hasher,
                     std::shared_ptr<VNRModelPreferencesManager> preferencesManager,
                     std::shared_ptr<platform::HTTPFetcherService> fetcherService,
                     platform::UserDefaults* userDefaults);

  void addBlockToDownloaderSerialQueue(platform::dispatch::Block block);
  void didRetrieveModelInfo(const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
                            const platform::ErrorPtr& error,
                            const std::shared_ptr<VNRModelDownloadConditions>& conditions);
  void downloadModelIfNeededWithConditions(
      const std::shared_ptr<VNRModelDownloadConditions>& conditions,
      const std::shared_ptr<VNRRemoteModelInfo>& modelInfo);
  void beginModelDownloadWithURL(const std::string& url,
                                 const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
                                 const std::shared_ptr<VNRModelDownloadConditions>& conditions);
  // A new, exclusively created file named after downloadedModelTempFileURL;
  // "" when none can be made.
  std::string createDownloadTempFile() const;
  void didFinishFetch(const std::string& url, const std::string& tempFile,
                      const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
                      const std::shared_ptr<VNRModelDownloadConditions>& conditions,
                      bool isFallbackDownload, const platform::ErrorPtr& error);
  void validateModelAtPath(const std::string& path,
                           const std::shared_ptr<VNRRemoteModelInfo>& modelInfo);
  // Hashes `path` and waits for the hasher's answer.
  void hashFileAndWait(const std::string& path, absl::optional<std::string>* digest,
                       platform::ErrorPtr* error);
  void notifyModelDownloadCompletedWithModelPath(
      const absl::optional<std::string>& modelPath,
      const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error);
  void markDownloadCompleteWithError(const platform::ErrorPtr& error);
  void postDownloadNotificationForRemoteModelWithError(const platform::ErrorPtr& error);
  platform::HTTPSessionConfiguration sessionConfigurationWithConditions(
      const VNRModelDownloadConditions& conditions, bool isFallbackDownloadURL) const;
  void cancelPendingDownload();
  bool isModelInfoIncompatibleWithCurrentApp(const VNRRemoteModelInfo& modelInfo);
  bool isDiskSpaceAvailableToDownloadModelWithSize(int64_t size) const;
  std::string invalidDownloadedModelInfoWithHash(const std::string& hash) const;
  void saveDownloadedModelHash(const absl::optional<std::string>& hash);
  void savePendingModelHash(const absl::optional<std::string>& hash);
  void synchronizeUserDefaults();
  void logStatus(int32_t status, int32_t errorCode,
                 absl::optional<int64_t> httpCode = absl::nullopt);

  const std::shared_ptr<VNRRemoteModel> remote_model_;
  const std::shared_ptr<VNRContext> context_;
  const std::shared_ptr<VNRModelInfoRetrieverInterop> model_info_retriever_;
  const std::shared_ptr<VNRModelHasher> hasher_;
  const std::shared_ptr<VNRModelPreferencesManager> preferences_manager_;
  platform::UserDefaults* const user_defaults_;
  const std::shared_ptr<platform::HTTPFetcherService> fetcher_service_;
  const std::shared_ptr<VNRModelDownloadLogger> download_logger_;
  std::shared_ptr<platform::dispatch::OperationQueue> downloader_serial_operation_queue_;
  std::shared_ptr<platform::dispatch::Queue> downloader_dispatch_queue_;
  std::shared_ptr<platform::dispatch::Queue> hasher_callback_serial_queue_;

  mutable absl::Mutex mutex_;
  bool is_explicit_download_ ABSL_GUARDED_BY(mutex_) = false;
  std::shared_ptr<platform::Progress> progress_ ABSL_GUARDED_BY(mutex_);
  absl::optional<double> max_retry_interval_ ABSL_GUARDED_BY(mutex_);
  std::weak_ptr<VNRModelDownloading> delegate_ ABSL_GUARDED_BY(mutex_);
  std::shared_ptr<platform::HTTPFetcher> current_download_fetcher_ ABSL_GUARDED_BY(mutex_);
  // The running fetch's file until its completion takes it over.
  std::string current_download_file_ ABSL_GUARDED_BY(mutex_);
  // A verified download that no delegate took; the next request hands it on.
  std::string fetched_file_ ABSL_GUARDED_BY(mutex_);
};

#endif  // SDK_COMMON_VNR_MODEL_DOWNLOADER_H_
