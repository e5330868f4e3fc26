// The uploader's file work: eligible files, batches, requests, the
// server's answers, the clean-ups and the collect-for-debug window.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_sampler.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_meta_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_uploader.h"
#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/strip.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/timer_source.h"
#include "platform/file_manager/file_manager.h"
#include "platform/gzip/gzip.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/toolbox_log/toolbox_logger.h"

namespace {

constexpr int64_t kMetaLogSource = 103;
constexpr int64_t kBatchedLogRequestLogSource = 357;
// A ".tmp" file younger than this may still be written to.
constexpr int64_t kOpenFileAgeMilliseconds = 1200000;
constexpr int32_t kUnmeteredOrDailyTier = 1;
constexpr int32_t kFastIfRadioAwakeTier = 2;
constexpr char kMessageParseErrorDomain[] = "TQHMessageParseErrorDomain";

platform::ToolboxLogger& UploaderFilesLog() { return *platform::ToolboxLogger::SharedLogger(); }

void LogError(const char* function, absl::string_view format,
              std::initializer_list<platform::LogArgument> arguments) {
  UploaderFilesLog().LogInternal(function, format, arguments, platform::kToolboxLogLevelError);
}

platform::ErrorPtr ParseError(const std::string& description) {
  return platform::Error::WithDescription(kMessageParseErrorDomain, 0, description);
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
  bool directory = false;
  return platform::FileManager::FileExists(path, &directory) && directory;
}

}  // namespace

bool TQHIsCollectForDebugEnabled(const tallyhub::ios::UploaderState& state, int64_t now) {
  return state.has_collect_for_debug_expiry_time_milliseconds() &&
         now < state.collect_for_debug_expiry_time_milliseconds() &&
         (!state.has_collect_for_debug_start_time_milliseconds() ||
          now >= state.collect_for_debug_start_time_milliseconds());
}

void TQHTallyhubFileUploader::DeleteFile(const VANTRx_TQHLogFile& file, const char* failureFormat) {
  platform::ErrorPtr error;
  if (!platform::FileManager::RemoveItem(file.url(), &error)) {
    LogError(__func__, failureFormat, {platform::LogArgument(file.url())});
  }
}

std::shared_ptr<VANTRx_TQHLogFile> TQHTallyhubFileUploader::logFileIfEligibleForUpload(
    const std::string& url, ContextPtr context) {
  if (LastComponent(url) == VANTRx_TQHTallyhubFileUtility::contextFileName()) return nullptr;
  std::shared_ptr<VANTRx_TQHLogFile> file = VANTRx_TQHLogFile::initWithContext(std::move(context), url);
  if (file == nullptr) return nullptr;
  const int64_t now = clock_->currentTimeMilliseconds();
  const int64_t cutoff = flags_->logFileAgeCutoffMilliseconds();
  if (cutoff >= 1 && now > TQHSaturatingAdd(file->creationTimeMilliseconds(), cutoff)) {
    meta_logger_->logDeletingOverTTLLogFiles({file});
    DeleteFile(*file, "Could not delete a file we just read! File: %@");
    return nullptr;
  }
  if (absl::EndsWith(url, kTQHTemporaryLogFileExtension) &&
      now <= TQHSaturatingAdd(file->creationTimeMilliseconds(), kOpenFileAgeMilliseconds)) {
    return nullptr;
  }
  return file;
}

bool TQHTallyhubFileUploader::ForEachEligibleLogFile(
    const std::function<void(std::shared_ptr<VANTRx_TQHLogFile> file)>& visit) {
  for (const std::string& directory :
       VANTRx_TQHTallyhubFileUtility::findLogContextDirsUnderRootDir(log_directory_)) {
    if (cancelRequested()) return false;
    std::string bytes;
    platform::ErrorPtr error;
    if (!platform::FileManager::ReadFile(
            directory + "/" + VANTRx_TQHTallyhubFileUtility::contextFileName(), &bytes, &error)) {
      continue;
    }
    auto context = std::make_shared<tallyhub::ios::LogContext>();
    if (!context->ParseFromString(bytes)) {
      LogError(__func__, "Could not parse context file: %@",
               {platform::LogArgument(ParseError("The context file is not a log context."))});
      continue;
    }
    absl::optional<std::vector<std::string>> entries =
        VANTRx_TQHTallyhubFileUtility::directoryContents(directory);
    if (!entries.has_value()) continue;
    for (const std::string& entry : *entries) {
      std::shared_ptr<VANTRx_TQHLogFile> file = logFileIfEligibleForUpload(entry, context);
      if (file != nullptr) visit(std::move(file));
    }
  }
  return true;
}

