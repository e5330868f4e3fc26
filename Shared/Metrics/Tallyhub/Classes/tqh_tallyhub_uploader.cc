#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_uploader.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_account.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_background_task.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_meta_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_writer_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/strip.h"
#include "absl/time/time.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/dispatch/timer_source.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/notifications/notification_center.h"
#include "platform/toolbox_log/toolbox_logger.h"
#include "platform/ui/view_controller.h"

namespace {

constexpr int64_t kMetalogCountersLogSource = 103;
constexpr int64_t kFlagwellPackageVersion = 2;

platform::ToolboxLogger& Log() { return *platform::ToolboxLogger::SharedLogger(); }

absl::Mutex instance_lock(absl::kConstInit);
int64_t live_uploaders ABSL_GUARDED_BY(instance_lock) = 0;
bool strict_instances ABSL_GUARDED_BY(instance_lock) = false;

void CheckInstanceCountLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(instance_lock) {
  if (live_uploaders <= 1) return;
  CHECK(!strict_instances) << "Multiple instances of TQHTallyhubUploader were instantiated.";
  Log().LogError(__func__,
                 "Multiple instances of TQHTallyhubUploader were instantiated. Multiple uploaders "
                 "function correctly but have an adverse affect on battery performance due to "
                 "lock contention.");
}

// Whether `base` is "scheme://host[:port]" with an optional final "/".
bool IsServerBase(const std::string& base) {
  absl::string_view rest = base;
  if (!absl::ConsumePrefix(&rest, "https://") && !absl::ConsumePrefix(&rest, "http://")) {
    return false;
  }
  absl::ConsumeSuffix(&rest, "/");
  if (rest.empty() || rest.find_first_of("/?#@ \t\r\n\\") != absl::string_view::npos) return false;
  const size_t colon = rest.rfind(':');
  if (colon != absl::string_view::npos && rest.back() != ']') {
    uint32_t port = 0;
    if (colon == 0 || !absl::SimpleAtoi(rest.substr(colon + 1), &port) || port == 0 ||
        port > 65535) {
      return false;
    }
  }
  return platform::IsPermittedFetchURL(base);
}

}  // namespace

bool TQHUsageLogServerEndpoints(std::string* serverURL, std::string* batchServerURL) {
  std::string base = absl::GetFlag(FLAGS_usage_log_server_url);
  if (!IsServerBase(base)) {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
      Log().LogError(__func__,
                     "The usage-log server URLs cannot be formed from --usage_log_server_url; "
                     "no usage logs are uploaded.");
    }
    return false;
  }
  if (absl::EndsWith(base, "/")) base.pop_back();
  *serverURL = base + "/log";
  *batchServerURL = base + "/log/batch";
  return true;
}

int64_t TQHSaturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

std::shared_ptr<TQHTallyhubFileUploader> TQHTallyhubFileUploader::initWithAuthorizer(
    std::shared_ptr<TQHTallyhubAuthorizer> authorizer) {
  return initWithAuthorizer(std::move(authorizer), Listeners());
}

std::shared_ptr<TQHTallyhubFileUploader> TQHTallyhubFileUploader::initWithAuthorizer(
    std::shared_ptr<TQHTallyhubAuthorizer> authorizer, Listeners listeners) {
  return initWithAuthorizer(std::move(authorizer), std::move(listeners),
                            VANTRx_TQHTallyhubFileUtility::defaultLogDirectory(), true);
}

std::shared_ptr<TQHTallyhubFileUploader> TQHTallyhubFileUploader::initWithAuthorizer(
    std::shared_ptr<TQHTallyhubAuthorizer> authorizer, Listeners listeners,
    absl::optional<std::string> logDirectory, bool isSharedDirectory) {
  std::string serverURL;
  std::string batchServerURL;
  if (!TQHUsageLogServerEndpoints(&serverURL, &batchServerURL)) return nullptr;
  return initWithAuthorizer(std::move(authorizer), std::move(listeners), std::move(logDirectory),
                            isSharedDirectory, std::move(serverURL), std::move(batchServerURL),
                            nullptr);
}

