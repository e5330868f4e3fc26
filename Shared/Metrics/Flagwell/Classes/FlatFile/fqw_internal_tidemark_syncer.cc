#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_internal_tidemark_syncer.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_breakable_lock.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flagwell_logged_out_account.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell_log_events.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "platform/http_fetcher/http_fetcher.h"

using experiments::flagwell::ios::ConfigurationSnapshot;
using experiments::flagwell::ios::PackageData;
using experiments::flagwell::ios::RegistrationData;
using experiments::flagwell::ios::SyncMetadata;
using experiments::flagwell::logging::TidemarkSingleSync;
using experiments::flagwell::logging::TidemarkSyncInfo;
using experiments::tidemark::ApplicationRequest;
using experiments::tidemark::ExperimentsAndConfigsRequest;
using experiments::tidemark::ExperimentsAndConfigsResponse;
using experiments::tidemark::FetchReason;

namespace {

constexpr char kInternalSyncMetadataFile[] = "sync_metadata_internal";

platform::ErrorPtr LockLostError() {
  platform::ErrorPtr error;
  VANTRx_FQWFlagwellError::error(&error, kFQWErrorLockHeld);
  return error;
}

}  // namespace

std::shared_ptr<VANTRx_FQWInternalTidemarkSyncer>
VANTRx_FQWInternalTidemarkSyncer::initWithOverrideServerURL(
    absl::optional<std::string> /*overrideServerURL*/, bool allowHTTP,
    std::shared_ptr<TQHClockProtocol> clock,
    std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore, bool debugForceSyncs,
    std::shared_ptr<platform::dispatch::Queue> callbackQueue,
    std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService) {
  std::shared_ptr<VANTRx_FQWInternalTidemarkSyncer> syncer(new VANTRx_FQWInternalTidemarkSyncer());
  syncer->server_url_ = FQWTidemarkSync::endpointURL(&syncer->server_url_error_);
  syncer->allow_http_ = allowHTTP;
  syncer->clock_ = std::move(clock);
  syncer->pseudonymous_id_store_ = std::move(pseudonymousIDStore);
  syncer->debug_force_syncs_ = debugForceSyncs;
  syncer->callback_queue_ = std::move(callbackQueue);
  syncer->session_fetcher_service_ = std::move(sessionFetcherService);
  return syncer;
}

bool VANTRx_FQWInternalTidemarkSyncer::holdsLock() const {
  return lock_holder_.lock() != nullptr;
}

void VANTRx_FQWInternalTidemarkSyncer::syncWithCallback(SyncCallback callback) {
  const int32_t reason = lock_holder_.beginSync(
      session_fetcher_service_ != nullptr ? server_url_ : absl::optional<std::string>(),
      server_url_error_,
      clock_.get(), [this](platform::ErrorPtr* error) { return fetchReason(error); }, callback);
  if (reason == FetchReason::UNSPECIFIED) return;
  auto sync_info = std::make_shared<TidemarkSyncInfo>();
  auto synced_scopes = std::make_shared<FQWScopeSet>();
  std::shared_ptr<VANTRx_FQWInternalTidemarkSyncer> self = shared_from_this();
  syncHoldingLockWithSyncedScopes(
      synced_scopes, reason,
      [self, sync_info, synced_scopes, callback](platform::ErrorPtr error, bool aborted,
                                                 SingleSyncPtr single) {
        if (error != nullptr && single->single_sync_error_type() == TidemarkSingleSync::UNSET) {
          single->set_single_sync_error_type(TidemarkSingleSync::UNKNOWN_ERROR);
        }
        *sync_info->add_single_sync() = *single;
        platform::ErrorPtr metadata_error;
        if (!aborted) metadata_error = self->updateMetadataWithSyncedScopes(*synced_scopes);
        self->lock_holder_.unlockAndClear();
        callback(true, metadata_error != nullptr ? metadata_error : error, aborted, sync_info,
                 nullptr);
      });
}

int32_t VANTRx_FQWInternalTidemarkSyncer::fetchReason(platform::ErrorPtr* error) {
  std::unique_ptr<SyncMetadata> metadata = syncMetadataWithError(error);
  if (metadata == nullptr) return FetchReason::UNSPECIFIED;
  absl::optional<std::vector<std::string>> urls = VANTRx_FQWURL::registrationURLsWithError(error);
  std::vector<RegistrationData> records =
      flagwellRegistrationDataWithURLs(urls ? *urls : std::vector<std::string>(), nullptr);
  std::set<std::string> synced_packages;
  for (const auto& scope : metadata->synced_scope()) synced_packages.insert(scope.config_package());
  for (const RegistrationData& record : records) {
    if (synced_packages.count(record.config_package()) == 0) return FetchReason::NEW_APPLICATION;
  }
  return FQWTidemarkSync::isPeriodicSyncDue(*metadata, false, *clock_) ? FetchReason::PERIODIC
                                                                       : FetchReason::UNSPECIFIED;
}