TQHTallyhubFileUploader::LogFiles TQHTallyhubFileUploader::logFiles() {
  LogFiles files;
  bool hasOtherThanMetaLog = false;
  const bool completed = ForEachEligibleLogFile([&](std::shared_ptr<VANTRx_TQHLogFile> file) {
    hasOtherThanMetaLog |= file->context()->log_source() != kMetaLogSource;
    files.push_back(std::move(file));
  });
  // The meta log alone never wakes the network.
  if (!completed || !hasOtherThanMetaLog) return LogFiles();
  return files;
}

std::shared_ptr<tallyhub::ios::LogContext> TQHTallyhubFileUploader::batchContextFromContext(
    const tallyhub::ios::LogContext& context) {
  auto key = std::make_shared<tallyhub::ios::LogContext>();
  if (context.has_obfuscated_vessa_id()) key->set_obfuscated_vessa_id(context.obfuscated_vessa_id());
  if (context.has_pseudonymous_id()) key->set_pseudonymous_id(context.pseudonymous_id());
  if (context.has_is_anonymous()) key->set_is_anonymous(context.is_anonymous());
  key->set_log_source(static_cast<tallyhub::logsource::LogSource>(kBatchedLogRequestLogSource));
  // Fast-tier files travel with the default-tier files of their account.
  if (context.has_qos_tier()) {
    key->set_qos_tier(context.qos_tier() == kFastIfRadioAwakeTier ? 0 : context.qos_tier());
  }
  return key;
}

TQHTallyhubFileUploader::BatchGroups TQHTallyhubFileUploader::groupLogFiles(
    const LogFiles& logFiles) {
  BatchGroups groups;
  for (const std::shared_ptr<VANTRx_TQHLogFile>& file : logFiles) {
    std::shared_ptr<tallyhub::ios::LogContext> key = batchContextFromContext(
        file->context() != nullptr ? *file->context() : tallyhub::ios::LogContext::default_instance());
    std::pair<ContextPtr, LogFiles>& group = groups[key->SerializeAsString()];
    if (group.first == nullptr) group.first = std::move(key);
    group.second.push_back(file);
  }
  return groups;
}

std::unique_ptr<tallyhub::wire::LogRequest> TQHTallyhubFileUploader::createLogRequest(
    const VANTRx_TQHLogFile& logFile, std::string logData,
    const tallyhub::ios::UploaderState& uploaderState, int64_t currentTimeMilliseconds) {
  const tallyhub::ios::LogContext& context = logFile.context() != nullptr
                                                 ? *logFile.context()
                                                 : tallyhub::ios::LogContext::default_instance();
  auto request = std::make_unique<tallyhub::wire::LogRequest>();
  request->set_log_source(context.log_source());
  request->add_serialized_log_events(std::move(logData));
  if (context.has_client_info()) *request->mutable_client_info() = context.client_info();
  if (!context.pseudonymous_id().empty() && !context.is_anonymous()) {
    request->set_breadcrust_cookie(context.pseudonymous_id());
  }
  request->set_qos_tier(static_cast<tallyhub::wire::QosTierConfiguration::QosTier>(
      VANTRx_TQHConvertQosTier(context.qos_tier())));
  request->set_request_time_ms(currentTimeMilliseconds);
  request->set_request_uptime_ms(clock_->uptimeMilliseconds());
  if (uploaderState.collect_for_debug_expiry_time_milliseconds() > 0) {
    request->mutable_collect_for_debug()->set_collect_until_ms(
        uploaderState.collect_for_debug_expiry_time_milliseconds());
  }
  if (uploaderState.collect_for_debug_start_time_milliseconds() > 0) {
    request->mutable_collect_for_debug()->set_collect_start_ms(
        uploaderState.collect_for_debug_start_time_milliseconds());
  }
  if (context.has_app_appmark_id_code()) request->set_app_appmark_id(context.app_appmark_id_code());
  if (request_filter_ != nullptr) {
    request = request_filter_->filterLogRequest(std::move(request));
    if (request == nullptr) {
      DeleteFile(logFile, "Could not delete an invalid log file we just read! File: %@");
      return nullptr;
    }
  }
  return request;
}