std::shared_ptr<TQHTallyhubFileUploader> TQHTallyhubFileUploader::initWithAuthorizer(
    std::shared_ptr<TQHTallyhubAuthorizer> authorizer, Listeners listeners,
    absl::optional<std::string> logDirectory, bool isSharedDirectory, std::string serverURL,
    std::string batchServerURL, std::shared_ptr<TQHLogRequestFilter> requestFilter) {
  std::shared_ptr<TQHUploaderLockProvider> lockProvider;
  if (isSharedDirectory) {
    lockProvider = std::make_shared<VANTRx_TQHFileLockProvider>();
  } else {
    lockProvider = std::make_shared<VANTRx_TQHNoOpLockProvider>();
  }
  if (!logDirectory.has_value()) logDirectory = VANTRx_TQHTallyhubFileUtility::defaultLogDirectory();
  if (!logDirectory.has_value()) return nullptr;
  VANTRx_TQHTallyhubLoggerConfiguration configuration(kMetalogCountersLogSource);
  configuration.setIncludeAccessibilityInfo(false);
  std::shared_ptr<TQHTallyhubWriterLogger> logger =
      TQHTallyhubWriterLogger::initWithConfiguration(&configuration);
  return initWithAuthorizer(std::move(authorizer), std::move(listeners), std::move(*logDirectory),
                            std::move(serverURL), std::move(batchServerURL),
                            std::move(requestFilter),
                            VANTRx_KZPPseudonymousIDStore::sharedInstance(),
                            VANTRx_TQHSystemClock::systemClock(), std::move(lockProvider),
                            VANTRx_TQHTallyhubFlags::sharedInstance(),
                            VANTRx_FQWFlagwell::sharedInstance(), std::move(logger));
}

std::shared_ptr<TQHTallyhubFileUploader> TQHTallyhubFileUploader::initWithAuthorizer(
    std::shared_ptr<TQHTallyhubAuthorizer> authorizer, Listeners listeners,
    std::string logDirectory, std::string serverURL, std::string batchServerURL,
    std::shared_ptr<TQHLogRequestFilter> requestFilter,
    std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore,
    std::shared_ptr<TQHClockProtocol> clock, std::shared_ptr<TQHUploaderLockProvider> lockProvider,
    std::shared_ptr<VANTRx_TQHTallyhubFlags> flags, std::shared_ptr<VANTRx_FQWFlagwell> flagwell,
    std::shared_ptr<TQHTallyhubWriterLogger> tallyhubLogger) {
  std::shared_ptr<TQHTallyhubFileUploader> uploader(new TQHTallyhubFileUploader());
  uploader->authorizer_ = std::move(authorizer);
  uploader->listeners_ = std::move(listeners);
  uploader->log_directory_ = std::move(logDirectory);
  uploader->server_url_ = std::move(serverURL);
  uploader->batch_server_url_ = std::move(batchServerURL);
  uploader->request_filter_ = std::move(requestFilter);
  uploader->pseudonymous_id_store_ = std::move(pseudonymousIDStore);
  uploader->clock_ = std::move(clock);
  uploader->lock_provider_ = std::move(lockProvider);
  uploader->flags_ = std::move(flags);
  uploader->flagwell_ = std::move(flagwell);
  uploader->queue_ = platform::dispatch::CreateSerialQueue("TQHTallyhubUploader");
  uploader->meta_logger_ = VANTRx_TQHTallyhubMetaLogger::initWithLogger(
      std::move(tallyhubLogger), uploader->flags_, uploader->clock_);
  uploader->fetcher_service_ = platform::HTTPFetcherService::Create();
  std::shared_ptr<platform::dispatch::OperationQueue> delegateQueue =
      platform::dispatch::OperationQueue::Create("TQHTallyhubUploader");
  delegateQueue->set_max_concurrent_operation_count(1);
  uploader->fetcher_service_->set_session_delegate_queue(std::move(delegateQueue));
  uploader->flagwell_updates_ = std::make_shared<platform::dispatch::Group>();
  absl::MutexLock lock(&instance_lock);
  ++live_uploaders;
  CheckInstanceCountLocked();
  return uploader;
}

TQHTallyhubFileUploader::~TQHTallyhubFileUploader() {
  absl::MutexLock lock(&instance_lock);
  --live_uploaders;
}

void TQHTallyhubFileUploader::crashIfMultipleUploadersInstantiated() {
  absl::MutexLock lock(&instance_lock);
  strict_instances = true;
  CheckInstanceCountLocked();
}

