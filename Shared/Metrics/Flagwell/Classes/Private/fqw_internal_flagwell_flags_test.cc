#include "Shared/Metrics/Flagwell/Classes/Private/fqw_internal_flagwell_flags.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_testing.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logging_testing.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "gtest/gtest.h"
#include "platform_utilities/kzp_log_recorder_testing.h"

namespace {

constexpr char kInvalidStateMessage[] =
    "Invalid State. Internal Flagwell must be committed to logged out user.";

class InternalFlagwellFlagsTest : public FQWFlatFileTest {
 protected:
  void CommitOwnPackage(const std::string& user,
                        std::vector<std::pair<std::string, int64_t>> params) {
    const std::string package = VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName();
    WriteFlatFile(local_ + "/committed/" + package + ".pb",
                  FQWCommittedSnapshot(package, user, std::move(params)).SerializeAsString());
  }
  static int64_t Number(FQWBaseFlagwellFlagsProtocol& flags, const char* name,
                        int64_t defaultValue) {
    return FQWInternalFlagwellNumberFlag(&flags, name, defaultValue);
  }
  static bool LoggedInvalidState(const ScopedKZPLogRecorder& recorder) {
    for (const std::string& text : recorder.texts()) {
      if (text == kInvalidStateMessage) return true;
    }
    return false;
  }
};

TEST_F(InternalFlagwellFlagsTest, WithoutCommittedFileTheDefaultsHoldSilently) {
  ScopedKZPLogRecorder recorder;
  VANTRx_FQWInternalFlagwellFlags::Ptr flags = VANTRx_FQWInternalFlagwellFlags::init();
  EXPECT_EQ(Number(*flags, "log_events", 0), 0);
  EXPECT_EQ(Number(*flags, "log_counters", 1), 1);
  EXPECT_EQ(Number(*flags, "api_counters_max_count", 200), 200);
  EXPECT_EQ(flags->configurationVersion(), 0);
  EXPECT_EQ(flags->snapshot()->userID(), "");
  EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(InternalFlagwellFlagsTest, ReadsTheSignedOutCommitAndIgnoresAnAccountsCommit) {
  {
    CommitOwnPackage("", {{"log_events", 1}, {"api_counters_max_count", 5}});
    ScopedKZPLogRecorder recorder;
    VANTRx_FQWInternalFlagwellFlags::Ptr flags = VANTRx_FQWInternalFlagwellFlags::init();
    EXPECT_EQ(Number(*flags, "log_events", 0), 1);
    EXPECT_EQ(Number(*flags, "api_counters_max_count", 200), 5);
    EXPECT_EQ(flags->configurationVersion(), 7);
    EXPECT_EQ(flags->serverToken(), absl::nullopt);
    EXPECT_FALSE(LoggedInvalidState(recorder));
  }
  {
    CommitOwnPackage("123", {{"log_events", 1}});
    ScopedKZPLogRecorder recorder;
    VANTRx_FQWInternalFlagwellFlags::Ptr flags = VANTRx_FQWInternalFlagwellFlags::init();
    EXPECT_EQ(Number(*flags, "log_events", 0), 0);
    EXPECT_EQ(flags->configurationVersion(), 0);
    EXPECT_TRUE(LoggedInvalidState(recorder));
  }
}

TEST_F(InternalFlagwellFlagsTest, EmptySnapshotNeverLoads) {
  CommitOwnPackage("", {{"log_events", 1}});
  VANTRx_FQWInternalFlagwellFlags::Ptr flags = VANTRx_FQWInternalFlagwellFlags::initWithEmptySnapshot();
  // The work queue is blocked: a load would never finish.
  absl::Notification release;
  flags->workQueue()->Async([&release] { release.WaitForNotification(); });
  EXPECT_EQ(Number(*flags, "log_events", 0), 0);
  EXPECT_EQ(flags->packageName(), VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName());
  release.Notify();
  // The blocking block must have left `release` before it is destroyed.
  flags->workQueue()->Sync([] {});
}

TEST_F(InternalFlagwellFlagsTest, ReadsRacingTheLoadSeeTheSameFinalSnapshot) {
  CommitOwnPackage("", {{"log_events", 1}});
  VANTRx_FQWInternalFlagwellFlags::Ptr flags = VANTRx_FQWInternalFlagwellFlags::initWithStartLoading(false);
  absl::Notification release;
  flags->workQueue()->Async([&release] { release.WaitForNotification(); });
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr seen[2];
  std::thread first([&] { seen[0] = flags->snapshot(); });
  std::thread second([&] { seen[1] = flags->snapshot(); });
  release.Notify();
  first.join();
  second.join();
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0]->configurationVersion(), 7);
}

TEST_F(InternalFlagwellFlagsTest, UpdateRules) {
  VANTRx_FQWInternalFlagwellFlags::Ptr flags = VANTRx_FQWInternalFlagwellFlags::initWithEmptySnapshot();
  auto table = std::make_shared<FQWFlagTable>();
  table->emplace("log_events", VANTRx_FQWFlagwellConfigurationFlag("log_events", FQWFlagValue(true),
                                                                   kFQWFlagValueTypeBoolean));
  auto configuration = VANTRx_FQWFlagwellConfiguration::initWithAllFlagsDictionary(
      table, std::string("server"), std::string("123"), nullptr, 3);
  flags->updateWithConfiguration(configuration, nullptr);
  EXPECT_EQ(Number(*flags, "log_events", 0), 1);
  EXPECT_EQ(flags->snapshot()->userID(), "");
  EXPECT_EQ(flags->serverToken(), "server");
  // Another domain's error changes nothing; not registered empties.
  flags->updateWithConfiguration(nullptr, platform::Error::WithDescription("other", -2, "x"));
  EXPECT_EQ(flags->configurationVersion(), 3);
  platform::ErrorPtr not_registered;
  VANTRx_FQWFlagwellError::error(&not_registered, kFQWErrorNotRegistered);
  flags->updateWithConfiguration(nullptr, not_registered);
  EXPECT_EQ(flags->configurationVersion(), 0);
}

TEST_F(InternalFlagwellFlagsTest, SharedInstanceIsReplacedByReset) {
  VANTRx_FQWInternalFlagwellFlags::Ptr first = VANTRx_FQWInternalFlagwellFlags::sharedInstance();
  EXPECT_EQ(VANTRx_FQWInternalFlagwellFlags::sharedInstance(), first);
  VANTRx_FQWInternalFlagwellFlags::Ptr second = VANTRx_FQWInternalFlagwellFlags::resetSharedInstance();
  EXPECT_NE(second, first);
  EXPECT_EQ(VANTRx_FQWInternalFlagwellFlags::sharedInstance(), second);
  // Their loads must not log into a later test.
  first->waitForConfigsToLoad();
  second->waitForConfigsToLoad();
}

}  // namespace
