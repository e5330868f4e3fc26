#include "Shared/Metrics/Flagwell/Classes/flagwell.h"

#include <atomic>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "platform/dispatch/dispatch.h"

namespace {

absl::Mutex store_mutex(absl::kConstInit);
std::shared_ptr<FlagwellStore>* registered_store ABSL_GUARDED_BY(store_mutex) = nullptr;

platform::ErrorPtr NotRegisteredError() {
  platform::ErrorPtr error;
  VANTRx_FQWFlagwellError::error(&error, kFQWErrorNotRegistered);
  return error;
}

// The service with no store behind it: every request ends, once and on a
// concurrent queue, with the not-registered error, so flag sets load the
// empty snapshot and answer their defaults.
class NotRegisteredFlagwell final : public FlagwellStore {
 public:
  void syncExperimentsWithServer(std::shared_ptr<FQWFlagwellAccountService>,
                                 SyncCallback callback) override {
    Complete([callback] { callback(false, NotRegisteredError()); }, callback);
  }
  void syncExperimentsWithServer(std::shared_ptr<FQWFlagwellAccountService>,
                                 const VANTRx_FQWFlagwellSyncAfterConfiguration&,
                                 SyncCallback callback) override {
    Complete([callback] { callback(false, NotRegisteredError()); }, callback);
  }
  void registerPackage(const std::string&, int64_t, std::vector<int64_t>,
                       absl::optional<std::string>, ErrorCallback callback) override {
    CompleteWithError(std::move(callback));
  }
  void registerPackage(const std::string&, std::vector<int64_t>,
                       absl::optional<std::string>, ErrorCallback callback) override {
    CompleteWithError(std::move(callback));
  }
  void registerPackage(const std::string&, int64_t, std::vector<int64_t>,
                       absl::optional<std::string>, absl::optional<std::string>,
                       ErrorCallback callback) override {
    CompleteWithError(std::move(callback));
  }
  void commitConfiguration(const std::string&, const std::string&,
                           ConfigurationCallback committer) override {
    CompleteWithNoConfiguration(std::move(committer));
  }
  void experimentTokens(int64_t, std::shared_ptr<const KZPAccountID>,
                        TokensCallback callback) override {
    CompleteWithNoTokens(std::move(callback));
  }
  void experimentTokens(int64_t, const std::string&, TokensCallback callback) override {
    CompleteWithNoTokens(std::move(callback));
  }
  void experimentTokensForCurrentBundleWithCallback(TokensCallback callback) override {
    CompleteWithNoTokens(std::move(callback));
  }
  void committedConfiguration(const std::string&, const std::string&,
                              ConfigurationCallback callback) override {
    CompleteWithNoConfiguration(std::move(callback));
  }
  void committedConfiguration(const std::string&, ConfigurationCallback callback) override {
    CompleteWithNoConfiguration(std::move(callback));
  }
  void setExternalExperimentIDs(std::vector<int64_t>, const std::string&, int64_t,
                                ErrorCallback callback) override {
    CompleteWithError(std::move(callback));
  }
  void addCommitObserver(std::shared_ptr<FQWFlagwellCommitObserver>) override {}
  void removeCommitObserver(const std::shared_ptr<FQWFlagwellCommitObserver>&) override {}
  bool debugForceSyncs() const override { return debug_force_syncs_; }
  void setDebugForceSyncs(bool force) override { debug_force_syncs_ = force; }
  absl::optional<std::string> overrideServerURL() const override {
    absl::MutexLock lock(&mutex_);
    return override_server_url_;
  }
  void setOverrideServerURL(absl::optional<std::string> url) override {
    absl::MutexLock lock(&mutex_);
    override_server_url_ = std::move(url);
  }
  void setRuntimeASPForPackage(const std::string&, absl::optional<std::string>,
                               ErrorCallback callback) override {
    CompleteWithError(std::move(callback));
  }
  void clearRuntimeASPForPackage(const std::string&, ErrorCallback callback) override {
    CompleteWithError(std::move(callback));
  }
  bool packageRegistered(const std::string&, platform::ErrorPtr* error) override {
    return VANTRx_FQWFlagwellError::error(error, kFQWErrorNotRegistered);
  }
  void unregisterPackage(const std::string&, ErrorCallback callback) override {
    CompleteWithError(std::move(callback));
  }
  void peekConfiguration(const std::string&, const std::string&,
                         ConfigurationCallback callback) override {
    CompleteWithNoConfiguration(std::move(callback));
  }
  std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService() const override {
    return nullptr;
  }

 private:
  // A missing callback means nobody waits for the answer.
  template <typename Callback>
  static void Complete(platform::dispatch::Block block, const Callback& callback) {
    if (!callback) return;
    platform::dispatch::GlobalQueue()->Async(std::move(block));
  }
  static void CompleteWithError(ErrorCallback callback) {
    Complete([callback] { callback(NotRegisteredError()); }, callback);
  }
  static void CompleteWithNoConfiguration(ConfigurationCallback callback) {
    Complete([callback] { callback(nullptr, NotRegisteredError()); }, callback);
  }
  static void CompleteWithNoTokens(TokensCallback callback) {
    Complete([callback] { callback(nullptr, NotRegisteredError()); }, callback);
  }

  std::atomic<bool> debug_force_syncs_{false};
  mutable absl::Mutex mutex_;
  absl::optional<std::string> override_server_url_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace

std::shared_ptr<VANTRx_FQWFlagwell> VANTRx_FQWFlagwell::sharedInstance() {
  std::shared_ptr<FlagwellStore> store = RegisteredFlagwellStore();
  if (store != nullptr) return store;
  static const std::shared_ptr<FlagwellStore>* const not_registered =
      new std::shared_ptr<FlagwellStore>(std::make_shared<NotRegisteredFlagwell>());
  return *not_registered;
}

void VANTRx_FQWFlagwell::useLocalCachesDirectory() {
  VANTRx_FQWFlatFileFlagwell::useLocalCachesDirectory();
}

void VANTRx_FQWFlagwell::setDefaultDirectory(absl::optional<std::string> directory) {
  VANTRx_FQWFlatFileFlagwell::setDefaultDirectory(std::move(directory));
}

void RegisterFlagwellStore(std::shared_ptr<FlagwellStore> store) {
  absl::MutexLock lock(&store_mutex);
  if (registered_store == nullptr) registered_store = new std::shared_ptr<FlagwellStore>();
  *registered_store = std::move(store);
}

std::shared_ptr<FlagwellStore> RegisteredFlagwellStore() {
  absl::MutexLock lock(&store_mutex);
  return registered_store == nullptr ? nullptr : *registered_store;
}
