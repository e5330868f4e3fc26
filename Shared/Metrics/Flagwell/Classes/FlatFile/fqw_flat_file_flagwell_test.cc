#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"

#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell_testing.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell_log_events.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "gmock/gmock.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/ui/view_controller.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records when it starts and ends; ends on the queue it is given.
class OrderRecordingSyncer : public FQWTidemarkSyncerProtocol {
 public:
  OrderRecordingSyncer(std::string name, bool internal,
                       std::shared_ptr<platform::dispatch::Queue> queue,
                       std::shared_ptr<std::vector<std::string>> order)
      : name_(std::move(name)), internal_(internal), queue_(std::move(queue)),
        order_(std::move(order)) {}
  void syncWithCallback(SyncCallback callback) override {
    order_->push_back("start " + name_);
    queue_->Async([this, callback] {
      order_->push_back("end " + name_);
      callback(true, nullptr, false, nullptr, nullptr);
    });
  }
  bool isInternalTidemarkSyncer() const override { return internal_; }
  std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> syncAfterConfiguration()
      const override {
    return nullptr;
  }

 private:
  std::string name_;
  bool internal_;
  std::shared_ptr<platform::dispatch::Queue> queue_;
  std::shared_ptr<std::vector<std::string>> order_;
};

using FlatFileRegistrationTest = FQWFlatFileStoreTest;

TEST_F(FlatFileRegistrationTest, MappingFollowsTheLatestRegistration) {
  ASSERT_EQ(RegisterPackage("p", {715, 0}), nullptr);
  Mapping mapping = ReadMapping();
  EXPECT_THAT(MappedPackages(mapping, 715), ElementsAre("p"));
  EXPECT_EQ(mapping.entry().count(0), 0u);

  ASSERT_EQ(RegisterPackage("p", {42}), nullptr);
  mapping = ReadMapping();
  EXPECT_THAT(MappedPackages(mapping, 42), ElementsAre("p"));
  ASSERT_EQ(mapping.entry().count(715), 1u);
  EXPECT_THAT(MappedPackages(mapping, 715), IsEmpty());
  EXPECT_EQ(CounterTotal("FlatFile-Register"), 2);
  EXPECT_EQ(LoggedOperations(1, 2), 2u);
}

TEST_F(FlatFileRegistrationTest, SameRegistrationRewritesOnlyTheRegistrationFile) {
  ASSERT_EQ(RegisterPackage("p", {715}, 3, std::string("params")), nullptr);
  const std::string mapping_file = local_ + "/log_sources/all.pb";
  const std::string registration_file = shared_ + "/registration/p.pb";
  const ino_t mapping_inode = Inode(mapping_file);
  const ino_t registration_inode = Inode(registration_file);
  const int64_t first_time = ReadRegistration("p").registration_time_seconds();
  clock_->Advance(absl::Seconds(5));

  ASSERT_EQ(RegisterPackage("p", {715}, 3, std::string("params")), nullptr);
  EXPECT_EQ(Inode(mapping_file), mapping_inode);
  EXPECT_NE(Inode(registration_file), registration_inode);
  Registration record = ReadRegistration("p");
  EXPECT_EQ(record.registration_time_seconds(), first_time + 5);
  EXPECT_EQ(record.version_code(), 3);
  EXPECT_EQ(record.application_properties(), "params");
  EXPECT_EQ(record.bundle_id(), platform::BundleInfo::MainBundleIdentifier());
}

TEST_F(FlatFileRegistrationTest, UnregisteringAnUnknownPackageFailsAndRemovesNothing) {
  WriteFlatFile(local_ + "/committed/ghost.pb", "kept");
  platform::ErrorPtr error = AwaitError(
      [&](VANTRx_FQWFlagwell::ErrorCallback callback) { store_->unregisterPackage("ghost", callback); });
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), kFQWErrorNotRegistered);
  EXPECT_TRUE(Exists(local_ + "/committed/ghost.pb"));

  // A registered package loses its files but stays mapped.
  ASSERT_EQ(RegisterPackage("gone", {5}), nullptr);
  WriteFlatFile(local_ + "/committed/gone.pb", "x");
  WriteFlatFile(shared_ + "/cross/gone-other.pb", "x");
  EXPECT_TRUE(store_->packageRegistered("gone", nullptr));
  EXPECT_EQ(AwaitError([&](VANTRx_FQWFlagwell::ErrorCallback callback) {
              store_->unregisterPackage("gone", callback);
            }),
            nullptr);
  EXPECT_FALSE(store_->packageRegistered("gone", nullptr));
  EXPECT_FALSE(Exists(local_ + "/committed/gone.pb"));
  EXPECT_FALSE(Exists(shared_ + "/cross/gone-other.pb"));
  EXPECT_THAT(MappedPackages(ReadMapping(), 5), ElementsAre("gone"));
}

