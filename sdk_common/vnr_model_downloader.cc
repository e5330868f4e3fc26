#include "sdk_common/vnr_model_downloader.h"

#include <stdlib.h>
#include <unistd.h>

#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/notification.h"
#include "absl/time/time.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/notifications/notification_center.h"
#include "platform/progress/progress.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_file_manager.h"
#include "sdk_common/vnr_log.h"
#include "sdk_common/vnr_model_download_support.h"
#include "sdk_common/vnr_model_hasher.h"
#include "sdk_common/vnr_progress.h"
#include "sdk_common/vnr_remote_model.h"

namespace {

// Download statuses and error codes of the telemetry schema.
enum : int32_t {
  kExplicitlyRequested = 1,
  kImplicitlyRequested = 2,
  kModelInfoRetrievalSucceeded = 3,
  kModelInfoRetrievalFailed = 4,
  kScheduled = 5,
  kDownloading = 6,
  kSucceeded = 7,
  kFailed = 8,
  kLive = 9,
  kDownloaded = 11,
};
enum : int32_t {
  kNoError = 0,
  kTimeOutFetchingModelMetadata = 5,
  kNoNetworkConnection = 102,
  kDownloadFailed = 104,
  kModelInfoDownloadUnsuccessfulHttpStatus = 105,
  kModelInfoDownloadNoHash = 106,
  kRemoteModelInvalid = 110,
  kModelHashMismatch = 116,
  kUnknownError = 9999,
};

constexpr char kDownloadedHashName[] = "downloaded_hash";
constexpr char kPendingHashName[] = "pending_hash";
constexpr char kSessionConfigName[] = "session_config";
constexpr char kSessionConfigFallbackName[] = "session_config_fallback";
constexpr char kServerFailure[] = "Failed to download the model from the server.";
constexpr char kNoDiskSpace[] =
    "Failed to download model because there wasn't enough disk space available on the device.";
constexpr char kSelfIsNil[] = "Failed to download model because self is nil.";

absl::Mutex instances_mutex(absl::kConstInit);
std::map<std::string, std::shared_ptr<VNRModelDownloader>>& Instances()
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(instances_mutex) {
  static auto* instances = new std::map<std::string, std::shared_ptr<VNRModelDownloader>>();
  return *instances;
}

absl::Mutex invalid_models_mutex(absl::kConstInit);
std::set<std::string>& InvalidModels() ABSL_EXCLUSIVE_LOCKS_REQUIRED(invalid_models_mutex) {
  static auto* invalid = new std::set<std::string>();
  return *invalid;
}

// Keeps a name inside one path component.
std::string EncodeFileNamePart(const std::string& name) {
  std::string encoded;
  for (char c : name) {
    if (c == '/' || c == '%') {
      absl::StrAppendFormat(&encoded, "%%%02X", static_cast<unsigned char>(c));
    } else {
      encoded.push_back(c);
    }
  }
  return encoded;
}

std::string DescriptionOf(const platform::ErrorPtr& error) {
  return error != nullptr ? error->DebugString() : "(null)";
}

// Removes a download's temporary file, if any; a failure is only logged.
void RemoveDownloadFile(const std::string& path) {
  if (path.empty()) return;
  platform::ErrorPtr removeError;
  if (!VNRFileManager::removeItemIfExistsAtURL(path, &removeError)) {
    VNRLog(VNRLogLevelWarning, 4004,
           absl::StrFormat("Failed to remove item at URL: %s, error: %s", path,
                           DescriptionOf(removeError)));
  }
}

}  // namespace

std::shared_ptr<VNRModelDownloader> VNRModelDownloader::downloaderForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever) {
  const std::string key = absl::StrFormat("%s|%s", context->name(), remoteModel->identifier());
  absl::MutexLock lock(&instances_mutex);
  auto& downloader = Instances()[key];
  if (downloader == nullptr) {
    downloader = initWithRemoteModel(remoteModel, context, modelInfoRetriever);
  }
  return downloader;
}

platform::HTTPRequest VNRModelDownloader::URLRequestWithURL(
    const std::string& url, const std::map<std::string, std::string>& headers) {
  platform::HTTPRequest request;
  request.url = url;
  for (const auto& [field, value] : headers) request.headers[field] = value;
  return request;
}

void VNRModelDownloader::clearModelDownloaderInstances() {
  std::map<std::string, std::shared_ptr<VNRModelDownloader>> dropped;
  {
    absl::MutexLock lock(&instances_mutex);
    dropped.swap(Instances());
  }
}

