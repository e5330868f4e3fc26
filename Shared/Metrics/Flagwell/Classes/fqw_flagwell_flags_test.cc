#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flag.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_testing.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "absl/flags/flag.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "platform/file_manager/file_manager.h"
#include "platform/notifications/notification_center.h"
#include "platform/ui/view_controller.h"
#include "platform_utilities/kzp_log_recorder_testing.h"

namespace {

using Flags = VANTRx_FQWFlagwellFlags;

constexpr char kFlagsTestPackage[] = "com.example.flags";

// Records every change a flag set announces.
class RecordingFlagsListener : public FQWFlagwellFlagsListener {
 public:
  void flagsDidChangeWithConfiguration(
      VANTRx_FQWFlagwellFlags*,
      const std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>& configuration) override {
    absl::MutexLock lock(&mutex_);
    configurations_.push_back(configuration);
  }
  std::vector<std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>> configurations() {
    absl::MutexLock lock(&mutex_);
    return configurations_;
  }
  // Listeners are told after readers are released: wait for the call.
  std::vector<std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>> AwaitCalls(
      size_t count) {
    absl::MutexLock lock(&mutex_);
    auto enough = [this, count]() ABSL_SHARED_LOCKS_REQUIRED(mutex_) {
      return configurations_.size() >= count;
    };
    mutex_.AwaitWithTimeout(absl::Condition(&enough), absl::Seconds(5));
    return configurations_;
  }

