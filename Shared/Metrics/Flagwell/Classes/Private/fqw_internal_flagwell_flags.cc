#include "Shared/Metrics/Flagwell/Classes/Private/fqw_internal_flagwell_flags.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flagwell_logged_out_account.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "absl/base/const_init.h"
#include "platform/dispatch/dispatch.h"
#include "platform_utilities/kzp_log_message.h"

namespace {

absl::Mutex shared_flags_mutex(absl::kConstInit);
VANTRx_FQWInternalFlagwellFlags::Ptr* shared_flags ABSL_GUARDED_BY(shared_flags_mutex) =
    nullptr;

bool IsFlagwellError(const platform::ErrorPtr& error, int64_t code) {
  return error != nullptr && error->domain() == kFQWFlagwellErrorDomain &&
         error->code() == code;
}

}  // namespace

VANTRx_FQWInternalFlagwellFlags::VANTRx_FQWInternalFlagwellFlags()
    : work_queue_(platform::dispatch::CreateSerialQueue("FQWInternalFlagwellFlags")),
      package_name_(VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName()) {
  snapshot_ = EmptySnapshot();
}

VANTRx_FQWInternalFlagwellFlags::Ptr VANTRx_FQWInternalFlagwellFlags::initWithStartLoading(
    bool startLoading) {
  Ptr flags(new VANTRx_FQWInternalFlagwellFlags());
  if (startLoading) flags->startLoading();
  return flags;
}

VANTRx_FQWInternalFlagwellFlags::Ptr VANTRx_FQWInternalFlagwellFlags::initWithEmptySnapshot() {
  Ptr flags = initWithStartLoading(false);
  {
    absl::MutexLock lock(&flags->start_mutex_);
    flags->started_loading_ = true;
  }
  flags->configsFinishedLoading();
  return flags;
}

VANTRx_FQWInternalFlagwellFlags::Ptr VANTRx_FQWInternalFlagwellFlags::sharedInstance() {
  absl::MutexLock lock(&shared_flags_mutex);
  if (shared_flags == nullptr) shared_flags = new Ptr(init());
  return *shared_flags;
}

VANTRx_FQWInternalFlagwellFlags::Ptr VANTRx_FQWInternalFlagwellFlags::resetSharedInstance() {
  absl::MutexLock lock(&shared_flags_mutex);
  if (shared_flags == nullptr) shared_flags = new Ptr();
  *shared_flags = init();
  return *shared_flags;
}

VANTRx_FQWFlagwellFlagsSnapshot::Ptr VANTRx_FQWInternalFlagwellFlags::EmptySnapshot() const {
  return VANTRx_FQWFlagwellFlagsSnapshot::initWithPackageName(
      package_name_, "", VANTRx_FQWFlagwellLoggedOutUserID, nullptr, 0, nullptr);
}

void VANTRx_FQWInternalFlagwellFlags::startLoading() {
  {
    absl::MutexLock lock(&start_mutex_);
    if (started_loading_) return;
    started_loading_ = true;
  }
  Ptr self = shared_from_this();
  committedConfiguration([self](ConfigurationPtr configuration, platform::ErrorPtr error) {
    if (!VANTRx_FQWFlagwellUtil::fqw_isNoCommitError(error) &&
        (configuration == nullptr || !configuration->userID().has_value() ||
         !configuration->userID()->empty())) {
      VANTRx_KZPLogInternal(kKZPLogLevelError, __FILE__, __func__, __LINE__,
                            VANTRx_FQWStandardKZPLogMetadata(),
                            "Invalid State. Internal Flagwell must be committed to logged out "
                            "user.");
      error.reset();
      VANTRx_FQWFlagwellError::error(&error, kFQWErrorNoCommit);
    }
    self->updateWithConfiguration(configuration, error);
    self->configsFinishedLoading();
  });
}

void VANTRx_FQWInternalFlagwellFlags::committedConfiguration(CommittedCompletion completion) {
  std::string package = package_name_;
  work_queue_->Async([package, completion = std::move(completion)] {
    platform::ErrorPtr error;
    std::unique_ptr<VANTRx_FQWSnapshot::Snapshot> snapshot =
        VANTRx_FQWSnapshot::committedSnapshotForPackage(package, "", &error);
    if (snapshot == nullptr) {
      completion(nullptr, error);
      return;
    }
    completion(VANTRx_FQWSnapshot::snapshotToConfiguration(*snapshot), nullptr);
  });
}

void VANTRx_FQWInternalFlagwellFlags::waitForConfigsToLoad() {
  startLoading();
  absl::MutexLock lock(&configs_loaded_mutex_);
  configs_loaded_mutex_.Await(absl::Condition(&configs_loaded_));
}

void VANTRx_FQWInternalFlagwellFlags::configsFinishedLoading() {
  absl::MutexLock lock(&configs_loaded_mutex_);
  configs_loaded_ = true;
}

void VANTRx_FQWInternalFlagwellFlags::updateWithConfiguration(
    const ConfigurationPtr& configuration, const platform::ErrorPtr& error) {
  if (IsFlagwellError(error, kFQWErrorNotRegistered) ||
      IsFlagwellError(error, kFQWErrorNoCommit)) {
    absl::MutexLock lock(&snapshot_mutex_);
    snapshot_ = EmptySnapshot();
    return;
  }
  if (error != nullptr || configuration == nullptr) return;
  auto table = std::make_shared<FQWFlagTable>();
  if (configuration->flags() != nullptr) {
    for (const auto& entry : *configuration->flags()) {
      table->emplace(entry.second.name(), entry.second);
    }
  }
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr snapshot =
      VANTRx_FQWFlagwellFlagsSnapshot::initWithPackageName(
          package_name_, configuration->serverToken().value_or(""),
          VANTRx_FQWFlagwellLoggedOutUserID, configuration->tokens(),
          configuration->configurationVersion(), std::move(table));
  absl::MutexLock lock(&snapshot_mutex_);
  snapshot_ = std::move(snapshot);
}

VANTRx_FQWFlagwellFlagsSnapshot::Ptr VANTRx_FQWInternalFlagwellFlags::CurrentSnapshot() const {
  absl::MutexLock lock(&snapshot_mutex_);
  return snapshot_;
}

VANTRx_FQWFlagwellFlagsSnapshot::Ptr VANTRx_FQWInternalFlagwellFlags::LoadedSnapshot() {
  waitForConfigsToLoad();
  return CurrentSnapshot();
}
