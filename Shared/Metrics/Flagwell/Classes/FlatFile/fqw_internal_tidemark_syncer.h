// The sync of the flag library's own packages for the signed-out user, run
// before every sync of the accounts so that the library's own settings are
// fresh. Same lock, messages, snapshot files and merge rules as the account
// sync; its own metadata file, "sync_metadata_internal".
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_INTERNAL_TIDEMARK_SYNCER_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_INTERNAL_TIDEMARK_SYNCER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync.h"

class FQWFlagwellAccount;
class TQHClockProtocol;
namespace experiments {
namespace flagwell {
namespace ios {
class RegistrationData;
}  // namespace ios
namespace logging {
class TidemarkSingleSync;
}  // namespace logging
}  // namespace flagwell
}  // namespace experiments

class VANTRx_FQWInternalTidemarkSyncer final
    : public FQWTidemarkSyncerProtocol,
      public std::enable_shared_from_this<VANTRx_FQWInternalTidemarkSyncer> {
 public:
  using SyncMetadata = experiments::flagwell::ios::SyncMetadata;
  using SingleSyncPtr = std::shared_ptr<experiments::flagwell::logging::TidemarkSingleSync>;
  // (error, aborted, the single sync).
  using RequestCompletion = std::function<void(platform::ErrorPtr, bool, SingleSyncPtr)>;
  // (error, aborted).
  using ResponseCompletion = std::function<void(platform::ErrorPtr, bool)>;

  // The override URL is ignored: the endpoint is the configured server's.
  // The fetch completes on `callbackQueue`.
  static std::shared_ptr<VANTRx_FQWInternalTidemarkSyncer> initWithOverrideServerURL(
      absl::optional<std::string> overrideServerURL, bool allowHTTP,
      std::shared_ptr<TQHClockProtocol> clock,
      std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore, bool debugForceSyncs,
      std::shared_ptr<platform::dispatch::Queue> callbackQueue,
      std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService);

  // With no flag server configured it calls back (false, none, false)
  // before touching anything.
  void syncWithCallback(SyncCallback callback) override;
  bool isInternalTidemarkSyncer() const override { return true; }
  std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> syncAfterConfiguration()
      const override {
    return nullptr;
  }

  // 0, 1 or 6.
  int32_t fetchReason(platform::ErrorPtr* error);
  // The records of the flag library's own packages, in file order.
  std::vector<experiments::flagwell::ios::RegistrationData> flagwellRegistrationDataWithURLs(
      const std::vector<std::string>& urls, platform::ErrorPtr* error);
  void syncHoldingLockWithSyncedScopes(std::shared_ptr<FQWScopeSet> syncedScopes,
                                       int32_t fetchReason, RequestCompletion callback);
  void processResponse(const experiments::tidemark::ExperimentsAndConfigsResponse& response,
                       const FQWFlagwellAccount& account, FQWScopeSet* syncedScopes,
                       const FQWPackageDataMap& requestedPackages,
                       platform::ErrorPtr requestError, ResponseCompletion callback);
  std::unique_ptr<experiments::tidemark::ClientProperties> createClientProperties(
      const FQWFlagwellAccount& account);
  static experiments::tidemark::ApplicationResponse mergeResponse(
      const experiments::tidemark::ApplicationResponse& stored,
      const experiments::tidemark::ApplicationResponse& fresh);
  static experiments::tidemark::ParamPartition mergePartition(
      const experiments::tidemark::ParamPartition* stored,
      const experiments::tidemark::ParamPartition& fresh);
  platform::ErrorPtr updateMetadataWithSyncedScopes(const FQWScopeSet& syncedScopes);
  static bool isNoInternetError(const platform::ErrorPtr& error) {
    return FQWTidemarkSync::isNoInternetError(error);
  }
  static std::unique_ptr<SyncMetadata> syncMetadataWithError(platform::ErrorPtr* error);

  bool holdsLock() const;

  // The fetch's completion: classifies a failure, checks the lock, parses
  // and writes the response.
  void fetchCompleted(SingleSyncPtr singleSync, std::shared_ptr<FQWScopeSet> syncedScopes,
                      std::shared_ptr<FQWPackageDataMap> packages, platform::ErrorPtr lastError,
                      RequestCompletion callback, std::string data, platform::ErrorPtr error);

 private:
  VANTRx_FQWInternalTidemarkSyncer() = default;

  absl::optional<std::string> server_url_;
  platform::ErrorPtr server_url_error_;
  bool allow_http_ = false;
  std::shared_ptr<TQHClockProtocol> clock_;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymous_id_store_;
  std::shared_ptr<platform::dispatch::Queue> callback_queue_;
  std::shared_ptr<platform::HTTPFetcherService> session_fetcher_service_;
  bool debug_force_syncs_ = false;

  FQWSyncLockHolder lock_holder_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_INTERNAL_TIDEMARK_SYNCER_H_
