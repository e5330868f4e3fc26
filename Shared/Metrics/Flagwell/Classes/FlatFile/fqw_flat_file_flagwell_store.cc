// The flat-file store: construction, the operation pattern and log events,
// registration, runtime application properties and sync scheduling.
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"

#include <atomic>
#include <limits>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_internal_tidemark_syncer.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_syncer.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logger.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_internal_flagwell_flags.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell_log_events.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_account.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_sync_after_configuration.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Tallyhub/Classes/log_source.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "absl/time/time.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/ui/view_controller.h"
#include "platform_utilities/kzp_log_message.h"
#include "proto2/util/message_equality.h"

namespace {

using experiments::flagwell::ios::LogSourceMapping;
using experiments::flagwell::ios::RegistrationData;
using experiments::flagwell::logging::ApplicationInfo;
using experiments::flagwell::logging::FlagwellApiErrorInfo;
using experiments::flagwell::logging::FlagwellLogEvent;

// The registration file of a package (not created).
absl::optional<std::string> RegistrationFile(const std::string& package,
                                             platform::ErrorPtr* error) {
  return VANTRx_FQWURL::sharedSubDirectoryWithName(kFQWRegistrationDirectory, package, error);
}

std::shared_ptr<FlagwellStore> MakeSharedFlatFileStore() {
  return VANTRx_FQWFlatFileFlagwell::sharedInstance();
}

// The store serves the flag service of every process that links it, unless
// another service is registered.
const bool store_maker_registered = [] {
  RegisterFlagwellStoreMaker(&MakeSharedFlatFileStore);
  return true;
}();

}  // namespace

VANTRx_FQWFlatFileFlagwell::Ptr VANTRx_FQWFlatFileFlagwell::sharedInstance() {
  static const Ptr* const instance = new Ptr(init());
  return *instance;
}

std::unique_ptr<ApplicationInfo> VANTRx_FQWFlatFileFlagwell::applicationInfoWithPackageName(
    const absl::optional<std::string>& package, const absl::optional<std::string>& user,
    const absl::optional<std::vector<int64_t>>& logSources, int64_t duration) {
  auto info = std::make_unique<ApplicationInfo>();
  if (package) info->set_package_name(*package);
  if (user) info->set_user(*user);
  if (logSources) {
    for (int64_t logSource : *logSources) {
      // The schema's enumeration has no name for some numbers; an event
      // cannot carry those.
      if (tallyhub::logsource::LogSource_IsValid(static_cast<int>(logSource)) &&
          logSource == static_cast<int>(logSource)) {
        info->add_log_source(static_cast<tallyhub::logsource::LogSource>(logSource));
      }
    }
  }
  info->set_operation_execution_ms(static_cast<int32_t>(duration));
  return info;
}

std::unique_ptr<FlagwellLogEvent> VANTRx_FQWFlatFileFlagwell::flagwellLogEventWithApplicationInfo(
    const ApplicationInfo* applicationInfo, const platform::ErrorPtr& error) {
  std::unique_ptr<FlagwellLogEvent> event = flagwellLogEvent();
  if (applicationInfo != nullptr) *event->mutable_application_info() = *applicationInfo;
  if (error != nullptr) *event->mutable_flagwell_api_error_info() = *flagwellApiErrorInfo(error);
  return event;
}

std::unique_ptr<FlagwellApiErrorInfo> VANTRx_FQWFlatFileFlagwell::flagwellApiErrorInfo(
    const platform::ErrorPtr& error) {
  auto info = std::make_unique<FlagwellApiErrorInfo>();
  if (error == nullptr) return info;
  info->set_exception(error->domain());
  info->set_error_code(static_cast<int32_t>(error->code()));
  return info;
}

std::unique_ptr<FlagwellLogEvent> VANTRx_FQWFlatFileFlagwell::flagwellLogEvent() {
  return std::make_unique<FlagwellLogEvent>();
}

