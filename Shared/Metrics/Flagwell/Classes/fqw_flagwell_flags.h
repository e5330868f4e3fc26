// The flag set of one package: it loads the package's committed
// configuration from the flag service once, keeps it as an immutable
// snapshot, makes every reader wait until that first load has finished,
// re-commits on demand (and, with automatic updating, when the application
// enters the background) and tells listeners when a re-commit changed
// anything.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAGS_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAGS_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags_snapshot.h"
#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

class VANTRx_FQWFlagwell;
class VANTRx_FQWFlagwellFlags;
class FQWHermeticOverridesService;
namespace platform {
struct Notification;
}  // namespace platform

// The signed-out user.
extern const char VANTRx_kFQWFlagwellFlagsLoggedOutUserID[];

// Read access to a flag set.
class FQWBaseFlagwellFlagsProtocol {
 public:
  virtual ~FQWBaseFlagwellFlagsProtocol() = default;

  virtual void startLoading() = 0;
  virtual absl::optional<FQWFlagValue> valueForFlagName(
      absl::string_view name, absl::optional<FQWFlagValue> defaultValue) = 0;
  virtual absl::optional<std::string> stringForFlagName(
      absl::string_view name, absl::optional<std::string> defaultValue) = 0;
  virtual absl::optional<FQWFlagNumber> numberForFlagName(
      absl::string_view name, absl::optional<FQWFlagNumber> defaultValue) = 0;
  virtual absl::optional<std::string> dataForFlagName(
      absl::string_view name, absl::optional<std::string> defaultValue) = 0;
  virtual absl::optional<std::vector<std::string>> stringArrayForFlagName(
      absl::string_view name, absl::optional<std::vector<std::string>> defaultValue) = 0;
  virtual absl::optional<std::vector<int64_t>> numberArrayForFlagName(
      absl::string_view name, absl::optional<std::vector<int64_t>> defaultValue) = 0;
  virtual VANTRx_FQWFlagwellFlagsSnapshot::Ptr snapshot() = 0;
  virtual const std::string& packageName() const = 0;
  // None when the package has no server token.
  virtual absl::optional<std::string> serverToken() = 0;
  virtual VANTRx_FQWFlagwellExperimentTokens::Ptr tokens() = 0;
  virtual int64_t configurationVersion() = 0;
};

class FQWFlagwellFlagsProtocol : public FQWBaseFlagwellFlagsProtocol {
 public:
  // Re-commits for the current user and waits for it.
  virtual void update() = 0;
};

// The reads of a flag set, answered from the snapshot that LoadedSnapshot()
// gives once the first load has finished.
template <typename Protocol>
class FQWSnapshotFlagReads : public Protocol {
 public:
  absl::optional<FQWFlagValue> valueForFlagName(
      absl::string_view name, absl::optional<FQWFlagValue> defaultValue) override {
    return LoadedSnapshot()->valueForFlagName(name, std::move(defaultValue));
  }
  absl::optional<std::string> stringForFlagName(
      absl::string_view name, absl::optional<std::string> defaultValue) override {
    return LoadedSnapshot()->stringForFlagName(name, std::move(defaultValue));
  }
  absl::optional<FQWFlagNumber> numberForFlagName(
      absl::string_view name, absl::optional<FQWFlagNumber> defaultValue) override {
    return LoadedSnapshot()->numberForFlagName(name, std::move(defaultValue));
  }
  absl::optional<std::string> dataForFlagName(
      absl::string_view name, absl::optional<std::string> defaultValue) override {
    return LoadedSnapshot()->dataForFlagName(name, std::move(defaultValue));
  }
  absl::optional<std::vector<std::string>> stringArrayForFlagName(
      absl::string_view name,
      absl::optional<std::vector<std::string>> defaultValue) override {
    return LoadedSnapshot()->stringArrayForFlagName(name, std::move(defaultValue));
  }
  absl::optional<std::vector<int64_t>> numberArrayForFlagName(
      absl::string_view name,
      absl::optional<std::vector<int64_t>> defaultValue) override {
    return LoadedSnapshot()->numberArrayForFlagName(name, std::move(defaultValue));
  }
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr snapshot() override { return LoadedSnapshot(); }
  // None when the package has no server token.
  absl::optional<std::string> serverToken() override {
    VANTRx_FQWFlagwellFlagsSnapshot::Ptr current = LoadedSnapshot();
    if (current->serverToken().empty()) return absl::nullopt;
    return current->serverToken();
  }
  VANTRx_FQWFlagwellExperimentTokens::Ptr tokens() override { return LoadedSnapshot()->tokens(); }
  int64_t configurationVersion() override { return LoadedSnapshot()->configurationVersion(); }