 private:
  absl::Mutex mutex_;
  std::vector<std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>> configurations_;
};

int64_t NumberAsInt(const absl::optional<FQWFlagNumber>& number) {
  return number.has_value() ? absl::get<int64_t>(*number) : -1;
}

int64_t ReadLimit(const Flags::Ptr& flags) {
  return NumberAsInt(flags->numberForFlagName("limit", FQWFlagNumber(int64_t{7})));
}

TEST(FlagwellFlagsTest, FirstReadOfTheSignedOutUserWaitsForTheService) {
  auto service = std::make_shared<FQWTestFlagwell>();
  ScopedFlagwellStore registered(service);
  service->SetCommitted({FQWTestConfiguration({{"limit", int64_t{42}}}, "token", "", 3),
                         nullptr});
  service->Hold();
  Flags::Ptr flags = Flags::initWithPackageName(kFlagsTestPackage);

  std::atomic<int64_t> read{0};
  std::thread reader([&] { read = ReadLimit(flags); });
  absl::SleepFor(absl::Milliseconds(30));
  EXPECT_EQ(read.load(), 0) << "the read did not wait for the load";
  service->Release();
  reader.join();
  EXPECT_EQ(read.load(), 42);
  EXPECT_EQ(flags->userID(), "");
  EXPECT_EQ(flags->serverToken(), "token");
  EXPECT_EQ(flags->configurationVersion(), 3);
  // One request in the flag set's life.
  EXPECT_EQ(service->requests().size(), 1u);
  EXPECT_EQ(service->requests()[0].kind, "committed");
}

TEST(FlagwellFlagsTest, FailedLoadsUnblockReadersWithDefaults) {
  for (int64_t code : {kFQWErrorNoCommit, kFQWErrorNotRegistered, kFQWErrorFile}) {
    SCOPED_TRACE(code);
    auto service = std::make_shared<FQWTestFlagwell>();
    service->SetCommitted({nullptr, FQWTestError(code)});
    service->SetCommit({nullptr, FQWTestError(code)});
    Flags::Ptr flags = Flags::initWithPackageName(kFlagsTestPackage, "", service, false);
    EXPECT_EQ(ReadLimit(flags), 7);
    EXPECT_EQ(flags->stringForFlagName("name", "fallback"), "fallback");
    EXPECT_EQ(flags->serverToken(), absl::nullopt);
    EXPECT_EQ(flags->tokens(), nullptr);
    EXPECT_EQ(flags->configurationVersion(), 0);
  }
}

TEST(FlagwellFlagsTest, RecommitsTellListenersOnlyOfVisibleChanges) {
  auto service = std::make_shared<FQWTestFlagwell>();
  service->SetCommitted({FQWTestConfiguration({{"limit", int64_t{42}}}, "token", "", 1),
                         nullptr});
  Flags::Ptr flags = Flags::initWithPackageName(kFlagsTestPackage, "", service, false);
  auto listener = std::make_shared<RecordingFlagsListener>();
  flags->addListener(listener);
  ASSERT_EQ(ReadLimit(flags), 42);

  // Same flags, token and tokens: no listener, but the version is new.
  service->SetCommit({FQWTestConfiguration({{"limit", int64_t{42}}}, "token", "", 2),
                      nullptr});
  flags->update();
  EXPECT_EQ(flags->configurationVersion(), 2);
  EXPECT_TRUE(listener->configurations().empty());

  // Another value.
  auto changed = FQWTestConfiguration({{"limit", int64_t{5}}}, "token", "", 3);
  service->SetCommit({changed, nullptr});
  flags->update();
  EXPECT_EQ(ReadLimit(flags), 5);
  ASSERT_EQ(listener->AwaitCalls(1).size(), 1u);
  EXPECT_EQ(listener->configurations()[0], changed);

  // Not registered any more: empty snapshot, listeners told with nothing.
  service->SetCommit({nullptr, FQWTestError(kFQWErrorNotRegistered)});
  flags->update();
  EXPECT_EQ(ReadLimit(flags), 7);
  EXPECT_EQ(flags->serverToken(), absl::nullopt);
  ASSERT_EQ(listener->AwaitCalls(2).size(), 2u);
  EXPECT_EQ(listener->configurations()[1], nullptr);

  // A file error keeps the snapshot and tells nobody.
  service->SetCommit({changed, nullptr});
  flags->update();
  ASSERT_EQ(listener->AwaitCalls(3).size(), 3u);
  service->SetCommit({nullptr, FQWTestError(kFQWErrorFile)});
  flags->update();
  EXPECT_EQ(ReadLimit(flags), 5);

  // Removed and vanished listeners are not called.
  // A removed listener is not called (the silent changes above must not
  // have called it either).
  flags->removeListener(listener);
  service->SetCommit({nullptr, FQWTestError(kFQWErrorNoCommit)});
  flags->update();
  service->SetCommit({changed, nullptr});
  flags->update();
  // That change is announced after update() returns: not to the witness.
  service->AwaitAnswersDelivered();
  auto witness = std::make_shared<RecordingFlagsListener>();
  flags->addListener(witness);
  service->SetCommit({nullptr, FQWTestError(kFQWErrorNoCommit)});
  flags->update();
  ASSERT_EQ(witness->AwaitCalls(1).size(), 1u);
  EXPECT_EQ(listener->configurations().size(), 3u);
}

TEST(FlagwellFlagsTest, SingleCommitPackageOfAnotherUserIsCommittedForTheStartingUser) {
  auto service = std::make_shared<FQWTestFlagwell>();
  service->SetCommitted({FQWTestConfiguration({{"limit", int64_t{1}}}, "", "other", 1),
                         nullptr});
  service->SetCommit({FQWTestConfiguration({{"limit", int64_t{2}}}, "", "me", 2), nullptr});
  Flags::Ptr flags = Flags::initWithPackageName(kFlagsTestPackage, "me", service, false);
  EXPECT_EQ(ReadLimit(flags), 2);
  EXPECT_EQ(flags->userID(), "me");
  std::vector<FQWTestFlagwell::Request> requests = service->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].kind, "commit");
  EXPECT_EQ(requests[1].user, "me");

  // A multi-commit package asks for the starting user's configuration.
  auto multi = std::make_shared<FQWTestFlagwell>();
  multi->SetCommitted({FQWTestConfiguration({{"limit", int64_t{3}}}, "", "other", 1),
                       nullptr});
  Flags::Ptr multi_flags = Flags::initWithPackageName("p#@sub", "me", multi, false);
  EXPECT_EQ(ReadLimit(multi_flags), 3);
  ASSERT_EQ(multi->requests().size(), 1u);
  EXPECT_EQ(multi->requests()[0].user, "me");
}

TEST(FlagwellFlagsTest, SetUserIDCommitsOnlyForAnotherUser) {
  auto service = std::make_shared<FQWTestFlagwell>();
  service->SetCommitted({FQWTestConfiguration({}, "", "a", 1), nullptr});
  Flags::Ptr flags = Flags::initWithPackageName(kFlagsTestPackage, "a", service, false);
  flags->waitForConfigsToLoad();
  flags->setUserID("a");
  EXPECT_EQ(service->requests().size(), 1u);

  service->SetCommit({FQWTestConfiguration({{"limit", int64_t{9}}}, "", "b", 2), nullptr});
  flags->setUserID("b");
  EXPECT_EQ(flags->userID(), "b");
  EXPECT_EQ(ReadLimit(flags), 9);
  ASSERT_EQ(service->requests().size(), 2u);
  EXPECT_EQ(service->requests()[1].user, "b");
}