std::shared_ptr<platform::HTTPFetcher> TQHTallyhubFileUploader::createFetcher(
    const std::string& url, const tallyhub::ios::LogContext& context, const std::string& data,
    const LogFiles& logFiles, int64_t currentTimeMilliseconds) {
  platform::HTTPRequest request;
  request.url = url;
  request.method = "POST";
  bool allowsCellularAccess = true;
  if (context.qos_tier() == kUnmeteredOrDailyTier) {
    const int64_t period = flags_->unmeteredOrDailyPeriodMilliseconds();
    allowsCellularAccess = std::any_of(
        logFiles.begin(), logFiles.end(), [&](const std::shared_ptr<VANTRx_TQHLogFile>& file) {
          return currentTimeMilliseconds >= TQHSaturatingAdd(file->creationTimeMilliseconds(), period);
        });
  }
  if (!context.is_anonymous() && pseudonymous_id_store_ != nullptr) {
    pseudonymous_id_store_->updateRequestWithPseudonymousID(&request);
  }
  request.headers["Content-Encoding"] = "gzip";
  absl::optional<std::string> serverToken = flags_->serverToken();
  if (serverToken.has_value() && !serverToken->empty()) {
    request.headers["X-SERVER-TOKEN"] = *serverToken;
  }
  if (!context.obfuscated_vessa_id().empty()) {
    if (authorizer_ == nullptr) return nullptr;
    absl::optional<std::string> authorization =
        authorizer_->authorizationForObfuscatedVessaID(context.obfuscated_vessa_id());
    if (!authorization.has_value()) {
      LogError(__func__, "Authorizer for account %@ is nil, skipping upload to logsource %li.",
               {platform::LogArgument(context.obfuscated_vessa_id()),
                platform::LogArgument(static_cast<int64_t>(context.log_source()))});
      return nullptr;
    }
    request.headers["Authorization"] = *authorization;
  }
  platform::ErrorPtr error;
  absl::optional<std::string> compressed = platform::GzipCompress(data, &error);
  if (!compressed.has_value()) {
    LogError(__func__, "Could not compress Tallyhub log request: %@", {platform::LogArgument(error)});
    last_error_ = error;
    return nullptr;
  }
  request.body = std::move(*compressed);
  std::shared_ptr<platform::HTTPFetcher> fetcher =
      fetcher_service_->FetcherWithRequest(std::move(request));
  platform::HTTPSessionConfiguration configuration;
  configuration.allows_cellular_access = allowsCellularAccess;
  fetcher->set_configuration(configuration);
  fetcher->set_comment("TQHTallyhubUploader");
  fetcher->set_retry_enabled(false);
  fetcher->set_callback_queue(queue_);
  return fetcher;
}

void TQHTallyhubFileUploader::uploadNonBatch(std::shared_ptr<VANTRx_TQHLogFile> logFile) {
  std::string data;
  platform::ErrorPtr error;
  if (!platform::FileManager::ReadFile(logFile->url(), &data, &error) || data.empty()) {
    LogError(__func__, "File missing at %@", {platform::LogArgument(logFile->url())});
    ScheduleUploadNext();
    return;
  }
  const int64_t now = clock_->currentTimeMilliseconds();
  std::unique_ptr<tallyhub::ios::UploaderState> state =
      VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(log_directory_);
  std::unique_ptr<tallyhub::wire::LogRequest> request =
      createLogRequest(*logFile, std::move(data), *state, now);
  if (request == nullptr) {
    ScheduleUploadNext();
    return;
  }
  ContextPtr context = logFile->context() != nullptr
                           ? logFile->context()
                           : std::make_shared<tallyhub::ios::LogContext>();
  current_fetcher_ = createFetcher(server_url_, *context, request->SerializeAsString(), {logFile}, now);
  if (current_fetcher_ == nullptr) {
    ScheduleUploadNext();
    return;
  }
  if (cancelRequested()) return;
  SendRequest(current_fetcher_, std::move(context), {logFile}, {logFile}, now, false);
}