void VNRModelDownloader::clearInvalidRemoteModels() {
  absl::MutexLock lock(&invalid_models_mutex);
  InvalidModels().clear();
}

std::set<std::string> VNRModelDownloader::invalidRemoteModels() {
  absl::MutexLock lock(&invalid_models_mutex);
  return InvalidModels();
}

std::shared_ptr<VNRModelDownloader> VNRModelDownloader::initWithRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever) {
  return initWithRemoteModel(
      remoteModel, context, std::make_shared<VNRModelDownloadLogger>(remoteModel, context),
      modelInfoRetriever, std::make_shared<VNRModelHasher>(),
      VNRModelPreferencesManager::sharedManager(), platform::HTTPFetcherService::Create(),
      &platform::UserDefaults::Standard());
}

std::shared_ptr<VNRModelDownloader> VNRModelDownloader::initWithRemoteModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, const std::shared_ptr<VNRContext>& context,
    std::shared_ptr<VNRModelDownloadLogger> logger,
    const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever,
    std::shared_ptr<VNRModelHasher> hasher,
    std::shared_ptr<VNRModelPreferencesManager> preferencesManager,
    std::shared_ptr<platform::HTTPFetcherService> fetcherService,
    platform::UserDefaults* userDefaults) {
  return std::shared_ptr<VNRModelDownloader>(new VNRModelDownloader(
      remoteModel, context, std::move(logger), modelInfoRetriever, std::move(hasher),
      std::move(preferencesManager), std::move(fetcherService), userDefaults));
}

VNRModelDownloader::VNRModelDownloader(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, const std::shared_ptr<VNRContext>& context,
    std::shared_ptr<VNRModelDownloadLogger> logger,
    const std::shared_ptr<VNRModelInfoRetrieverInterop>& modelInfoRetriever,
    std::shared_ptr<VNRModelHasher> hasher,
    std::shared_ptr<VNRModelPreferencesManager> preferencesManager,
    std::shared_ptr<platform::HTTPFetcherService> fetcherService,
    platform::UserDefaults* userDefaults)
    : remote_model_(remoteModel),
      context_(context),
      model_info_retriever_(modelInfoRetriever),
      hasher_(std::move(hasher)),
      preferences_manager_(std::move(preferencesManager)),
      user_defaults_(userDefaults),
      fetcher_service_(std::move(fetcherService)),
      download_logger_(std::move(logger)) {
  downloader_dispatch_queue_ =
      platform::dispatch::CreateSerialQueue("com.quillon.vantor.modeldownloading");
  hasher_callback_serial_queue_ =
      platform::dispatch::CreateSerialQueue("com.quillon.vantor.modeldownloading.hashcallback");
  downloader_serial_operation_queue_ =
      platform::dispatch::OperationQueue::Create("com.quillon.vantor.modeldownloading");
  downloader_serial_operation_queue_->set_max_concurrent_operation_count(1);
  fetcher_service_->set_session_delegate_queue(downloader_serial_operation_queue_);
  setProgress(nullptr);
}

VNRModelDownloader::~VNRModelDownloader() {
  user_defaults_->RemoveObjectForKey(modelDownloadKeyStringWithName(kPendingHashName));
  user_defaults_->Synchronize();
  fetcher_service_->StopAllFetchers();
  absl::MutexLock lock(&mutex_);
  RemoveDownloadFile(current_download_file_);
  RemoveDownloadFile(fetched_file_);
}

bool VNRModelDownloader::isExplicitDownload() const {
  absl::MutexLock lock(&mutex_);
  return is_explicit_download_;
}
void VNRModelDownloader::setIsExplicitDownload(bool value) {
  absl::MutexLock lock(&mutex_);
  is_explicit_download_ = value;
}
std::shared_ptr<platform::Progress> VNRModelDownloader::progress() const {
  absl::MutexLock lock(&mutex_);
  return progress_;
}
void VNRModelDownloader::setProgress(std::shared_ptr<platform::Progress> progress) {
  if (progress == nullptr) {
    progress = platform::Progress::WithTotalUnitCount(1);
    progress->set_cancellable(false);
  }
  absl::MutexLock lock(&mutex_);
  progress_ = std::move(progress);
}
absl::optional<double> VNRModelDownloader::maxRetryInterval() const {
  absl::MutexLock lock(&mutex_);
  return max_retry_interval_;
}
void VNRModelDownloader::setMaxRetryInterval(absl::optional<double> seconds) {
  absl::MutexLock lock(&mutex_);
  max_retry_interval_ = seconds;
}
std::shared_ptr<VNRModelDownloading> VNRModelDownloader::delegate() const {
  absl::MutexLock lock(&mutex_);
  return delegate_.lock();
}
void VNRModelDownloader::setDelegate(const std::shared_ptr<VNRModelDownloading>& delegate) {
  absl::MutexLock lock(&mutex_);
  delegate_ = delegate;
}
std::shared_ptr<platform::HTTPFetcher> VNRModelDownloader::currentDownloadFetcher() const {
  absl::MutexLock lock(&mutex_);
  return current_download_fetcher_;
}