 protected:
  // Waits for the first load, then the current snapshot.
  virtual VANTRx_FQWFlagwellFlagsSnapshot::Ptr LoadedSnapshot() = 0;
};

// Told when a re-commit changed what a client can see.
class FQWFlagwellFlagsListener {
 public:
  virtual ~FQWFlagwellFlagsListener() = default;
  // `configuration` is null when the package lost its configuration.
  virtual void flagsDidChangeWithConfiguration(
      VANTRx_FQWFlagwellFlags* flags,
      const std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>& configuration) = 0;
};

class VANTRx_FQWFlagwellFlags final
    : public FQWSnapshotFlagReads<FQWFlagwellFlagsProtocol>,
      public std::enable_shared_from_this<VANTRx_FQWFlagwellFlags> {
 public:
  using Ptr = std::shared_ptr<VANTRx_FQWFlagwellFlags>;
  using ConfigurationPtr = std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>;

  // Designated. A null service means the shared one.
  static Ptr initWithPackageName(std::string packageName, std::string userID,
                                 std::shared_ptr<VANTRx_FQWFlagwell> flagwell,
                                 bool autoUpdate, bool startLoading);
  static Ptr initWithPackageName(std::string packageName, std::string userID,
                                 std::shared_ptr<VANTRx_FQWFlagwell> flagwell,
                                 bool autoUpdate);
  // The shared flag service, automatic updating on.
  static Ptr initWithPackageName(std::string packageName, std::string userID);
  // The signed-out user.
  static Ptr initWithPackageName(std::string packageName);

  ~VANTRx_FQWFlagwellFlags() override;
  VANTRx_FQWFlagwellFlags(const VANTRx_FQWFlagwellFlags&) = delete;
  VANTRx_FQWFlagwellFlags& operator=(const VANTRx_FQWFlagwellFlags&) = delete;

  // Asks the service once in the flag set's life.
  void startLoading() override;
  // Returns once a load or commit has finished.
  void waitForConfigsToLoad();
  // Marks the load finished and wakes every waiter.
  void configsFinishedLoading();

  // Reads wait for the first load.
  std::string userID();

  const std::string& packageName() const override { return package_name_; }
  const std::shared_ptr<VANTRx_FQWFlagwell>& flagwell() const { return flagwell_; }

  // With another user than the current one: a synchronous commit for it.
  void setUserID(const std::string& userID);
  void update() override;
  // Synchronous: readers block until the commit's committer has run.
  void commitConfigurationForUserID(const std::string& userID);
  // Asynchronous; `completion` (may be empty) runs after the committer
  // has updated the flag set.
  void commitConfigurationForUserID(const std::string& userID,
                                    std::function<void()> completion);
  // Whether anything a client can see changed.
  bool updateWithConfiguration(ConfigurationPtr configuration,
                               const std::string& userID, platform::ErrorPtr error);

  // Listeners are held weakly; null is ignored.
  void addListener(const std::shared_ptr<FQWFlagwellFlagsListener>& listener);
  void removeListener(const std::shared_ptr<FQWFlagwellFlagsListener>& listener);
  void callListeners(const ConfigurationPtr& configuration);

  void applicationDidEnterBackground(const platform::Notification& notification);

 private:
  VANTRx_FQWFlagwellFlags(std::string packageName, std::string userID,
                          std::shared_ptr<VANTRx_FQWFlagwell> flagwell);

  VANTRx_FQWFlagwellFlagsSnapshot::Ptr CurrentSnapshot() const;
  void SetSnapshot(VANTRx_FQWFlagwellFlagsSnapshot::Ptr snapshot);
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr LoadedSnapshot() override;
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr EmptySnapshot(const std::string& userID) const;

  const std::string package_name_;
  const std::shared_ptr<FQWHermeticOverridesService> hermetic_overrides_service_;
  const std::shared_ptr<VANTRx_FQWFlagwell> flagwell_;
  const std::string starting_user_id_;

  absl::Mutex configs_loaded_mutex_;
  bool configs_loaded_ ABSL_GUARDED_BY(configs_loaded_mutex_) = false;

  std::atomic<bool> started_loading_{false};
  absl::Mutex start_mutex_;

  mutable absl::Mutex snapshot_mutex_;
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr snapshot_ ABSL_GUARDED_BY(snapshot_mutex_);

  absl::Mutex listeners_mutex_;
  std::vector<std::weak_ptr<FQWFlagwellFlagsListener>> listeners_
      ABSL_GUARDED_BY(listeners_mutex_);

  // Token of the background observer; 0 without automatic updating.
  int64_t background_observer_ = 0;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAGS_H_
