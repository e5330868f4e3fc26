// The usage-log uploader: upload cycles started by the periodic timer, the
// application's background and foreground transitions or an explicit
// call; the gate that spaces them; the inter-process upload lock; file
// selection, batching and gzip requests sent one after another; the
// server's answers (deletions, pause, QoS-tier overrides); the clean-ups
// of old and oversize files; and the collect-for-debug window. Every step
// of a cycle runs on the serial queue "TQHTallyhubUploader".
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_UPLOADER_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_UPLOADER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

namespace platform {
class HTTPFetcher;
class HTTPFetcherService;
namespace dispatch {
class Group;
class Queue;
class TimerSource;
}  // namespace dispatch
}  // namespace platform
namespace tallyhub {
namespace ios {
class LogContext;
class UploaderState;
}  // namespace ios
namespace wire {
class LogRequest;
class LogResponse;
}  // namespace wire
}  // namespace tallyhub
class TQHClockProtocol;
class TQHTallyhubWriterLogger;
class TQHUploaderLock;
class TQHUploaderLockProvider;
class VANTRx_FQWFlagwell;
class VANTRx_KZPPseudonymousIDStore;
class VANTRx_TQHLogFile;
class VANTRx_TQHLogWriter;
class VANTRx_TQHTallyhubFlags;
class VANTRx_TQHTallyhubMetaLogger;
class TQHTallyhubFileUploader;

// Gives the authorization of an account's uploads (sent as the
// "Authorization" header); none skips them.
class TQHTallyhubAuthorizer {
 public:
  virtual ~TQHTallyhubAuthorizer() = default;
  virtual absl::optional<std::string> authorizationForObfuscatedVessaID(
      const std::string& obfuscatedVessaID) = 0;
};

// May rewrite each log request; null drops it (and deletes its file).
class TQHLogRequestFilter {
 public:
  virtual ~TQHLogRequestFilter() = default;
  virtual std::unique_ptr<tallyhub::wire::LogRequest> filterLogRequest(
      std::unique_ptr<tallyhub::wire::LogRequest> request) = 0;
};

// Told before each cycle.
class TQHTallyhubUploaderListener {
 public:
  virtual ~TQHTallyhubUploaderListener() = default;
  virtual void tallyhubUploaderWillSendLogs(TQHTallyhubFileUploader* uploader) = 0;
};

// The endpoints "/log" and "/log/batch" under --usage_log_server_url
// ("https://host[:port]", "http" only for a loopback host); false (logged
// once per process) when the setting is empty, malformed or of another
// scheme.
bool TQHUsageLogServerEndpoints(std::string* serverURL, std::string* batchServerURL);

// `a` + `b`, held at the 64-bit limits.
int64_t TQHSaturatingAdd(int64_t a, int64_t b);

// Whether the state's collect-for-debug window is open at `now`.
bool TQHIsCollectForDebugEnabled(const tallyhub::ios::UploaderState& state, int64_t now);