void VNRModelDownloader::logStatus(int32_t status, int32_t errorCode,
                                   absl::optional<int64_t> httpCode) {
  download_logger_->logDownloadEventWithStatus(status, errorCode, httpCode);
}

// Runs on the caller's thread.
std::shared_ptr<platform::Progress> VNRModelDownloader::downloadRemoteModelWithConditions(
    const VNRModelDownloadConditions& conditions) {
  logStatus(isExplicitDownload() ? kExplicitlyRequested : kImplicitlyRequested, kNoError);
  // A fresh progress goes in before the work is queued: a download failing at
  // once completes the progress it finds, which must be the one returned.
  std::shared_ptr<platform::Progress> progress;
  {
    absl::MutexLock lock(&mutex_);
    if (vnr_isCompleted(*progress_)) {
      progress_ = platform::Progress::WithTotalUnitCount(1);
      progress_->set_cancellable(false);
    }
    progress = progress_;
  }
  std::shared_ptr<VNRModelDownloadConditions> copied = conditions.copy();
  std::weak_ptr<VNRModelDownloader> weak = weak_from_this();
  addBlockToDownloaderSerialQueue([weak, copied] {
    auto self = weak.lock();
    if (self == nullptr) {
      vnr_saveDownloadErrorWithCode(0, kSelfIsNil, nullptr);
      VNRLog(VNRLogLevelError, 4016,
             absl::StrFormat("Failed to schedule model download because self was nil: %s",
                             kSelfIsNil));
      return;
    }
    // Ask where the current version lives.
    self->model_info_retriever_->retrieveModelInfoForRemoteModel(
        self->remote_model_, self->downloader_dispatch_queue_,
        [weak, copied](std::shared_ptr<VNRRemoteModelInfo> info, platform::ErrorPtr error) {
          auto self = weak.lock();
          if (self == nullptr) {
            VNRLog(VNRLogLevelError, 4002,
                   absl::StrFormat("Failed to download model because self was nil: %s",
                                   kSelfIsNil));
            return;
          }
          self->didRetrieveModelInfo(info, error, copied);
        });
  });
  return progress;
}

// On the dispatch queue.
void VNRModelDownloader::didRetrieveModelInfo(
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error,
    const std::shared_ptr<VNRModelDownloadConditions>& conditions) {
  if (error != nullptr || modelInfo == nullptr) {
    platform::ErrorPtr failure =
        error != nullptr ? error : vnr_unknownMLErrorWithDescription("No model info.");
    int32_t errorCode;
    absl::optional<int64_t> httpCode;
    if (failure->domain() == platform::kURLTransportErrorDomain &&
        failure->code() == platform::kURLErrorNetworkConnectionLost) {
      errorCode = kNoNetworkConnection;
      httpCode = failure->code();
    } else if (failure->code() == 408) {
      errorCode = kTimeOutFetchingModelMetadata;
      httpCode = 408;
    } else if (failure->code() >= 300) {
      errorCode = kModelInfoDownloadUnsuccessfulHttpStatus;
      httpCode = failure->code();
    } else {
      errorCode = kUnknownError;
    }
    logStatus(kModelInfoRetrievalFailed, errorCode, httpCode);
    notifyModelDownloadCompletedWithModelPath(absl::nullopt, nullptr, failure);
    return;
  }
  bool isManifest = false;
  if (modelInfo->inferenceInfo().has_value()) {
    auto labels = modelInfo->inferenceInfo()->find("labels");
    if (labels != modelInfo->inferenceInfo()->end()) isManifest = !labels->second.empty();
  }
  remote_model_->setIsManifestModel(isManifest);
  logStatus(kModelInfoRetrievalSucceeded, kNoError);
  downloadModelIfNeededWithConditions(conditions, modelInfo);
}

