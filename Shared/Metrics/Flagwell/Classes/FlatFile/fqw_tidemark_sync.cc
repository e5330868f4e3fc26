#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync.h"

#include <unordered_map>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_breakable_lock.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_client_info_maker.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/flags/flag.h"
#include "google/protobuf/unknown_field_set.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/strip.h"
#include "platform/file_manager/file_manager.h"
#include "platform/gzip/gzip.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/toolbox_log/toolbox_logger.h"

ABSL_FLAG(std::string, flagwell_server, "",
          "Base address of the flag server: https, or http for a loopback host; "
          "empty turns flag syncs off");
ABSL_FLAG(std::string, flagwell_staff_email_domain, "",
          "E-mail domain of the maker's staff accounts; empty: none");

using experiments::flagwell::ios::ConfigurationSnapshot;
using experiments::flagwell::ios::CrossExperimentTokens;
using experiments::flagwell::ios::GlobalData;
using experiments::flagwell::ios::PackageData;
using experiments::flagwell::ios::SyncMetadata;
using experiments::tidemark::ApplicationResponse;
using experiments::tidemark::ClientProperties;
using experiments::tidemark::ExperimentsAndConfigsResponse;
using experiments::tidemark::Param;
using experiments::tidemark::ParamPartition;

namespace {

constexpr int64_t kPollIntervalSeconds = 14400;

// Fresh sync facts of a snapshot about to be written.
void StampSnapshot(const std::string& accountID, int64_t serverConfigurationVersion,
                   int64_t now, ConfigurationSnapshot* snapshot) {
  snapshot->set_obfuscated_vessa_id(accountID);
  snapshot->set_snapshot_token(VANTRx_FQWFlagwellUtil::fqw_uuid());
  snapshot->set_server_configuration_version(serverConfigurationVersion);
  snapshot->set_sync_time_seconds(now);
}

// Answers the write's error, or null.
platform::ErrorPtr WriteSnapshot(const std::string& package, const std::string& accountID,
                                 const ConfigurationSnapshot& snapshot,
                                 const absl::optional<std::string>& path,
                                 platform::ErrorPtr resolveError) {
  if (!path) return resolveError;
  platform::ErrorPtr error;
  if (!platform::FileManager::WriteFileAtomically(*path, snapshot.SerializeAsString(),
                                                  &error)) {
    VANTRx_FQWFlagwellError::fileError(&error);
    return error;
  }
  return nullptr;
}

// Whether the unknown fields hold `field`: a closed enum keeps a number it
// does not know there, and the field then reads as its default.
bool HasUnknownField(const google::protobuf::UnknownFieldSet& unknown, int field) {
  for (int i = 0; i < unknown.field_count(); ++i) {
    if (unknown.field(i).number() == field) return true;
  }
  return false;
}

bool LockLost(VANTRx_FQWBreakableLock* lock) {
  return lock != nullptr && !lock->haveLock();
}

}  // namespace

int32_t FQWSyncLockHolder::beginSync(
    const absl::optional<std::string>& serverURL, const platform::ErrorPtr& serverURLError,
    const KZPClock* clock, const std::function<int32_t(platform::ErrorPtr*)>& fetchReason,
    const FQWTidemarkSyncerProtocol::SyncCallback& callback) {
  // Nothing is read, locked or sent without a flag server.
  if (!serverURL || clock == nullptr) {
    callback(false, serverURLError, false, nullptr, nullptr);
    return 0;
  }
  platform::ErrorPtr error;
  int32_t reason = fetchReason(&error);
  if (reason == 0) {
    callback(false, error, false, nullptr, nullptr);
    return 0;
  }
  platform::ErrorPtr lock_error;
  absl::optional<std::string> file = VANTRx_FQWURL::syncerLockFile(&lock_error);
  if (!file) {
    callback(false, lock_error, false, nullptr, nullptr);
    return 0;
  }
  auto lock = std::make_shared<VANTRx_FQWBreakableLock>(*file, clock);
  {
    absl::MutexLock guard(&mutex_);
    lock_ = lock;
  }
  if (!lock->lockWithError(&lock_error)) {
    {
      absl::MutexLock guard(&mutex_);
      lock_.reset();
    }
    callback(false, lock_error, false, nullptr, nullptr);
    return 0;
  }
  platform::ErrorPtr second_error;
  reason = fetchReason(&second_error);
  if (reason == 0) {
    unlockAndClear();
    callback(false, second_error, false, nullptr, nullptr);
  }
  return reason;
}