int64_t TQHTallyhubFileUploader::liveUploaderCountForTesting() {
  absl::MutexLock lock(&instance_lock);
  return live_uploaders;
}

void TQHTallyhubFileUploader::setStrictForTesting(bool strict) {
  absl::MutexLock lock(&instance_lock);
  strict_instances = strict;
}

void TQHTallyhubFileUploader::startAutoUpload() {
  queue_->Async([self = shared_from_this()] {
    self->startAutoUploadOnBackground();
    self->startAutoUploadOnForegroundWithDelay(
        static_cast<uint64_t>(std::max<int64_t>(0, self->flags_->autoUploadOnForegroundDelaySeconds())));
    self->startPeriodicUploadWithTimeInterval(self->flags_->autoUploadPeriodSeconds(),
                                              self->flags_->autoUploadLeewaySeconds());
  });
}

void TQHTallyhubFileUploader::stopAutoUpload() {
  queue_->Async([self = shared_from_this()] {
    self->stopAutoUploadOnBackground();
    self->stopAutoUploadOnForeground();
    self->stopPeriodicUpload();
  });
}

void TQHTallyhubFileUploader::startPeriodicUploadWithTimeInterval(int64_t seconds) {
  startPeriodicUploadWithTimeInterval(seconds, seconds / 2);
}

void TQHTallyhubFileUploader::startPeriodicUploadWithTimeInterval(int64_t seconds,
                                                                  int64_t leewaySeconds) {
  std::shared_ptr<platform::dispatch::TimerSource> timer;
  if (seconds > 0) {
    timer = platform::dispatch::TimerSource::Create(platform::dispatch::MainQueue());
    const absl::Duration interval = absl::Seconds(seconds);
    timer->SetTimer(platform::dispatch::DispatchNow() + interval, interval,
                    absl::Seconds(std::max<int64_t>(0, leewaySeconds)));
    // Weak: fires already queued on the main queue must not keep an
    // invalidated uploader alive.
    std::weak_ptr<TQHTallyhubFileUploader> weak = shared_from_this();
    timer->SetEventHandler([weak] {
      std::shared_ptr<TQHTallyhubFileUploader> self = weak.lock();
      if (self != nullptr && !self->isInvalidated() &&
          platform::ui::UIApplication::shared().applicationState() ==
              platform::ui::UIApplicationState::active) {
        self->uploadWithCompletionHandler(nullptr);
      }
    });
  } else {
    // An interval the flag server sent unchecked; it would fire without pause.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
      Log().LogError(__func__, absl::StrCat("Periodic upload interval ", seconds,
                                            " s is not positive; no periodic upload."));
    }
  }
  absl::MutexLock lock(&state_lock_);
  if (invalidated_) {
    if (timer != nullptr) timer->Cancel();
    return;
  }
  if (upload_timer_ != nullptr) upload_timer_->Cancel();
  if (timer != nullptr) timer->Resume();
  upload_timer_ = std::move(timer);
}

void TQHTallyhubFileUploader::stopPeriodicUpload() {
  absl::MutexLock lock(&state_lock_);
  if (upload_timer_ != nullptr) upload_timer_->Cancel();
  upload_timer_ = nullptr;
}

void TQHTallyhubFileUploader::startAutoUploadOnBackground() {
  absl::MutexLock lock(&state_lock_);
  if (invalidated_ || background_observer_ != 0) return;
  background_observer_ = platform::NotificationCenter::DefaultCenter().AddObserver(
      platform::ui::UIApplicationDidEnterBackgroundNotification, nullptr,
      [self = shared_from_this()](const platform::Notification&) {
        self->applicationDidEnterBackground();
      });
}

void TQHTallyhubFileUploader::stopAutoUploadOnBackground() {
  absl::MutexLock lock(&state_lock_);
  if (background_observer_ == 0) return;
  platform::NotificationCenter::DefaultCenter().RemoveObserver(background_observer_);
  background_observer_ = 0;
}

void TQHTallyhubFileUploader::startAutoUploadOnForegroundWithDelay(uint64_t seconds) {
  {
    absl::MutexLock lock(&state_lock_);
    if (invalidated_) return;
    platform::NotificationCenter& center = platform::NotificationCenter::DefaultCenter();
    if (foreground_observer_ != 0) center.RemoveObserver(foreground_observer_);
    foreground_upload_delay_seconds_ = seconds;
    foreground_observer_ = center.AddObserver(
        platform::ui::UIApplicationWillEnterForegroundNotification, nullptr,
        [self = shared_from_this()](const platform::Notification&) {
          self->applicationWillEnterForeground();
        });
  }
  applicationWillEnterForeground();
}

