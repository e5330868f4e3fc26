#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_syncer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_breakable_lock.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flagwell_logged_out_account.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_internal_flagwell_flags.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell_log_events.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_account.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_sync_after_configuration.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/http_fetcher.h"

using experiments::flagwell::ios::ConfigurationSnapshot;
using experiments::flagwell::ios::PackageData;
using experiments::flagwell::ios::RegistrationData;
using experiments::flagwell::ios::SyncMetadata;
using experiments::flagwell::logging::CommittedServingVersion;
using experiments::flagwell::logging::PeriodicTaskInfo;
using experiments::flagwell::logging::TidemarkSingleSync;
using experiments::flagwell::logging::TidemarkSyncInfo;
using experiments::tidemark::ApplicationRequest;
using experiments::tidemark::ApplicationResponse;
using experiments::tidemark::ExperimentsAndConfigsRequest;
using experiments::tidemark::ExperimentsAndConfigsResponse;
using experiments::tidemark::FetchReason;

const char VANTRx_kFQWFlagUnusedPackageTimeout[] =
    "FlagwellSyncThrottlingFeature__unused_package_timeout";
const char VANTRx_kFQWFlagUnusedPackageSyncFrequency[] =
    "FlagwellSyncThrottlingFeature__unused_package_sync_frequency";
const char VANTRx_kFQWFlagPropagateIfEnabled[] = "FlagwellPropagateIfFeature__enabled";

namespace {

constexpr char kSyncMetadataFile[] = "sync_metadata";
// An account asked for its index without a token.
constexpr int64_t kNoAuthTokenIndexErrorCode = -17;
constexpr char kBatchFunction[] =
    "-[VANTRx_FQWTidemarkSyncer batchSyncWithAccounts:syncedScopes:fetchReason:"
    "throttlingCache:tidemarkSyncInfo:accountToAuthToken:lastError:callback:]";
constexpr char kBatchBlockFunction[] =
    "-[VANTRx_FQWTidemarkSyncer batchSyncWithAccounts:syncedScopes:fetchReason:"
    "throttlingCache:tidemarkSyncInfo:accountToAuthToken:lastError:callback:]_block_invoke";

std::shared_ptr<platform::dispatch::Queue> UtilityQueue() {
  return platform::dispatch::GlobalQueue(platform::dispatch::QualityOfService::kUtility);
}

platform::ErrorPtr FlagError(int64_t code) {
  platform::ErrorPtr error;
  VANTRx_FQWFlagwellError::error(&error, code);
  return error;
}

}  // namespace

// What the request part of one batch hands to its response part.
struct VANTRx_FQWTidemarkSyncer::Batch {
  SyncInfoPtr syncInfo;
  TidemarkSingleSync* singleSync = nullptr;
  platform::ErrorPtr preparationError;
  BatchCompletion callback;
  std::vector<std::string> authenticatedVessaIds;
  Accounts accounts;
  std::shared_ptr<FQWScopeSet> syncedScopes;
  AccountPackages packages;
  platform::ErrorPtr lastError;
  int64_t batchStart = 0;
  int64_t fetchStart = 0;
};

std::shared_ptr<VANTRx_FQWTidemarkSyncer> VANTRx_FQWTidemarkSyncer::initWithAccounts(
    Accounts accounts, absl::optional<std::string> /*overrideServerURL*/, bool allowHTTP,
    std::shared_ptr<TQHClockProtocol> clock,
    std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore,
    std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> syncAfterConfiguration,
    bool debugForceSyncs, std::shared_ptr<FQWInternalFlagwellFlagsProtocol> flags,
    std::shared_ptr<platform::dispatch::Queue> callbackQueue,
    std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService) {
  std::shared_ptr<VANTRx_FQWTidemarkSyncer> syncer(new VANTRx_FQWTidemarkSyncer());
  syncer->accounts_ = std::move(accounts);
  syncer->server_url_ = FQWTidemarkSync::endpointURL(&syncer->server_url_error_);
  syncer->allow_http_ = allowHTTP;
  syncer->clock_ = std::move(clock);
  syncer->pseudonymous_id_store_ = std::move(pseudonymousIDStore);
  syncer->sync_after_configuration_ = std::move(syncAfterConfiguration);
  syncer->debug_force_syncs_ = debugForceSyncs;
  syncer->flags_ = std::move(flags);
  syncer->callback_queue_ = std::move(callbackQueue);
  syncer->session_fetcher_service_ = std::move(sessionFetcherService);
  return syncer;
}

bool VANTRx_FQWTidemarkSyncer::holdsLock() const { return lock_holder_.lock() != nullptr; }