TEST(FlagwellFlagsTest, TypedFlagsReadTheirDefaultsValuesAndOverrides) {
  auto service = std::make_shared<FQWTestFlagwell>();
  service->SetCommitted(
      {FQWTestConfiguration({{"limit", int64_t{42}}, {"name", std::string("n")}}, "", "", 1),
       nullptr});
  service->Hold();
  Flags::Ptr flags = Flags::initWithPackageName(kFlagsTestPackage, "", service, false);
  auto string_flag = VANTRx_FQWFlagwellStringFlag::initWithName("name", "d", flags);
  // An override answers without waiting for the (held) load.
  string_flag->setTestOverride("override");
  EXPECT_EQ(string_flag->value(), "override");
  service->Release();
  string_flag->setTestOverride(absl::nullopt);
  EXPECT_EQ(string_flag->value(), "n");

  auto number_flag = VANTRx_FQWFlagwellNumberFlag::initWithName(
      "missing", FQWFlagNumber(int64_t{11}), flags);
  EXPECT_EQ(NumberAsInt(number_flag->value()), 11);
  auto data_flag = VANTRx_FQWFlagwellDataFlag::initWithName("none", std::string("x"), flags);
  EXPECT_EQ(data_flag->value(), "x");
}

TEST(FlagwellFlagsTest, MessageFlagParsesOncePerBytes) {
  auto bytes_of = [](int seed) {
    tallyhub::wire::LogSamplingRules message;
    message.add_rules()->set_event_code(seed);
    return message.SerializeAsString();
  };
  auto service = std::make_shared<FQWTestFlagwell>();
  auto configure = [&](std::string bytes, int64_t version) {
    service->SetCommit(
        {FQWTestConfiguration({{"rules", FQWFlagBytes{std::move(bytes)}}}, "", "", version),
         nullptr});
  };
  service->SetCommitted({FQWTestConfiguration({{"rules", FQWFlagBytes{bytes_of(1)}}}, "", "", 1),
                         nullptr});
  Flags::Ptr flags = Flags::initWithPackageName(kFlagsTestPackage, "", service, false);
  auto fallback = std::make_shared<tallyhub::wire::LogSamplingRules>();
  auto flag = VANTRx_FQWFlagwellMessageFlag::initWithName(
      "rules", fallback, &tallyhub::wire::LogSamplingRules::default_instance(), flags);

  auto first = flag->message();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, fallback);
  EXPECT_EQ(first, flag->message()) << "unchanged bytes answer the cached message";

  configure(bytes_of(1), 2);  // equal bytes in a new configuration
  flags->update();
  EXPECT_EQ(first, flag->message());

  configure(bytes_of(2), 3);
  flags->update();
  auto second = flag->message();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->SerializeAsString(), bytes_of(2));

  configure("\xff\xff\xff", 4);
  flags->update();
  ScopedKZPLogRecorder recorder;
  EXPECT_EQ(flag->message(), fallback);
  EXPECT_EQ(flag->message(), fallback);
  EXPECT_EQ(flag->data(), absl::nullopt) << "a failed parse empties the cache";
  EXPECT_EQ(flag->cachedMessage(), nullptr);
  int logged = 0;
  for (const std::string& text : recorder.texts()) {
    if (text.rfind("Could not parse data message from Flagwell: ", 0) == 0) ++logged;
  }
  EXPECT_EQ(logged, 2);

  auto overriding = std::make_shared<tallyhub::wire::LogSamplingRules>();
  flag->setTestOverrideMessage(overriding);
  EXPECT_EQ(flag->message(), overriding);
}

