// What both flag syncers share: the syncer interface the store runs, the
// flag server setting, the sync metadata files, the merge of server answers
// into stored snapshots, and the HTTP request with its gzip body.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNC_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNC_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"
#include "platform/toolbox_log/log_arguments.h"

class KZPClock;
class VANTRx_FQWBreakableLock;
class VANTRx_FQWFlagwellSyncAfterConfiguration;
class VANTRx_KZPPseudonymousIDStore;
namespace platform {
class HTTPFetcherService;
struct HTTPRequest;
namespace dispatch {
class Queue;
}  // namespace dispatch
}  // namespace platform
namespace experiments {
namespace tidemark {
class ApplicationResponse;
class ClientProperties;
class ExperimentsAndConfigsResponse;
class ParamPartition;
}  // namespace tidemark
namespace flagwell {
namespace ios {
class PackageData;
class SyncMetadata;
}  // namespace ios
namespace logging {
class PeriodicTaskInfo;
class TidemarkSyncInfo;
}  // namespace logging
}  // namespace flagwell
}  // namespace experiments

// Base address of the flag server ("https://host[:port]", or "http://" for a
// loopback host); empty: no flag syncs.
ABSL_DECLARE_FLAG(std::string, flagwell_server);
// The maker's staff e-mail domain; empty: no account is a staff account.
ABSL_DECLARE_FLAG(std::string, flagwell_staff_email_domain);

inline constexpr char kFQWTidemarkEndpointPath[] =
    "/experimentsandconfigs/v1/getExperimentsAndConfigs";

// Synced scopes and package maps are keyed by the scope's serialised bytes,
// so that scopes compare by message equality.
using FQWScopeKey = std::string;
using FQWScopeSet = std::set<FQWScopeKey>;
using FQWPackageDataMap =
    std::map<FQWScopeKey, experiments::flagwell::ios::PackageData>;

// One sync of the store with the flag server.
class FQWTidemarkSyncerProtocol {
 public:
  using SyncInfoPtr = std::shared_ptr<experiments::flagwell::logging::TidemarkSyncInfo>;
  using PeriodicTaskInfoPtr =
      std::shared_ptr<experiments::flagwell::logging::PeriodicTaskInfo>;
  // Called exactly once. Not attempted: the sync stopped before asking for
  // tokens (then not aborted and no infos). Aborted: the sync metadata was
  // left as it was.
  using SyncCallback =
      std::function<void(bool attempted, platform::ErrorPtr error, bool aborted,
                         SyncInfoPtr syncInfo, PeriodicTaskInfoPtr periodicTaskInfo)>;

  virtual ~FQWTidemarkSyncerProtocol() = default;
  virtual void syncWithCallback(SyncCallback callback) = 0;
  virtual bool isInternalTidemarkSyncer() const = 0;
  virtual std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration>
  syncAfterConfiguration() const = 0;
};

// The sync lock a syncer holds from the start of a sync to its end.
class FQWSyncLockHolder {
 public:
  // The first steps of a sync: without a usable `serverURL` nothing; else
  // the fetch reason, the lock, and the fetch reason again under the lock.
  // Answers that reason, the lock then held; or 0 after calling back
  // (false, the stopping step's error, false), the lock not held.
  int32_t beginSync(const absl::optional<std::string>& serverURL,
                    const platform::ErrorPtr& serverURLError, const KZPClock* clock,
                    const std::function<int32_t(platform::ErrorPtr*)>& fetchReason,
                    const FQWTidemarkSyncerProtocol::SyncCallback& callback);
  // The held lock, or null.
  std::shared_ptr<VANTRx_FQWBreakableLock> lock() const;
  // Unlocks (only while the file is still ours) and forgets the lock.
  void unlockAndClear();

 private:
  mutable absl::Mutex mutex_;
  std::shared_ptr<VANTRx_FQWBreakableLock> lock_ ABSL_GUARDED_BY(mutex_);
};

// The pieces both syncers run.
class FQWTidemarkSync {
 public:
  // The endpoint on the configured flag server: none (and no error) while
  // the setting is empty; none with a bad-URL error of the fetcher's
  // transport domain when it is not an https address or an http address of
  // a loopback host.
  static absl::optional<std::string> endpointURL(platform::ErrorPtr* error);
  // Whether `domain` is the configured staff domain (never while unset).
  static bool isStaffDomain(absl::string_view domain);

  // Reads uncommitted/<fileName>.pb: none when the file cannot be resolved
  // or read (code -10), empty metadata when it is missing or does not parse.
  static std::unique_ptr<experiments::flagwell::ios::SyncMetadata> readSyncMetadata(
      absl::string_view fileName, platform::ErrorPtr* error);
  static bool writeSyncMetadata(absl::string_view fileName,
                                const experiments::flagwell::ios::SyncMetadata& metadata,
                                platform::ErrorPtr* error);
  // Adds what is not there yet, in order.
  static void addSyncedScopes(const FQWScopeSet& scopes,
                              experiments::flagwell::ios::SyncMetadata* metadata);
  // Due when never synced, older than the poll interval, or in the future.
  static bool isPeriodicSyncDue(const experiments::flagwell::ios::SyncMetadata& metadata,
                                bool loggedIn, const KZPClock& clock);

  // Stored then new; partitions indexed by id, updated by type.
  static experiments::tidemark::ApplicationResponse mergeResponse(
      const experiments::tidemark::ApplicationResponse& stored,
      const experiments::tidemark::ApplicationResponse& fresh);
  static experiments::tidemark::ParamPartition mergePartition(
      const experiments::tidemark::ParamPartition* stored,
      const experiments::tidemark::ParamPartition& fresh);

  // Writes the packages of one account's response: answered ones merged,
  // unanswered ones (unless their account index is invalid) with fresh sync
  // facts. Answers the request error, or the last write error. Sets
  // `lockLost` and stops when `lock` is no longer held.
  static platform::ErrorPtr writeAccountResponse(
      const experiments::tidemark::ExperimentsAndConfigsResponse& response,
      const std::string& accountID, FQWScopeSet* syncedScopes,
      const FQWPackageDataMap& requestedPackages, platform::ErrorPtr requestError,
      const std::set<int32_t>& invalidAuthTokenIndices, VANTRx_FQWBreakableLock* lock,
      const KZPClock& clock, bool* lockLost);

  // Pseudonymous cookie, client information and dogfood token.
  static std::unique_ptr<experiments::tidemark::ClientProperties> baseClientProperties(
      VANTRx_KZPPseudonymousIDStore* pseudonymousIDStore);
  // POST with the protobuf content type, gzip encoding, the server trigger
  // token of the library's own package and, when not empty, `authorization`.
  static platform::HTTPRequest httpRequest(const std::string& url,
                                           const std::string& authorization);
  // Gzips `body` into the request and starts the fetch, completing on
  // `callbackQueue`; false with the compression error when gzip fails.
  static bool beginFetch(platform::HTTPFetcherService* service,
                         platform::HTTPRequest request, const std::string& body,
                         std::shared_ptr<platform::dispatch::Queue> callbackQueue,
                         std::function<void(std::string data, platform::ErrorPtr error)>
                             completion,
                         platform::ErrorPtr* error);
  // Not connected to the internet.
  static bool isNoInternetError(const platform::ErrorPtr& error);
  static int64_t nowSeconds(const KZPClock& clock);
  static FQWScopeKey scopeKey(const experiments::flagwell::ios::PackageData& data);
};

// Logs at the error level of the toolbox logger.
void FQWLogSyncError(const char* function, absl::string_view format,
                     std::initializer_list<platform::LogArgument> arguments);

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNC_H_
