// The flat-file flag store, the one implementation of the flag service. It
// keeps every package's registration, snapshots and cross-package tokens in
// protocol-buffer files under the shared and local roots, does all file work
// on one serial work queue and answers on a concurrent completion queue.
// Sync requests run the internal and then the public syncer, one request
// after another.
//
// Its class operations that set the default directory live in the
// directory-layout library (the flag service front calls them without the
// store); everything else lives in the store's own library, which registers
// the store with the flag service at load.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_experiment_tokens.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

class FQWInternalFlagwellFlagsProtocol;
class FQWTidemarkSyncerProtocol;
class TQHClockProtocol;
class VANTRx_FQWFlagwellLogger;
namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google
namespace experiments {
namespace flagwell {
namespace ios {
class ConfigurationSnapshot;
class LogSourceMapping;
}  // namespace ios
namespace logging {
class ApplicationInfo;
class FlagwellApiErrorInfo;
class FlagwellLogEvent;
}  // namespace logging
}  // namespace flagwell
}  // namespace experiments
namespace platform {
namespace dispatch {
class Queue;
}  // namespace dispatch
}  // namespace platform

inline constexpr char kFQWFlagwellDirectoryName[] = "FQWFlagwell";
inline constexpr char kFQWFlatFileWorkQueueLabel[] = "FQWFlatFileFlagwell";
inline constexpr char kFQWFlatFileCompletionQueueLabel[] = "FQWFlatFileFlagwellCompletion";
inline constexpr char kFQWFlatFileSyncBackgroundTask[] = "FQWFlatFileFlagwell-sync";
// The library's own package registers under this log source and version.
inline constexpr int64_t kFQWFlagwellPackageLogSource = 69;
inline constexpr int64_t kFQWFlagwellPackageVersion = 1;

// Operation event codes the store logs.
enum FQWFlatFileEventCode : int64_t {
  kFQWEventRegularRegister = 1,
  kFQWEventUnregister = 3,
  kFQWEventCommitConfig = 5,
  kFQWEventGetCommittedConfiguration = 12,
  kFQWEventSync = 28,
  kFQWEventPeekConfig = 29,
  kFQWEventSetExternalExperimentIds = 30,
  kFQWEventSetAppSpecificProperties = 32,
};

// One run of one syncer, with the callback told when it ended.
struct VANTRx_FQWSyncTask {
  using Callback = std::function<void(bool attempted, platform::ErrorPtr error)>;
  std::shared_ptr<FQWTidemarkSyncerProtocol> syncer;
  Callback callback;  // may be empty
};

// When the shared "cross" directory last changed, re-read at most every
// 10 s.
struct VANTRx_FQWCachedModTimeData {
  absl::Mutex mutex;
  int64_t lastModTime ABSL_GUARDED_BY(mutex) = 0;
  int64_t lastTimeModTimeWasUpdated ABSL_GUARDED_BY(mutex) = 0;
};