void TQHTallyhubFileUploader::stopAutoUploadOnForeground() {
  absl::MutexLock lock(&state_lock_);
  if (foreground_observer_ != 0) {
    platform::NotificationCenter::DefaultCenter().RemoveObserver(foreground_observer_);
  }
  foreground_observer_ = 0;
  foreground_upload_delay_seconds_ = 0;
}

void TQHTallyhubFileUploader::invalidate() {
  CHECK(!queue_->IsCurrent()) << "invalidate called on the uploader's own queue";
  // The triggers removed below may hold the last other reference.
  const std::shared_ptr<TQHTallyhubFileUploader> keep = shared_from_this();
  {
    absl::MutexLock lock(&state_lock_);
    invalidated_ = true;
    platform::NotificationCenter& center = platform::NotificationCenter::DefaultCenter();
    if (background_observer_ != 0) center.RemoveObserver(background_observer_);
    if (foreground_observer_ != 0) center.RemoveObserver(foreground_observer_);
    background_observer_ = 0;
    foreground_observer_ = 0;
    foreground_upload_delay_seconds_ = 0;
    if (upload_timer_ != nullptr) upload_timer_->Cancel();
    upload_timer_ = nullptr;
  }
  // Never taken back: every step of a cycle still queued stops early.
  ++cancellation_counter_;
  std::shared_ptr<platform::HTTPFetcher> fetcher;
  queue_->Sync([this, &fetcher] {
    fetcher = current_fetcher_;
    finishUploadAndCallHandlers();
    stopCollectForDebugPeriodicUpload();
  });
  if (fetcher != nullptr) fetcher->StopFetchingAndWait();
  flagwell_updates_->Wait();
  // What the fetch queued before it was stopped.
  queue_->Sync([] {});
  // Counts of the cycle are still queued; they and the log files go out
  // while the clock and directories they use are there.
  meta_logger_->flushCountersToLogger();
  (log_writer_ != nullptr ? *log_writer_ : VANTRx_TQHLogWriter::sharedInstance()).flush();
}

uint64_t TQHTallyhubFileUploader::foregroundUploadDelaySeconds() {
  absl::MutexLock lock(&state_lock_);
  return foreground_upload_delay_seconds_;
}

bool TQHTallyhubFileUploader::hasBackgroundObserver() {
  absl::MutexLock lock(&state_lock_);
  return background_observer_ != 0;
}

bool TQHTallyhubFileUploader::hasForegroundObserver() {
  absl::MutexLock lock(&state_lock_);
  return foreground_observer_ != 0;
}

std::shared_ptr<platform::dispatch::TimerSource> TQHTallyhubFileUploader::uploadTimer() {
  absl::MutexLock lock(&state_lock_);
  return upload_timer_;
}

void TQHTallyhubFileUploader::applicationDidEnterBackground() {
  uploadWithCompletionHandler(nullptr, false);
}

void TQHTallyhubFileUploader::applicationWillEnterForeground() {
  uint64_t delay;
  {
    absl::MutexLock lock(&state_lock_);
    delay = foreground_upload_delay_seconds_;
  }
  if (invalidated_) return;
  // Weak: a delayed block must not keep an invalidated uploader alive.
  std::weak_ptr<TQHTallyhubFileUploader> weak = shared_from_this();
  platform::dispatch::MainQueue()->AsyncAfter(
      absl::Seconds(static_cast<double>(delay)), [weak] {
        std::shared_ptr<TQHTallyhubFileUploader> self = weak.lock();
        if (self != nullptr && !self->isInvalidated() &&
            platform::ui::UIApplication::shared().applicationState() ==
                platform::ui::UIApplicationState::active) {
          self->uploadWithCompletionHandler(nullptr, true);
        }
      });
  queue_->AsyncAfter(
      absl::Seconds(static_cast<double>(flags_->collectForDebugCheckOnForegroundDelaySeconds())),
      [weak] {
        std::shared_ptr<TQHTallyhubFileUploader> self = weak.lock();
        if (self != nullptr && !self->isInvalidated()) self->checkCollectForDebug();
      });
}