VANTRx_FQWFlatFileFlagwell::Ptr VANTRx_FQWFlatFileFlagwell::initWithClock(
    std::shared_ptr<TQHClockProtocol> clock,
    std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore,
    std::shared_ptr<VANTRx_FQWFlagwellLogger> logger,
    std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags,
    std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService,
    std::shared_ptr<platform::dispatch::Queue> workQueue) {
  Ptr store(new VANTRx_FQWFlatFileFlagwell());
  store->completion_queue_ = platform::dispatch::CreateConcurrentQueue(
      kFQWFlatFileCompletionQueueLabel);
  {
    absl::MutexLock lock(&store->token_cache_mutex_);
    store->cache_time_ = std::numeric_limits<int64_t>::min();
  }
  store->clock_ = std::move(clock);
  store->pseudonymous_id_store_ = std::move(pseudonymousIDStore);
  store->logger_ = std::move(logger);
  // The fetcher stand-in takes its callback queue per fetch; the syncers
  // hand it the work queue with every fetch.
  store->session_fetcher_service_ = std::move(sessionFetcherService);
  store->work_queue_ = std::move(workQueue);
  store->flags_ = std::move(flags);
  if (store->pseudonymous_id_store_ != nullptr) store->pseudonymous_id_store_->addObserver(store);
  return store;
}

VANTRx_FQWFlatFileFlagwell::Ptr VANTRx_FQWFlatFileFlagwell::init() {
  std::shared_ptr<TQHClockProtocol> clock = VANTRx_TQHSystemClock::systemClock();
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> ids = VANTRx_KZPPseudonymousIDStore::sharedInstance();
  std::shared_ptr<VANTRx_FQWInternalFlagwellFlags> flags =
      VANTRx_FQWInternalFlagwellFlags::sharedInstance();
  std::shared_ptr<VANTRx_FQWFlagwellLogger> logger =
      VANTRx_FQWFlagwellLogger::initWithClock(clock, absl::nullopt, ids, flags);
  return initWithClock(clock, ids, std::move(logger), flags, platform::HTTPFetcherService::Create(),
                       platform::dispatch::CreateSerialQueue(kFQWFlatFileWorkQueueLabel));
}

VANTRx_FQWFlatFileFlagwell::~VANTRx_FQWFlatFileFlagwell() = default;

int64_t VANTRx_FQWFlatFileFlagwell::NowMilliseconds() const {
  return clock_->currentTimeMilliseconds();
}

void VANTRx_FQWFlatFileFlagwell::RunOperation(
    std::function<void(std::function<void(platform::ErrorPtr)>)> work,
    std::function<void(platform::ErrorPtr, int64_t duration)> finish) {
  const int64_t start = NowMilliseconds();
  Ptr self = shared_from_this();
  std::function<void(platform::ErrorPtr)> finishing = [self, start, finish](
                                                          platform::ErrorPtr error) {
    self->completion_queue_->Async([self, start, finish, error] {
      finish(error, self->NowMilliseconds() - start);
    });
  };
  work_queue_->Async([work = std::move(work), finishing] { work(finishing); });
}

void VANTRx_FQWFlatFileFlagwell::logOperationWithPackageName(
    const absl::optional<std::string>& package, const absl::optional<std::string>& user,
    const absl::optional<std::vector<int64_t>>& logSources, const platform::ErrorPtr& error,
    int64_t duration, int64_t eventCode) {
  std::unique_ptr<ApplicationInfo> info =
      applicationInfoWithPackageName(package, user, logSources, duration);
  std::shared_ptr<const FlagwellLogEvent> event =
      flagwellLogEventWithApplicationInfo(info.get(), error);
  logger_->logOperationEventWithExtension(event, eventCode);
}

// Registration.

