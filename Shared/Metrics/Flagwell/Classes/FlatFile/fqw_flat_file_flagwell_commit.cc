// The flat-file store: commit, peek, committed reads, experiment tokens,
// external experiment ids, commit observers, clean-up and the token cache.
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_syncer.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logger.h"
#include "Shared/Metrics/Flagwell/Classes/device_experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_account_id.h"
#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/file_manager/file_manager.h"
#include "platform/toolbox_log/toolbox_logger.h"
#include "platform_utilities/kzp_log_message.h"
#include "proto2/util/message_equality.h"

namespace {

using experiments::flagwell::ios::ConfigurationSnapshot;
using experiments::flagwell::ios::CrossExperimentTokens;
using experiments::flagwell::ios::LogSourceMapping;
using experiments::flagwell::ios::RegistrationData;
using experiments::tidemark::ExperimentIds;

constexpr char kCommitBlockFunction[] =
    "-[VANTRx_FQWFlatFileFlagwell commitConfiguration:user:committer:]_block_invoke";
constexpr char kAddCrossTokensFunction[] = "-[VANTRx_FQWFlatFileFlagwell addCrossTokens:fromURL:]";
constexpr char kLogSourceMappingFile[] = "all";
constexpr char kProtoExtension[] = ".pb";
// The text form of an error as a safe parameter.
constexpr uint64_t kErrorTextParameterType = 1;

platform::ErrorPtr FlagError(int64_t code) {
  platform::ErrorPtr error;
  VANTRx_FQWFlagwellError::error(&error, code);
  return error;
}

void LogStoreError(const char* function, absl::string_view format,
                   std::initializer_list<platform::LogArgument> arguments) {
  platform::ToolboxLogger::SharedLogger()->LogError(
      function, platform::FormatLogString(format, arguments));
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names that become a path component; others are refused with the file
// error.
bool CheckPackage(const std::string& package, platform::ErrorPtr* error) {
  if (platform::FileManager::IsSinglePathComponent(package)) return true;
  VANTRx_FQWFlagwellError::fileError(error);
  return false;
}

// The entries of `directory`, hidden ones skipped; false with the file
// error when it cannot be listed.
bool ListDirectory(const std::string& directory, std::vector<std::string>* names,
                   platform::ErrorPtr* error) {
  platform::ErrorPtr listing_error;
  if (!platform::FileManager::ContentsOfDirectory(directory, names, &listing_error)) {
    if (error != nullptr) *error = listing_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return false;
  }
  names->erase(std::remove_if(names->begin(), names->end(),
                              [](const std::string& name) { return absl::StartsWith(name, "."); }),
               names->end());
  return true;
}

void RemoveEntriesWithPrefix(const std::string& directory, const std::vector<std::string>& names,
                             const std::string& prefix) {
  for (const std::string& name : names) {
    if (absl::StartsWith(name, prefix)) {
      platform::FileManager::RemoveItem(absl::StrCat(directory, "/", name), nullptr);
    }
  }
}

// Cross tokens of files sent to one of `packages` (the first matching one
// in list order).
template <typename Packages>
bool IsCrossFileForPackages(const std::string& name, const Packages& packages) {
  for (const std::string& package : packages) {
    if (absl::StartsWith(name, package + "-")) return true;
  }
  return false;
}

// A missing snapshot (with its read error) or one that passes its
// flags-hash check goes to `finish` on `queue`; false for a corrupt one.
bool DeliverSoundSnapshot(
    const std::shared_ptr<ConfigurationSnapshot>& snapshot, const platform::ErrorPtr& error,
    platform::dispatch::Queue* queue,
    const std::function<void(VANTRx_FQWFlagwell::ConfigurationPtr, platform::ErrorPtr)>& finish) {
  if (snapshot != nullptr && !VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(*snapshot)) {
    return false;
  }
  queue->Async([finish, snapshot, error] {
    if (snapshot != nullptr) {
      finish(VANTRx_FQWSnapshot::snapshotToConfiguration(*snapshot), nullptr);
    } else {
      finish(nullptr, error);
    }
  });
  return true;
}

void AppendClearBlobs(const LogSourceMapping::Entry& entry, std::string* blob) {
  for (const auto& ids : entry.external_experiment_ids()) {
    if (ids.second.has_clear_blob()) blob->append(ids.second.clear_blob());
  }
}

}  // namespace

// Commit.

void VANTRx_FQWFlatFileFlagwell::commitConfiguration(const std::string& package,
                                                     const std::string& user,
                                                     ConfigurationCallback committer) {
  const int64_t start = NowMilliseconds();
  Ptr self = shared_from_this();
  auto finish = [self, package, user, committer, start](ConfigurationPtr configuration,
                                                        platform::ErrorPtr error, bool) {
    if (committer) committer(configuration, error);
    self->logOperationWithPackageName(package, user, absl::nullopt, error,
                                      self->NowMilliseconds() - start, kFQWEventCommitConfig);
  };
  work_queue_->Async([self, package, user, finish] { self->Commit(package, user, finish); });
}

void VANTRx_FQWFlatFileFlagwell::Commit(
    const std::string& package, const std::string& user,
    std::function<void(ConfigurationPtr, platform::ErrorPtr, bool onWorkQueue)> finish) {
  logger_->increaseCounterWithName("FlatFile-Commit");
  const std::string commit_name = VANTRx_FQWURL::commitNameForPackage(package, user);
  platform::ErrorPtr error;
  std::unique_ptr<Snapshot> snapshot =
      VANTRx_FQWSnapshot::uncommittedSnapshotForPackage(package, user, &error);
  if (snapshot == nullptr) {
    completion_queue_->Async([finish, error] { finish(nullptr, error, false); });
    return;
  }
  if (!VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(*snapshot)) {
    completion_queue_->Async([finish, package] {
      platform::ErrorPtr ignored;
      VANTRx_FQWTidemarkSyncer::updateMetadataForCorruptionWithPackageName(package, &ignored);
      finish(nullptr, FlagError(kFQWErrorFlagsHashMismatch), false);
    });
    return;
  }
  ConfigurationPtr configuration = VANTRx_FQWSnapshot::snapshotToConfiguration(*snapshot);
  invalidateTokenCache();
  const std::string bytes = snapshot->SerializeAsString();
  if (!VANTRx_FQWURL::writeDataLocalDirectory(bytes, kFQWCommittedDirectory, commit_name, &error)) {
    LogStoreError(kCommitBlockFunction,
                  "Flagwell failed to write committed snapshot to local directory: %@",
                  {VANTRx_KZPSafeStringParameter::parameterWithString(
                      error != nullptr ? error->localized_description() : std::string(), kErrorTextParameterType)});
    finish(nullptr, error, true);
    return;
  }
  platform::ErrorPtr kept;
  platform::ErrorPtr shared_error;
  if (!VANTRx_FQWURL::writeDataSharedDirectory(bytes, kFQWCommittedDirectory, commit_name,
                                               &shared_error)) {
    LogStoreError(kCommitBlockFunction,
                  "Flagwell failed to write committed snapshot to shared directory: %@",
                  {VANTRx_KZPSafeStringParameter::parameterWithString(
                      shared_error != nullptr ? shared_error->localized_description() : std::string(),
                      kErrorTextParameterType)});
    kept = shared_error;
  }
  if (!VANTRx_FQWFlagwellUtil::fqw_isMultiCommitPackage(package)) {
    std::set<std::string> written;
    for (const auto& cross : snapshot->cross_tokens()) {
      const std::string name = absl::StrCat(cross.first, "-", package);
      platform::ErrorPtr write_error;
      if (VANTRx_FQWURL::writeDataSharedDirectory(cross.second.SerializeAsString(),
                                                  kFQWCrossDirectory, name, &write_error)) {
        written.insert(name + kProtoExtension);
      } else {
        LogStoreError(kCommitBlockFunction, "Flagwell failed to write cross experiment tokens: %@",
                      {write_error});
        kept = write_error;
      }
    }
    const std::string sent_suffix = absl::StrCat("-", package, kProtoExtension);
    absl::optional<std::vector<std::string>> files =
        VANTRx_FQWURL::crossExperimentTokenURLsWithError(nullptr);
    for (const std::string& file : files.value_or(std::vector<std::string>())) {
      const std::string name = FileName(file);
      if (!absl::EndsWith(name, sent_suffix) || written.count(name) != 0) continue;
      platform::ErrorPtr removal_error;
      if (!platform::FileManager::RemoveItem(file, &removal_error)) {
        LogStoreError(kCommitBlockFunction,
                      "Flagwell failed to delete cross experiment tokens: %@", {removal_error});
        kept = removal_error;
      }
    }
  }
  notifyCommitObserversForPackage(package, configuration);
  completion_queue_->Async([finish, configuration, kept] { finish(configuration, kept, false); });
}

void VANTRx_FQWFlatFileFlagwell::peekConfiguration(const std::string& package,
                                                   const std::string& user,
                                                   ConfigurationCallback callback) {
  const int64_t start = NowMilliseconds();
  Ptr self = shared_from_this();
  auto finish = [self, package, user, callback, start](ConfigurationPtr configuration,
                                                       platform::ErrorPtr error) {
    self->logOperationWithPackageName(package, user, absl::nullopt, error,
                                      self->NowMilliseconds() - start, kFQWEventPeekConfig);
    if (callback) callback(configuration, error);
  };
  work_queue_->Async([self, package, user, finish] {
    self->logger_->increaseCounterWithName("FlatFile-Peek");
    platform::ErrorPtr error;
    std::shared_ptr<Snapshot> snapshot =
        VANTRx_FQWSnapshot::uncommittedSnapshotForPackage(package, user, &error);
    if (DeliverSoundSnapshot(snapshot, error, self->completion_queue_.get(), finish)) return;
    self->completion_queue_->Async([finish, package] {
      platform::ErrorPtr ignored;
      VANTRx_FQWTidemarkSyncer::updateMetadataForCorruptionWithPackageName(package, &ignored);
      finish(nullptr, FlagError(kFQWErrorFlagsHashMismatch));
    });
  });
}

void VANTRx_FQWFlatFileFlagwell::committedConfigurationForPackage(
    const std::string& package, absl::optional<std::string> obfuscatedVessaID,
    ConfigurationCallback callback) {
  const int64_t start = NowMilliseconds();
  Ptr self = shared_from_this();
  auto finish = [self, package, obfuscatedVessaID, callback, start](
                    ConfigurationPtr configuration, platform::ErrorPtr error) {
    self->logOperationWithPackageName(package, obfuscatedVessaID, absl::nullopt, error,
                                      self->NowMilliseconds() - start,
                                      kFQWEventGetCommittedConfiguration);
    if (callback) callback(configuration, error);
  };
  work_queue_->Async([self, package, obfuscatedVessaID, finish] {
    self->logger_->increaseCounterWithName("FlatFile-CommittedConfiguration");
    self->logger_->increaseCounterWithName(obfuscatedVessaID
                                               ? "FlatFile-CommittedConfiguration-MultiCommit"
                                               : "FlatFile-CommittedConfiguration-SingleCommit");
    platform::ErrorPtr error;
    std::shared_ptr<Snapshot> snapshot = VANTRx_FQWSnapshot::committedSnapshotForPackage(
        package, obfuscatedVessaID.value_or(""), &error);
    if (DeliverSoundSnapshot(snapshot, error, self->completion_queue_.get(), finish)) return;
    // A corrupt committed copy: commit again and deliver that with the
    // corruption error.
    self->commitConfiguration(
        package, snapshot->obfuscated_vessa_id(),
        [self, finish](ConfigurationPtr configuration, platform::ErrorPtr) {
          self->completion_queue_->Async([finish, configuration] {
            finish(configuration, FlagError(kFQWErrorFlagsHashMismatch));
          });
        });
  });
}

void VANTRx_FQWFlatFileFlagwell::committedConfiguration(const std::string& package,
                                                        const std::string& user,
                                                        ConfigurationCallback callback) {
  committedConfigurationForPackage(package, user, std::move(callback));
}

void VANTRx_FQWFlatFileFlagwell::committedConfiguration(const std::string& package,
                                                        ConfigurationCallback callback) {
  committedConfigurationForPackage(package, absl::nullopt, std::move(callback));
}

// Experiment tokens.

void VANTRx_FQWFlatFileFlagwell::experimentTokens(int64_t logSource,
                                                  std::shared_ptr<const KZPAccountID> accountID,
                                                  TokensCallback callback) {
  std::shared_ptr<platform::dispatch::Queue> completion = completion_queue_;
  TokensCallback deliver = [completion, callback](TokensPtr tokens, platform::ErrorPtr error) {
    if (!callback) return;
    completion->Async([callback, tokens, error] { callback(tokens, error); });
  };
  const std::string key =
      absl::StrCat(logSource, ":", accountID != nullptr ? accountID->description() : "");
  if (TokensPtr hit = cachedTokensForKey(key, crossDirectoryModificationTimeMilliseconds())) {
    deliver(hit, nullptr);
    return;
  }
  Ptr self = shared_from_this();
  work_queue_->Async([self, logSource, accountID, key, deliver] {
    self->ExperimentTokensOnWorkQueue(logSource, accountID, key, deliver);
  });
}

void VANTRx_FQWFlatFileFlagwell::ExperimentTokensOnWorkQueue(
    int64_t logSource, std::shared_ptr<const KZPAccountID> accountID, const std::string& cacheKey,
    TokensCallback deliver) {
  logger_->increaseCounterWithName("FlatFile-ExperimentTokens");
  const int64_t modification_time = crossDirectoryModificationTimeMilliseconds();
  if (TokensPtr hit = cachedTokensForKey(cacheKey, modification_time)) {
    deliver(hit, nullptr);
    return;
  }
  platform::ErrorPtr error;
  std::unique_ptr<LogSourceMapping> mapping = readLogSourceMappingWithError(&error);
  if (mapping == nullptr) {
    deliver(nullptr, error);
    return;
  }
  static const LogSourceMapping::Entry* const kNoEntry = new LogSourceMapping::Entry();
  auto found = mapping->entry().find(static_cast<int32_t>(logSource));
  const LogSourceMapping::Entry& entry = found != mapping->entry().end() ? found->second : *kNoEntry;

  absl::optional<std::string> user;
  const std::string obfuscated_id =
      VANTRx_FQWFlagwellUtil::obfuscatedVessaIDFromKZPAccountID(accountID.get());
  std::shared_ptr<FQWTokenCacheService> token_cache;
  if (dynamic_cast<const VANTRx_KZPVessaAccountID*>(accountID.get()) != nullptr) {
    token_cache = VANTRx_InjectOptionalFQWUserTokenCacheService(accountID);
  } else {
    token_cache = VANTRx_InjectOptionalFQWDeviceTokenCacheService();
  }
  FQWTokenList tokens;
  for (const std::string& package : entry.config_package()) {
    if (token_cache != nullptr) {
      if (TokensPtr cached = token_cache->tokenForPackage(package)) {
        if (cached->tokens()) {
          tokens.insert(tokens.end(), cached->tokens()->begin(), cached->tokens()->end());
        }
        continue;
      }
    }
    platform::ErrorPtr read_error;
    std::unique_ptr<Snapshot> snapshot =
        VANTRx_FQWSnapshot::committedSnapshotForPackage(package, obfuscated_id, &read_error);
    if (snapshot == nullptr) {
      if (VANTRx_FQWFlagwellUtil::fqw_isNoCommitError(read_error)) continue;
      deliver(nullptr, read_error);
      return;
    }
    if (!VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(*snapshot)) continue;
    const std::string& snapshot_user = snapshot->obfuscated_vessa_id();
    if (!user) {
      user = snapshot_user;
    } else if (*user != snapshot_user) {
      user = std::string();
    }
    if (!snapshot->tidemark_response().experiment_token().empty()) {
      tokens.push_back(snapshot->tidemark_response().experiment_token());
    }
  }

  std::string blob;
  AppendClearBlobs(entry, &blob);
  ExperimentIds ids;
  ids.set_clear_blob(blob);

  FQWCrossTokens cross_tokens;
  absl::optional<std::vector<std::string>> cross_files =
      VANTRx_FQWURL::crossExperimentTokenURLsWithError(nullptr);
  for (const std::string& file : cross_files.value_or(std::vector<std::string>())) {
    if (IsCrossFileForPackages(FileName(file), entry.config_package())) {
      addCrossTokens(&cross_tokens, file);
    }
  }

  TokensPtr result = VANTRx_FQWFlagwellExperimentTokens::initWithUser(
      user.value_or(obfuscated_id), std::move(tokens), std::move(cross_tokens), &ids);
  setCachedTokens(result, cacheKey, modification_time);
  deliver(result, nullptr);
}

void VANTRx_FQWFlatFileFlagwell::experimentTokens(int64_t logSource, const std::string& user,
                                                  TokensCallback callback) {
  std::shared_ptr<const KZPAccountID> account;
  if (user.empty()) {
    account = VANTRx_KZPNoAccountID::sharedInstance();
  } else {
    account = VANTRx_KZPVessaAccountID::accountIDWithVessaID(user);
  }
  experimentTokens(logSource, std::move(account), std::move(callback));
}

void VANTRx_FQWFlatFileFlagwell::experimentTokensForCurrentBundleWithCallback(
    TokensCallback callback) {
  Ptr self = shared_from_this();
  work_queue_->Async([self, callback] {
    auto deliver = [self, callback](TokensPtr tokens, platform::ErrorPtr error) {
      if (!callback) return;
      self->completion_queue_->Async([callback, tokens, error] { callback(tokens, error); });
    };
    self->logger_->increaseCounterWithName("FlatFile-ExperimentTokensForBundleID");
    platform::ErrorPtr error;
    absl::optional<std::vector<std::string>> committed =
        VANTRx_FQWURL::localCommittedURLsWithError(&error);
    if (!committed) {
      deliver(nullptr, error);
      return;
    }
    FQWTokenList tokens;
    for (const std::string& file : *committed) {
      std::string bytes;
      platform::ErrorPtr read_error;
      if (!platform::FileManager::ReadFile(file, &bytes, &read_error) || bytes.empty()) {
        deliver(nullptr, read_error);
        return;
      }
      ConfigurationSnapshot snapshot;
      if (!snapshot.ParseFromString(bytes)) {
        deliver(nullptr, FQWParseError("configuration snapshot"));
        return;
      }
      if (!snapshot.tidemark_response().experiment_token().empty()) {
        tokens.push_back(snapshot.tidemark_response().experiment_token());
      }
    }
    FQWCrossTokens cross_tokens;
    absl::optional<std::vector<std::string>> registrations =
        VANTRx_FQWURL::registrationURLsWithError(nullptr);
    if (registrations) {
      std::vector<std::string> packages;
      const std::string bundle = platform::BundleInfo::MainBundleIdentifier();
      for (const RegistrationData& record :
           VANTRx_FQWURL::registrationDataWithURLs(*registrations, nullptr)) {
        if (record.bundle_id() == bundle) packages.push_back(record.config_package());
      }
      absl::optional<std::vector<std::string>> cross_files =
          VANTRx_FQWURL::crossExperimentTokenURLsWithError(nullptr);
      for (const std::string& file : cross_files.value_or(std::vector<std::string>())) {
        if (IsCrossFileForPackages(FileName(file), packages)) {
          self->addCrossTokens(&cross_tokens, file);
        }
      }
    }
    std::unique_ptr<LogSourceMapping> mapping = self->readLogSourceMappingWithError(&error);
    if (mapping == nullptr) {
      deliver(nullptr, error);
      return;
    }
    std::string blob;
    for (const auto& entry : mapping->entry()) AppendClearBlobs(entry.second, &blob);
    ExperimentIds ids;
    ids.set_clear_blob(blob);
    deliver(VANTRx_FQWFlagwellExperimentTokens::initWithUser(std::string(), std::move(tokens),
                                                              std::move(cross_tokens), &ids),
            nullptr);
  });
}

void VANTRx_FQWFlatFileFlagwell::setExternalExperimentIDs(std::vector<int64_t> ids,
                                                          const std::string& moduleNamespace,
                                                          int64_t logSource,
                                                          ErrorCallback callback) {
  experiments::tidemark::DeviceExperimentIds device_ids;
  for (int64_t id : ids) device_ids.add_always(static_cast<int32_t>(id));
  const std::string serialized = device_ids.SerializeAsString();
  Ptr self = shared_from_this();
  RunOperation(
      [self, serialized, moduleNamespace, logSource](
          std::function<void(platform::ErrorPtr)> finish) {
        platform::ErrorPtr error;
        self->SetExternalIDs(serialized, moduleNamespace, logSource, &error);
        finish(error);
      },
      [self, logSource, callback](platform::ErrorPtr error, int64_t duration) {
        self->logOperationWithPackageName(std::string(), std::string(),
                                          std::vector<int64_t>{logSource}, error, duration,
                                          kFQWEventSetExternalExperimentIds);
        if (callback) callback(error);
      });
}

bool VANTRx_FQWFlatFileFlagwell::SetExternalIDs(const std::string& serializedIDs,
                                                const std::string& moduleNamespace,
                                                int64_t logSource, platform::ErrorPtr* error) {
  logger_->increaseCounterWithName("FlatFile-SetExternalExperimentIDs");
  std::unique_ptr<LogSourceMapping> mapping = readLogSourceMappingWithError(error);
  if (mapping == nullptr) return false;
  const std::string before = proto2::util::DeterministicBytes(*mapping);
  LogSourceMapping::Entry& entry = (*mapping->mutable_entry())[static_cast<int32_t>(logSource)];
  (*entry.mutable_external_experiment_ids())[moduleNamespace].set_clear_blob(serializedIDs);
  const std::string after = proto2::util::DeterministicBytes(*mapping);
  if (after == before) return true;
  if (!VANTRx_FQWURL::writeDataLocalDirectory(after, kFQWLogSourcesDirectory,
                                              kLogSourceMappingFile, error)) {
    return false;
  }
  invalidateTokenCache();
  return true;
}

// Commit observers.

void VANTRx_FQWFlatFileFlagwell::addCommitObserver(
    std::shared_ptr<FQWFlagwellCommitObserver> observer) {
  if (observer == nullptr) return;
  absl::MutexLock lock(&observers_mutex_);
  commit_observers_.push_back(observer);
}

void VANTRx_FQWFlatFileFlagwell::removeCommitObserver(
    const std::shared_ptr<FQWFlagwellCommitObserver>& observer) {
  absl::MutexLock lock(&observers_mutex_);
  commit_observers_.erase(
      std::remove_if(commit_observers_.begin(), commit_observers_.end(),
                     [&observer](const std::weak_ptr<FQWFlagwellCommitObserver>& held) {
                       std::shared_ptr<FQWFlagwellCommitObserver> alive = held.lock();
                       return alive == nullptr || alive == observer;
                     }),
      commit_observers_.end());
}

void VANTRx_FQWFlatFileFlagwell::notifyCommitObserversForPackage(
    const std::string& package, const ConfigurationPtr& configuration) {
  Ptr self = shared_from_this();
  completion_queue_->Async([self, package, configuration] {
    std::vector<std::weak_ptr<FQWFlagwellCommitObserver>> observers;
    {
      absl::MutexLock lock(&self->observers_mutex_);
      observers = self->commit_observers_;
    }
    for (const auto& weak : observers) {
      if (std::shared_ptr<FQWFlagwellCommitObserver> observer = weak.lock()) {
        observer->didCommitWithFlagwell(self.get(), package, configuration);
      }
    }
  });
}

// Clean-up and shared helpers.

void VANTRx_FQWFlatFileFlagwell::clearExperimentsSnapshotForPackageName(
    const std::string& package) {
  Ptr self = shared_from_this();
  work_queue_->Async([self, package] {
    self->invalidateTokenCache();
    self->removeUncommittedSnapshotsForPackage(package, nullptr);
    self->removeCommittedSnapshotsForPackage(package, nullptr);
    self->removeCommittedCrossTokensForPackage(package, nullptr);
  });
}

std::unique_ptr<LogSourceMapping> VANTRx_FQWFlatFileFlagwell::readLogSourceMappingWithError(
    platform::ErrorPtr* error) {
  absl::optional<std::string> file = VANTRx_FQWURL::localSubDirectory(
      kFQWLogSourcesDirectory, kLogSourceMappingFile, error);
  if (!file) return nullptr;
  auto mapping = std::make_unique<LogSourceMapping>();
  if (!platform::FileManager::FileExists(*file)) return mapping;
  std::string bytes;
  platform::ErrorPtr read_error;
  if (!platform::FileManager::ReadFile(*file, &bytes, &read_error)) {
    if (error != nullptr) *error = read_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return nullptr;
  }
  if (!mapping->ParseFromString(bytes)) {
    if (error != nullptr) *error = FQWParseError("log-source mapping");
    return nullptr;
  }
  return mapping;
}

void VANTRx_FQWFlatFileFlagwell::addCrossTokens(FQWCrossTokens* crossTokens,
                                                const std::string& url) {
  std::string bytes;
  platform::ErrorPtr read_error;
  if (!platform::FileManager::ReadFile(url, &bytes, &read_error)) {
    LogStoreError(kAddCrossTokensFunction, "Failed to read cross experiment token file: %@",
                  {read_error});
    return;
  }
  CrossExperimentTokens tokens;
  if (!tokens.ParseFromString(bytes)) {
    LogStoreError(kAddCrossTokensFunction, "Failed to parse cross experiment token file: %@",
                  {FQWParseError("cross experiment token")});
    return;
  }
  for (const auto& token : tokens.token()) {
    int64_t kind;
    switch (token.provenance()) {
      case 1: kind = kFQWCrossTokenAccountDiverted; break;
      case 2: kind = kFQWCrossTokenPseudonymous; break;
      case 3: kind = kFQWCrossTokenAlways; break;
      case 4: kind = kFQWCrossTokenOther; break;
      default: continue;  // unknown provenance: not stored
    }
    (*crossTokens)[kind].push_back(token.experiment_token());
  }
}

bool VANTRx_FQWFlatFileFlagwell::removeUncommittedSnapshotsForPackage(const std::string& package,
                                                                      platform::ErrorPtr* error) {
  if (!CheckPackage(package, error)) return false;
  absl::optional<std::string> directory =
      VANTRx_FQWURL::sharedSubDirectoryWithName(kFQWUncommittedDirectory, error);
  if (!directory) return false;
  std::vector<std::string> accounts;
  if (!ListDirectory(*directory, &accounts, error)) return false;
  for (const std::string& account : accounts) {
    platform::FileManager::RemoveItem(
        absl::StrCat(*directory, "/", account, "/", package, kProtoExtension), nullptr);
  }
  return true;
}

bool VANTRx_FQWFlatFileFlagwell::removeCommittedSnapshotsForPackage(const std::string& package,
                                                                    platform::ErrorPtr* error) {
  if (!CheckPackage(package, error)) return false;
  if (VANTRx_FQWFlagwellUtil::fqw_isMultiCommitPackage(package)) {
    const std::string prefix = package + "-";
    for (bool local : {true, false}) {
      absl::optional<std::string> directory =
          local ? VANTRx_FQWURL::localSubDirectory(kFQWCommittedDirectory, error)
                : VANTRx_FQWURL::sharedSubDirectoryWithName(kFQWCommittedDirectory, error);
      if (!directory) return false;
      std::vector<std::string> names;
      if (!ListDirectory(*directory, &names, error)) return false;
      RemoveEntriesWithPrefix(*directory, names, prefix);
    }
    return true;
  }
  absl::optional<std::string> local =
      VANTRx_FQWURL::localSubDirectory(kFQWCommittedDirectory, package, error);
  if (!local) return false;
  platform::FileManager::RemoveItem(*local, nullptr);
  absl::optional<std::string> shared =
      VANTRx_FQWURL::sharedSubDirectoryWithName(kFQWCommittedDirectory, package, error);
  if (!shared) return false;
  platform::FileManager::RemoveItem(*shared, nullptr);
  return true;
}

bool VANTRx_FQWFlatFileFlagwell::removeCommittedCrossTokensForPackage(const std::string& package,
                                                                      platform::ErrorPtr* error) {
  if (!CheckPackage(package, error)) return false;
  platform::ErrorPtr listing_error;
  absl::optional<std::vector<std::string>> files =
      VANTRx_FQWURL::crossExperimentTokenURLsWithError(&listing_error);
  if (!files || listing_error != nullptr) {
    if (error != nullptr) *error = listing_error;
    return false;
  }
  const std::string received_prefix = package + "-";
  const std::string sent_suffix = absl::StrCat("-", package, kProtoExtension);
  for (const std::string& file : *files) {
    const std::string name = FileName(file);
    if (absl::StartsWith(name, received_prefix) || absl::EndsWith(name, sent_suffix)) {
      platform::FileManager::RemoveItem(file, nullptr);
    }
  }
  return true;
}

// Token cache.

int64_t VANTRx_FQWFlatFileFlagwell::crossDirectoryModificationTimeMilliseconds() {
  absl::MutexLock lock(&cached_mod_time_data_.mutex);
  if (NowMilliseconds() - cached_mod_time_data_.lastTimeModTimeWasUpdated <= 9999) {
    return cached_mod_time_data_.lastModTime;
  }
  absl::optional<std::string> directory =
      VANTRx_FQWURL::sharedSubDirectoryWithName(kFQWCrossDirectory, nullptr);
  struct stat status;
  if (!directory || stat(directory->c_str(), &status) != 0) {
    return std::numeric_limits<int64_t>::min();
  }
  const int64_t modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000 +
                           status.st_mtim.tv_nsec / 1000000;
  cached_mod_time_data_.lastModTime = modified;
  cached_mod_time_data_.lastTimeModTimeWasUpdated = NowMilliseconds();
  return modified;
}

VANTRx_FQWFlagwell::TokensPtr VANTRx_FQWFlatFileFlagwell::cachedTokensForKey(
    const std::string& key, int64_t modificationTimeMilliseconds) {
  if (modificationTimeMilliseconds <= 0) return nullptr;
  absl::MutexLock lock(&token_cache_mutex_);
  if (cache_time_ <= 0) return nullptr;
  if (modificationTimeMilliseconds == cache_time_) {
    auto found = token_cache_.find(key);
    return found != token_cache_.end() ? found->second : nullptr;
  }
  token_cache_.clear();
  cache_time_ = std::numeric_limits<int64_t>::min();
  return nullptr;
}

void VANTRx_FQWFlatFileFlagwell::setCachedTokens(TokensPtr tokens, const std::string& key,
                                                 int64_t modificationTimeMilliseconds) {
  if (modificationTimeMilliseconds <= 0) return;
  absl::MutexLock lock(&token_cache_mutex_);
  if (modificationTimeMilliseconds != cache_time_) token_cache_.clear();
  token_cache_[key] = std::move(tokens);
  cache_time_ = modificationTimeMilliseconds;
}

void VANTRx_FQWFlatFileFlagwell::invalidateTokenCache() {
  absl::MutexLock lock(&token_cache_mutex_);
  token_cache_.clear();
  cache_time_ = std::numeric_limits<int64_t>::min();
}