void TQHTallyhubFileUploader::uploadWithCompletionHandler(CompletionHandler handler) {
  uploadWithCompletionHandler(std::move(handler), false);
}

void TQHTallyhubFileUploader::uploadWithCompletionHandler(CompletionHandler handler,
                                                          bool isOnForeground) {
  std::weak_ptr<TQHTallyhubFileUploader> weak = shared_from_this();
  std::shared_ptr<VANTRx_TQHBackgroundTask> task =
      VANTRx_TQHBackgroundTask::beginWithName("TQHTallyhubUploader", [weak] {
        if (std::shared_ptr<TQHTallyhubFileUploader> uploader = weak.lock()) {
          uploader->cancelUpload();
        }
      });
  CompletionHandler wrapper = [task, handler = std::move(handler)](bool ran,
                                                                   platform::ErrorPtr error) {
    task->end();
    if (handler) handler(ran, std::move(error));
  };
  queue_->Async([self = shared_from_this(), wrapper = std::move(wrapper), isOnForeground] {
    self->StartCycle(wrapper, isOnForeground);
  });
}

void TQHTallyhubFileUploader::StartCycle(CompletionHandler wrapper, bool isOnForeground) {
  if (invalidated_) {
    wrapper(false, platform::Error::Make(kTQHTallyhubErrorDomain, kTQHErrorUploaderInvalidated,
                                         {}));
    return;
  }
  maybeUpdateWithFlagwell();
  if (is_uploading_) {
    pending_handlers_->push_back(std::move(wrapper));
    return;
  }
  for (const std::shared_ptr<TQHTallyhubUploaderListener>& listener : listeners_) {
    listener->tallyhubUploaderWillSendLogs(this);
  }
  (log_writer_ != nullptr ? *log_writer_ : VANTRx_TQHLogWriter::sharedInstance()).flush();
  if (!VANTRx_TQHTallyhubFileUtility::ensureLogDirectory(log_directory_)) {
    wrapper(false, platform::Error::Make(kTQHTallyhubErrorDomain, kTQHErrorLogDirectoryNotCreated,
                                         {}));
    return;
  }
  uploader_lock_ = lock_provider_->makeUploaderLockForFile(
      VANTRx_TQHTallyhubFileUtility::uploaderLockFileInLogDirectory(log_directory_));
  platform::ErrorPtr lockError;
  if (uploader_lock_ == nullptr || !uploader_lock_->lock(&lockError)) {
    uploader_lock_ = nullptr;
    wrapper(false, std::move(lockError));
    return;
  }
  const int64_t period = isOnForeground ? flags_->onForegroundUploadPeriodMilliseconds()
                                        : flags_->defaultUploadPeriodMilliseconds();
  if (!canUploadNow(period)) {
    uploader_lock_->unlock();
    uploader_lock_ = nullptr;
    wrapper(false, nullptr);
    return;
  }
  flags_->update();
  is_uploading_ = true;
  pending_handlers_.emplace();
  pending_handlers_->push_back(std::move(wrapper));
  pending_log_files_ = logFiles();
  last_error_ = nullptr;
  start_upload_time_milliseconds_ = clock_->currentTimeMilliseconds();
  if (flags_->batchUpload()) pending_batch_log_files_ = groupLogFiles(*pending_log_files_);
  meta_logger_->logFilesWillBeUploaded(*pending_log_files_);
  uploadNext();
}

bool TQHTallyhubFileUploader::canUploadNow(int64_t periodMilliseconds) {
  if (collect_for_debug_enabled_) return true;
  std::unique_ptr<tallyhub::ios::UploaderState> state =
      VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(log_directory_);
  const int64_t now = clock_->currentTimeMilliseconds();
  if (now < state->next_upload_time_milliseconds()) return false;
  if (now > TQHSaturatingAdd(state->last_default_upload_time_milliseconds(), periodMilliseconds)) {
    return true;
  }
  // Fast-if-radio-awake logs may go within the period.
  const std::string tierDirectory = log_directory_ + "/2";
  absl::optional<std::vector<std::string>> contexts =
      VANTRx_TQHTallyhubFileUtility::directoryContents(tierDirectory);
  if (!contexts.has_value()) return false;
  for (const std::string& contextDirectory : *contexts) {
    absl::optional<std::vector<std::string>> files =
        VANTRx_TQHTallyhubFileUtility::directoryContents(contextDirectory);
    if (!files.has_value()) continue;
    for (const std::string& file : *files) {
      if (logFileIfEligibleForUpload(file, nullptr) != nullptr) return true;
    }
  }
  return false;
}