// Decides on the dispatch queue whether and what to fetch.
void VNRModelDownloader::downloadModelIfNeededWithConditions(
    const std::shared_ptr<VNRModelDownloadConditions>& conditions,
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo) {
  const std::string& hash = modelInfo->sha256Hash();
  if (hash.empty()) {
    // Nothing could ever be verified against it; answer instead of waiting.
    logStatus(kFailed, kModelInfoDownloadNoHash);
    notifyModelDownloadCompletedWithModelPath(
        absl::nullopt, nullptr,
        vnr_internalMLErrorWithDescription("The model info has no SHA-256 digest."));
    return;
  }
  absl::optional<std::string> pending = pendingModelHash();
  // Taken over here: handed on below or removed.
  std::string fetched;
  {
    absl::MutexLock lock(&mutex_);
    fetched.swap(fetched_file_);
  }
  // A download finished while nobody was waiting: hand it over once its
  // digest is checked.
  if (pending.has_value() && !pending->empty() && !fetched.empty() &&
      VNRFileManager::isFileReachableAtURL(fetched)) {
    absl::optional<std::string> digest;
    platform::ErrorPtr hashError;
    hashFileAndWait(fetched, &digest, &hashError);
    if (hashError == nullptr && digest.has_value() && *digest == hash) {
      // Without a delegate the file stays for the next request.
      const bool hasDelegate = delegate() != nullptr;
      notifyModelDownloadCompletedWithModelPath(fetched, modelInfo, nullptr);
      if (!hasDelegate) markDownloadCompleteWithError(nullptr);
      logStatus(kDownloaded, kNoError);
      return;
    }
    // A running fetch of this process keeps its digest.
    auto fetcher = currentDownloadFetcher();
    if (fetcher == nullptr || !fetcher->IsFetching()) savePendingModelHash(absl::nullopt);
    pending = pendingModelHash();
  }
  // Not handed on: a leftover is never the installed package.
  RemoveDownloadFile(fetched);
  // Pending from an earlier process.
  if (pending.has_value() && !pending->empty() && currentDownloadFetcher() == nullptr) {
    cancelPendingDownload();
    pending = pendingModelHash();
  }
  // This version is being downloaded now.
  if (VNRAreStringsEqualOrBothEmpty(hash, pending)) {
    logStatus(kDownloading, kNoError);
    return;
  }
  // This version is installed.
  if (VNRAreStringsEqualOrBothEmpty(hash, downloadedModelHash())) {
    notifyModelDownloadCompletedWithModelPath(absl::nullopt, modelInfo, nullptr);
    logStatus(kLive, kNoError);
    return;
  }
  if (isModelInfoIncompatibleWithCurrentApp(*modelInfo)) {
    logStatus(kFailed, kRemoteModelInvalid);
    platform::ErrorPtr error;
    vnr_saveDownloadErrorWithCode(2, "The requested model is incompatible with the current app.",
                                  &error);
    notifyModelDownloadCompletedWithModelPath(absl::nullopt, nullptr, error);
    return;
  }
  bool invalid;
  {
    absl::MutexLock lock(&invalid_models_mutex);
    invalid = InvalidModels().count(invalidDownloadedModelInfoWithHash(hash)) > 0;
  }
  if (invalid) {
    logStatus(kFailed, kRemoteModelInvalid);
    notifyModelDownloadCompletedWithModelPath(
        absl::nullopt, nullptr,
        vnr_invalidArgumentMLErrorWithDescription("The requested model is invalid."));
    return;
  }
  if (!isDiskSpaceAvailableToDownloadModelWithSize(modelInfo->size().value_or(0))) {
    logStatus(kFailed, kDownloadFailed);
    notifyModelDownloadCompletedWithModelPath(absl::nullopt, nullptr,
                                              vnr_mlErrorWithCode(8, kNoDiskSpace));
    return;
  }
  if (pending.has_value() && !pending->empty()) cancelPendingDownload();
  beginModelDownloadWithURL(modelInfo->downloadURL(), modelInfo, conditions);
}