std::vector<RegistrationData> VANTRx_FQWInternalTidemarkSyncer::flagwellRegistrationDataWithURLs(
    const std::vector<std::string>& urls, platform::ErrorPtr* error) {
  std::vector<RegistrationData> own;
  for (RegistrationData& record : VANTRx_FQWURL::registrationDataWithURLs(urls, error)) {
    if (VANTRx_FQWFlagwellUtil::fqw_isFlagwellPackage(record.config_package())) {
      own.push_back(std::move(record));
    }
  }
  return own;
}

void VANTRx_FQWInternalTidemarkSyncer::syncHoldingLockWithSyncedScopes(
    std::shared_ptr<FQWScopeSet> syncedScopes, int32_t fetchReason, RequestCompletion callback) {
  VANTRx_FQWFlagwellLoggedOutAccount account;
  auto single = std::make_shared<TidemarkSingleSync>();
  platform::ErrorPtr error;
  absl::optional<std::vector<std::string>> urls = VANTRx_FQWURL::registrationURLsWithError(&error);
  if (!urls) {
    single->set_single_sync_error_type(TidemarkSingleSync::URL_INVALID);
    callback(error, false, single);
    return;
  }
  platform::ErrorPtr last_error;
  std::vector<RegistrationData> records = flagwellRegistrationDataWithURLs(*urls, &last_error);
  auto packages = std::make_shared<FQWPackageDataMap>();
  for (const RegistrationData& record : records) {
    platform::ErrorPtr snapshot_error;
    std::unique_ptr<ConfigurationSnapshot> snapshot =
        VANTRx_FQWSnapshot::uncommittedSnapshotForPackage(record.config_package(), "",
                                                          &snapshot_error);
    if (snapshot == nullptr) {
      FQWLogSyncError(
          "-[VANTRx_FQWInternalTidemarkSyncer syncHoldingLockWithSyncedScopes:fetchReason:"
          "callback:]",
          "Corrupt Flagwell snapshot: %@", {snapshot_error});
      last_error = snapshot_error;
      snapshot = std::make_unique<ConfigurationSnapshot>();
      snapshot->set_obfuscated_vessa_id("");
    }
    PackageData data;
    data.mutable_scope()->set_config_package(record.config_package());
    data.mutable_scope()->set_version_code(record.version_code());
    if (record.has_baseline_cl()) data.mutable_scope()->set_baseline_cl(record.baseline_cl());
    *data.mutable_registration() = record;
    *data.mutable_snapshot() = std::move(*snapshot);
    (*packages)[FQWTidemarkSync::scopeKey(data)] = std::move(data);
  }

  ExperimentsAndConfigsRequest message;
  *message.mutable_client_properties() = *createClientProperties(account);
  for (const auto& entry : *packages) {
    ApplicationRequest* request = message.add_application_request();
    *request->mutable_scope() = entry.second.scope();
    const RegistrationData& registration = entry.second.registration();
    if (registration.has_runtime_application_properties()) {
      request->set_application_properties(registration.runtime_application_properties());
    } else if (registration.has_application_properties()) {
      request->set_application_properties(registration.application_properties());
    }
  }
  message.set_client_type(ExperimentsAndConfigsRequest::IOS_INTERNAL_FLAGWELL);
  message.set_fetch_reason(static_cast<FetchReason::Type>(fetchReason));

  std::shared_ptr<VANTRx_FQWInternalTidemarkSyncer> self = shared_from_this();
  platform::ErrorPtr compression_error;
  if (!FQWTidemarkSync::beginFetch(
          session_fetcher_service_.get(), FQWTidemarkSync::httpRequest(*server_url_, ""),
          message.SerializeAsString(), callback_queue_,
          [self, single, syncedScopes, packages, last_error, callback](
              std::string data, platform::ErrorPtr fetch_error) {
            self->fetchCompleted(single, syncedScopes, packages, last_error, callback,
                                 std::move(data), std::move(fetch_error));
          },
          &compression_error)) {
    callback(compression_error, false, single);
  }
}