void TQHTallyhubFileUploader::ScheduleUploadNext() {
  queue_->Async([self = shared_from_this()] { self->uploadNext(); });
}

void TQHTallyhubFileUploader::uploadNext() {
  if (!is_uploading_) return;
  if (pending_batch_log_files_.has_value()) {
    if (!pending_batch_log_files_->empty()) {
      auto first = pending_batch_log_files_->begin();
      std::pair<ContextPtr, LogFiles> group = std::move(first->second);
      pending_batch_log_files_->erase(first);
      uploadBatch(std::move(group.first), std::move(group.second));
      return;
    }
  } else if (pending_log_files_.has_value() && !pending_log_files_->empty()) {
    std::shared_ptr<VANTRx_TQHLogFile> last = std::move(pending_log_files_->back());
    pending_log_files_->pop_back();
    uploadNonBatch(std::move(last));
    return;
  }
  finishUploadAndCallHandlers();
}

void TQHTallyhubFileUploader::finishUploadAndCallHandlers() {
  if (!is_uploading_) return;
  meta_logger_->logUploadTime(start_upload_time_milliseconds_, clock_->currentTimeMilliseconds(),
                              last_error_);
  if (flags_->shouldFlushMetaCounters()) meta_logger_->flushCountersToLogger();
  if (current_fetcher_ != nullptr) current_fetcher_->StopFetching();
  cleanupOldLogFiles();
  cleanupEmptyDirectories();
  if (uploader_lock_ != nullptr) uploader_lock_->unlock();
  std::vector<CompletionHandler> handlers = std::move(*pending_handlers_);
  const platform::ErrorPtr lastError = last_error_;
  is_uploading_ = false;
  uploader_lock_ = nullptr;
  pending_handlers_.reset();
  pending_log_files_.reset();
  pending_batch_log_files_.reset();
  current_fetcher_ = nullptr;
  last_error_ = nullptr;
  for (CompletionHandler& handler : handlers) handler(true, lastError);
  if (!cancelRequested()) checkCollectForDebug();
}

void TQHTallyhubFileUploader::cancelUpload() {
  ++cancellation_counter_;
  queue_->Sync([this] { finishUploadAndCallHandlers(); });
  --cancellation_counter_;
}

void TQHTallyhubFileUploader::maybeUpdateWithFlagwell() {
  const int64_t now = clock_->currentTimeMilliseconds();
  if (now < TQHSaturatingAdd(last_flagwell_update_time_milliseconds_,
                             flags_->flagwellUpdatePeriodMilliseconds())) {
    return;
  }
  last_flagwell_update_time_milliseconds_ = now;
  std::shared_ptr<VANTRx_TQHBackgroundTask> task =
      VANTRx_TQHBackgroundTask::beginWithName("TQHTallyhubUploader-FlagwellUpdate", nullptr);
  const std::string package = VANTRx_TQHTallyhubFlagwellConfiguration::flagwellPackageName();
  std::shared_ptr<FQWFlagwellAccountService> accountService =
      std::dynamic_pointer_cast<FQWFlagwellAccountService>(authorizer_);
  std::shared_ptr<VANTRx_FQWFlagwell> flagwell = flagwell_;
  std::shared_ptr<platform::dispatch::Group> updates = flagwell_updates_;
  updates->Enter();
  flagwell->registerPackage(
      package, kFlagwellPackageVersion, {kMetalogCountersLogSource}, absl::nullopt,
      [task, package, flagwell, accountService, updates](platform::ErrorPtr error) {
        if (error != nullptr) {
          Log().LogInternal(__func__, "Error registering to flagwell for package %@: %@",
                            {platform::LogArgument(package), platform::LogArgument(error)},
                            platform::kToolboxLogLevelError);
          task->end();
          updates->Leave();
          return;
        }
        flagwell->syncExperimentsWithServer(accountService, [task, updates](bool, platform::ErrorPtr) {
          task->end();
          updates->Leave();
        });
      });
}