void VNRModelDownloader::beginModelDownloadWithURL(
    const std::string& url, const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
    const std::shared_ptr<VNRModelDownloadConditions>& conditions) {
  auto request =
      URLRequestWithURL(url, modelInfo->requestHeaders().value_or(VNRRemoteModelInfo::Headers()));
  const bool isFallback = modelInfo->fallbackDownloadURL().has_value() &&
                          *modelInfo->fallbackDownloadURL() == url;
  auto fetcher = fetcher_service_->FetcherWithRequest(std::move(request));
  const std::string tempFile = createDownloadTempFile();
  std::string replacedFile;
  {
    absl::MutexLock lock(&mutex_);
    current_download_fetcher_ = fetcher;
    replacedFile.swap(current_download_file_);
    current_download_file_ = tempFile;
  }
  RemoveDownloadFile(replacedFile);
  fetcher->set_configuration(sessionConfigurationWithConditions(*conditions, isFallback));
  fetcher->set_use_background_session(conditions->allowsBackgroundDownloading());
  fetcher->set_callback_queue(downloader_dispatch_queue_);
  fetcher->set_destination_file(tempFile);
  const absl::optional<double> maxRetry = maxRetryInterval();
  fetcher->set_retry_enabled(maxRetry.has_value());
  fetcher->set_max_retry_interval(maxRetry.has_value() && *maxRetry > 0
                                      ? absl::Seconds(*maxRetry)
                                      : absl::Seconds(60));
  std::weak_ptr<VNRModelDownloader> weak = weak_from_this();
  fetcher->set_download_progress_block([weak](int64_t, int64_t totalWritten, int64_t expected) {
    auto self = weak.lock();
    if (self == nullptr) return;
    auto progress = self->progress();
    progress->set_total_unit_count(expected);
    progress->set_completed_unit_count(totalWritten);
  });
  savePendingModelHash(modelInfo->sha256Hash());
  logStatus(kScheduled, kNoError);
  fetcher->BeginFetch([weak, url, tempFile, modelInfo, conditions, isFallback](
                          std::string, platform::ErrorPtr error) {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRLog(VNRLogLevelError, 4019, kSelfIsNil);
      return;
    }
    self->didFinishFetch(url, tempFile, modelInfo, conditions, isFallback, error);
  });
}

// On the dispatch queue.
void VNRModelDownloader::didFinishFetch(const std::string& url, const std::string& tempFile,
                                        const std::shared_ptr<VNRRemoteModelInfo>& modelInfo,
                                        const std::shared_ptr<VNRModelDownloadConditions>& conditions,
                                        bool isFallbackDownload, const platform::ErrorPtr& error) {
  // From here on this step owns the file.
  {
    absl::MutexLock lock(&mutex_);
    if (current_download_file_ == tempFile) current_download_file_.clear();
  }
  if (error != nullptr) {
    cancelPendingDownload();
    RemoveDownloadFile(tempFile);
    VNRLog(VNRLogLevelError, 4011,
           absl::StrFormat("Failed to download model with error: %s", DescriptionOf(error)));
    const bool isHttpStatus = error->domain() == platform::kHTTPStatusErrorDomain;
    logStatus(kFailed, kDownloadFailed,
              isHttpStatus ? absl::optional<int64_t>(error->code()) : absl::nullopt);
    if (modelInfo->fallbackDownloadURL().has_value() && !isFallbackDownload && isHttpStatus) {
      VNRLog(VNRLogLevelInfo, 4013, "Retrying download with fallback URL.");
      beginModelDownloadWithURL(*modelInfo->fallbackDownloadURL(), modelInfo, conditions);
      return;
    }
    notifyModelDownloadCompletedWithModelPath(
        absl::nullopt, nullptr,
        isHttpStatus ? vnr_mlErrorWithHttpStatusCode(error->code(), kServerFailure)
                     : vnr_unknownMLErrorWithDescription(kServerFailure));
    return;
  }
  if (tempFile.empty()) {
    cancelPendingDownload();
    logStatus(kFailed, kDownloadFailed);
    notifyModelDownloadCompletedWithModelPath(absl::nullopt, nullptr,
                                              vnr_unknownMLErrorWithDescription(kServerFailure));
    return;
  }
  const int64_t size = VNRFileManager::fileSizeAtURL(tempFile);
  if (size == -1) {
    VNRLog(VNRLogLevelWarning, 4015,
           absl::StrFormat("Failed to get the file size for model at URL: %s", tempFile));
  }
  if (isDiskSpaceAvailableToDownloadModelWithSize(size)) {
    validateModelAtPath(tempFile, modelInfo);
    return;
  }
  cancelPendingDownload();
  RemoveDownloadFile(tempFile);
  logStatus(kFailed, kDownloadFailed);
  notifyModelDownloadCompletedWithModelPath(absl::nullopt, nullptr,
                                            vnr_mlErrorWithCode(8, kNoDiskSpace));
}