TEST(FlagwellFlagsTest, BackgroundRefreshDuringACommitOnlyOpensAndClosesATask) {
  // No flags of an earlier test may still be held by a queued answer: they
  // would open a task of their own for the notification below.
  FQWTestFlagwell::AwaitAllAnswersDelivered();
  auto service = std::make_shared<FQWTestFlagwell>();
  service->SetCommitted({FQWTestConfiguration({}, "", "", 1), nullptr});
  service->SetCommit({FQWTestConfiguration({{"limit", int64_t{1}}}, "", "", 2), nullptr});
  Flags::Ptr flags = Flags::initWithPackageName(kFlagsTestPackage, "", service, true);
  flags->waitForConfigsToLoad();
  platform::ui::UIApplication& application = platform::ui::UIApplication::shared();

  // A commit is running (held by the service).
  service->Hold();
  std::thread committer([&] { flags->update(); });
  while (service->pendingCount() == 0) absl::SleepFor(absl::Milliseconds(1));
  int64_t begun = application.backgroundTasksBegunCount();
  platform::NotificationCenter::DefaultCenter().Post(
      platform::ui::UIApplicationDidEnterBackgroundNotification, nullptr);
  EXPECT_EQ(application.backgroundTasksBegunCount(), begun + 1);
  absl::Time deadline = absl::Now() + absl::Seconds(5);
  while (!application.openBackgroundTaskNames().empty() && absl::Now() < deadline) {
    absl::SleepFor(absl::Milliseconds(1));
  }
  EXPECT_TRUE(application.openBackgroundTaskNames().empty());
  service->Release();
  committer.join();
  EXPECT_EQ(service->requests().size(), 2u) << "the refresh must not commit";

  // Loaded: the refresh commits and ends its task after the commit.
  platform::NotificationCenter::DefaultCenter().Post(
      platform::ui::UIApplicationDidEnterBackgroundNotification, nullptr);
  deadline = absl::Now() + absl::Seconds(5);
  while ((service->requests().size() < 3 || !application.openBackgroundTaskNames().empty()) &&
         absl::Now() < deadline) {
    absl::SleepFor(absl::Milliseconds(1));
  }
  EXPECT_EQ(service->requests().size(), 3u);
  EXPECT_TRUE(application.openBackgroundTaskNames().empty());
  flags->waitForConfigsToLoad();
}

TEST(FlagwellFrontTest, WithoutAStoreEveryRequestEndsNotRegistered) {
  ScopedFlagwellStore none(nullptr);
  std::shared_ptr<VANTRx_FQWFlagwell> flagwell = VANTRx_FQWFlagwell::sharedInstance();
  ASSERT_NE(flagwell, nullptr);
  absl::Notification done;
  platform::ErrorPtr answer;
  bool configuration_absent = false;
  std::thread::id caller = std::this_thread::get_id();
  std::thread::id callee;
  flagwell->committedConfiguration(
      kFlagsTestPackage, [&](VANTRx_FQWFlagwell::ConfigurationPtr configuration, platform::ErrorPtr error) {
        configuration_absent = configuration == nullptr;
        answer = error;
        callee = std::this_thread::get_id();
        done.Notify();
      });
  done.WaitForNotification();
  EXPECT_TRUE(configuration_absent);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->domain(), "com.quillon.flagwell");
  EXPECT_EQ(answer->code(), -2);
  EXPECT_NE(callee, caller);

  platform::ErrorPtr error;
  auto internal = std::dynamic_pointer_cast<FQWFlagwellInternal>(flagwell);
  ASSERT_NE(internal, nullptr);
  EXPECT_FALSE(internal->packageRegistered(kFlagsTestPackage, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), -2);

  // A registered store is what the front answers.
  auto store = std::make_shared<FQWTestFlagwell>();
  {
    ScopedFlagwellStore registered(store);
    EXPECT_EQ(VANTRx_FQWFlagwell::sharedInstance(), store);
  }
  EXPECT_NE(VANTRx_FQWFlagwell::sharedInstance(), store);
}

TEST(FlagwellFrontTest, DirectoryOperationsSetTheDefaultDirectoryWithoutAStore) {
  // The caches directory is taken once per process.
  lw_testing::ExpectInFreshProcess([] {
    ScopedFlagwellStore none(nullptr);
    std::string root = ::testing::TempDir() + "/flagwell_front_" + std::to_string(getpid());
    absl::SetFlag(&FLAGS_data_root, root);
    VANTRx_FQWFlagwell::setDefaultDirectory(std::string("/somewhere"));
    EXPECT_EQ(VANTRx_FQWFlagwellUtil::fqw_defaultFlagwellDirectory(), "/somewhere");
    VANTRx_FQWFlagwell::useLocalCachesDirectory();
    EXPECT_EQ(VANTRx_FQWFlagwellUtil::fqw_defaultFlagwellDirectory(),
              platform::FileManager::CachesDirectory() + "/FQWFlagwell");
    VANTRx_FQWFlagwell::setDefaultDirectory(absl::nullopt);
    absl::SetFlag(&FLAGS_data_root, "");
    platform::FileManager::RemoveItem(root, nullptr);
  });
}

}  // namespace