void VANTRx_FQWFlatFileFlagwell::registerPackage(const std::string& package, int64_t version,
                                                 std::vector<int64_t> logSources,
                                                 absl::optional<std::string> params,
                                                 absl::optional<std::string> tidemarkInfo,
                                                 ErrorCallback callback) {
  Ptr self = shared_from_this();
  RunOperation(
      [self, package, version, logSources, params, tidemarkInfo](
          std::function<void(platform::ErrorPtr)> finish) {
        platform::ErrorPtr error;
        self->Register(package, version, logSources, params, tidemarkInfo, &error);
        finish(error);
      },
      [self, package, version, logSources, callback](platform::ErrorPtr error, int64_t duration) {
        std::unique_ptr<ApplicationInfo> info =
            applicationInfoWithPackageName(package, std::string(), logSources, duration);
        info->set_package_version(static_cast<int32_t>(version));
        self->logger_->logOperationEventWithExtension(
            std::shared_ptr<const FlagwellLogEvent>(
                flagwellLogEventWithApplicationInfo(info.get(), error)),
            kFQWEventRegularRegister);
        if (callback) callback(error);
      });
}

void VANTRx_FQWFlatFileFlagwell::registerPackage(const std::string& package, int64_t version,
                                                 std::vector<int64_t> logSources,
                                                 absl::optional<std::string> params,
                                                 ErrorCallback callback) {
  registerPackage(package, version, std::move(logSources), std::move(params), absl::nullopt,
                  std::move(callback));
}

void VANTRx_FQWFlatFileFlagwell::registerPackage(const std::string& package,
                                                 std::vector<int64_t> logSources,
                                                 absl::optional<std::string> params,
                                                 ErrorCallback callback) {
  registerPackage(package, VANTRx_FQWFlagwellUtil::appVersionAsIntegerWithStandardWidth(),
                  std::move(logSources), std::move(params), std::move(callback));
}

void VANTRx_FQWFlatFileFlagwell::Register(const std::string& package, int64_t version,
                                          const std::vector<int64_t>& logSources,
                                          const absl::optional<std::string>& params,
                                          const absl::optional<std::string>& tidemarkInfo,
                                          platform::ErrorPtr* error) {
  logger_->increaseCounterWithName("FlatFile-Register");
  // The package names its registration file: a name that is no single
  // file name is refused before the mapping takes it.
  if (!platform::FileManager::IsSinglePathComponent(package)) {
    VANTRx_FQWFlagwellError::fileError(error);
    return;
  }
  std::unique_ptr<LogSourceMapping> mapping = readLogSourceMappingWithError(error);
  if (mapping == nullptr) return;
  const std::string before = proto2::util::DeterministicBytes(*mapping);
  for (auto& entry : *mapping->mutable_entry()) {
    auto* packages = entry.second.mutable_config_package();
    for (int i = packages->size() - 1; i >= 0; --i) {
      if (packages->Get(i) == package) packages->erase(packages->begin() + i);
    }
  }
  for (int64_t logSource : logSources) {
    const int32_t key = static_cast<int32_t>(logSource);
    if (key < 1) continue;
    (*mapping->mutable_entry())[key].add_config_package(package);
  }
  const std::string after = proto2::util::DeterministicBytes(*mapping);
  if (after != before) {
    if (!VANTRx_FQWURL::writeDataLocalDirectory(after, kFQWLogSourcesDirectory, "all", error)) {
      return;
    }
    invalidateTokenCache();
  }
  RegistrationData record;
  record.set_config_package(package);
  record.set_version_code(version);
  if (params) record.set_application_properties(*params);
  record.set_baseline_cl(VANTRx_FQWFlagwellBuildData::baselineChangelistAsInt());
  record.set_bundle_id(platform::BundleInfo::MainBundleIdentifier());
  record.set_registration_time_seconds(absl::ToInt64Seconds(clock_->now() - absl::UnixEpoch()));
  if (tidemarkInfo) record.set_tidemark_info(*tidemarkInfo);
  VANTRx_FQWURL::writeDataSharedDirectory(record.SerializeAsString(), kFQWRegistrationDirectory,
                                          package, error);
}

void VANTRx_FQWFlatFileFlagwell::unregisterPackage(const std::string& package,
                                                   ErrorCallback callback) {
  Ptr self = shared_from_this();
  RunOperation(
      [self, package](std::function<void(platform::ErrorPtr)> finish) {
        platform::ErrorPtr error;
        self->Unregister(package, &error);
        finish(error);
      },
      [self, package, callback](platform::ErrorPtr error, int64_t duration) {
        self->logOperationWithPackageName(package, std::string(), absl::nullopt, error, duration,
                                          kFQWEventUnregister);
        if (callback) callback(error);
      });
}