void VANTRx_FQWTidemarkSyncer::syncWithCallback(SyncCallback callback) {
  const int32_t reason = lock_holder_.beginSync(
      session_fetcher_service_ != nullptr ? server_url_ : absl::optional<std::string>(),
      server_url_error_,
      clock_.get(), [this](platform::ErrorPtr* error) { return fetchReason(error); }, callback);
  if (reason == FetchReason::UNSPECIFIED) return;

  Accounts accounts = accountsWithLoggedOutAccount();
  auto sync_info = std::make_shared<TidemarkSyncInfo>();
  sync_info->set_client_type(ExperimentsAndConfigsRequest::IOS_FLAT_FILE_FLAGWELL);
  sync_info->set_fetch_reason(static_cast<FetchReason::Type>(reason));
  sync_info->set_host_application_name(platform::BundleInfo::MainBundleIdentifier());
  auto synced_scopes = std::make_shared<FQWScopeSet>();
  auto throttling_cache = std::make_shared<ThrottlingCache>();
  std::shared_ptr<VANTRx_FQWTidemarkSyncer> self = shared_from_this();
  authTokensForAccounts(accounts, [self, accounts, synced_scopes, reason, throttling_cache,
                                   sync_info, callback](TokenMap tokens) {
    self->batchSyncWithAccounts(
        accounts, synced_scopes, reason, throttling_cache, sync_info, std::move(tokens),
        nullptr,
        [self, synced_scopes, sync_info, callback](bool, platform::ErrorPtr error,
                                                   bool aborted) {
          platform::ErrorPtr metadata_error;
          if (!aborted) metadata_error = self->updateMetadataWithSyncedScopes(*synced_scopes);
          PeriodicTaskInfoPtr periodic = self->periodicTaskInfo();
          self->lock_holder_.unlockAndClear();
          callback(true, metadata_error != nullptr ? metadata_error : error, aborted,
                   sync_info, periodic);
        });
  });
}

int32_t VANTRx_FQWTidemarkSyncer::fetchReason(platform::ErrorPtr* error) {
  std::unique_ptr<SyncMetadata> metadata = syncMetadataWithError(error);
  if (metadata == nullptr) return FetchReason::UNSPECIFIED;
  if (metadata->has_corrupt_flag_state() &&
      metadata->corrupt_flag_state() == SyncMetadata::CORRUPTION_DETECTED) {
    return FetchReason::FLAG_CORRUPTION;
  }
  absl::optional<std::vector<std::string>> urls = VANTRx_FQWURL::registrationURLsWithError(error);
  RegistrationRecords records = VANTRx_FQWURL::registrationDataWithURLs(
      urls ? *urls : std::vector<std::string>(), nullptr);

  if (sync_after_configuration_ != nullptr && sync_after_configuration_->servingVersion() > 0) {
    const int64_t serving = sync_after_configuration_->servingVersion();
    if (serving == metadata->last_requested_serving_version()) return FetchReason::UNSPECIFIED;
    std::set<std::string> packages =
        syncAfterConfigPackagesForFetchReason(FetchReason::APPLICATION_PUSH, records, true);
    int64_t oldest = std::numeric_limits<int64_t>::max();
    for (const Account& account : accountsWithLoggedOutAccount()) {
      for (const std::string& package : packages) {
        std::unique_ptr<ConfigurationSnapshot> snapshot =
            VANTRx_FQWSnapshot::uncommittedSnapshotForPackage(
                package, account->obfuscatedVessaID(), nullptr);
        // A package never synced has only the empty snapshot: nothing stored.
        if (snapshot == nullptr || !snapshot->has_snapshot_token()) continue;
        oldest = std::min(oldest, snapshot->server_configuration_version());
      }
    }
    if (oldest < serving) return FetchReason::APPLICATION_PUSH;
  }

  std::set<std::string> synced_ids(metadata->synced_obfuscated_vessa_id().begin(),
                                   metadata->synced_obfuscated_vessa_id().end());
  for (const Account& account : accounts_) {
    if (synced_ids.count(account->obfuscatedVessaID()) == 0) return FetchReason::NEW_USER;
  }
  std::map<std::string, std::set<int64_t>> synced_versions;
  for (const auto& scope : metadata->synced_scope()) {
    synced_versions[scope.config_package()].insert(scope.version_code());
  }
  for (const RegistrationData& record : records) {
    auto found = synced_versions.find(record.config_package());
    if (found == synced_versions.end()) return FetchReason::NEW_APPLICATION;
    if (found->second.count(record.version_code()) == 0) {
      return FetchReason::NEW_REGISTER_VERSION;
    }
  }
  return FQWTidemarkSync::isPeriodicSyncDue(*metadata, !accounts_.empty(), *clock_)
             ? FetchReason::PERIODIC
             : FetchReason::UNSPECIFIED;
}

VANTRx_FQWTidemarkSyncer::Accounts VANTRx_FQWTidemarkSyncer::accountsWithLoggedOutAccount()
    const {
  Accounts accounts;
  accounts.reserve(accounts_.size() + 1);
  accounts.push_back(std::make_shared<VANTRx_FQWFlagwellLoggedOutAccount>());
  accounts.insert(accounts.end(), accounts_.begin(), accounts_.end());
  return accounts;
}

void VANTRx_FQWTidemarkSyncer::authTokensForAccounts(
    const Accounts& accounts, std::function<void(TokenMap)> completionHandler) {
  struct Tokens {
    absl::Mutex mutex;
    TokenMap map ABSL_GUARDED_BY(mutex);
  };
  auto tokens = std::make_shared<Tokens>();
  auto group = std::make_shared<platform::dispatch::Group>();
  std::shared_ptr<platform::dispatch::Queue> queue = UtilityQueue();
  queue->Async([accounts, tokens, group, queue, completionHandler] {
    for (const Account& account : accounts) {
      std::string id = account->obfuscatedVessaID();
      if (id.empty()) continue;
      group->Enter();
      account->requestAuthTokenWithQueue(
          queue, [tokens, group, id](absl::optional<std::string> token,
                                     absl::optional<absl::Time>, platform::ErrorPtr error) {
            if (error != nullptr) {
              FQWLogSyncError("-[VANTRx_FQWTidemarkSyncer authTokensForAccounts:completionHandler:]",
                              "Error getting OAuth token for Vessa: %@.", {id});
            } else if (token) {
              absl::MutexLock lock(&tokens->mutex);
              tokens->map[id] = *token;
            }
            group->Leave();
          });
    }
    group->Notify(queue, [tokens, completionHandler] {
      TokenMap map;
      {
        absl::MutexLock lock(&tokens->mutex);
        map = tokens->map;
      }
      completionHandler(std::move(map));
    });
  });
}