void TQHTallyhubFileUploader::uploadBatch(ContextPtr batchContext, LogFiles files) {
  const int64_t now = clock_->currentTimeMilliseconds();
  tallyhub::wire::BatchedLogRequest batch;
  batch.set_enable_per_request_status(true);
  std::unique_ptr<tallyhub::ios::UploaderState> state =
      VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(log_directory_);
  LogFiles included;
  for (const std::shared_ptr<VANTRx_TQHLogFile>& file : files) {
    std::string data;
    platform::ErrorPtr error;
    if (!platform::FileManager::ReadFile(file->url(), &data, &error) || data.empty()) continue;
    std::unique_ptr<tallyhub::wire::LogRequest> request =
        createLogRequest(*file, std::move(data), *state, now);
    if (request == nullptr) {
      // The batch's other files wait for a later cycle.
      ScheduleUploadNext();
      return;
    }
    batch.add_log_request()->Swap(request.get());
    included.push_back(file);
  }
  current_fetcher_ =
      createFetcher(batch_server_url_, *batchContext, batch.SerializeAsString(), included, now);
  if (current_fetcher_ == nullptr) {
    ScheduleUploadNext();
    return;
  }
  if (cancelRequested()) return;
  SendRequest(current_fetcher_, std::move(batchContext), std::move(included), files, now, true);
}

void TQHTallyhubFileUploader::SendRequest(std::shared_ptr<platform::HTTPFetcher> fetcher,
                                          ContextPtr context, LogFiles includedFiles,
                                          const LogFiles& reportedFiles, int64_t now,
                                          bool isBatched) {
  for (const std::shared_ptr<VANTRx_TQHLogFile>& file : reportedFiles) {
    meta_logger_->logRequestUploadDelayWithCurrentTime(now, *file);
  }
  const int64_t requestTime = clock_->currentTimeMilliseconds();
  std::weak_ptr<platform::HTTPFetcher> weakFetcher = fetcher;
  fetcher->BeginFetchWithResponse(
      [self = shared_from_this(), weakFetcher, context = std::move(context),
       includedFiles = std::move(includedFiles), requestTime,
       isBatched](std::string data, std::shared_ptr<const platform::HTTPResponse> response,
                  platform::ErrorPtr error) mutable {
        if (self->isInvalidated()) return;
        if (std::shared_ptr<platform::HTTPFetcher> sent = weakFetcher.lock()) {
          self->meta_logger_->logRequestContentLength(*context, sent->request());
        }
        self->meta_logger_->logResponse(response.get(), *context, requestTime,
                                        self->clock_->currentTimeMilliseconds());
        if (!context->is_anonymous() && response != nullptr && self->pseudonymous_id_store_) {
          self->pseudonymous_id_store_->setPseudonymousIDFromResponse(response.get());
        }
        self->queue_->Async([self, data = std::move(data), context = std::move(context),
                             includedFiles = std::move(includedFiles), requestTime, isBatched,
                             error = std::move(error)]() mutable {
          if (self->isInvalidated()) return;
          self->processResponse(std::move(data), std::move(context), std::move(includedFiles),
                                requestTime, isBatched, std::move(error));
        });
      });
}

void TQHTallyhubFileUploader::processResponse(absl::optional<std::string> data, ContextPtr context,
                                              LogFiles logFiles, int64_t requestTime,
                                              bool isBatched, platform::ErrorPtr error) {
  const int64_t status = current_fetcher_ != nullptr ? current_fetcher_->status_code() : 0;
  processResponseWithStatus(std::move(data), std::move(context), std::move(logFiles), requestTime,
                            isBatched, std::move(error), status);
}

void TQHTallyhubFileUploader::processResponseWithStatus(absl::optional<std::string> data,
                                                        ContextPtr context, LogFiles logFiles,
                                                        int64_t requestTime, bool /*isBatched*/,
                                                        platform::ErrorPtr error,
                                                        int64_t statusCode) {
  std::unique_ptr<tallyhub::wire::LogResponse> response;
  if (error != nullptr) {
    if (error->domain() == platform::kURLTransportErrorDomain &&
        error->code() == platform::kURLErrorDataNotAllowed) {
      uploadNext();
      return;
    }
    last_error_ = error;
  } else if (data.has_value()) {
    response = std::make_unique<tallyhub::wire::LogResponse>();
    if (!response->ParseFromString(*data)) {
      platform::ErrorPtr parseError = ParseError("The response is not a log response.");
      LogError(__func__, "Could not parse response from Tallyhub: %@",
               {platform::LogArgument(parseError)});
      last_error_ = std::move(parseError);
      response.reset();
    }
  }
  if ((error == nullptr && statusCode != 207) || (error != nullptr && statusCode == 400)) {
    for (const std::shared_ptr<VANTRx_TQHLogFile>& file : logFiles) {
      DeleteFile(*file, "Could not delete a file we just read! File: %@");
    }
  } else if (statusCode == 207) {
    std::vector<int32_t> statuses(logFiles.size(),
                                  tallyhub::wire::LogResponseDetails::DELETE_REQUEST);
    if (response != nullptr) {
      for (const tallyhub::wire::LogResponseDetails& details : response->log_response_details()) {
        const int32_t index = details.log_request_index();
        if (index >= 0 && static_cast<size_t>(index) < statuses.size()) {
          statuses[index] = details.response_action();
        }
      }
    }
    for (size_t i = 0; i < logFiles.size(); ++i) {
      if (statuses[i] == tallyhub::wire::LogResponseDetails::RESPONSE_ACTION_UNKNOWN ||
          statuses[i] == tallyhub::wire::LogResponseDetails::DELETE_REQUEST) {
        DeleteFile(*logFiles[i], "Could not delete a file we just read! File: %@");
      }
    }
  }
  if (response != nullptr && context != nullptr) {
    UpdateUploaderState(*context, requestTime, *response);
  }
  if (error == nullptr) {
    uploadNext();
  } else if ((statusCode >= 500 && statusCode != 507) || statusCode == 0) {
    finishUploadAndCallHandlers();
  } else {
    uploadNext();
  }
}