void VANTRx_FQWInternalTidemarkSyncer::fetchCompleted(
    SingleSyncPtr single, std::shared_ptr<FQWScopeSet> syncedScopes,
    std::shared_ptr<FQWPackageDataMap> packages, platform::ErrorPtr lastError,
    RequestCompletion callback, std::string data, platform::ErrorPtr error) {
  if (error != nullptr && error->domain() == platform::kURLTransportErrorDomain) {
    switch (error->code()) {
      case -1011:
        single->set_single_sync_error_type(TidemarkSingleSync::SERVER_ERROR);
        break;
      case platform::kURLErrorBadURL:
        single->set_single_sync_error_type(TidemarkSingleSync::URL_INVALID);
        break;
      case platform::kURLErrorNotConnectedToInternet:
        single->set_single_sync_error_type(TidemarkSingleSync::NETWORK);
        break;
      default:
        break;
    }
  } else if (error != nullptr && error->domain() == platform::kHTTPStatusErrorDomain) {
    single->set_server_status_code(static_cast<int32_t>(error->code()));
  }
  std::shared_ptr<VANTRx_FQWBreakableLock> lock = lock_holder_.lock();
  if (lock != nullptr && !lock->haveLock()) {
    callback(LockLostError(), true, single);
    return;
  }
  if (error != nullptr) {
    callback(error, isNoInternetError(error), single);
    return;
  }
  ExperimentsAndConfigsResponse response;
  if (!response.ParseFromString(data)) {
    callback(FQWParseError("experiments and configs response"), false, single);
    return;
  }
  if (response.has_pseudonymous_cookie() && !response.pseudonymous_cookie().empty() &&
      pseudonymous_id_store_ != nullptr) {
    pseudonymous_id_store_->setPseudonymousIDWithoutCheckingEnabledStatus(
        response.pseudonymous_cookie());
  }
  VANTRx_FQWFlagwellLoggedOutAccount account;
  processResponse(response, account, syncedScopes.get(), *packages, std::move(lastError),
                  [single, callback](platform::ErrorPtr result, bool aborted) {
                    callback(std::move(result), aborted, single);
                  });
}

void VANTRx_FQWInternalTidemarkSyncer::processResponse(
    const ExperimentsAndConfigsResponse& response, const FQWFlagwellAccount& account,
    FQWScopeSet* syncedScopes, const FQWPackageDataMap& requestedPackages,
    platform::ErrorPtr requestError, ResponseCompletion callback) {
  bool lock_lost = false;
  std::shared_ptr<VANTRx_FQWBreakableLock> lock = lock_holder_.lock();
  platform::ErrorPtr result = FQWTidemarkSync::writeAccountResponse(
      response, account.obfuscatedVessaID(), syncedScopes, requestedPackages,
      std::move(requestError), {}, lock.get(), *clock_, &lock_lost);
  callback(std::move(result), lock_lost);
}

std::unique_ptr<experiments::tidemark::ClientProperties>
VANTRx_FQWInternalTidemarkSyncer::createClientProperties(const FQWFlagwellAccount& account) {
  std::unique_ptr<experiments::tidemark::ClientProperties> properties =
      FQWTidemarkSync::baseClientProperties(pseudonymous_id_store_.get());
  properties->set_user_id(account.obfuscatedVessaID().empty() ? 0 : 1);
  properties->set_is_maybe_staff_account(FQWTidemarkSync::isStaffDomain(account.domain()));
  return properties;
}

std::unique_ptr<SyncMetadata> VANTRx_FQWInternalTidemarkSyncer::syncMetadataWithError(
    platform::ErrorPtr* error) {
  return FQWTidemarkSync::readSyncMetadata(kInternalSyncMetadataFile, error);
}

platform::ErrorPtr VANTRx_FQWInternalTidemarkSyncer::updateMetadataWithSyncedScopes(
    const FQWScopeSet& syncedScopes) {
  platform::ErrorPtr error;
  std::unique_ptr<SyncMetadata> metadata = syncMetadataWithError(&error);
  if (metadata == nullptr) return error;
  metadata->set_logged_out_sync_time_seconds(FQWTidemarkSync::nowSeconds(*clock_));
  FQWTidemarkSync::addSyncedScopes(syncedScopes, metadata.get());
  platform::ErrorPtr write_error;
  FQWTidemarkSync::writeSyncMetadata(kInternalSyncMetadataFile, *metadata, &write_error);
  return write_error;
}

experiments::tidemark::ApplicationResponse VANTRx_FQWInternalTidemarkSyncer::mergeResponse(
    const experiments::tidemark::ApplicationResponse& stored,
    const experiments::tidemark::ApplicationResponse& fresh) {
  return FQWTidemarkSync::mergeResponse(stored, fresh);
}

experiments::tidemark::ParamPartition VANTRx_FQWInternalTidemarkSyncer::mergePartition(
    const experiments::tidemark::ParamPartition* stored,
    const experiments::tidemark::ParamPartition& fresh) {
  return FQWTidemarkSync::mergePartition(stored, fresh);
}
