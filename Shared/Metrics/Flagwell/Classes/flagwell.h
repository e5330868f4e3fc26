// The flag service that flag sets and other clients program against, and
// the front of the same name whose class operations reach the process's one
// flag store. The store registers through RegisterFlagwellStore(); with none
// registered the front answers a service that completes every request once,
// on its completion queue, with the not-registered error (-2).
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLAGWELL_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLAGWELL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "platform/errors/error.h"

class KZPAccountID;
class FQWFlagwellAccountService;
class VANTRx_FQWFlagwell;
class VANTRx_FQWFlagwellConfiguration;
class VANTRx_FQWFlagwellExperimentTokens;
class VANTRx_FQWFlagwellSyncAfterConfiguration;
namespace platform {
class HTTPFetcherService;
}  // namespace platform

// Told of every commit of the store.
class FQWFlagwellCommitObserver {
 public:
  virtual ~FQWFlagwellCommitObserver() = default;
  virtual void didCommitWithFlagwell(
      VANTRx_FQWFlagwell* flagwell, const std::string& packageName,
      const std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>& configuration) = 0;
};

class VANTRx_FQWFlagwell {
 public:
  using ConfigurationPtr = std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>;
  using TokensPtr = std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens>;
  // Every callback is called exactly once, on the service's completion
  // queue (never on the caller's thread).
  using SyncCallback = std::function<void(bool attempted, platform::ErrorPtr error)>;
  using ErrorCallback = std::function<void(platform::ErrorPtr error)>;
  using ConfigurationCallback =
      std::function<void(ConfigurationPtr configuration, platform::ErrorPtr error)>;
  using TokensCallback = std::function<void(TokensPtr tokens, platform::ErrorPtr error)>;

  virtual ~VANTRx_FQWFlagwell() = default;

  // Front: the registered store, else the not-registered service.
  static std::shared_ptr<VANTRx_FQWFlagwell> sharedInstance();
  // Front: the flat-file store's class operations, which set the flag
  // library's default directory whether or not a store is registered.
  static void useLocalCachesDirectory();
  static void setDefaultDirectory(absl::optional<std::string> directory);

  virtual void syncExperimentsWithServer(
      std::shared_ptr<FQWFlagwellAccountService> accountService,
      SyncCallback callback) = 0;
  virtual void registerPackage(const std::string& package, int64_t version,
                               std::vector<int64_t> logSources,
                               absl::optional<std::string> params,
                               ErrorCallback callback) = 0;
  // The version is the app version as an integer.
  virtual void registerPackage(const std::string& package,
                               std::vector<int64_t> logSources,
                               absl::optional<std::string> params,
                               ErrorCallback callback) = 0;
  virtual void registerPackage(const std::string& package, int64_t version,
                               std::vector<int64_t> logSources,
                               absl::optional<std::string> params,
                               absl::optional<std::string> tidemarkInfo,
                               ErrorCallback callback) = 0;
  virtual void commitConfiguration(const std::string& package,
                                   const std::string& user,
                                   ConfigurationCallback committer) = 0;
  virtual void experimentTokens(int64_t logSource,
                                std::shared_ptr<const KZPAccountID> accountID,
                                TokensCallback callback) = 0;
  // `user` is the obfuscated user id.
  virtual void experimentTokens(int64_t logSource, const std::string& user,
                                TokensCallback callback) = 0;
  virtual void experimentTokensForCurrentBundleWithCallback(TokensCallback callback) = 0;
  virtual void committedConfiguration(const std::string& package,
                                      const std::string& user,
                                      ConfigurationCallback callback) = 0;
  // A single-commit package's one committed configuration.
  virtual void committedConfiguration(const std::string& package,
                                      ConfigurationCallback callback) = 0;
  virtual void setExternalExperimentIDs(std::vector<int64_t> ids,
                                        const std::string& moduleNamespace,
                                        int64_t logSource,
                                        ErrorCallback callback) = 0;
  // Observers are held weakly.
  virtual void addCommitObserver(std::shared_ptr<FQWFlagwellCommitObserver> observer) = 0;
  virtual void removeCommitObserver(
      const std::shared_ptr<FQWFlagwellCommitObserver>& observer) = 0;
  virtual bool debugForceSyncs() const = 0;
  virtual void setDebugForceSyncs(bool force) = 0;
  virtual absl::optional<std::string> overrideServerURL() const = 0;
  virtual void setOverrideServerURL(absl::optional<std::string> url) = 0;
  // Optional: services without snapshots do nothing.
  virtual void clearExperimentsSnapshotForPackageName(const std::string& /*package*/) {}
};

class FQWFlagwellSyncAfter : public virtual VANTRx_FQWFlagwell {
 public:
  using VANTRx_FQWFlagwell::syncExperimentsWithServer;
  virtual void syncExperimentsWithServer(
      std::shared_ptr<FQWFlagwellAccountService> accountService,
      const VANTRx_FQWFlagwellSyncAfterConfiguration& syncAfterConfiguration,
      SyncCallback callback) = 0;
};

class FQWFlagwellRuntimeASP : public virtual VANTRx_FQWFlagwell {
 public:
  // `runtimeASP` holds bytes; none clears it.
  virtual void setRuntimeASPForPackage(const std::string& package,
                                       absl::optional<std::string> runtimeASP,
                                       ErrorCallback callback) = 0;
  virtual void clearRuntimeASPForPackage(const std::string& package,
                                         ErrorCallback callback) = 0;
};

// What the flag store conforms to.
class FQWFlagwellInternal : public FQWFlagwellSyncAfter, public FQWFlagwellRuntimeASP {
 public:
  virtual bool packageRegistered(const std::string& package,
                                 platform::ErrorPtr* error) = 0;
  virtual void unregisterPackage(const std::string& package, ErrorCallback callback) = 0;
  // The configuration a commit would deliver, without committing.
  virtual void peekConfiguration(const std::string& package, const std::string& user,
                                 ConfigurationCallback callback) = 0;
  virtual std::shared_ptr<platform::HTTPFetcherService> sessionFetcherService() const = 0;
};

// The flag store as it registers itself.
using FlagwellStore = FQWFlagwellInternal;

// Registers the process's flag store (null removes it).
void RegisterFlagwellStore(std::shared_ptr<FlagwellStore> store);
// Registers, at load, how the process's store is made on first use when
// none is registered with RegisterFlagwellStore() (which always wins).
void RegisterFlagwellStoreMaker(std::shared_ptr<FlagwellStore> (*maker)());
// The registered store, else the made one, else null.
std::shared_ptr<FlagwellStore> RegisteredFlagwellStore();

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLAGWELL_H_