bool TQHTallyhubFileUploader::WriteUploaderState(const tallyhub::ios::UploaderState& state) {
  if (!VANTRx_TQHTallyhubFileUtility::ensureLogDirectory(log_directory_)) return false;
  platform::ErrorPtr error;
  return platform::FileManager::WriteFileAtomically(
      VANTRx_TQHTallyhubFileUtility::uploaderStateFileInLogDirectory(log_directory_),
      state.SerializeAsString(), &error);
}

void TQHTallyhubFileUploader::UpdateUploaderState(const tallyhub::ios::LogContext& context,
                                                  int64_t requestTime,
                                                  const tallyhub::wire::LogResponse& response) {
  std::unique_ptr<tallyhub::ios::UploaderState> state =
      VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(log_directory_);
  state->set_last_upload_time_milliseconds(requestTime);
  // A huge server wait saturates instead of wrapping round.
  state->set_next_upload_time_milliseconds(
      TQHSaturatingAdd(requestTime, response.next_request_wait_millis()));
  if (context.qos_tier() == 0) state->set_last_default_upload_time_milliseconds(requestTime);
  bool overrideChanged = false;
  if (response.has_qos_tier()) {
    if (!state->has_qos_tier() ||
        state->qos_tier().qos_tier_fingerprint() != response.qos_tier().qos_tier_fingerprint()) {
      *state->mutable_qos_tier() = response.qos_tier();
      overrideChanged = true;
    }
  } else if (state->has_qos_tier()) {
    state->clear_qos_tier();
    overrideChanged = true;
  }
  if (WriteUploaderState(*state) && overrideChanged) {
    (log_writer_ != nullptr ? *log_writer_ : VANTRx_TQHLogWriter::sharedInstance())
        .invalidateOverridesInLogDirectory(log_directory_);
  }
}

void TQHTallyhubFileUploader::cleanupOldLogFiles() {
  if (cancelRequested()) return;
  LogFiles files;
  int64_t total = 0;
  const bool completed = ForEachEligibleLogFile([&](std::shared_ptr<VANTRx_TQHLogFile> file) {
    total = TQHSaturatingAdd(total, file->fileSize());
    files.push_back(std::move(file));
  });
  if (!completed) return;
  const int64_t maxSize = flags_->maxStorageSizeBytes();
  if (total <= maxSize) return;
  std::stable_sort(files.begin(), files.end(),
                   [](const std::shared_ptr<VANTRx_TQHLogFile>& a,
                      const std::shared_ptr<VANTRx_TQHLogFile>& b) {
                     return a->creationTimeMilliseconds() < b->creationTimeMilliseconds();
                   });
  LogFiles oversize;
  for (const std::shared_ptr<VANTRx_TQHLogFile>& file : files) {
    if (total <= maxSize) break;
    if (file->context()->log_source() == kMetaLogSource) continue;
    oversize.push_back(file);
    total -= file->fileSize();
  }
  if (oversize.empty()) return;
  meta_logger_->logDeletingOverSizeLogFiles(oversize);
  for (const std::shared_ptr<VANTRx_TQHLogFile>& file : oversize) {
    platform::ErrorPtr error;
    if (!platform::FileManager::RemoveItem(file->url(), &error)) {
      LogError(__func__, "Could not delete log file: %@",
               {platform::LogArgument(error->localized_description())});
    }
  }
}