void VANTRx_FQWFlatFileFlagwell::Unregister(const std::string& package,
                                            platform::ErrorPtr* error) {
  logger_->increaseCounterWithName("FlatFile-Unregister");
  absl::optional<std::string> file = RegistrationFile(package, error);
  if (!file) return;
  if (!platform::FileManager::FileExists(*file)) {
    VANTRx_FQWFlagwellError::error(error, kFQWErrorNotRegistered);
    return;
  }
  platform::ErrorPtr removal_error;
  if (!platform::FileManager::RemoveItem(*file, &removal_error)) {
    *error = removal_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return;
  }
  invalidateTokenCache();
  removeUncommittedSnapshotsForPackage(package, error);
  removeCommittedSnapshotsForPackage(package, error);
  removeCommittedCrossTokensForPackage(package, error);
}

bool VANTRx_FQWFlatFileFlagwell::packageRegistered(const std::string& package,
                                                   platform::ErrorPtr* error) {
  absl::optional<std::string> file = RegistrationFile(package, error);
  return file && platform::FileManager::FileExists(*file);
}

void VANTRx_FQWFlatFileFlagwell::setRuntimeASPForPackage(const std::string& package,
                                                         absl::optional<std::string> runtimeASP,
                                                         ErrorCallback callback) {
  Ptr self = shared_from_this();
  RunOperation(
      [self, package, runtimeASP](std::function<void(platform::ErrorPtr)> finish) {
        platform::ErrorPtr error;
        self->SetRuntimeASP(package, runtimeASP, &error);
        finish(error);
      },
      [self, package, callback](platform::ErrorPtr error, int64_t duration) {
        self->logOperationWithPackageName(package, std::string(), absl::nullopt, error, duration,
                                          kFQWEventSetAppSpecificProperties);
        if (callback) callback(error);
      });
}

void VANTRx_FQWFlatFileFlagwell::SetRuntimeASP(const std::string& package,
                                               const absl::optional<std::string>& runtimeASP,
                                               platform::ErrorPtr* error) {
  logger_->increaseCounterWithName("FlatFile-setRuntimeASPForPackage");
  absl::optional<std::string> file = RegistrationFile(package, error);
  if (!file) return;
  std::string bytes;
  RegistrationData record;
  if (!platform::FileManager::FileExists(*file) ||
      !platform::FileManager::ReadFile(*file, &bytes, nullptr) || !record.ParseFromString(bytes)) {
    VANTRx_FQWFlagwellError::error(error, kFQWErrorNotRegistered);
    return;
  }
  if (runtimeASP) {
    record.set_runtime_application_properties(*runtimeASP);
  } else {
    record.clear_runtime_application_properties();
  }
  VANTRx_FQWURL::writeDataSharedDirectory(record.SerializeAsString(), kFQWRegistrationDirectory,
                                          package, error);
}

void VANTRx_FQWFlatFileFlagwell::clearRuntimeASPForPackage(const std::string& package,
                                                           ErrorCallback callback) {
  setRuntimeASPForPackage(package, absl::nullopt, std::move(callback));
}

void VANTRx_FQWFlatFileFlagwell::registerFlagwell(Completion completion) {
  {
    absl::MutexLock lock(&registered_mutex_);
    if (flagwell_registered_) return;
    flagwell_registered_ = true;
  }
  Ptr self = shared_from_this();
  registerPackage(
      VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName(), kFQWFlagwellPackageVersion,
      {kFQWFlagwellPackageLogSource}, absl::nullopt,
      [self, completion](platform::ErrorPtr error) {
        if (error != nullptr) {
          platform::LogArgument arguments[] = {error};
          VANTRx_KZPLogInternal(kKZPLogLevelError, __FILE__, __func__, __LINE__,
                                VANTRx_FQWStandardKZPLogMetadata(),
                                "Error encountered while registering internal Flagwell "
                                "package: %@",
                                arguments);
          if (completion) completion();
          return;
        }
        self->commitFlagwellConfiguration(completion);
      });
}

