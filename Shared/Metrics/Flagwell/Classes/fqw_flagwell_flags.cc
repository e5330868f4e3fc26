#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"

#include <algorithm>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "platform/dispatch/dispatch.h"
#include "platform/notifications/notification_center.h"
#include "platform/ui/view_controller.h"

const char VANTRx_kFQWFlagwellFlagsLoggedOutUserID[] = "";

namespace {

constexpr char kBackgroundTaskName[] = "FQWFlagwellFlags Update";

bool TablesEqualTreatingAbsentAsEmpty(const FQWFlagTable* a, const FQWFlagTable* b) {
  static const FQWFlagTable* const empty = new FQWFlagTable();
  return FQWFlagTablesEqual(a != nullptr ? a : empty, b != nullptr ? b : empty);
}

}  // namespace

VANTRx_FQWFlagwellFlags::Ptr VANTRx_FQWFlagwellFlags::initWithPackageName(
    std::string packageName, std::string userID,
    std::shared_ptr<VANTRx_FQWFlagwell> flagwell, bool autoUpdate, bool startLoading) {
  Ptr flags(new VANTRx_FQWFlagwellFlags(std::move(packageName), std::move(userID),
                                        std::move(flagwell)));
  if (startLoading) flags->startLoading();
  if (autoUpdate) {
    std::weak_ptr<VANTRx_FQWFlagwellFlags> weak = flags;
    flags->background_observer_ = platform::NotificationCenter::DefaultCenter().AddObserver(
        platform::ui::UIApplicationDidEnterBackgroundNotification, nullptr,
        [weak](const platform::Notification& notification) {
          if (Ptr self = weak.lock()) self->applicationDidEnterBackground(notification);
        });
  }
  return flags;
}

VANTRx_FQWFlagwellFlags::Ptr VANTRx_FQWFlagwellFlags::initWithPackageName(
    std::string packageName, std::string userID,
    std::shared_ptr<VANTRx_FQWFlagwell> flagwell, bool autoUpdate) {
  return initWithPackageName(std::move(packageName), std::move(userID),
                             std::move(flagwell), autoUpdate, true);
}

VANTRx_FQWFlagwellFlags::Ptr VANTRx_FQWFlagwellFlags::initWithPackageName(
    std::string packageName, std::string userID) {
  return initWithPackageName(std::move(packageName), std::move(userID),
                             VANTRx_FQWFlagwell::sharedInstance(), true);
}

VANTRx_FQWFlagwellFlags::Ptr VANTRx_FQWFlagwellFlags::initWithPackageName(
    std::string packageName) {
  return initWithPackageName(std::move(packageName),
                             VANTRx_kFQWFlagwellFlagsLoggedOutUserID);
}

VANTRx_FQWFlagwellFlags::VANTRx_FQWFlagwellFlags(
    std::string packageName, std::string userID,
    std::shared_ptr<VANTRx_FQWFlagwell> flagwell)
    : package_name_(std::move(packageName)),
      hermetic_overrides_service_(VANTRx_InjectOptionalFQWHermeticOverridesService()),
      flagwell_(flagwell != nullptr ? std::move(flagwell)
                                    : VANTRx_FQWFlagwell::sharedInstance()),
      starting_user_id_(std::move(userID)) {
  snapshot_ = EmptySnapshot(starting_user_id_);
}

VANTRx_FQWFlagwellFlags::~VANTRx_FQWFlagwellFlags() {
  if (background_observer_ != 0) {
    platform::NotificationCenter::DefaultCenter().RemoveObserver(background_observer_);
  }
}

VANTRx_FQWFlagwellFlagsSnapshot::Ptr VANTRx_FQWFlagwellFlags::EmptySnapshot(
    const std::string& userID) const {
  return VANTRx_FQWFlagwellFlagsSnapshot::initWithPackageName(package_name_, "", userID,
                                                              nullptr, 0, nullptr);
}

VANTRx_FQWFlagwellFlagsSnapshot::Ptr VANTRx_FQWFlagwellFlags::CurrentSnapshot() const {
  absl::MutexLock lock(&snapshot_mutex_);
  return snapshot_;
}