void TQHTallyhubFileUploader::cleanupEmptyDirectories() {
  if (cancelRequested()) return;
  const int64_t now = clock_->currentTimeMilliseconds();
  const double oldPeriod = static_cast<double>(flags_->directoryConsideredOldPeriodMilliseconds());
  for (const std::string& directory :
       VANTRx_TQHTallyhubFileUtility::findLogContextDirsUnderRootDir(log_directory_)) {
    if (cancelRequested()) return;
    if (!IsDirectory(directory)) continue;
    absl::optional<std::vector<std::string>> entries =
        VANTRx_TQHTallyhubFileUtility::directoryContents(directory);
    if (!entries.has_value() || entries->size() >= 2) continue;
    struct stat status;
    if (stat(directory.c_str(), &status) != 0) continue;
    const double modified = static_cast<double>(status.st_mtim.tv_sec) +
                            static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
    const double oldAfter = modified * 1000.0 + oldPeriod;
    // Truncated to whole milliseconds, held within the 64-bit range.
    const int64_t oldAfterMilliseconds =
        oldAfter >= 9.2e18 ? std::numeric_limits<int64_t>::max()
                           : oldAfter <= -9.2e18 ? std::numeric_limits<int64_t>::min()
                                                 : static_cast<int64_t>(oldAfter);
    if (now <= oldAfterMilliseconds) continue;
    platform::ErrorPtr error;
    if (!platform::FileManager::RemoveItem(directory, &error)) {
      LogError(__func__, "Could not remove old directory: %@", {platform::LogArgument(error)});
    }
  }
}

void TQHTallyhubFileUploader::setCollectForDebugExpiryTimeMilliseconds(int64_t expiry) {
  const int64_t now = clock_->currentTimeMilliseconds();
  std::unique_ptr<tallyhub::ios::UploaderState> state =
      VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(log_directory_);
  if (state->collect_for_debug_start_time_milliseconds() == 0 ||
      state->collect_for_debug_expiry_time_milliseconds() < now) {
    state->set_collect_for_debug_start_time_milliseconds(now);
  }
  state->set_collect_for_debug_expiry_time_milliseconds(expiry);
  if (expiry == 0) {
    state->clear_collect_for_debug_expiry_time_milliseconds();
    state->clear_collect_for_debug_start_time_milliseconds();
  }
  WriteUploaderState(*state);
}

void TQHTallyhubFileUploader::checkCollectForDebug() {
  std::unique_ptr<tallyhub::ios::UploaderState> state =
      VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(log_directory_);
  if (TQHIsCollectForDebugEnabled(*state, clock_->currentTimeMilliseconds())) {
    if (!collect_for_debug_enabled_) {
      collect_for_debug_enabled_ = true;
      startCollectForDebugPeriodicUpload();
    }
    return;
  }
  if (collect_for_debug_enabled_ &&
      !TQHIsCollectForDebugEnabled(*state, clock_->currentTimeMilliseconds())) {
    collect_for_debug_enabled_ = false;
    stopCollectForDebugPeriodicUpload();
  }
}

void TQHTallyhubFileUploader::startCollectForDebugPeriodicUpload() {
  stopCollectForDebugPeriodicUpload();
  const uint64_t seconds = flags_->collectForDebugUploadIntervalSeconds();
  if (seconds == 0 || seconds > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    // An interval the flag server sent unchecked; 0 would fire without pause.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
      LogError(__func__, "Collect-for-debug upload interval %@ s is not usable; no timer.",
               {platform::LogArgument(static_cast<int64_t>(seconds))});
    }
    return;
  }
  const absl::Duration interval = absl::Seconds(static_cast<int64_t>(seconds));
  collect_for_debug_timer_ = platform::dispatch::TimerSource::Create(queue_);
  collect_for_debug_timer_->SetTimer(platform::dispatch::DispatchNow() + interval,
                                     interval, absl::Seconds(static_cast<int64_t>(seconds / 2)));
  std::weak_ptr<TQHTallyhubFileUploader> weak = shared_from_this();
  collect_for_debug_timer_->SetEventHandler([weak] {
    if (std::shared_ptr<TQHTallyhubFileUploader> uploader = weak.lock()) {
      uploader->uploadWithCompletionHandler(nullptr);
    }
  });
  collect_for_debug_timer_->Resume();
}

void TQHTallyhubFileUploader::stopCollectForDebugPeriodicUpload() {
  if (collect_for_debug_timer_ != nullptr) collect_for_debug_timer_->Cancel();
  collect_for_debug_timer_ = nullptr;
}
