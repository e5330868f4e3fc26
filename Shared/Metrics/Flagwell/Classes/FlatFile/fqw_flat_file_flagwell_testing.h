// A flat-file store of its own per test, over the flag-sync test fixture
// (fresh roots, a loopback flag server, a fake clock), with blocking forms
// of its asynchronous operations.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_TESTING_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_TESTING_H_

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync_testing.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logger.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logging_testing.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_configuration.h"
#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"
#include "absl/synchronization/notification.h"
#include "platform/device_info/device_info.h"

class FQWFlatFileStoreTest : public FQWTidemarkSyncTest {
 protected:
  using ConfigurationPtr = VANTRx_FQWFlagwell::ConfigurationPtr;
  using TokensPtr = VANTRx_FQWFlagwell::TokensPtr;
  using Mapping = experiments::flagwell::ios::LogSourceMapping;
  using Registration = experiments::flagwell::ios::RegistrationData;

  void SetUp() override {
    FQWTidemarkSyncTest::SetUp();
    platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>("DEVICE"));
    store_ = MakeStore({{"log_events", true}});
  }
  void TearDown() override {
    store_->workQueue()->Sync([] {});
    store_.reset();
    platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::nullopt);
    FQWTidemarkSyncTest::TearDown();
  }

  VANTRx_FQWFlatFileFlagwell::Ptr MakeStore(std::map<std::string, FQWFlagNumber> flags) {
    auto internal = std::make_shared<FQWTestInternalFlags>(std::move(flags));
    return VANTRx_FQWFlatFileFlagwell::initWithClock(
        clock_, id_store_,
        VANTRx_FQWFlagwellLogger::initWithClock(clock_, log_directory_.path(), id_store_, internal),
        internal, fetchers_, platform::dispatch::CreateSerialQueue("FQWFlatFileFlagwell"));
  }

  static void Await(absl::Notification& done) {
    ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(20)));
  }
  platform::ErrorPtr RegisterPackage(const std::string& package, std::vector<int64_t> logSources,
                                     int64_t version = 1,
                                     absl::optional<std::string> params = absl::nullopt) {
    return AwaitError([&](VANTRx_FQWFlagwell::ErrorCallback callback) {
      store_->registerPackage(package, version, std::move(logSources), params, callback);
    });
  }
  platform::ErrorPtr AwaitError(
      const std::function<void(VANTRx_FQWFlagwell::ErrorCallback)>& start) {
    absl::Notification done;
    platform::ErrorPtr result;
    start([&](platform::ErrorPtr error) {
      result = error;
      done.Notify();
    });
    Await(done);
    return result;
  }
  std::pair<ConfigurationPtr, platform::ErrorPtr> AwaitConfiguration(
      const std::function<void(VANTRx_FQWFlagwell::ConfigurationCallback)>& start) {
    absl::Notification done;
    std::pair<ConfigurationPtr, platform::ErrorPtr> result;
    start([&](ConfigurationPtr configuration, platform::ErrorPtr error) {
      result = {configuration, error};
      done.Notify();
    });
    Await(done);
    return result;
  }
  std::pair<ConfigurationPtr, platform::ErrorPtr> Commit(const std::string& package,
                                                         const std::string& user = "") {
    return AwaitConfiguration([&](VANTRx_FQWFlagwell::ConfigurationCallback callback) {
      store_->commitConfiguration(package, user, callback);
    });
  }
  std::pair<TokensPtr, platform::ErrorPtr> Tokens(int64_t logSource, const std::string& user) {
    absl::Notification done;
    std::pair<TokensPtr, platform::ErrorPtr> result;
    store_->experimentTokens(logSource, user, [&](TokensPtr tokens, platform::ErrorPtr error) {
      result = {tokens, error};
      done.Notify();
    });
    Await(done);
    return result;
  }
  std::pair<bool, platform::ErrorPtr> SyncRequest() {
    absl::Notification done;
    std::pair<bool, platform::ErrorPtr> result;
    store_->syncExperimentsWithServer(nullptr, [&](bool attempted, platform::ErrorPtr error) {
      result = {attempted, error};
      done.Notify();
    });
    Await(done);
    return result;
  }

  Mapping ReadMapping() {
    Mapping mapping;
    std::string bytes;
    platform::FileManager::ReadFile(local_ + "/log_sources/all.pb", &bytes, nullptr);
    EXPECT_TRUE(mapping.ParseFromString(bytes));
    return mapping;
  }
  std::vector<std::string> MappedPackages(const Mapping& mapping, int32_t logSource) {
    auto found = mapping.entry().find(logSource);
    if (found == mapping.entry().end()) return {};
    return {found->second.config_package().begin(), found->second.config_package().end()};
  }
  Registration ReadRegistration(const std::string& package) {
    Registration record;
    std::string bytes;
    platform::FileManager::ReadFile(shared_ + "/registration/" + package + ".pb", &bytes, nullptr);
    EXPECT_TRUE(record.ParseFromString(bytes));
    return record;
  }
  // Atomic writes replace the file: a new inode means a new write.
  static ino_t Inode(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
  }
  bool Exists(const std::string& path) { return platform::FileManager::FileExists(path); }

  // How often the store's logger counted `name` so far.
  int64_t CounterTotal(const std::string& name) {
    store_->workQueue()->Sync([] {});
    const std::shared_ptr<VANTRx_TQHTallyhubAutoCounters>& counters = store_->logger()->autoCounters();
    counters->queue()->Sync([] {});
    const uint64_t hash = VANTRx_TQHTallyhubCountersRMXMetricHashForString(name);
    int64_t total = 0;
    for (const auto& message :
         counters->counters()->countersProtosAndReset(false).value_or(
             VANTRx_TQHTallyhubCounters::CountersList())) {
      for (const auto& counter : message->counter()) {
        if (counter.hashed_name() != hash) continue;
        for (const auto& bucket : counter.bucket()) total += bucket.count();
      }
    }
    return total;
  }
  // Operation events of log source 69 logged with `code`, once `expected`
  // of them arrived or 2 s passed (events are logged after callbacks).
  size_t LoggedOperations(int64_t code, size_t expected) {
    size_t count = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      count = 0;
      for (const FQWLoggedEvent& logged : FQWLoggedEventsUnder(log_directory_.path())) {
        if (logged.logSource == 69 && logged.event.event_code() == code) ++count;
      }
      if (count >= expected) break;
      absl::SleepFor(absl::Milliseconds(20));
    }
    return count;
  }

  // Per test: the shared writer keeps files of earlier tests open.
  ScopedUsageLogDirectory log_directory_{
      std::string("flat_file_store_log_") +
      ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  VANTRx_FQWFlatFileFlagwell::Ptr store_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_TESTING_H_