void VANTRx_FQWFlagwellFlags::SetSnapshot(VANTRx_FQWFlagwellFlagsSnapshot::Ptr snapshot) {
  absl::MutexLock lock(&snapshot_mutex_);
  snapshot_ = std::move(snapshot);
}

VANTRx_FQWFlagwellFlagsSnapshot::Ptr VANTRx_FQWFlagwellFlags::LoadedSnapshot() {
  waitForConfigsToLoad();
  return CurrentSnapshot();
}

void VANTRx_FQWFlagwellFlags::startLoading() {
  if (started_loading_.load(std::memory_order_acquire)) return;
  {
    absl::MutexLock lock(&start_mutex_);
    if (started_loading_.load(std::memory_order_relaxed)) return;
    started_loading_.store(true, std::memory_order_release);
  }
  Ptr self = shared_from_this();
  if (VANTRx_FQWFlagwellUtil::fqw_isMultiCommitPackage(package_name_)) {
    flagwell_->committedConfiguration(
        package_name_, starting_user_id_,
        [self](ConfigurationPtr configuration, platform::ErrorPtr error) {
          self->updateWithConfiguration(std::move(configuration), self->starting_user_id_,
                                        std::move(error));
          self->configsFinishedLoading();
        });
    return;
  }
  // A single-commit package has one committed configuration for all users:
  // one made for another user is committed again for ours.
  flagwell_->committedConfiguration(
      package_name_, [self](ConfigurationPtr configuration, platform::ErrorPtr error) {
        bool ours = configuration != nullptr && configuration->userID().has_value() &&
                    *configuration->userID() == self->starting_user_id_;
        self->updateWithConfiguration(std::move(configuration), self->starting_user_id_,
                                      std::move(error));
        if (ours) {
          self->configsFinishedLoading();
        } else {
          self->commitConfigurationForUserID(self->starting_user_id_, nullptr);
        }
      });
}

void VANTRx_FQWFlagwellFlags::waitForConfigsToLoad() {
  startLoading();
  absl::MutexLock lock(&configs_loaded_mutex_);
  configs_loaded_mutex_.Await(absl::Condition(&configs_loaded_));
}

void VANTRx_FQWFlagwellFlags::configsFinishedLoading() {
  absl::MutexLock lock(&configs_loaded_mutex_);
  configs_loaded_ = true;
}

std::string VANTRx_FQWFlagwellFlags::userID() { return LoadedSnapshot()->userID(); }

void VANTRx_FQWFlagwellFlags::setUserID(const std::string& userID) {
  if (userID != CurrentSnapshot()->userID()) commitConfigurationForUserID(userID);
}

void VANTRx_FQWFlagwellFlags::update() { commitConfigurationForUserID(userID()); }

void VANTRx_FQWFlagwellFlags::commitConfigurationForUserID(const std::string& userID) {
  startLoading();
  {
    absl::MutexLock lock(&configs_loaded_mutex_);
    configs_loaded_mutex_.Await(absl::Condition(&configs_loaded_));
    configs_loaded_ = false;
  }
  commitConfigurationForUserID(userID, nullptr);
  waitForConfigsToLoad();
}

void VANTRx_FQWFlagwellFlags::commitConfigurationForUserID(
    const std::string& userID, std::function<void()> completion) {
  Ptr self = shared_from_this();
  flagwell_->commitConfiguration(
      package_name_, userID,
      [self, userID, completion = std::move(completion)](ConfigurationPtr configuration,
                                                         platform::ErrorPtr error) {
        bool changed = self->updateWithConfiguration(configuration, userID, std::move(error));
        self->configsFinishedLoading();
        if (completion) completion();
        // Listeners get the configuration as the service delivered it.
        if (changed) self->callListeners(configuration);
      });
}