void VANTRx_FQWTidemarkSyncer::batchSyncWithAccounts(
    Accounts accounts, std::shared_ptr<FQWScopeSet> syncedScopes, int32_t fetchReason,
    std::shared_ptr<ThrottlingCache> throttlingCache, SyncInfoPtr tidemarkSyncInfo,
    TokenMap accountToAuthToken, platform::ErrorPtr lastError, BatchCompletion callback) {
  auto batch = std::make_shared<Batch>();
  batch->batchStart = clock_->uptimeMilliseconds();
  batch->syncInfo = tidemarkSyncInfo;
  batch->singleSync = tidemarkSyncInfo->add_single_sync();
  batch->singleSync->set_request_type(TidemarkSingleSync::ALL_ACCOUNTS);
  batch->callback = std::move(callback);
  batch->syncedScopes = std::move(syncedScopes);

  if (accounts.empty()) {
    FQWLogSyncError(kBatchFunction,
                    "Flagwell failed to sync with multi oauth because no accounts were specified",
                    {});
    batch->singleSync->set_request_type(TidemarkSingleSync::UNKNOWN);
    batch->singleSync->set_single_sync_error_type(TidemarkSingleSync::NO_ACCOUNTS);
    batch->callback(false, FlagError(kFQWErrorNoAccounts), true);
    return;
  }
  if (accounts.size() >= static_cast<size_t>(VANTRx_kFQWMaxLoggedInAccountsToSync) + 2) {
    accounts = prioritizedAccountsWithAccounts(accounts);
  }
  absl::optional<std::vector<std::string>> urls =
      VANTRx_FQWURL::registrationURLsWithError(&batch->preparationError);
  if (!urls) {
    batch->singleSync->set_single_sync_error_type(TidemarkSingleSync::URL_INVALID);
    batch->callback(false, batch->preparationError, true);
    return;
  }
  RegistrationRecords records = VANTRx_FQWURL::registrationDataWithURLs(*urls, &lastError);
  std::unique_ptr<SyncMetadata> metadata = syncMetadataWithError(nullptr);
  batch->authenticatedVessaIds = authenticatedVessaIdsWithAccounts(accounts, accountToAuthToken);
  batch->packages = registeredPackagesForAccounts(accounts, batch->authenticatedVessaIds,
                                                  records, metadata.get(), fetchReason,
                                                  throttlingCache.get(), &lastError);
  std::vector<ApplicationRequest> requests = applicationRequestsForAccounts(
      accounts, batch->authenticatedVessaIds, batch->packages, fetchReason);
  std::unique_ptr<ExperimentsAndConfigsRequest> message =
      experimentsAndConfigsRequestWithApplicationRequests(requests, fetchReason);
  std::string header =
      httpAuthHeaderForAuthenticatedVessaIds(batch->authenticatedVessaIds, accountToAuthToken);
  absl::optional<platform::HTTPRequest> request = httpRequestWithAuthHeader(header);
  batch->accounts = std::move(accounts);
  batch->lastError = lastError;
  if (!request) {
    batch->singleSync->set_single_sync_error_type(TidemarkSingleSync::URL_INVALID);
    batch->callback(false, server_url_error_, true);
    return;
  }
  batch->fetchStart = clock_->uptimeMilliseconds();
  std::shared_ptr<VANTRx_FQWTidemarkSyncer> self = shared_from_this();
  platform::ErrorPtr compression_error;
  if (!FQWTidemarkSync::beginFetch(
          session_fetcher_service_.get(), std::move(*request), message->SerializeAsString(),
          callback_queue_,
          [self, batch](std::string data, platform::ErrorPtr error) {
            self->fetchCompleted(batch, std::move(data), std::move(error));
          },
          &compression_error)) {
    batch->singleSync->set_single_sync_error_type(TidemarkSingleSync::UNKNOWN_ERROR);
    batch->callback(false, compression_error, true);
  }
}

VANTRx_FQWTidemarkSyncer::Accounts VANTRx_FQWTidemarkSyncer::prioritizedAccountsWithAccounts(
    const Accounts& accounts) {
  const size_t limit = static_cast<size_t>(VANTRx_kFQWMaxLoggedInAccountsToSync);
  Accounts result;
  std::vector<bool> staff(accounts.size());
  for (size_t i = 0; i < accounts.size(); ++i) {
    staff[i] = isStaffAccount(*accounts[i]);
    if (staff[i] && result.size() < limit) result.push_back(accounts[i]);
  }
  std::set<std::string> committed = committedVessaIds();
  for (size_t i = 0; i < accounts.size(); ++i) {
    if (!staff[i] && committed.count(accounts[i]->obfuscatedVessaID()) != 0 &&
        result.size() < limit) {
      result.push_back(accounts[i]);
    }
  }
  for (size_t i = 0; i < accounts.size(); ++i) {
    std::string id = accounts[i]->obfuscatedVessaID();
    if (!staff[i] && committed.count(id) == 0 && !id.empty() && result.size() < limit) {
      result.push_back(accounts[i]);
    }
  }
  result.push_back(std::make_shared<VANTRx_FQWFlagwellLoggedOutAccount>());
  return result;
}