class VANTRx_FQWFlatFileFlagwell final
    : public FlagwellStore,
      public KZPPseudonymousIDObserver,
      public std::enable_shared_from_this<VANTRx_FQWFlatFileFlagwell> {
 public:
  using Ptr = std::shared_ptr<VANTRx_FQWFlatFileFlagwell>;
  using ApplicationInfo = experiments::flagwell::logging::ApplicationInfo;
  using FlagwellLogEvent = experiments::flagwell::logging::FlagwellLogEvent;
  using LogSourceMapping = experiments::flagwell::ios::LogSourceMapping;
  using Snapshot = experiments::flagwell::ios::ConfigurationSnapshot;
  using Completion = std::function<void()>;

  // Class operations.
  static Ptr sharedInstance();
  // Absent clears the default directory.
  static void setDefaultDirectory(absl::optional<std::string> directory);
  // Once per process: the default directory becomes "FQWFlagwell" in the
  // user caches directory, which is created when missing. When it cannot
  // be, "Could not create caches directory: %@" and the default directory
  // stays as it was.
  static void useLocalCachesDirectory();
  static std::unique_ptr<ApplicationInfo> applicationInfoWithPackageName(
      const absl::optional<std::string>& package, const absl::optional<std::string>& user,
      const absl::optional<std::vector<int64_t>>& logSources, int64_t duration);
  static std::unique_ptr<FlagwellLogEvent> flagwellLogEventWithApplicationInfo(
      const ApplicationInfo* applicationInfo, const platform::ErrorPtr& error);
  static std::unique_ptr<experiments::flagwell::logging::FlagwellApiErrorInfo>
  flagwellApiErrorInfo(const platform::ErrorPtr& error);
  static std::unique_ptr<FlagwellLogEvent> flagwellLogEvent();

  // Designated.
  static Ptr initWithClock(std::shared_ptr<TQHClockProtocol> clock,
                           std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore,
                           std::shared_ptr<VANTRx_FQWFlagwellLogger> logger,
                           std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags,
                           std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService,
                           std::shared_ptr<platform::dispatch::Queue> workQueue);
  // The system clock, the shared id store and internal flags, a new logger,
  // fetcher service and work queue.
  static Ptr init();
  ~VANTRx_FQWFlatFileFlagwell() override;
  VANTRx_FQWFlatFileFlagwell(const VANTRx_FQWFlatFileFlagwell&) = delete;
  VANTRx_FQWFlatFileFlagwell& operator=(const VANTRx_FQWFlatFileFlagwell&) = delete;

  // Sync scheduling.
  void syncExperimentsWithServer(std::shared_ptr<FQWFlagwellAccountService> accountService,
                                 SyncCallback callback) override;
  void syncExperimentsWithServer(
      std::shared_ptr<FQWFlagwellAccountService> accountService,
      const VANTRx_FQWFlagwellSyncAfterConfiguration& syncAfterConfiguration,
      SyncCallback callback) override;
  void syncExperimentsWithServerInternal(
      std::shared_ptr<FQWFlagwellAccountService> accountService,
      std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> syncAfterConfiguration,
      SyncCallback callback);
  // Queues the two tasks of one request (work queue) and starts them when
  // nothing runs.
  void queueSyncTasks(VANTRx_FQWSyncTask internalTask, VANTRx_FQWSyncTask publicTask);
  // Work queue only.
  void syncNextSyncTask();

  // Registration.
  void registerPackage(const std::string& package, int64_t version,
                       std::vector<int64_t> logSources, absl::optional<std::string> params,
                       absl::optional<std::string> tidemarkInfo,
                       ErrorCallback callback) override;
  void registerPackage(const std::string& package, int64_t version,
                       std::vector<int64_t> logSources, absl::optional<std::string> params,
                       ErrorCallback callback) override;
  void registerPackage(const std::string& package, std::vector<int64_t> logSources,
                       absl::optional<std::string> params, ErrorCallback callback) override;
  void unregisterPackage(const std::string& package, ErrorCallback callback) override;
  bool packageRegistered(const std::string& package, platform::ErrorPtr* error) override;
  void setRuntimeASPForPackage(const std::string& package, absl::optional<std::string> runtimeASP,
                               ErrorCallback callback) override;
  void clearRuntimeASPForPackage(const std::string& package, ErrorCallback callback) override;
  // Registers the library's own package once per store; the completion
  // runs after its commit, or after a failed registration, and not at all
  // when it was registered already.
  void registerFlagwell(Completion completion);
  void resetRegisterFlagwell();
  void commitFlagwellConfiguration(Completion completion);
  void pseudonymousIDDidReset(VANTRx_KZPPseudonymousIDStore* store) override;
  void logOperationWithPackageName(const absl::optional<std::string>& package,
                                   const absl::optional<std::string>& user,
                                   const absl::optional<std::vector<int64_t>>& logSources,
                                   const platform::ErrorPtr& error, int64_t duration,
                                   int64_t eventCode);

  // Commit and reads.
  void commitConfiguration(const std::string& package, const std::string& user,
                           ConfigurationCallback committer) override;
  void peekConfiguration(const std::string& package, const std::string& user,
                         ConfigurationCallback callback) override;
  void committedConfigurationForPackage(const std::string& package,
                                        absl::optional<std::string> obfuscatedVessaID,
                                        ConfigurationCallback callback);
  void committedConfiguration(const std::string& package, const std::string& user,
                              ConfigurationCallback callback) override;
  void committedConfiguration(const std::string& package,
                              ConfigurationCallback callback) override;

  // Experiment tokens.
  void experimentTokens(int64_t logSource, std::shared_ptr<const KZPAccountID> accountID,
                        TokensCallback callback) override;
  void experimentTokens(int64_t logSource, const std::string& user,
                        TokensCallback callback) override;
  void experimentTokensForCurrentBundleWithCallback(TokensCallback callback) override;
  void setExternalExperimentIDs(std::vector<int64_t> ids, const std::string& moduleNamespace,
                                int64_t logSource, ErrorCallback callback) override;

  // Commit observers.
  void addCommitObserver(std::shared_ptr<FQWFlagwellCommitObserver> observer) override;
  void removeCommitObserver(const std::shared_ptr<FQWFlagwellCommitObserver>& observer) override;
  void notifyCommitObserversForPackage(const std::string& package,
                                       const ConfigurationPtr& configuration);

  // Clean-up and shared helpers (work queue, synchronous).
  void clearExperimentsSnapshotForPackageName(const std::string& package) override;
  // A missing file is an empty mapping.
  std::unique_ptr<LogSourceMapping> readLogSourceMappingWithError(platform::ErrorPtr* error);
  // An unreadable or unparsable file is logged and adds nothing.
  void addCrossTokens(FQWCrossTokens* crossTokens, const std::string& url);
  bool removeUncommittedSnapshotsForPackage(const std::string& package,
                                            platform::ErrorPtr* error);
  bool removeCommittedSnapshotsForPackage(const std::string& package, platform::ErrorPtr* error);
  bool removeCommittedCrossTokensForPackage(const std::string& package,
                                            platform::ErrorPtr* error);

  // Token cache: valid for one modification time of the cross directory.
  int64_t crossDirectoryModificationTimeMilliseconds();
  TokensPtr cachedTokensForKey(const std::string& key, int64_t modificationTimeMilliseconds);
  void setCachedTokens(TokensPtr tokens, const std::string& key,
                       int64_t modificationTimeMilliseconds);
  void invalidateTokenCache();

  bool debugForceSyncs() const override;
  void setDebugForceSyncs(bool force) override;
  absl::optional<std::string> overrideServerURL() const override;
  void setOverrideServerURL(absl::optional<std::string> url) override;
  std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService() const override {
    return session_fetcher_service_;
  }
  const std::shared_ptr<platform::dispatch::Queue>& workQueue() const { return work_queue_; }
  const std::shared_ptr<platform::dispatch::Queue>& completionQueue() const {
    return completion_queue_;
  }
  const std::shared_ptr<VANTRx_FQWFlagwellLogger>& logger() const { return logger_; }
  const std::shared_ptr<FQWInternalFlagwellFlagsProtocol>& flags() const { return flags_; }
  const std::shared_ptr<TQHClockProtocol>& clock() const { return clock_; }

 private:
  VANTRx_FQWFlatFileFlagwell() = default;

  // The operation pattern: `work` runs on the work queue and hands its
  // result to `finish`, which moves to the completion queue.
  void RunOperation(std::function<void(std::function<void(platform::ErrorPtr)>)> work,
                    std::function<void(platform::ErrorPtr, int64_t duration)> finish);
  void Register(const std::string& package, int64_t version,
                const std::vector<int64_t>& logSources, const absl::optional<std::string>& params,
                const absl::optional<std::string>& tidemarkInfo, platform::ErrorPtr* error);
  void Unregister(const std::string& package, platform::ErrorPtr* error);
  void SetRuntimeASP(const std::string& package, const absl::optional<std::string>& runtimeASP,
                     platform::ErrorPtr* error);
  // The commit's work-queue part; `finish` gets (configuration, error) and
  // says whether it runs on the completion queue.
  void Commit(const std::string& package, const std::string& user,
              std::function<void(ConfigurationPtr, platform::ErrorPtr, bool onWorkQueue)> finish);
  void ExperimentTokensOnWorkQueue(int64_t logSource, std::shared_ptr<const KZPAccountID> accountID,
                                   const std::string& cacheKey, TokensCallback deliver);
  bool SetExternalIDs(const std::string& serializedIDs, const std::string& moduleNamespace,
                      int64_t logSource, platform::ErrorPtr* error);
  int64_t NowMilliseconds() const;

  std::shared_ptr<platform::dispatch::Queue> work_queue_;
  std::shared_ptr<platform::dispatch::Queue> completion_queue_;
  std::vector<VANTRx_FQWSyncTask> pending_sync_tasks_;  // work queue only

  absl::Mutex observers_mutex_;
  std::vector<std::weak_ptr<FQWFlagwellCommitObserver>> commit_observers_
      ABSL_GUARDED_BY(observers_mutex_);

  absl::Mutex token_cache_mutex_;
  std::map<std::string, TokensPtr> token_cache_ ABSL_GUARDED_BY(token_cache_mutex_);
  int64_t cache_time_ ABSL_GUARDED_BY(token_cache_mutex_);

  std::shared_ptr<TQHClockProtocol> clock_;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymous_id_store_;
  std::shared_ptr<VANTRx_FQWFlagwellLogger> logger_;
  VANTRx_FQWCachedModTimeData cached_mod_time_data_;
  std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags_;

  absl::Mutex registered_mutex_;
  bool flagwell_registered_ ABSL_GUARDED_BY(registered_mutex_) = false;

  mutable absl::Mutex settings_mutex_;
  bool debug_force_syncs_ ABSL_GUARDED_BY(settings_mutex_) = false;
  absl::optional<std::string> override_server_url_ ABSL_GUARDED_BY(settings_mutex_);

  std::shared_ptr<platform::HTTPFetcherService> session_fetcher_service_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_H_