void VANTRx_FQWFlatFileFlagwell::resetRegisterFlagwell() {
  absl::MutexLock lock(&registered_mutex_);
  flagwell_registered_ = false;
}

void VANTRx_FQWFlatFileFlagwell::commitFlagwellConfiguration(Completion completion) {
  VANTRx_FQWInternalFlagwellFlags::sharedInstance()->prepareForCommit();
  commitConfiguration(VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName(), "",
                      [completion](ConfigurationPtr configuration, platform::ErrorPtr error) {
                        VANTRx_FQWInternalFlagwellFlags::sharedInstance()->updateWithConfiguration(
                            configuration, error);
                        if (completion) completion();
                      });
}

void VANTRx_FQWFlatFileFlagwell::pseudonymousIDDidReset(VANTRx_KZPPseudonymousIDStore*) {
  std::shared_ptr<VANTRx_FQWFlagwellLogger> logger = logger_;
  platform::dispatch::GlobalQueue(platform::dispatch::QualityOfService::kUtility)->Async([logger] {
    logger->increaseCounterWithName("ResetPseudonymousID");
    logger->flushCountersToLogger();
  });
}

// Sync scheduling.

void VANTRx_FQWFlatFileFlagwell::syncExperimentsWithServer(
    std::shared_ptr<FQWFlagwellAccountService> accountService, SyncCallback callback) {
  syncExperimentsWithServerInternal(std::move(accountService), nullptr, std::move(callback));
}

void VANTRx_FQWFlatFileFlagwell::syncExperimentsWithServer(
    std::shared_ptr<FQWFlagwellAccountService> accountService,
    const VANTRx_FQWFlagwellSyncAfterConfiguration& syncAfterConfiguration,
    SyncCallback callback) {
  syncExperimentsWithServerInternal(
      std::move(accountService),
      std::make_shared<const VANTRx_FQWFlagwellSyncAfterConfiguration>(syncAfterConfiguration),
      std::move(callback));
}

void VANTRx_FQWFlatFileFlagwell::syncExperimentsWithServerInternal(
    std::shared_ptr<FQWFlagwellAccountService> accountService,
    std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> syncAfterConfiguration,
    SyncCallback callback) {
  registerFlagwell(nullptr);
  absl::optional<std::string> override_url;
  {
    absl::MutexLock lock(&settings_mutex_);
    if (override_server_url_ && !override_server_url_->empty()) override_url = override_server_url_;
  }
  const bool allow_http = override_url.has_value();
  const bool force = debugForceSyncs();

  auto task_cell = std::make_shared<std::atomic<platform::ui::UIBackgroundTaskIdentifier>>(
      platform::ui::UIBackgroundTaskInvalid);
  auto end_task = [task_cell] {
    platform::ui::UIBackgroundTaskIdentifier open = task_cell->exchange(platform::ui::UIBackgroundTaskInvalid);
    if (open != platform::ui::UIBackgroundTaskInvalid) {
      platform::ui::UIApplication::shared().endBackgroundTask(open);
    }
  };
  task_cell->store(
      platform::ui::UIApplication::shared().beginBackgroundTask(kFQWFlatFileSyncBackgroundTask, end_task));

  Ptr self = shared_from_this();
  VANTRx_FQWSyncTask::Callback finish_public = [self, callback, end_task](
                                                   bool attempted, platform::ErrorPtr error) {
    self->completion_queue_->Async([callback, end_task, attempted, error] {
      if (callback) callback(attempted, error);
      end_task();
    });
  };

  VANTRx_FQWSyncTask internal_task{
      VANTRx_FQWInternalTidemarkSyncer::initWithOverrideServerURL(
          override_url, allow_http, clock_, pseudonymous_id_store_, force, work_queue_,
          session_fetcher_service_),
      nullptr};
  VANTRx_FQWTidemarkSyncer::Accounts accounts;
  if (accountService != nullptr) accounts = accountService->FQWAccounts();
  VANTRx_FQWSyncTask public_task{
      VANTRx_FQWTidemarkSyncer::initWithAccounts(
          std::move(accounts), override_url, allow_http, clock_, pseudonymous_id_store_,
          std::move(syncAfterConfiguration), force, flags_, work_queue_, session_fetcher_service_),
      std::move(finish_public)};
  queueSyncTasks(std::move(internal_task), std::move(public_task));
}