TEST_F(FlatFileRegistrationTest, RuntimePropertiesChangeOnlyTheirField) {
  ASSERT_EQ(RegisterPackage("p", {715}, 3, std::string("params")), nullptr);
  auto set = [&](absl::optional<std::string> runtime) {
    return AwaitError([&](VANTRx_FQWFlagwell::ErrorCallback callback) {
      store_->setRuntimeASPForPackage("p", runtime, callback);
    });
  };
  ASSERT_EQ(set(std::string("runtime")), nullptr);
  EXPECT_EQ(ReadRegistration("p").runtime_application_properties(), "runtime");
  Registration before = ReadRegistration("p");
  ASSERT_EQ(AwaitError([&](VANTRx_FQWFlagwell::ErrorCallback callback) {
              store_->clearRuntimeASPForPackage("p", callback);
            }),
            nullptr);
  Registration after = ReadRegistration("p");
  EXPECT_FALSE(after.has_runtime_application_properties());
  before.clear_runtime_application_properties();
  EXPECT_EQ(after.SerializeAsString(), before.SerializeAsString());

  platform::ErrorPtr error = AwaitError([&](VANTRx_FQWFlagwell::ErrorCallback callback) {
    store_->setRuntimeASPForPackage("unknown", std::string("x"), callback);
  });
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), kFQWErrorNotRegistered);
}

TEST_F(FlatFileRegistrationTest, APackageThatIsNoFileNameIsRefusedBeforeAnyWrite) {
  platform::ErrorPtr error = RegisterPackage("../x", {715});
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), kFQWErrorFile);
  EXPECT_FALSE(Exists(local_ + "/log_sources/all.pb"));
  EXPECT_FALSE(Exists(shared_ + "/x.pb"));
  std::vector<std::string> registered;
  platform::FileManager::ContentsOfDirectory(shared_ + "/registration", &registered, nullptr);
  EXPECT_THAT(registered, IsEmpty());
}

using FlatFileSyncTest = FQWFlatFileStoreTest;

TEST_F(FlatFileSyncTest, RequestsRunInternalThenPublicOneAfterAnother) {
  auto order = std::make_shared<std::vector<std::string>>();
  auto task = [&](const std::string& name, bool internal) {
    VANTRx_FQWSyncTask::Callback callback;
    if (!internal) callback = [order, name](bool, platform::ErrorPtr) { order->push_back("callback " + name); };
    return VANTRx_FQWSyncTask{
        std::make_shared<OrderRecordingSyncer>(name, internal, store_->workQueue(), order),
        callback};
  };
  store_->queueSyncTasks(task("internal 1", true), task("public 1", false));
  store_->queueSyncTasks(task("internal 2", true), task("public 2", false));
  EXPECT_EQ(CounterTotal("FlatFile-Sync"), 2);
  // The order is written on the work queue: read it there.
  std::vector<std::string> seen;
  for (int i = 0; i < 50 && seen.size() < 10; ++i) {
    store_->workQueue()->Sync([&] { seen = *order; });
  }
  EXPECT_THAT(seen, ElementsAre("start internal 1", "end internal 1", "start public 1",
                                  "end public 1", "callback public 1", "start internal 2",
                                  "end internal 2", "start public 2", "end public 2",
                                  "callback public 2"));
  // Only public tasks are counted by outcome; every task is logged.
  EXPECT_EQ(CounterTotal("FlatFile-Sync-Success"), 2);
  EXPECT_EQ(LoggedOperations(28, 4), 4u);
}

TEST_F(FlatFileSyncTest, WithoutFlagServerNothingIsAttemptedAndTheOwnPackageRegistersOnce) {
  absl::SetFlag(&FLAGS_flagwell_server, "");
  store_->setOverrideServerURL(std::string());
  std::pair<bool, platform::ErrorPtr> outcome = SyncRequest();
  EXPECT_FALSE(outcome.first);
  EXPECT_EQ(outcome.second, nullptr);
  EXPECT_EQ(CounterTotal("FlatFile-Sync-NoAttempt"), 1);
  EXPECT_EQ(CounterTotal("FlatFile-Sync-Success") + CounterTotal("FlatFile-Sync-Error") +
                CounterTotal("FlatFile-Sync-Aborted"),
            0);
  EXPECT_EQ(LoggedOperations(28, 2), 2u);

  const std::string own = VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName();
  const std::string registration = shared_ + "/registration/" + own + ".pb";
  ASSERT_TRUE(Exists(registration));
  EXPECT_EQ(ReadRegistration(own).version_code(), 1);
  EXPECT_THAT(MappedPackages(ReadMapping(), 69), ElementsAre(own));
  const ino_t inode = Inode(registration);
  SyncRequest();
  EXPECT_EQ(Inode(registration), inode);
  EXPECT_EQ(CounterTotal("FlatFile-Sync-NoAttempt"), 2);
}

TEST_F(FlatFileSyncTest, OperationEventsCarryTheirFacts) {
  std::unique_ptr<experiments::flagwell::logging::ApplicationInfo> info =
      VANTRx_FQWFlatFileFlagwell::applicationInfoWithPackageName(
          std::string("p"), std::string(), std::vector<int64_t>{715, 69}, (int64_t{1} << 32) + 5);
  EXPECT_EQ(info->package_name(), "p");
  EXPECT_TRUE(info->has_user());
  EXPECT_EQ(info->log_source_size(), 2);
  EXPECT_EQ(info->operation_execution_ms(), 5);
  platform::ErrorPtr error;
  VANTRx_FQWFlagwellError::error(&error, kFQWErrorNoCommit);
  auto event = VANTRx_FQWFlatFileFlagwell::flagwellLogEventWithApplicationInfo(info.get(), error);
  EXPECT_EQ(event->flagwell_api_error_info().exception(), "com.quillon.flagwell");
  EXPECT_EQ(event->flagwell_api_error_info().error_code(), -3);
  EXPECT_FALSE(VANTRx_FQWFlatFileFlagwell::flagwellLogEventWithApplicationInfo(nullptr, nullptr)
                   ->has_application_info());
}

}  // namespace
