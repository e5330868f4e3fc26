// One sync of the flat-file store with the flag server for every account on
// the device: decides whether a sync is due and why, takes the sync lock,
// collects the accounts' tokens, asks for every registered package of every
// account in one request, writes the answers as uncommitted snapshots and
// records what was synced in the sync metadata.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNCER_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNCER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync.h"

class FQWFlagwellAccount;
class FQWInternalFlagwellFlagsProtocol;
class TQHClockProtocol;
namespace experiments {
namespace tidemark {
class ApplicationRequest;
class ExperimentsAndConfigsRequest;
}  // namespace tidemark
namespace flagwell {
namespace ios {
class RegistrationData;
}  // namespace ios
namespace logging {
class TidemarkSingleSync;
}  // namespace logging
}  // namespace flagwell
}  // namespace experiments

inline constexpr int64_t VANTRx_kFQWDefaultPollIntervalSeconds = 14400;
inline constexpr int64_t VANTRx_kFQWMaxLoggedInAccountsToSync = 10;
inline constexpr int32_t VANTRx_kFQWLoggedOutAccountAuthTokenIndex = -1;
inline constexpr int64_t VANTRx_kFQWDefaultUnusedPackageTimeout = 7776000;
inline constexpr int64_t VANTRx_kFQWDefaultUnusedPackageSyncFrequency = 86400;
inline constexpr bool VANTRx_kFQWDefaultPropagateIfEnabled = false;

extern const char VANTRx_kFQWFlagUnusedPackageTimeout[];
extern const char VANTRx_kFQWFlagUnusedPackageSyncFrequency[];
extern const char VANTRx_kFQWFlagPropagateIfEnabled[];