std::shared_ptr<VANTRx_FQWBreakableLock> FQWSyncLockHolder::lock() const {
  absl::MutexLock guard(&mutex_);
  return lock_;
}

void FQWSyncLockHolder::unlockAndClear() {
  std::shared_ptr<VANTRx_FQWBreakableLock> held;
  {
    absl::MutexLock guard(&mutex_);
    held.swap(lock_);
  }
  if (held != nullptr) held->unlock();
}

void FQWLogSyncError(const char* function, absl::string_view format,
                     std::initializer_list<platform::LogArgument> arguments) {
  platform::ToolboxLogger::SharedLogger()->LogError(
      function, platform::FormatLogString(
                    format, absl::MakeConstSpan(arguments.begin(), arguments.size())));
}

absl::optional<std::string> FQWTidemarkSync::endpointURL(platform::ErrorPtr* error) {
  std::string base = absl::GetFlag(FLAGS_flagwell_server);
  if (base.empty()) return absl::nullopt;
  absl::string_view trimmed = base;
  while (absl::ConsumeSuffix(&trimmed, "/")) {
  }
  std::string url = absl::StrCat(trimmed, kFQWTidemarkEndpointPath);
  absl::string_view host = trimmed;
  bool bare_origin = (absl::ConsumePrefix(&host, "https://") ||
                      absl::ConsumePrefix(&host, "http://")) &&
                     !host.empty() && host.find_first_of("/?#@") == absl::string_view::npos;
  if (!bare_origin || !platform::IsPermittedFetchURL(url)) {
    if (error != nullptr) {
      *error = platform::Error::WithDescription(platform::kURLTransportErrorDomain,
                                                platform::kURLErrorBadURL,
                                                "The flag server setting is not usable");
    }
    return absl::nullopt;
  }
  return url;
}

bool FQWTidemarkSync::isStaffDomain(absl::string_view domain) {
  std::string staff = absl::GetFlag(FLAGS_flagwell_staff_email_domain);
  return !staff.empty() && domain == staff;
}

std::unique_ptr<SyncMetadata> FQWTidemarkSync::readSyncMetadata(absl::string_view fileName,
                                                                platform::ErrorPtr* error) {
  absl::optional<std::string> path =
      VANTRx_FQWURL::sharedSubDirectoryWithName(kFQWUncommittedDirectory, fileName, error);
  if (!path) return nullptr;
  auto metadata = std::make_unique<SyncMetadata>();
  if (!platform::FileManager::FileExists(*path)) return metadata;
  std::string bytes;
  platform::ErrorPtr read_error;
  if (!platform::FileManager::ReadFile(*path, &bytes, &read_error)) {
    if (error != nullptr) *error = read_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return nullptr;
  }
  // A corrupt file counts as absent.
  if (!metadata->ParseFromString(bytes)) metadata->Clear();
  return metadata;
}

bool FQWTidemarkSync::writeSyncMetadata(absl::string_view fileName,
                                        const SyncMetadata& metadata,
                                        platform::ErrorPtr* error) {
  return VANTRx_FQWURL::writeDataSharedDirectory(metadata.SerializeAsString(),
                                                 kFQWUncommittedDirectory, fileName, error);
}

void FQWTidemarkSync::addSyncedScopes(const FQWScopeSet& scopes, SyncMetadata* metadata) {
  FQWScopeSet present;
  for (const auto& scope : metadata->synced_scope()) present.insert(scope.SerializeAsString());
  for (const FQWScopeKey& key : scopes) {
    if (!present.insert(key).second) continue;
    metadata->add_synced_scope()->ParseFromString(key);
  }
}

bool FQWTidemarkSync::isPeriodicSyncDue(const SyncMetadata& metadata, bool loggedIn,
                                        const KZPClock& clock) {
  bool has_last = loggedIn ? metadata.has_full_sync_time_seconds()
                           : metadata.has_logged_out_sync_time_seconds();
  if (!has_last) return true;
  int64_t last = loggedIn ? metadata.full_sync_time_seconds()
                          : metadata.logged_out_sync_time_seconds();
  int64_t now = nowSeconds(clock);
  // Compared without overflow for any stored value.
  return last > now || now - last > kPollIntervalSeconds;
}