void VNRModelDownloader::hashFileAndWait(const std::string& path,
                                         absl::optional<std::string>* digest,
                                         platform::ErrorPtr* error) {
  absl::Notification done;
  hasher_->runWithFilePath(path, hasher_callback_serial_queue_,
                           [&](absl::optional<std::string> hash, platform::ErrorPtr failure) {
                             *digest = std::move(hash);
                             *error = std::move(failure);
                             done.Notify();
                           });
  done.WaitForNotification();
}

// On the dispatch queue: waits for the hasher's answer, which carries on
// on the hash callback queue.
void VNRModelDownloader::validateModelAtPath(const std::string& path,
                                             const std::shared_ptr<VNRRemoteModelInfo>& modelInfo) {
  auto waiting = std::make_shared<absl::Notification>();
  std::weak_ptr<VNRModelDownloader> weak = weak_from_this();
  hasher_->runWithFilePath(
      path, hasher_callback_serial_queue_,
      [weak, waiting, path, modelInfo](absl::optional<std::string> digest,
                                       platform::ErrorPtr error) {
        waiting->Notify();
        auto self = weak.lock();
        if (self == nullptr) {
          vnr_saveDownloadErrorWithCode(0, kSelfIsNil, nullptr);
          VNRLog(VNRLogLevelError, 4009,
                 absl::StrFormat("Failed to download model because self was nil: %s",
                                 kSelfIsNil));
          return;
        }
        if (error != nullptr) {
          self->cancelPendingDownload();
          RemoveDownloadFile(path);
          self->logStatus(kSucceeded, kRemoteModelInvalid);
          self->notifyModelDownloadCompletedWithModelPath(absl::nullopt, nullptr, error);
          return;
        }
        if (VNRAreStringsEqualOrBothEmpty(digest, modelInfo->sha256Hash())) {
          self->logStatus(kSucceeded, kNoError);
          self->notifyModelDownloadCompletedWithModelPath(path, modelInfo, nullptr);
          return;
        }
        self->cancelPendingDownload();
        self->logStatus(kSucceeded, kModelHashMismatch);
        // Removed before the failure is announced, so that no observer sees
        // the rejected file.
        RemoveDownloadFile(path);
        platform::ErrorPtr mismatch;
        vnr_saveDownloadErrorWithCode(1, "The SHA-256 of the downloaded model is invalid.",
                                      &mismatch);
        self->notifyModelDownloadCompletedWithModelPath(absl::nullopt, nullptr, mismatch);
      });
  waiting->WaitForNotification();
}

void VNRModelDownloader::notifyModelDownloadCompletedWithModelPath(
    const absl::optional<std::string>& modelPath,
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error) {
  auto delegate = this->delegate();
  if (delegate == nullptr) {
    // Nobody installs it now; the next request hands it on.
    if (modelPath.has_value()) {
      std::string replaced;
      {
        absl::MutexLock lock(&mutex_);
        replaced.swap(fetched_file_);
        fetched_file_ = *modelPath;
      }
      if (replaced != *modelPath) RemoveDownloadFile(replaced);
    }
    return;
  }
  std::weak_ptr<VNRModelDownloader> weak = weak_from_this();
  delegate->modelDownloaderDidCompleteDownloadWithModelPath(
      shared_from_this(), modelPath, modelInfo, error, [weak, modelPath](platform::ErrorPtr result) {
        // The delegate is done with the file: whatever it left goes.
        if (modelPath.has_value()) RemoveDownloadFile(*modelPath);
        auto self = weak.lock();
        if (self == nullptr) {
          vnr_saveDownloadErrorWithCode(0, kSelfIsNil, nullptr);
          VNRLog(VNRLogLevelError, 4009,
                 absl::StrFormat("Failed to download model because downloader was deallocated: %s",
                                 DescriptionOf(result)));
          return;
        }
        self->markDownloadCompleteWithError(result);
      });
}

void VNRModelDownloader::markDownloadCompleteWithError(const platform::ErrorPtr& error) {
  vnr_completeWithError(*progress(), error);
  postDownloadNotificationForRemoteModelWithError(error);
}

void VNRModelDownloader::postDownloadNotificationForRemoteModelWithError(
    const platform::ErrorPtr& error) {
  std::map<std::string, absl::any> userInfo;
  userInfo[VNRModelDownloadUserInfoKeyRemoteModel] = remote_model_;
  if (error != nullptr) userInfo[VNRModelDownloadUserInfoKeyError] = error;
  platform::NotificationCenter::DefaultCenter().Post(
      error == nullptr ? VNRModelDownloadDidSucceedNotification
                       : VNRModelDownloadDidFailNotification,
      shared_from_this(), std::move(userInfo));
}