std::set<std::string> VANTRx_FQWTidemarkSyncer::committedVessaIds() {
  std::set<std::string> ids;
  absl::optional<std::vector<std::string>> urls = VANTRx_FQWURL::committedURLsWithError(nullptr);
  if (!urls) return ids;
  for (const std::string& url : *urls) {
    std::string bytes;
    ConfigurationSnapshot snapshot;
    if (!platform::FileManager::ReadFile(url, &bytes, nullptr) || bytes.empty() ||
        !snapshot.ParseFromString(bytes) || snapshot.obfuscated_vessa_id().empty()) {
      continue;
    }
    ids.insert(snapshot.obfuscated_vessa_id());
  }
  return ids;
}

bool VANTRx_FQWTidemarkSyncer::isStaffAccount(const FQWFlagwellAccount& account) const {
  return FQWTidemarkSync::isStaffDomain(account.domain());
}

bool VANTRx_FQWTidemarkSyncer::hasStaffAccount() const {
  return std::any_of(accounts_.begin(), accounts_.end(),
                     [this](const Account& account) { return isStaffAccount(*account); });
}

std::vector<std::string> VANTRx_FQWTidemarkSyncer::authenticatedVessaIdsWithAccounts(
    const Accounts& accounts, const TokenMap& accountToAuthToken) const {
  std::vector<std::string> ids;
  for (const Account& account : accounts) {
    std::string id = account->obfuscatedVessaID();
    if (!id.empty() && accountToAuthToken.count(id) != 0) ids.push_back(std::move(id));
  }
  return ids;
}

absl::optional<int32_t> VANTRx_FQWTidemarkSyncer::authTokenIndexForAccount(
    const FQWFlagwellAccount& account,
    const std::vector<std::string>& authenticatedVessaIds) const {
  std::string id = account.obfuscatedVessaID();
  if (id.empty()) return VANTRx_kFQWLoggedOutAccountAuthTokenIndex;
  auto found = std::find(authenticatedVessaIds.begin(), authenticatedVessaIds.end(), id);
  if (found == authenticatedVessaIds.end()) {
    FQWLogSyncError(
        "-[VANTRx_FQWTidemarkSyncer authTokenIndexForAccount:authenticatedVessaIds:]",
        "Error getting auth token index for Vessa Id: %@; error: %@",
        {id, FlagError(kNoAuthTokenIndexErrorCode)});
    return absl::nullopt;
  }
  return static_cast<int32_t>(found - authenticatedVessaIds.begin());
}

std::set<std::string> VANTRx_FQWTidemarkSyncer::syncAfterConfigPackagesForFetchReason(
    int32_t /*fetchReason*/, const RegistrationRecords& registrationData,
    bool isSyncAfterCall) const {
  std::set<std::string> packages;
  if (!isSyncAfterCall) return packages;
  std::set<std::string> bundles;
  if (sync_after_configuration_ != nullptr && sync_after_configuration_->packageName()) {
    for (const RegistrationData& record : registrationData) {
      if (record.config_package() == *sync_after_configuration_->packageName()) {
        bundles.insert(record.bundle_id());
      }
    }
  } else {
    bundles.insert(platform::BundleInfo::MainBundleIdentifier());
  }
  for (const RegistrationData& record : registrationData) {
    if (bundles.count(record.bundle_id()) != 0) packages.insert(record.config_package());
  }
  return packages;
}

VANTRx_FQWTidemarkSyncer::AccountPackages VANTRx_FQWTidemarkSyncer::registeredPackagesForAccounts(
    const Accounts& accounts, const std::vector<std::string>& authenticatedVessaIds,
    const RegistrationRecords& registrationData, const SyncMetadata* metadata,
    int32_t fetchReason, ThrottlingCache* throttlingCache, platform::ErrorPtr* lastError) {
  AccountPackages packages;
  for (const Account& account : accounts) {
    absl::optional<int32_t> index = authTokenIndexForAccount(*account, authenticatedVessaIds);
    if (!index) continue;
    packages[*index] = registeredPackagesForAccount(*account, index, registrationData, metadata,
                                                    fetchReason, throttlingCache, lastError);
  }
  return packages;
}