ApplicationResponse FQWTidemarkSync::mergeResponse(const ApplicationResponse& stored,
                                                   const ApplicationResponse& fresh) {
  std::unordered_map<int64_t, ParamPartition> partitions;
  for (const ParamPartition& partition : stored.param_partition()) {
    partitions[partition.param_partition_tag().id()] = partition;
  }
  for (const ParamPartition& partition : fresh.param_partition()) {
    int64_t id = partition.param_partition_tag().id();
    if (!partition.has_update_type() &&
        HasUnknownField(partition.unknown_fields(), ParamPartition::kUpdateTypeFieldNumber)) {
      continue;  // An update type of a later protocol.
    }
    switch (partition.update_type()) {
      case ParamPartition::DELETE:
        partitions.erase(id);
        break;
      case ParamPartition::PATCH: {
        auto found = partitions.find(id);
        ParamPartition merged =
            mergePartition(found == partitions.end() ? nullptr : &found->second, partition);
        partitions[id] = std::move(merged);
        break;
      }
      case ParamPartition::REPLACE:
        partitions[id] = partition;
        break;
      default:
        break;
    }
  }
  ApplicationResponse merged =
      stored.has_tokens_tag() && !fresh.has_tokens_tag() ? stored : fresh;
  merged.clear_param_partition();
  for (auto& entry : partitions) *merged.add_param_partition() = std::move(entry.second);
  return merged;
}

ParamPartition FQWTidemarkSync::mergePartition(const ParamPartition* stored,
                                               const ParamPartition& fresh) {
  std::unordered_map<std::string, Param> params;
  if (stored != nullptr) {
    for (const Param& param : stored->param()) params[param.name()] = param;
  }
  for (const Param& param : fresh.param()) {
    if (param.deleted()) {
      params.erase(param.name());
    } else {
      params[param.name()] = param;
    }
  }
  ParamPartition merged;
  if (fresh.has_param_partition_tag()) {
    *merged.mutable_param_partition_tag() = fresh.param_partition_tag();
  }
  for (auto& entry : params) *merged.add_param() = std::move(entry.second);
  return merged;
}

platform::ErrorPtr FQWTidemarkSync::writeAccountResponse(
    const ExperimentsAndConfigsResponse& response, const std::string& accountID,
    FQWScopeSet* syncedScopes, const FQWPackageDataMap& requestedPackages,
    platform::ErrorPtr requestError, const std::set<int32_t>& invalidAuthTokenIndices,
    VANTRx_FQWBreakableLock* lock, const KZPClock& clock, bool* lockLost) {
  *lockLost = false;
  FQWPackageDataMap remaining = requestedPackages;
  platform::ErrorPtr result = std::move(requestError);

  // Sending package -> receiving package -> tokens.
  std::map<std::string, google::protobuf::Map<std::string, CrossExperimentTokens>> cross;
  for (const ApplicationResponse& answer : response.application_response()) {
    const std::string& to = answer.scope().config_package();
    for (const auto& descriptor : answer.cross_app_descriptor()) {
      const std::string& from = descriptor.from_scope().config_package();
      CrossExperimentTokens& tokens = cross[from][to];
      if (!tokens.has_from_config_package()) {
        tokens.set_from_config_package(from);
        tokens.set_from_obfuscated_vessa_id(accountID);
        tokens.set_to_config_package(to);
      }
      auto* token = tokens.add_token();
      token->set_experiment_token(descriptor.experiment_token());
      token->set_provenance(descriptor.provenance());
    }
  }

  const int64_t now = nowSeconds(clock);
  for (const ApplicationResponse& answer : response.application_response()) {
    auto found = remaining.find(answer.scope().SerializeAsString());
    if (found == remaining.end()) continue;
    PackageData data = std::move(found->second);
    remaining.erase(found);
    syncedScopes->insert(data.scope().SerializeAsString());

    ConfigurationSnapshot* snapshot = data.mutable_snapshot();
    *snapshot->mutable_tidemark_response() =
        mergeResponse(snapshot->tidemark_response(), answer);
    const std::string& package = data.scope().config_package();
    auto tokens = cross.find(package);
    if (tokens == cross.end()) {
      snapshot->clear_cross_tokens();
    } else {
      *snapshot->mutable_cross_tokens() = tokens->second;
    }
    StampSnapshot(accountID, response.server_configuration_version(), now, snapshot);
    snapshot->set_flags_hash(VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(*snapshot));
    if (LockLost(lock)) {
      *lockLost = true;
      platform::ErrorPtr lost;
      VANTRx_FQWFlagwellError::error(&lost, kFQWErrorLockHeld);
      return lost;
    }
    platform::ErrorPtr resolve_error;
    absl::optional<std::string> path =
        VANTRx_FQWURL::uncommittedURLForPackage(package, accountID, &resolve_error);
    if (platform::ErrorPtr write_error =
            WriteSnapshot(package, accountID, *snapshot, path, resolve_error)) {
      result = write_error;
    }
  }

  // Unanswered packages are unchanged on the server: fresh sync facts only.
  for (auto& entry : remaining) {
    PackageData& data = entry.second;
    if (data.scope().has_device_account() &&
        invalidAuthTokenIndices.count(data.scope().device_account().auth_token_index()) != 0) {
      continue;
    }
    syncedScopes->insert(entry.first);
    const std::string& package = data.scope().config_package();
    StampSnapshot(accountID, response.server_configuration_version(), now,
                  data.mutable_snapshot());
    platform::ErrorPtr resolve_error;
    absl::optional<std::string> path =
        VANTRx_FQWURL::uncommittedURLForPackage(package, accountID, &resolve_error);
    if (LockLost(lock)) {
      *lockLost = true;
      platform::ErrorPtr lost;
      VANTRx_FQWFlagwellError::error(&lost, kFQWErrorLockHeld);
      return lost;
    }
    if (platform::ErrorPtr write_error =
            WriteSnapshot(package, accountID, data.snapshot(), path, resolve_error)) {
      result = write_error;
    }
  }
  return result;
}