platform::HTTPSessionConfiguration VNRModelDownloader::sessionConfigurationWithConditions(
    const VNRModelDownloadConditions& conditions, bool isFallbackDownloadURL) const {
  platform::HTTPSessionConfiguration configuration;
  if (conditions.allowsBackgroundDownloading()) {
    configuration.background_identifier = modelDownloadKeyStringWithName(
        isFallbackDownloadURL ? kSessionConfigFallbackName : kSessionConfigName);
    configuration.session_sends_launch_events = false;
  }
  configuration.allows_cellular_access = conditions.allowsCellularAccess();
  configuration.timeout_interval_for_request = absl::Seconds(30);
  return configuration;
}

void VNRModelDownloader::cancelPendingDownload() {
  savePendingModelHash(absl::nullopt);
  std::shared_ptr<platform::HTTPFetcher> fetcher;
  std::string file;
  {
    absl::MutexLock lock(&mutex_);
    fetcher.swap(current_download_fetcher_);
    file.swap(current_download_file_);
  }
  // A stopped fetch never completes, so its file is removed here.
  if (fetcher != nullptr) fetcher->StopFetching();
  RemoveDownloadFile(file);
}

bool VNRModelDownloader::isModelInfoIncompatibleWithCurrentApp(
    const VNRRemoteModelInfo& modelInfo) {
  const std::string& hash = modelInfo.sha256Hash();
  const std::string appVersion = VNRModelDownloadUtilities::appVersion();
  if (VNRAreStringsEqualOrBothEmpty(
          hash, preferences_manager_->modelHashForIncompatibleModelInfo(modelInfo, context_)) &&
      VNRAreStringsEqualOrBothEmpty(
          appVersion, preferences_manager_->appVersionForIncompatibleModelInfo(modelInfo, context_))) {
    VNRLog(VNRLogLevelError, 4007,
           absl::StrFormat("The new model hash (%s) is incompatible with the current app version "
                           "(%s).",
                           hash, appVersion));
    return true;
  }
  return false;
}

bool VNRModelDownloader::isDiskSpaceAvailableToDownloadModelWithSize(int64_t size) const {
  const uint64_t freeSize =
      VNRFileManager::freeSpaceSizeForDirectoryAtPath(platform::FileManager::TemporaryDirectory(),
                                                      nullptr)
          .value_or(0);
  const uint64_t wanted = static_cast<uint64_t>(size);
  if (size > 0 && freeSize > 0 && (wanted > UINT64_MAX / 5 || freeSize < 5 * wanted)) {
    VNRLog(VNRLogLevelError, 4012,
           "The model can't be downloaded due to low disk space available.");
    return false;
  }
  return true;
}

std::string VNRModelDownloader::invalidDownloadedModelInfoWithHash(const std::string& hash) const {
  return absl::StrFormat("%s|%s|%s", context_->name(), remote_model_->identifier(), hash);
}

std::string VNRModelDownloader::modelDownloadKeyStringWithName(const std::string& name) const {
  return absl::StrFormat("com.quillon.emberly.ml.cloud.%s.%s.%s.%s",
                         platform::BundleInfo::MainBundleIdentifier(), context_->name(),
                         remote_model_->identifier(), name);
}

std::string VNRModelDownloader::downloadedModelTempFileURL() const {
  const std::string directory = platform::FileManager::TemporaryDirectory();
  if (directory.empty()) return "";
  return absl::StrCat(directory, "/embr_model__", EncodeFileNamePart(context_->name()), "__",
                      EncodeFileNamePart(remote_model_->identifier()));
}

std::string VNRModelDownloader::createDownloadTempFile() const {
  const std::string prefix = downloadedModelTempFileURL();
  if (prefix.empty()) return "";
  std::string path = prefix + ".XXXXXX";
  const int fd = mkstemp(&path[0]);
  if (fd < 0) return "";
  close(fd);
  return path;
}

bool VNRModelDownloader::isRemoteModelDownloaded() const {
  auto hash = downloadedModelHash();
  return hash.has_value() && !hash->empty();
}

absl::optional<std::string> VNRModelDownloader::downloadedModelHash() const {
  return user_defaults_->StringForKey(modelDownloadKeyStringWithName(kDownloadedHashName));
}