class TQHTallyhubFileUploader : public VANTRx_TQHTallyhubUploader,
                                public std::enable_shared_from_this<TQHTallyhubFileUploader> {
 public:
  // (the call led to a cycle that ran to its end, that cycle's last error
  // or why the call was refused).
  using CompletionHandler = std::function<void(bool, platform::ErrorPtr)>;
  using Listeners = std::vector<std::shared_ptr<TQHTallyhubUploaderListener>>;
  using LogFiles = std::vector<std::shared_ptr<VANTRx_TQHLogFile>>;
  using ContextPtr = std::shared_ptr<const tallyhub::ios::LogContext>;
  // Batch key (serialised) to the key and its files, in the order found.
  using BatchGroups = std::map<std::string, std::pair<ContextPtr, LogFiles>>;

  // The default log directory (shared, guarded by the lock file), the
  // configured endpoints, no listeners; none when either is missing.
  static std::shared_ptr<TQHTallyhubFileUploader> initWithAuthorizer(
      std::shared_ptr<TQHTallyhubAuthorizer> authorizer);
  static std::shared_ptr<TQHTallyhubFileUploader> initWithAuthorizer(
      std::shared_ptr<TQHTallyhubAuthorizer> authorizer, Listeners listeners);
  // None: the default directory.
  static std::shared_ptr<TQHTallyhubFileUploader> initWithAuthorizer(
      std::shared_ptr<TQHTallyhubAuthorizer> authorizer, Listeners listeners,
      absl::optional<std::string> logDirectory, bool isSharedDirectory);
  static std::shared_ptr<TQHTallyhubFileUploader> initWithAuthorizer(
      std::shared_ptr<TQHTallyhubAuthorizer> authorizer, Listeners listeners,
      absl::optional<std::string> logDirectory, bool isSharedDirectory, std::string serverURL,
      std::string batchServerURL, std::shared_ptr<TQHLogRequestFilter> requestFilter);
  // The designated one.
  static std::shared_ptr<TQHTallyhubFileUploader> initWithAuthorizer(
      std::shared_ptr<TQHTallyhubAuthorizer> authorizer, Listeners listeners,
      std::string logDirectory, std::string serverURL, std::string batchServerURL,
      std::shared_ptr<TQHLogRequestFilter> requestFilter,
      std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore,
      std::shared_ptr<TQHClockProtocol> clock,
      std::shared_ptr<TQHUploaderLockProvider> lockProvider,
      std::shared_ptr<VANTRx_TQHTallyhubFlags> flags, std::shared_ptr<VANTRx_FQWFlagwell> flagwell,
      std::shared_ptr<TQHTallyhubWriterLogger> tallyhubLogger);
  ~TQHTallyhubFileUploader() override;
  TQHTallyhubFileUploader(const TQHTallyhubFileUploader&) = delete;
  TQHTallyhubFileUploader& operator=(const TQHTallyhubFileUploader&) = delete;

  // A second live uploader then stops the process.
  static void crashIfMultipleUploadersInstantiated();

  // Ends the uploader's work for good: removes its triggers, ends the cycle
  // in flight (its fetch stopped, its handlers called), and waits until
  // nothing it started still runs (the fetch, the flag update, counting and
  // the log writer's work). Later cycles are refused and later triggers are
  // not set. The triggers hold the uploader, so an owner that is done with
  // it calls this before what it uses (directories, clock) goes away. Not
  // on the uploader's queue.
  void invalidate();
  bool isInvalidated() const { return invalidated_.load(); }

  // Scheduling and triggers.
  void startAutoUpload() override;
  void stopAutoUpload();
  void startPeriodicUploadWithTimeInterval(int64_t seconds);
  void startPeriodicUploadWithTimeInterval(int64_t seconds, int64_t leewaySeconds);
  void stopPeriodicUpload();
  void startAutoUploadOnBackground();
  void stopAutoUploadOnBackground();
  void startAutoUploadOnForegroundWithDelay(uint64_t seconds);
  void stopAutoUploadOnForeground();
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
  void uploadWithCompletionHandler(CompletionHandler handler);
  void uploadWithCompletionHandler(CompletionHandler handler, bool isOnForeground);
  // The rest run on the queue (cancelUpload: anywhere but the queue).
  bool canUploadNow(int64_t periodMilliseconds);
  void uploadNext();
  void finishUploadAndCallHandlers();
  void cancelUpload();
  bool cancelRequested() const { return cancellation_counter_.load() > 0; }
  void maybeUpdateWithFlagwell();

  // File selection and requests.
  LogFiles logFiles();
  std::shared_ptr<VANTRx_TQHLogFile> logFileIfEligibleForUpload(const std::string& url,
                                                                ContextPtr context);
  BatchGroups groupLogFiles(const LogFiles& logFiles);
  static std::shared_ptr<tallyhub::ios::LogContext> batchContextFromContext(
      const tallyhub::ios::LogContext& context);
  void uploadNonBatch(std::shared_ptr<VANTRx_TQHLogFile> logFile);
  void uploadBatch(ContextPtr batchContext, LogFiles files);
  std::unique_ptr<tallyhub::wire::LogRequest> createLogRequest(
      const VANTRx_TQHLogFile& logFile, std::string logData,
      const tallyhub::ios::UploaderState& uploaderState, int64_t currentTimeMilliseconds);
  std::shared_ptr<platform::HTTPFetcher> createFetcher(const std::string& url,
                                                       const tallyhub::ios::LogContext& context,
                                                       const std::string& data,
                                                       const LogFiles& logFiles,
                                                       int64_t currentTimeMilliseconds);

  // Responses, state, clean-up and collect-for-debug. The status is that
  // of the fetch in flight (0 without one).
  void processResponse(absl::optional<std::string> data, ContextPtr context, LogFiles logFiles,
                       int64_t requestTime, bool isBatched, platform::ErrorPtr error);
  void processResponseWithStatus(absl::optional<std::string> data, ContextPtr context,
                                 LogFiles logFiles, int64_t requestTime, bool isBatched,
                                 platform::ErrorPtr error, int64_t statusCode);
  void cleanupOldLogFiles();
  void cleanupEmptyDirectories();
  // On the caller's thread.
  void setCollectForDebugExpiryTimeMilliseconds(int64_t expiry);
  void checkCollectForDebug();
  void startCollectForDebugPeriodicUpload();
  void stopCollectForDebugPeriodicUpload();

  // Properties. The setters accept their argument and ignore it.
  const std::shared_ptr<TQHTallyhubAuthorizer>& authorizer() const { return authorizer_; }
  const std::string& logDirectory() const { return log_directory_; }
  const std::string& serverURL() const { return server_url_; }
  void setServerURL(const std::string&) {}
  const std::string& batchServerURL() const { return batch_server_url_; }
  void setBatchServerURL(const std::string&) {}
  int64_t uploadPeriodMilliseconds() const { return 0; }
  void setUploadPeriodMilliseconds(int64_t) {}
  const std::shared_ptr<platform::dispatch::Queue>& queue() const { return queue_; }
  VANTRx_TQHLogWriter* logWriter() const { return log_writer_; }
  const Listeners& listeners() const { return listeners_; }
  const std::shared_ptr<TQHLogRequestFilter>& requestFilter() const { return request_filter_; }
  const std::shared_ptr<VANTRx_KZPPseudonymousIDStore>& pseudonymousIDStore() const {
    return pseudonymous_id_store_;
  }
  const std::shared_ptr<TQHUploaderLockProvider>& lockProvider() const { return lock_provider_; }
  const std::shared_ptr<VANTRx_TQHTallyhubFlags>& flags() const { return flags_; }
  const std::shared_ptr<VANTRx_FQWFlagwell>& flagwell() const { return flagwell_; }
  const std::shared_ptr<TQHClockProtocol>& clock() const { return clock_; }
  const std::shared_ptr<VANTRx_TQHTallyhubMetaLogger>& metaLogger() const { return meta_logger_; }

  // For tests: the trigger state, and the log writer to flush (null: the
  // shared one).
  uint64_t foregroundUploadDelaySeconds();
  bool hasBackgroundObserver();
  bool hasForegroundObserver();
  std::shared_ptr<platform::dispatch::TimerSource> uploadTimer();
  // Read on the queue.
  bool isCollectForDebugEnabled() const { return collect_for_debug_enabled_; }
  std::shared_ptr<platform::dispatch::TimerSource> collectForDebugTimer() const {
    return collect_for_debug_timer_;
  }
  void setLogWriterForTesting(VANTRx_TQHLogWriter* writer) { log_writer_ = writer; }
  static int64_t liveUploaderCountForTesting();
  static void setStrictForTesting(bool strict);

 private:
  TQHTallyhubFileUploader() = default;
  void StartCycle(CompletionHandler wrapper, bool isOnForeground);
  void ScheduleUploadNext();
  void DeleteFile(const VANTRx_TQHLogFile& file, const char* failureFormat);
  // Calls `visit` with every eligible file of every readable context
  // directory (deleting expired ones); false when a cancellation stopped
  // the walk.
  bool ForEachEligibleLogFile(
      const std::function<void(std::shared_ptr<VANTRx_TQHLogFile> file)>& visit);
  void SendRequest(std::shared_ptr<platform::HTTPFetcher> fetcher, ContextPtr context,
                   LogFiles includedFiles, const LogFiles& reportedFiles, int64_t now,
                   bool isBatched);
  void UpdateUploaderState(const tallyhub::ios::LogContext& context, int64_t requestTime,
                           const tallyhub::wire::LogResponse& response);
  bool WriteUploaderState(const tallyhub::ios::UploaderState& state);

  std::atomic<int32_t> cancellation_counter_{0};
  // Set once, under state_lock_, by invalidate().
  std::atomic<bool> invalidated_{false};
  absl::Mutex state_lock_;
  bool is_uploading_ = false;
  bool collect_for_debug_enabled_ = false;
  std::shared_ptr<TQHTallyhubAuthorizer> authorizer_;
  std::string log_directory_;
  std::string server_url_;
  std::string batch_server_url_;
  std::shared_ptr<platform::dispatch::Queue> queue_;
  VANTRx_TQHLogWriter* log_writer_ = nullptr;
  Listeners listeners_;
  std::shared_ptr<TQHLogRequestFilter> request_filter_;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymous_id_store_;
  std::shared_ptr<TQHUploaderLockProvider> lock_provider_;
  std::shared_ptr<VANTRx_TQHTallyhubFlags> flags_;
  std::shared_ptr<VANTRx_FQWFlagwell> flagwell_;
  std::shared_ptr<TQHClockProtocol> clock_;
  uint64_t foreground_upload_delay_seconds_ ABSL_GUARDED_BY(state_lock_) = 0;
  int64_t background_observer_ ABSL_GUARDED_BY(state_lock_) = 0;
  int64_t foreground_observer_ ABSL_GUARDED_BY(state_lock_) = 0;
  std::shared_ptr<platform::dispatch::TimerSource> upload_timer_ ABSL_GUARDED_BY(state_lock_);
  int64_t last_flagwell_update_time_milliseconds_ = 0;
  std::unique_ptr<TQHUploaderLock> uploader_lock_;
  absl::optional<std::vector<CompletionHandler>> pending_handlers_;
  absl::optional<LogFiles> pending_log_files_;
  absl::optional<BatchGroups> pending_batch_log_files_;
  std::shared_ptr<platform::HTTPFetcher> current_fetcher_;
  platform::ErrorPtr last_error_;
  int64_t start_upload_time_milliseconds_ = 0;
  std::shared_ptr<platform::dispatch::TimerSource> collect_for_debug_timer_;
  std::shared_ptr<VANTRx_TQHTallyhubMetaLogger> meta_logger_;
  std::shared_ptr<platform::HTTPFetcherService> fetcher_service_;
  // Flag updates whose answer has not come yet.
  std::shared_ptr<platform::dispatch::Group> flagwell_updates_;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_UPLOADER_H_