std::unique_ptr<ClientProperties> FQWTidemarkSync::baseClientProperties(
    VANTRx_KZPPseudonymousIDStore* pseudonymousIDStore) {
  auto properties = std::make_unique<ClientProperties>();
  if (pseudonymousIDStore != nullptr) {
    if (absl::optional<std::string> cookie =
            pseudonymousIDStore->pseudonymousIDWithoutCheckingEnabledStatus()) {
      properties->set_pseudonymous_cookie(*cookie);
    }
  }
  VANTRx_TQHClientInfoMaker maker;
  if (std::unique_ptr<tallyhub::wire::ClientInfo> info = maker.makeClientInfo(false)) {
    *properties->mutable_client_info() = *info;
  }
  absl::optional<std::string> global =
      VANTRx_FQWURL::sharedSubDirectoryWithName(kFQWGlobalDirectory, "data", nullptr);
  std::string bytes;
  GlobalData data;
  if (global && platform::FileManager::ReadFile(*global, &bytes, nullptr) &&
      data.ParseFromString(bytes) && data.has_dogfood_token()) {
    properties->set_dogfood_token(data.dogfood_token());
  }
  return properties;
}

platform::HTTPRequest FQWTidemarkSync::httpRequest(const std::string& url,
                                                   const std::string& authorization) {
  platform::HTTPRequest request;
  request.url = url;
  request.headers["Content-Type"] = "application/x-protobuf";
  request.headers["Content-Encoding"] = "gzip";
  std::unique_ptr<ConfigurationSnapshot> own = VANTRx_FQWSnapshot::committedSnapshotForPackage(
      VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName(), "", nullptr);
  if (own != nullptr && !own->tidemark_response().server_trigger_token().empty()) {
    request.headers["X-SERVER-TOKEN"] = own->tidemark_response().server_trigger_token();
  }
  if (!authorization.empty()) request.headers["Authorization"] = authorization;
  request.method = "POST";
  return request;
}

bool FQWTidemarkSync::beginFetch(
    platform::HTTPFetcherService* service, platform::HTTPRequest request,
    const std::string& body, std::shared_ptr<platform::dispatch::Queue> callbackQueue,
    std::function<void(std::string data, platform::ErrorPtr error)> completion,
    platform::ErrorPtr* error) {
  absl::optional<std::string> packed = platform::GzipCompress(body, error);
  if (!packed) return false;
  request.body = std::move(*packed);
  std::shared_ptr<platform::HTTPFetcher> fetcher = service->FetcherWithRequest(std::move(request));
  fetcher->set_callback_queue(std::move(callbackQueue));
  // The fetcher keeps itself alive until its completion has run.
  fetcher->BeginFetch(std::move(completion));
  return true;
}

bool FQWTidemarkSync::isNoInternetError(const platform::ErrorPtr& error) {
  return error != nullptr && error->domain() == platform::kURLTransportErrorDomain &&
         error->code() == platform::kURLErrorNotConnectedToInternet;
}

int64_t FQWTidemarkSync::nowSeconds(const KZPClock& clock) {
  return absl::ToUnixSeconds(clock.now());
}

FQWScopeKey FQWTidemarkSync::scopeKey(const PackageData& data) {
  return data.scope().SerializeAsString();
}