absl::optional<std::string> VNRModelDownloader::pendingModelHash() const {
  return user_defaults_->StringForKey(modelDownloadKeyStringWithName(kPendingHashName));
}

void VNRModelDownloader::saveDownloadedModelHash(const absl::optional<std::string>& hash) {
  const std::string key = modelDownloadKeyStringWithName(kDownloadedHashName);
  if (hash.has_value()) {
    user_defaults_->SetString(key, *hash);
  } else {
    user_defaults_->RemoveObjectForKey(key);
  }
  synchronizeUserDefaults();
}

void VNRModelDownloader::savePendingModelHash(const absl::optional<std::string>& hash) {
  const std::string key = modelDownloadKeyStringWithName(kPendingHashName);
  if (hash.has_value()) {
    user_defaults_->SetString(key, *hash);
  } else {
    user_defaults_->RemoveObjectForKey(key);
  }
  synchronizeUserDefaults();
}

void VNRModelDownloader::synchronizeUserDefaults() { user_defaults_->Synchronize(); }

void VNRModelDownloader::addBlockToDownloaderSerialQueue(platform::dispatch::Block block) {
  // The operation queue orders the blocks; each runs on the dispatch queue,
  // where every other decision of the downloader runs too.
  downloader_serial_operation_queue_->AddOperationWithBlock(
      [queue = downloader_dispatch_queue_, block = std::move(block)] { queue->Sync(block); });
}

void VNRModelDownloader::saveRemoteModelInfo(
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo) {
  std::weak_ptr<VNRModelDownloader> weak = weak_from_this();
  addBlockToDownloaderSerialQueue([weak, modelInfo] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRLog(VNRLogLevelError, 4017, "Failed to save remote model info because self is nil.");
      return;
    }
    const std::string hash = modelInfo != nullptr ? modelInfo->sha256Hash() : "";
    if (hash.empty()) {
      VNRLog(VNRLogLevelWarning, 4000,
             "Failed to save nil model SHA256 hash string to user defaults.");
      return;
    }
    self->savePendingModelHash(absl::nullopt);
    self->saveDownloadedModelHash(hash);
  });
}

void VNRModelDownloader::invalidateDownloadedModelHash() {
  std::weak_ptr<VNRModelDownloader> weak = weak_from_this();
  addBlockToDownloaderSerialQueue([weak] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRLog(VNRLogLevelError, 4018, "Failed to clear downloaded model hash because self is nil.");
      return;
    }
    auto hash = self->downloadedModelHash();
    if (!hash.has_value() || hash->empty()) return;
    {
      absl::MutexLock lock(&invalid_models_mutex);
      InvalidModels().insert(self->invalidDownloadedModelInfoWithHash(*hash));
    }
    self->saveDownloadedModelHash(absl::nullopt);
  });
}

void VNRModelDownloader::removeDownloadedModelHash() {
  std::weak_ptr<VNRModelDownloader> weak = weak_from_this();
  addBlockToDownloaderSerialQueue([weak] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRLog(VNRLogLevelError, 4020,
             "Failed to remove downloaded model hash because self is nil.");
      return;
    }
    if (self->pendingModelHash().has_value()) {
      auto fetcher = self->currentDownloadFetcher();
      if (fetcher != nullptr && fetcher->IsFetching()) {
        self->notifyModelDownloadCompletedWithModelPath(
            absl::nullopt, nullptr,
            vnr_mlErrorWithCode(1, "Failed to download model because the request was canceled."));
      }
      self->cancelPendingDownload();
    }
    self->saveDownloadedModelHash(absl::nullopt);
  });
}

void VNRModelDownloader::saveIncompatibleRemoteModelInfo(
    const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& validationError) {
  std::weak_ptr<VNRModelDownloader> weak = weak_from_this();
  addBlockToDownloaderSerialQueue([weak, modelInfo, validationError] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRLog(VNRLogLevelError, 4014,
             "Failed to save incompatible remote model info because self is nil.");
      return;
    }
    self->cancelPendingDownload();
    if (modelInfo != nullptr) self->preferences_manager_->saveIncompatibleModelInfo(*modelInfo,
                                                                                    self->context_);
    VNRLog(VNRLogLevelError, 4001,
           absl::StrFormat("Saving incompatible model info: %s, error: %s",
                           modelInfo != nullptr ? modelInfo->description() : "(null)",
                           DescriptionOf(validationError)));
  });
}