void VANTRx_FQWFlatFileFlagwell::queueSyncTasks(VANTRx_FQWSyncTask internalTask,
                                                VANTRx_FQWSyncTask publicTask) {
  Ptr self = shared_from_this();
  work_queue_->Async([self, internalTask = std::move(internalTask),
                      publicTask = std::move(publicTask)] {
    self->logger_->increaseCounterWithName("FlatFile-Sync");
    const bool idle = self->pending_sync_tasks_.empty();
    self->pending_sync_tasks_.push_back(internalTask);
    self->pending_sync_tasks_.push_back(publicTask);
    if (idle) self->syncNextSyncTask();
  });
}

void VANTRx_FQWFlatFileFlagwell::syncNextSyncTask() {
  if (pending_sync_tasks_.empty()) return;
  VANTRx_FQWSyncTask task = pending_sync_tasks_.front();
  const int64_t start = NowMilliseconds();
  Ptr self = shared_from_this();
  task.syncer->syncWithCallback(
      [self, task, start](bool attempted, platform::ErrorPtr error, bool aborted,
                          FQWTidemarkSyncerProtocol::SyncInfoPtr syncInfo,
                          FQWTidemarkSyncerProtocol::PeriodicTaskInfoPtr periodicTaskInfo) {
        const int64_t latency = self->NowMilliseconds() - start;
        if (syncInfo != nullptr) syncInfo->set_sync_latency_ms(static_cast<int32_t>(latency));
        if (!task.syncer->isInternalTidemarkSyncer()) {
          const char* outcome = !attempted        ? "FlatFile-Sync-NoAttempt"
                                : aborted         ? "FlatFile-Sync-Aborted"
                                : error != nullptr ? "FlatFile-Sync-Error"
                                                   : "FlatFile-Sync-Success";
          self->logger_->increaseCounterWithName(outcome, latency, 1);
        }
        std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> sync_after =
            task.syncer->syncAfterConfiguration();
        self->completion_queue_->Async([self, sync_after, error, syncInfo, periodicTaskInfo] {
          ApplicationInfo info;
          if (sync_after != nullptr) info.set_requested_serving_version(sync_after->servingVersion());
          std::unique_ptr<FlagwellLogEvent> event = flagwellLogEventWithApplicationInfo(&info, error);
          if (syncInfo != nullptr) *event->mutable_tidemark_sync_info() = *syncInfo;
          if (periodicTaskInfo != nullptr) *event->mutable_periodic_task_info() = *periodicTaskInfo;
          self->logger_->logOperationEventWithExtension(
              std::shared_ptr<const FlagwellLogEvent>(std::move(event)), kFQWEventSync);
        });
        if (task.callback) task.callback(attempted, error);
        self->pending_sync_tasks_.erase(self->pending_sync_tasks_.begin());
        if (!self->pending_sync_tasks_.empty()) {
          self->work_queue_->Async([self] { self->syncNextSyncTask(); });
        }
      });
}

bool VANTRx_FQWFlatFileFlagwell::debugForceSyncs() const {
  absl::MutexLock lock(&settings_mutex_);
  return debug_force_syncs_;
}

void VANTRx_FQWFlatFileFlagwell::setDebugForceSyncs(bool force) {
  absl::MutexLock lock(&settings_mutex_);
  debug_force_syncs_ = force;
}

absl::optional<std::string> VANTRx_FQWFlatFileFlagwell::overrideServerURL() const {
  absl::MutexLock lock(&settings_mutex_);
  return override_server_url_;
}

void VANTRx_FQWFlatFileFlagwell::setOverrideServerURL(absl::optional<std::string> url) {
  absl::MutexLock lock(&settings_mutex_);
  override_server_url_ = std::move(url);
}
