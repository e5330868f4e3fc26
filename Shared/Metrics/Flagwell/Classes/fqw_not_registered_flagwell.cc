#include "Shared/Metrics/Flagwell/Classes/fqw_not_registered_flagwell.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "platform/dispatch/dispatch.h"

namespace {

// Runs `block` on the completion queue, unless nobody waits for an answer
// (an empty callback).
void Complete(bool hasCallback, platform::dispatch::Block block) {
  if (!hasCallback) return;
  platform::dispatch::GlobalQueue()->Async(std::move(block));
}

void CompleteWithError(VANTRx_FQWFlagwell::ErrorCallback callback) {
  Complete(static_cast<bool>(callback),
           [callback] { callback(FQWNotRegisteredFlagwell::NotRegisteredError()); });
}

}  // namespace

platform::ErrorPtr FQWNotRegisteredFlagwell::NotRegisteredError() {
  platform::ErrorPtr error;
  VANTRx_FQWFlagwellError::error(&error, kFQWErrorNotRegistered);
  return error;
}

void FQWNotRegisteredFlagwell::syncExperimentsWithServer(
    std::shared_ptr<FQWFlagwellAccountService>, SyncCallback callback) {
  Complete(static_cast<bool>(callback),
           [callback] { callback(false, NotRegisteredError()); });
}

void FQWNotRegisteredFlagwell::syncExperimentsWithServer(
    std::shared_ptr<FQWFlagwellAccountService>, const VANTRx_FQWFlagwellSyncAfterConfiguration&,
    SyncCallback callback) {
  Complete(static_cast<bool>(callback),
           [callback] { callback(false, NotRegisteredError()); });
}

void FQWNotRegisteredFlagwell::registerPackage(const std::string&, int64_t,
                                               std::vector<int64_t>,
                                               absl::optional<std::string>,
                                               ErrorCallback callback) {
  CompleteWithError(std::move(callback));
}

void FQWNotRegisteredFlagwell::registerPackage(const std::string&, std::vector<int64_t>,
                                               absl::optional<std::string>,
                                               ErrorCallback callback) {
  CompleteWithError(std::move(callback));
}

void FQWNotRegisteredFlagwell::registerPackage(const std::string&, int64_t,
                                               std::vector<int64_t>,
                                               absl::optional<std::string>,
                                               absl::optional<std::string>,
                                               ErrorCallback callback) {
  CompleteWithError(std::move(callback));
}

void FQWNotRegisteredFlagwell::commitConfiguration(const std::string&, const std::string&,
                                                   ConfigurationCallback committer) {
  Complete(static_cast<bool>(committer),
           [committer] { committer(nullptr, NotRegisteredError()); });
}

void FQWNotRegisteredFlagwell::experimentTokens(int64_t, std::shared_ptr<const KZPAccountID>,
                                                TokensCallback callback) {
  experimentTokensForCurrentBundleWithCallback(std::move(callback));
}

void FQWNotRegisteredFlagwell::experimentTokens(int64_t, const std::string&,
                                                TokensCallback callback) {
  experimentTokensForCurrentBundleWithCallback(std::move(callback));
}

void FQWNotRegisteredFlagwell::experimentTokensForCurrentBundleWithCallback(
    TokensCallback callback) {
  Complete(static_cast<bool>(callback),
           [callback] { callback(nullptr, NotRegisteredError()); });
}

void FQWNotRegisteredFlagwell::committedConfiguration(const std::string& package,
                                                      const std::string& user,
                                                      ConfigurationCallback callback) {
  commitConfiguration(package, user, std::move(callback));
}

void FQWNotRegisteredFlagwell::committedConfiguration(const std::string& package,
                                                      ConfigurationCallback callback) {
  commitConfiguration(package, "", std::move(callback));
}

void FQWNotRegisteredFlagwell::setExternalExperimentIDs(std::vector<int64_t>,
                                                        const std::string&, int64_t,
                                                        ErrorCallback callback) {
  CompleteWithError(std::move(callback));
}

void FQWNotRegisteredFlagwell::addCommitObserver(std::shared_ptr<FQWFlagwellCommitObserver>) {}

void FQWNotRegisteredFlagwell::removeCommitObserver(
    const std::shared_ptr<FQWFlagwellCommitObserver>&) {}

bool FQWNotRegisteredFlagwell::debugForceSyncs() const { return debug_force_syncs_; }

void FQWNotRegisteredFlagwell::setDebugForceSyncs(bool force) { debug_force_syncs_ = force; }

absl::optional<std::string> FQWNotRegisteredFlagwell::overrideServerURL() const {
  absl::MutexLock lock(&mutex_);
  return override_server_url_;
}

void FQWNotRegisteredFlagwell::setOverrideServerURL(absl::optional<std::string> url) {
  absl::MutexLock lock(&mutex_);
  override_server_url_ = std::move(url);
}

void FQWNotRegisteredFlagwell::setRuntimeASPForPackage(const std::string&,
                                                       absl::optional<std::string>,
                                                       ErrorCallback callback) {
  CompleteWithError(std::move(callback));
}

void FQWNotRegisteredFlagwell::clearRuntimeASPForPackage(const std::string&,
                                                         ErrorCallback callback) {
  CompleteWithError(std::move(callback));
}

bool FQWNotRegisteredFlagwell::packageRegistered(const std::string&, platform::ErrorPtr* error) {
  return VANTRx_FQWFlagwellError::error(error, kFQWErrorNotRegistered);
}

void FQWNotRegisteredFlagwell::unregisterPackage(const std::string&, ErrorCallback callback) {
  CompleteWithError(std::move(callback));
}

void FQWNotRegisteredFlagwell::peekConfiguration(const std::string& package,
                                                 const std::string& user,
                                                 ConfigurationCallback callback) {
  commitConfiguration(package, user, std::move(callback));
}

std::shared_ptr<platform::HTTPFetcherService> FQWNotRegisteredFlagwell::sessionFetcherService()
    const {
  return nullptr;
}