class VANTRx_FQWTidemarkSyncer final
    : public FQWTidemarkSyncerProtocol,
      public std::enable_shared_from_this<VANTRx_FQWTidemarkSyncer> {
 public:
  using Account = std::shared_ptr<FQWFlagwellAccount>;
  using Accounts = std::vector<Account>;
  // Account id to OAuth token.
  using TokenMap = std::map<std::string, std::string>;
  using ThrottlingCache = std::map<std::string, bool>;
  // Auth token index to the account's packages.
  using AccountPackages = std::map<int32_t, FQWPackageDataMap>;
  using RegistrationRecords = std::vector<experiments::flagwell::ios::RegistrationData>;
  using SyncMetadata = experiments::flagwell::ios::SyncMetadata;
  // (flag, unused by the end step; error; aborted).
  using BatchCompletion = std::function<void(bool, platform::ErrorPtr, bool)>;

  // The override URL is ignored: the endpoint is the configured server's.
  // `callbackQueue` is the store's serial queue; fetches complete there.
  static std::shared_ptr<VANTRx_FQWTidemarkSyncer> initWithAccounts(
      Accounts accounts, absl::optional<std::string> overrideServerURL, bool allowHTTP,
      std::shared_ptr<TQHClockProtocol> clock,
      std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore,
      std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> syncAfterConfiguration,
      bool debugForceSyncs, std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags,
      std::shared_ptr<platform::dispatch::Queue> callbackQueue,
      std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService);

  // Runs the first steps on the caller's thread. With no flag server
  // configured it calls back (false, none, false) before touching anything.
  void syncWithCallback(SyncCallback callback) override;
  bool isInternalTidemarkSyncer() const override { return false; }
  std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> syncAfterConfiguration()
      const override {
    return sync_after_configuration_;
  }

  // Request side.
  int32_t fetchReason(platform::ErrorPtr* error);
  Accounts accountsWithLoggedOutAccount() const;
  void authTokensForAccounts(const Accounts& accounts,
                             std::function<void(TokenMap)> completionHandler);
  void batchSyncWithAccounts(Accounts accounts, std::shared_ptr<FQWScopeSet> syncedScopes,
                             int32_t fetchReason,
                             std::shared_ptr<ThrottlingCache> throttlingCache,
                             SyncInfoPtr tidemarkSyncInfo, TokenMap accountToAuthToken,
                             platform::ErrorPtr lastError, BatchCompletion callback);
  Accounts prioritizedAccountsWithAccounts(const Accounts& accounts);
  std::set<std::string> committedVessaIds();
  bool isStaffAccount(const FQWFlagwellAccount& account) const;
  bool hasStaffAccount() const;
  std::vector<std::string> authenticatedVessaIdsWithAccounts(
      const Accounts& accounts, const TokenMap& accountToAuthToken) const;
  absl::optional<int32_t> authTokenIndexForAccount(
      const FQWFlagwellAccount& account,
      const std::vector<std::string>& authenticatedVessaIds) const;
  std::set<std::string> syncAfterConfigPackagesForFetchReason(
      int32_t fetchReason, const RegistrationRecords& registrationData,
      bool isSyncAfterCall) const;
  AccountPackages registeredPackagesForAccounts(
      const Accounts& accounts, const std::vector<std::string>& authenticatedVessaIds,
      const RegistrationRecords& registrationData, const SyncMetadata* metadata,
      int32_t fetchReason, ThrottlingCache* throttlingCache, platform::ErrorPtr* lastError);
  // `authTokenIndex` none: no device account in the scopes.
  FQWPackageDataMap registeredPackagesForAccount(
      const FQWFlagwellAccount& account, absl::optional<int32_t> authTokenIndex,
      const RegistrationRecords& registrationData, const SyncMetadata* metadata,
      int32_t fetchReason, ThrottlingCache* throttlingCache, platform::ErrorPtr* lastError);
  bool isThrottledPackage(const std::string& package, int64_t registeredTimestampSeconds,
                          const SyncMetadata& metadata, ThrottlingCache* throttlingCache);
  bool isThrottledHelperForPackage(const std::string& package,
                                   int64_t registeredTimestampSeconds,
                                   const SyncMetadata* metadata);
  std::set<std::string> allKnownObfuscatedVessaIDsWithMetadata(
      const SyncMetadata* metadata) const;
  int64_t maxCommittedTimestampSecondsForPackage(const std::string& package,
                                                 const SyncMetadata* metadata) const;
  int64_t maxUncommittedTimestampSecondsForPackage(const std::string& package,
                                                   const SyncMetadata* metadata) const;
  std::vector<experiments::tidemark::ApplicationRequest> applicationRequestsForAccounts(
      const Accounts& accounts, const std::vector<std::string>& authenticatedVessaIds,
      const AccountPackages& allPackages, int32_t fetchReason);
  std::vector<experiments::tidemark::ApplicationRequest> applicationRequestsForPackages(
      const FQWPackageDataMap& packages, int32_t fetchReason);
  std::unique_ptr<experiments::tidemark::ExperimentsAndConfigsRequest>
  experimentsAndConfigsRequestWithApplicationRequests(
      const std::vector<experiments::tidemark::ApplicationRequest>& requests,
      int32_t fetchReason);
  std::unique_ptr<experiments::tidemark::ClientProperties> createClientProperties();
  std::string httpAuthHeaderForAuthenticatedVessaIds(
      const std::vector<std::string>& authenticatedVessaIds,
      const TokenMap& accountToAuthToken) const;
  // None while no flag server is configured (or it is unusable).
  absl::optional<platform::HTTPRequest> httpRequestWithAuthHeader(
      const std::string& authHeader);

  // Response side.
  void processResponse(const experiments::tidemark::ExperimentsAndConfigsResponse& response,
                       const FQWFlagwellAccount& account, FQWScopeSet* syncedScopes,
                       const FQWPackageDataMap& requestedPackages,
                       platform::ErrorPtr requestError,
                       const std::set<int32_t>& invalidAuthTokenIndices,
                       const std::vector<std::string>& authenticatedVessaIds,
                       std::function<void(platform::ErrorPtr)> callback);
  static std::unique_ptr<experiments::tidemark::ExperimentsAndConfigsResponse>
  responseForAuthTokenIndex(absl::optional<int32_t> index,
                            const experiments::tidemark::ExperimentsAndConfigsResponse&
                                batchResponse);
  static experiments::tidemark::ApplicationResponse mergeResponse(
      const experiments::tidemark::ApplicationResponse& stored,
      const experiments::tidemark::ApplicationResponse& fresh);
  static experiments::tidemark::ParamPartition mergePartition(
      const experiments::tidemark::ParamPartition* stored,
      const experiments::tidemark::ParamPartition& fresh);
  static std::unique_ptr<SyncMetadata> syncMetadataWithError(platform::ErrorPtr* error);
  platform::ErrorPtr updateMetadataWithSyncedScopes(const FQWScopeSet& syncedScopes);
  static void updateMetadataForCorruptionWithPackageName(const std::string& package,
                                                         platform::ErrorPtr* error);
  PeriodicTaskInfoPtr periodicTaskInfo();
  static bool isNoInternetError(const platform::ErrorPtr& error) {
    return FQWTidemarkSync::isNoInternetError(error);
  }

  // Set while a sync holds the lock.
  bool holdsLock() const;

 private:
  struct Batch;

  VANTRx_FQWTidemarkSyncer() = default;
  void fetchCompleted(std::shared_ptr<Batch> batch, std::string data,
                      platform::ErrorPtr error);
  void processBatchResponse(std::shared_ptr<Batch> batch,
                            std::shared_ptr<experiments::tidemark::ExperimentsAndConfigsResponse>
                                response,
                            int64_t fetchEnd);

  Accounts accounts_;
  absl::optional<std::string> server_url_;
  platform::ErrorPtr server_url_error_;
  bool allow_http_ = false;
  std::shared_ptr<TQHClockProtocol> clock_;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymous_id_store_;
  std::shared_ptr<platform::dispatch::Queue> callback_queue_;
  std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> sync_after_configuration_;
  bool debug_force_syncs_ = false;
  std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags_;
  std::shared_ptr<platform::HTTPFetcherService> session_fetcher_service_;

  FQWSyncLockHolder lock_holder_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNCER_H_