FQWPackageDataMap VANTRx_FQWTidemarkSyncer::registeredPackagesForAccount(
    const FQWFlagwellAccount& account, absl::optional<int32_t> authTokenIndex,
    const RegistrationRecords& registrationData, const SyncMetadata* metadata,
    int32_t fetchReason, ThrottlingCache* throttlingCache, platform::ErrorPtr* lastError) {
  std::set<std::string> sync_after = syncAfterConfigPackagesForFetchReason(
      fetchReason, registrationData, fetchReason == FetchReason::APPLICATION_PUSH);
  const std::string id = account.obfuscatedVessaID();
  FQWPackageDataMap packages;
  for (const RegistrationData& record : registrationData) {
    if (fetchReason == FetchReason::PERIODIC && metadata != nullptr && throttlingCache != nullptr &&
        isThrottledPackage(record.config_package(), record.registration_time_seconds(),
                           *metadata, throttlingCache)) {
      continue;
    }
    if (fetchReason == FetchReason::APPLICATION_PUSH &&
        sync_after.count(record.config_package()) == 0) {
      continue;
    }
    platform::ErrorPtr error;
    std::unique_ptr<ConfigurationSnapshot> snapshot =
        VANTRx_FQWSnapshot::uncommittedSnapshotForPackage(record.config_package(), id, &error);
    if (snapshot == nullptr) {
      FQWLogSyncError(
          "-[VANTRx_FQWTidemarkSyncer registeredPackagesForAccount:deviceAccount:"
          "registrationData:metadata:fetchReason:throttlingCache:error:lastError:]",
          "Corrupt Flagwell snapshot: %@", {error});
      if (lastError != nullptr) *lastError = error;
      snapshot = std::make_unique<ConfigurationSnapshot>();
      snapshot->set_obfuscated_vessa_id(id);
    }
    PackageData data;
    data.mutable_scope()->set_config_package(record.config_package());
    data.mutable_scope()->set_version_code(record.version_code());
    if (authTokenIndex) {
      data.mutable_scope()->mutable_device_account()->set_auth_token_index(*authTokenIndex);
    }
    if (record.has_baseline_cl()) data.mutable_scope()->set_baseline_cl(record.baseline_cl());
    *data.mutable_registration() = record;
    *data.mutable_snapshot() = std::move(*snapshot);
    packages[FQWTidemarkSync::scopeKey(data)] = std::move(data);
  }
  return packages;
}

bool VANTRx_FQWTidemarkSyncer::isThrottledPackage(const std::string& package,
                                                  int64_t registeredTimestampSeconds,
                                                  const SyncMetadata& metadata,
                                                  ThrottlingCache* throttlingCache) {
  auto found = throttlingCache->find(package);
  if (found != throttlingCache->end()) return found->second;
  bool throttled = isThrottledHelperForPackage(package, registeredTimestampSeconds, &metadata);
  (*throttlingCache)[package] = throttled;
  return throttled;
}

bool VANTRx_FQWTidemarkSyncer::isThrottledHelperForPackage(const std::string& package,
                                                           int64_t registeredTimestampSeconds,
                                                           const SyncMetadata* metadata) {
  const int64_t last_sync = metadata != nullptr ? metadata->logged_out_sync_time_seconds() : 0;
  const int64_t timeout = FQWInternalFlagwellNumberFlag(flags_.get(), VANTRx_kFQWFlagUnusedPackageTimeout,
                                     VANTRx_kFQWDefaultUnusedPackageTimeout);
  const int64_t last_use = std::max(registeredTimestampSeconds,
                                    maxCommittedTimestampSecondsForPackage(package, metadata));
  // Differences in 128 bits: stored times come from files.
  if (static_cast<__int128>(last_sync) - last_use < timeout) return false;
  const int64_t frequency = FQWInternalFlagwellNumberFlag(flags_.get(), VANTRx_kFQWFlagUnusedPackageSyncFrequency,
                                       VANTRx_kFQWDefaultUnusedPackageSyncFrequency);
  return static_cast<__int128>(FQWTidemarkSync::nowSeconds(*clock_)) -
             maxUncommittedTimestampSecondsForPackage(package, metadata) <
         frequency;
}

std::set<std::string> VANTRx_FQWTidemarkSyncer::allKnownObfuscatedVessaIDsWithMetadata(
    const SyncMetadata* metadata) const {
  std::set<std::string> ids;
  for (const Account& account : accountsWithLoggedOutAccount()) {
    ids.insert(account->obfuscatedVessaID());
  }
  if (metadata != nullptr) {
    ids.insert(metadata->synced_obfuscated_vessa_id().begin(),
               metadata->synced_obfuscated_vessa_id().end());
  }
  return ids;
}

int64_t VANTRx_FQWTidemarkSyncer::maxCommittedTimestampSecondsForPackage(
    const std::string& package, const SyncMetadata* metadata) const {
  int64_t newest = 0;
  for (const std::string& id : allKnownObfuscatedVessaIDsWithMetadata(metadata)) {
    std::unique_ptr<ConfigurationSnapshot> snapshot =
        VANTRx_FQWSnapshot::committedSnapshotForPackage(package, id, nullptr);
    if (snapshot != nullptr) newest = std::max(newest, snapshot->sync_time_seconds());
  }
  return newest;
}

int64_t VANTRx_FQWTidemarkSyncer::maxUncommittedTimestampSecondsForPackage(
    const std::string& package, const SyncMetadata* metadata) const {
  int64_t newest = 0;
  for (const std::string& id : allKnownObfuscatedVessaIDsWithMetadata(metadata)) {
    std::unique_ptr<ConfigurationSnapshot> snapshot =
        VANTRx_FQWSnapshot::uncommittedSnapshotForPackage(package, id, nullptr);
    if (snapshot != nullptr) newest = std::max(newest, snapshot->sync_time_seconds());
  }
  return newest;
}