bool VANTRx_FQWFlagwellFlags::updateWithConfiguration(ConfigurationPtr configuration,
                                                      const std::string& userID,
                                                      platform::ErrorPtr error) {
  if ((error == nullptr || VANTRx_FQWFlagwellUtil::fqw_isNoCommitError(error)) &&
      hermetic_overrides_service_ != nullptr) {
    platform::ErrorPtr slot = error;
    ConfigurationPtr overridden = hermetic_overrides_service_->configWithHermeticOverrides(
        configuration, package_name_, &slot);
    if (overridden != nullptr) configuration = std::move(overridden);
    error = std::move(slot);
  }

  VANTRx_FQWFlagwellFlagsSnapshot::Ptr current = CurrentSnapshot();
  if (VANTRx_FQWFlagwellUtil::fqw_isNoCommitError(error) ||
      VANTRx_FQWFlagwellUtil::fqw_isNotRegisteredError(error)) {
    bool changed = current->flags() != nullptr || !current->serverToken().empty() ||
                   current->tokens() != nullptr;
    SetSnapshot(EmptySnapshot(userID));
    return changed;
  }
  if (error != nullptr || configuration == nullptr) return false;

  auto table = std::make_shared<FQWFlagTable>();
  if (configuration->flags() != nullptr) {
    for (const auto& entry : *configuration->flags()) {
      table->insert_or_assign(entry.second.name(), entry.second);
    }
  }
  std::string server_token = configuration->serverToken().value_or("");
  bool changed =
      !TablesEqualTreatingAbsentAsEmpty(table.get(), current->flags().get()) ||
      server_token != current->serverToken() ||
      !VANTRx_FQWFlagwellAreEqualOrBothNil(configuration->tokens().get(),
                                           current->tokens().get());
  SetSnapshot(VANTRx_FQWFlagwellFlagsSnapshot::initWithPackageName(
      package_name_, std::move(server_token), userID, configuration->tokens(),
      configuration->configurationVersion(), std::move(table)));
  return changed;
}

void VANTRx_FQWFlagwellFlags::addListener(
    const std::shared_ptr<FQWFlagwellFlagsListener>& listener) {
  if (listener == nullptr) return;
  absl::MutexLock lock(&listeners_mutex_);
  for (const auto& weak : listeners_) {
    if (weak.lock() == listener) return;
  }
  listeners_.push_back(listener);
}

void VANTRx_FQWFlagwellFlags::removeListener(
    const std::shared_ptr<FQWFlagwellFlagsListener>& listener) {
  if (listener == nullptr) return;
  absl::MutexLock lock(&listeners_mutex_);
  // Listeners that went away drop out here too.
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [&](const std::weak_ptr<FQWFlagwellFlagsListener>& weak) {
                                    std::shared_ptr<FQWFlagwellFlagsListener> held =
                                        weak.lock();
                                    return held == nullptr || held == listener;
                                  }),
                   listeners_.end());
}

void VANTRx_FQWFlagwellFlags::callListeners(const ConfigurationPtr& configuration) {
  std::vector<std::weak_ptr<FQWFlagwellFlagsListener>> listeners;
  {
    absl::MutexLock lock(&listeners_mutex_);
    listeners = listeners_;
  }
  for (const auto& weak : listeners) {
    if (std::shared_ptr<FQWFlagwellFlagsListener> listener = weak.lock()) {
      listener->flagsDidChangeWithConfiguration(this, configuration);
    }
  }
}

void VANTRx_FQWFlagwellFlags::applicationDidEnterBackground(
    const platform::Notification& /*notification*/) {
  using platform::ui::UIApplication;
  using platform::ui::UIBackgroundTaskInvalid;
  // Shared by both handlers, so the task is ended at most once.
  auto task = std::make_shared<std::atomic<platform::ui::UIBackgroundTaskIdentifier>>(
      UIBackgroundTaskInvalid);
  std::function<void()> end_task = [task] {
    platform::ui::UIBackgroundTaskIdentifier identifier =
        task->exchange(UIBackgroundTaskInvalid);
    if (identifier != UIBackgroundTaskInvalid) {
      UIApplication::shared().endBackgroundTask(identifier);
    }
  };
  task->store(UIApplication::shared().beginBackgroundTask(kBackgroundTaskName, end_task));

  Ptr self = shared_from_this();
  platform::dispatch::GlobalQueue(platform::dispatch::QualityOfService::kBackground)
      ->Async([self, end_task] {
        bool loaded;
        {
          absl::MutexLock lock(&self->configs_loaded_mutex_);
          loaded = self->configs_loaded_;
          self->configs_loaded_ = false;
        }
        if (!loaded) {
          end_task();
          return;
        }
        self->commitConfigurationForUserID(self->CurrentSnapshot()->userID(), end_task);
      });
}
