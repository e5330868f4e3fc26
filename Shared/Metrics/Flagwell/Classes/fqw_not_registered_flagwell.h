// The flag service with no store behind it: every request ends, once and
// on a concurrent queue, with the not-registered error (-2), so flag sets
// load the empty snapshot and answer their defaults. What the front answers
// while no store is registered; tests derive their services from it.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_NOT_REGISTERED_FLAGWELL_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_NOT_REGISTERED_FLAGWELL_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"

class FQWNotRegisteredFlagwell : public FlagwellStore {
 public:
  void syncExperimentsWithServer(std::shared_ptr<FQWFlagwellAccountService> accountService,
                                 SyncCallback callback) override;
  void syncExperimentsWithServer(
      std::shared_ptr<FQWFlagwellAccountService> accountService,
      const VANTRx_FQWFlagwellSyncAfterConfiguration& syncAfterConfiguration,
      SyncCallback callback) override;
  void registerPackage(const std::string& package, int64_t version,
                       std::vector<int64_t> logSources, absl::optional<std::string> params,
                       ErrorCallback callback) override;
  void registerPackage(const std::string& package, std::vector<int64_t> logSources,
                       absl::optional<std::string> params, ErrorCallback callback) override;
  void registerPackage(const std::string& package, int64_t version,
                       std::vector<int64_t> logSources, absl::optional<std::string> params,
                       absl::optional<std::string> tidemarkInfo,
                       ErrorCallback callback) override;
  void commitConfiguration(const std::string& package, const std::string& user,
                           ConfigurationCallback committer) override;
  void experimentTokens(int64_t logSource, std::shared_ptr<const KZPAccountID> accountID,
                        TokensCallback callback) override;
  void experimentTokens(int64_t logSource, const std::string& user,
                        TokensCallback callback) override;
  void experimentTokensForCurrentBundleWithCallback(TokensCallback callback) override;
  void committedConfiguration(const std::string& package, const std::string& user,
                              ConfigurationCallback callback) override;
  void committedConfiguration(const std::string& package,
                              ConfigurationCallback callback) override;
  void setExternalExperimentIDs(std::vector<int64_t> ids, const std::string& moduleNamespace,
                                int64_t logSource, ErrorCallback callback) override;
  void addCommitObserver(std::shared_ptr<FQWFlagwellCommitObserver> observer) override;
  void removeCommitObserver(const std::shared_ptr<FQWFlagwellCommitObserver>& observer) override;
  bool debugForceSyncs() const override;
  void setDebugForceSyncs(bool force) override;
  absl::optional<std::string> overrideServerURL() const override;
  void setOverrideServerURL(absl::optional<std::string> url) override;
  void setRuntimeASPForPackage(const std::string& package, absl::optional<std::string> runtimeASP,
                               ErrorCallback callback) override;
  void clearRuntimeASPForPackage(const std::string& package, ErrorCallback callback) override;
  bool packageRegistered(const std::string& package, platform::ErrorPtr* error) override;
  void unregisterPackage(const std::string& package, ErrorCallback callback) override;
  void peekConfiguration(const std::string& package, const std::string& user,
                         ConfigurationCallback callback) override;
  std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService() const override;

  // The error every request ends with.
  static platform::ErrorPtr NotRegisteredError();

 private:
  std::atomic<bool> debug_force_syncs_{false};
  mutable absl::Mutex mutex_;
  absl::optional<std::string> override_server_url_ ABSL_GUARDED_BY(mutex_);
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_NOT_REGISTERED_FLAGWELL_H_