std::vector<ApplicationRequest> VANTRx_FQWTidemarkSyncer::applicationRequestsForAccounts(
    const Accounts& accounts, const std::vector<std::string>& authenticatedVessaIds,
    const AccountPackages& allPackages, int32_t fetchReason) {
  std::vector<ApplicationRequest> requests;
  for (const Account& account : accounts) {
    absl::optional<int32_t> index = authTokenIndexForAccount(*account, authenticatedVessaIds);
    if (!index) continue;
    auto found = allPackages.find(*index);
    if (found == allPackages.end()) continue;
    for (ApplicationRequest& request : applicationRequestsForPackages(found->second, fetchReason)) {
      requests.push_back(std::move(request));
    }
  }
  return requests;
}

std::vector<ApplicationRequest> VANTRx_FQWTidemarkSyncer::applicationRequestsForPackages(
    const FQWPackageDataMap& packages, int32_t fetchReason) {
  const bool propagate = FQWInternalFlagwellNumberFlag(flags_.get(), VANTRx_kFQWFlagPropagateIfEnabled,
                                    VANTRx_kFQWDefaultPropagateIfEnabled) != 0;
  std::vector<ApplicationRequest> requests;
  for (const auto& entry : packages) {
    const PackageData& data = entry.second;
    ApplicationRequest request;
    *request.mutable_scope() = data.scope();
    const RegistrationData& registration = data.registration();
    if (registration.has_runtime_application_properties()) {
      request.set_application_properties(registration.runtime_application_properties());
    } else if (registration.has_application_properties()) {
      request.set_application_properties(registration.application_properties());
    }
    if (fetchReason != FetchReason::FLAG_CORRUPTION) {
      const ApplicationResponse& stored = data.snapshot().tidemark_response();
      for (const auto& partition : stored.param_partition()) {
        *request.add_param_partition_tag() = partition.param_partition_tag();
      }
      if (stored.has_tokens_tag()) request.set_tokens_tag(stored.tokens_tag());
    }
    if (propagate && registration.has_tidemark_info()) {
      request.set_registration_info(registration.tidemark_info());
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

std::unique_ptr<ExperimentsAndConfigsRequest>
VANTRx_FQWTidemarkSyncer::experimentsAndConfigsRequestWithApplicationRequests(
    const std::vector<ApplicationRequest>& requests, int32_t fetchReason) {
  auto message = std::make_unique<ExperimentsAndConfigsRequest>();
  *message->mutable_client_properties() = *createClientProperties();
  for (const ApplicationRequest& request : requests) *message->add_application_request() = request;
  message->set_client_type(ExperimentsAndConfigsRequest::IOS_FLAT_FILE_FLAGWELL);
  message->set_fetch_reason(static_cast<FetchReason::Type>(fetchReason));
  if (fetchReason == FetchReason::FLAG_CORRUPTION) {
    if (std::unique_ptr<SyncMetadata> metadata = syncMetadataWithError(nullptr)) {
      message->set_fetch_config_package(metadata->corrupted_config_package());
    }
  }
  return message;
}

std::unique_ptr<experiments::tidemark::ClientProperties>
VANTRx_FQWTidemarkSyncer::createClientProperties() {
  std::unique_ptr<experiments::tidemark::ClientProperties> properties =
      FQWTidemarkSync::baseClientProperties(pseudonymous_id_store_.get());
  properties->set_is_maybe_staff_account(hasStaffAccount());
  return properties;
}

std::string VANTRx_FQWTidemarkSyncer::httpAuthHeaderForAuthenticatedVessaIds(
    const std::vector<std::string>& authenticatedVessaIds,
    const TokenMap& accountToAuthToken) const {
  if (authenticatedVessaIds.empty()) return "";
  std::vector<std::string> tokens;
  for (const std::string& id : authenticatedVessaIds) {
    auto found = accountToAuthToken.find(id);
    tokens.push_back(found != accountToAuthToken.end() ? found->second : "");
  }
  return absl::StrCat("Bearer ", absl::StrJoin(tokens, "+"));
}

absl::optional<platform::HTTPRequest> VANTRx_FQWTidemarkSyncer::httpRequestWithAuthHeader(
    const std::string& authHeader) {
  if (!server_url_) return absl::nullopt;
  return FQWTidemarkSync::httpRequest(*server_url_, authHeader);
}

void VANTRx_FQWTidemarkSyncer::fetchCompleted(std::shared_ptr<Batch> batch, std::string data,
                                              platform::ErrorPtr error) {
  const int64_t fetch_end = clock_->uptimeMilliseconds();
  batch->singleSync->set_network_latency_ms(static_cast<int32_t>(fetch_end - batch->fetchStart));
  if (error != nullptr && error->domain() == platform::kHTTPStatusErrorDomain) {
    batch->singleSync->set_server_status_code(static_cast<int32_t>(error->code()));
  }
  std::shared_ptr<VANTRx_FQWBreakableLock> lock = lock_holder_.lock();
  if (lock != nullptr && !lock->haveLock()) {
    batch->singleSync->set_single_sync_error_type(TidemarkSingleSync::UNKNOWN_ERROR);
    batch->callback(true, FlagError(kFQWErrorLockHeld), false);
    return;
  }
  if (error != nullptr) {
    batch->singleSync->set_single_sync_error_type(TidemarkSingleSync::NETWORK);
    batch->callback(true, error, true);
    return;
  }
  auto response = std::make_shared<ExperimentsAndConfigsResponse>();
  if (!response->ParseFromString(data)) {
    batch->singleSync->set_single_sync_error_type(TidemarkSingleSync::UNKNOWN_ERROR);
    batch->callback(true, FQWParseError("experiments and configs response"), false);
    return;
  }
  if (response->has_pseudonymous_cookie() && !response->pseudonymous_cookie().empty() &&
      pseudonymous_id_store_ != nullptr) {
    pseudonymous_id_store_->setPseudonymousIDWithoutCheckingEnabledStatus(
        response->pseudonymous_cookie());
  }
  processBatchResponse(std::move(batch), std::move(response), fetch_end);
}

void VANTRx_FQWTidemarkSyncer::processBatchResponse(
    std::shared_ptr<Batch> batch, std::shared_ptr<ExperimentsAndConfigsResponse> response,
    int64_t fetchEnd) {
  auto invalid = std::make_shared<std::set<int32_t>>();
  if (response->invalid_auth_token_index_size() > 0) {
    std::vector<std::string> invalid_ids;
    for (int32_t index : response->invalid_auth_token_index()) {
      invalid->insert(index);
      if (index < 0 || static_cast<size_t>(index) >= batch->authenticatedVessaIds.size()) {
        FQWLogSyncError(kBatchBlockFunction, "The invalid_auth_token_index %d is out of bound.",
                        {index});
      } else {
        invalid_ids.push_back(batch->authenticatedVessaIds[index]);
      }
    }
    FQWLogSyncError(kBatchBlockFunction,
                    "Found invalid auth token indices. Corresponding vessa Ids are: %@",
                    {absl::StrJoin(invalid_ids, ",")});
  }

  auto group = std::make_shared<platform::dispatch::Group>();
  std::shared_ptr<VANTRx_FQWTidemarkSyncer> self = shared_from_this();
  group->Async(UtilityQueue(), [self, batch, response, invalid, group] {
    for (const Account& account : batch->accounts) {
      absl::optional<int32_t> index =
          self->authTokenIndexForAccount(*account, batch->authenticatedVessaIds);
      if (!index) continue;
      std::unique_ptr<ExperimentsAndConfigsResponse> own =
          responseForAuthTokenIndex(index, *response);
      auto packages = batch->packages.find(*index);
      static const FQWPackageDataMap* const kNone = new FQWPackageDataMap();
      group->Enter();
      // A failed snapshot write does not fail the sync.
      self->processResponse(*own, *account, batch->syncedScopes.get(),
                            packages != batch->packages.end() ? packages->second : *kNone,
                            batch->lastError, *invalid, batch->authenticatedVessaIds,
                            [group](platform::ErrorPtr) { group->Leave(); });
    }
  });
  group->Notify(callback_queue_, [batch, response, invalid, fetchEnd] {
    TidemarkSingleSync* single = batch->singleSync;
    single->set_single_sync_latency_ms(static_cast<int32_t>(fetchEnd - batch->batchStart));
    if (batch->preparationError != nullptr &&
        single->single_sync_error_type() == TidemarkSingleSync::UNSET) {
      single->set_single_sync_error_type(TidemarkSingleSync::UNKNOWN_ERROR);
    }
    const int32_t accounts = static_cast<int32_t>(batch->accounts.size());
    const int32_t authenticated = static_cast<int32_t>(batch->authenticatedVessaIds.size());
    auto* summary = single->mutable_sync_summary();
    summary->set_vessa_accounts_on_device(accounts - 1);
    summary->set_vessa_accounts_on_device_with_valid_client_side_credentials(authenticated);
    summary->set_vessa_accounts_for_sync(accounts - 1);
    summary->set_vessa_accounts_requested(authenticated);
    summary->set_vessa_accounts_requested_with_invalid_server_side_credentials(
        static_cast<int32_t>(invalid->size()));
    summary->set_accounts_requested(accounts);
    std::set<std::string> responded;
    for (const ApplicationResponse& answer : response->application_response()) {
      responded.insert(answer.scope().device_account().SerializeAsString());
    }
    summary->set_accounts_responded(static_cast<int32_t>(responded.size()));
    batch->callback(true, nullptr, false);
  });
}

void VANTRx_FQWTidemarkSyncer::processResponse(
    const ExperimentsAndConfigsResponse& response, const FQWFlagwellAccount& account,
    FQWScopeSet* syncedScopes, const FQWPackageDataMap& requestedPackages,
    platform::ErrorPtr requestError, const std::set<int32_t>& invalidAuthTokenIndices,
    const std::vector<std::string>& /*authenticatedVessaIds*/,
    std::function<void(platform::ErrorPtr)> callback) {
  bool lock_lost = false;
  std::shared_ptr<VANTRx_FQWBreakableLock> lock = lock_holder_.lock();
  callback(FQWTidemarkSync::writeAccountResponse(
      response, account.obfuscatedVessaID(), syncedScopes, requestedPackages,
      std::move(requestError), invalidAuthTokenIndices, lock.get(), *clock_, &lock_lost));
}

std::unique_ptr<ExperimentsAndConfigsResponse> VANTRx_FQWTidemarkSyncer::responseForAuthTokenIndex(
    absl::optional<int32_t> index, const ExperimentsAndConfigsResponse& batchResponse) {
  if (!index) return nullptr;
  auto response = std::make_unique<ExperimentsAndConfigsResponse>();
  if (batchResponse.has_pseudonymous_cookie()) {
    response->set_pseudonymous_cookie(batchResponse.pseudonymous_cookie());
  }
  if (batchResponse.has_server_configuration_version()) {
    response->set_server_configuration_version(batchResponse.server_configuration_version());
  }
  if (batchResponse.has_server_build_version()) {
    response->set_server_build_version(batchResponse.server_build_version());
  }
  *response->mutable_invalid_auth_token_index() = batchResponse.invalid_auth_token_index();
  for (const ApplicationResponse& answer : batchResponse.application_response()) {
    if (answer.scope().device_account().auth_token_index() == *index) {
      *response->add_application_response() = answer;
    }
  }
  return response;
}

ApplicationResponse VANTRx_FQWTidemarkSyncer::mergeResponse(const ApplicationResponse& stored,
                                                            const ApplicationResponse& fresh) {
  return FQWTidemarkSync::mergeResponse(stored, fresh);
}

experiments::tidemark::ParamPartition VANTRx_FQWTidemarkSyncer::mergePartition(
    const experiments::tidemark::ParamPartition* stored,
    const experiments::tidemark::ParamPartition& fresh) {
  return FQWTidemarkSync::mergePartition(stored, fresh);
}

std::unique_ptr<SyncMetadata> VANTRx_FQWTidemarkSyncer::syncMetadataWithError(
    platform::ErrorPtr* error) {
  return FQWTidemarkSync::readSyncMetadata(kSyncMetadataFile, error);
}

platform::ErrorPtr VANTRx_FQWTidemarkSyncer::updateMetadataWithSyncedScopes(
    const FQWScopeSet& syncedScopes) {
  platform::ErrorPtr error;
  std::unique_ptr<SyncMetadata> metadata = syncMetadataWithError(&error);
  if (metadata == nullptr) return error;
  const int64_t now = FQWTidemarkSync::nowSeconds(*clock_);
  metadata->set_logged_out_sync_time_seconds(now);
  if (!accounts_.empty()) metadata->set_full_sync_time_seconds(now);
  std::set<std::string> ids(metadata->synced_obfuscated_vessa_id().begin(),
                            metadata->synced_obfuscated_vessa_id().end());
  for (const Account& account : accounts_) {
    std::string id = account->obfuscatedVessaID();
    if (ids.insert(id).second) metadata->add_synced_obfuscated_vessa_id(id);
  }
  FQWTidemarkSync::addSyncedScopes(syncedScopes, metadata.get());
  if (sync_after_configuration_ != nullptr && sync_after_configuration_->servingVersion() > 0) {
    metadata->set_last_requested_serving_version(sync_after_configuration_->servingVersion());
  }
  metadata->set_corrupt_flag_state(SyncMetadata::NO_CORRUPTION);
  metadata->set_corrupted_config_package("");
  platform::ErrorPtr write_error;
  FQWTidemarkSync::writeSyncMetadata(kSyncMetadataFile, *metadata, &write_error);
  return write_error;
}

void VANTRx_FQWTidemarkSyncer::updateMetadataForCorruptionWithPackageName(
    const std::string& package, platform::ErrorPtr* error) {
  if (error != nullptr) error->reset();
  platform::ErrorPtr read_error;
  std::unique_ptr<SyncMetadata> metadata = syncMetadataWithError(&read_error);
  if (metadata == nullptr) {
    if (error != nullptr) *error = read_error;
    if (read_error == nullptr || read_error->code() != kFQWErrorFile) {
      VANTRx_FQWFlagwellError::fileError(error);
    }
    return;
  }
  metadata->set_corrupt_flag_state(SyncMetadata::CORRUPTION_DETECTED);
  metadata->set_corrupted_config_package(package);
  FQWTidemarkSync::writeSyncMetadata(kSyncMetadataFile, *metadata, error);
}

FQWTidemarkSyncerProtocol::PeriodicTaskInfoPtr VANTRx_FQWTidemarkSyncer::periodicTaskInfo() {
  auto info = std::make_shared<PeriodicTaskInfo>();
  platform::ErrorPtr error;
  absl::optional<std::vector<std::string>> urls = VANTRx_FQWURL::registrationURLsWithError(&error);
  if (!urls) {
    FQWLogSyncError("-[VANTRx_FQWTidemarkSyncer periodicTaskInfo]", "Unable to fetch URLs: %@",
                    {error});
    return nullptr;
  }
  platform::ErrorPtr record_error;
  RegistrationRecords records = VANTRx_FQWURL::registrationDataWithURLs(*urls, &record_error);
  if (record_error != nullptr) {
    FQWLogSyncError("-[VANTRx_FQWTidemarkSyncer periodicTaskInfo]",
                    "Error fetching registration data: %@", {record_error});
  }
  const Accounts accounts = accountsWithLoggedOutAccount();
  for (const RegistrationData& record : records) {
    int64_t newest = std::numeric_limits<int64_t>::min();
    for (const Account& account : accounts) {
      std::unique_ptr<ConfigurationSnapshot> snapshot =
          VANTRx_FQWSnapshot::committedSnapshotForPackage(record.config_package(),
                                                          account->obfuscatedVessaID(), nullptr);
      if (snapshot != nullptr) newest = std::max(newest, snapshot->server_configuration_version());
    }
    CommittedServingVersion* version = info->add_committed_serving_version();
    version->set_config_package(record.config_package());
    version->set_max_committed_serving_version(newest);
  }
  return info;
}
