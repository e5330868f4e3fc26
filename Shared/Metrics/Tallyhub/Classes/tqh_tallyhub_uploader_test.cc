#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_uploader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_uploader_testing.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/flags/flag.h"
#include "gtest/gtest.h"
#include "platform/dispatch/dispatch.h"
#include "platform/gzip/gzip.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/notifications/notification_center.h"
#include "platform/toolbox_log/toolbox_log_capture_testing.h"
#include "platform/ui/view_controller.h"

namespace {

using Bed = UploaderTestBed;
using LogFiles = TQHTallyhubFileUploader::LogFiles;

constexpr int64_t kTranslateLog = 715;
constexpr int64_t kMetaLog = 103;

// The loopback server (cpp-httplib) inflates "Content-Encoding: gzip"
// bodies itself, so what it recorded is the request message.
tallyhub::wire::BatchedLogRequest ReceivedBatch(Bed& bed) {
  tallyhub::wire::BatchedLogRequest batch;
  EXPECT_TRUE(batch.ParseFromString(bed.server().LastBody("/log/batch")));
  return batch;
}

std::vector<std::string> Names(const LogFiles& files) {
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file->url());
  return names;
}

LogFiles FilesOf(Bed& bed) {
  LogFiles files;
  bed.OnQueue([&] { files = bed.uploader().logFiles(); });
  return files;
}

// The gate, one fresh directory per case.
TEST(TallyhubUploaderGateTest, Cases) {
  struct Case {
    const char* name;
    bool onForeground;
    int64_t lastDefaultAgo;       // ms before now, -1: no state file
    int64_t nextUploadIn;         // ms after now of the server's pause
    bool tier2File;               // an eligible fast-tier file
    bool tier2Tmp;                // a fast-tier ".tmp" file 10 minutes old
    bool collectForDebug;
    bool expectRan;
  } cases[] = {
      {"first run", false, -1, 0, false, false, false, true},
      {"foreground within 4 h", true, 30 * 60000, 0, false, false, false, false},
      {"background after 15 min", false, 30 * 60000, 0, false, false, false, true},
      {"fast tier within period", true, 30 * 60000, 0, true, false, false, true},
      {"young fast-tier tmp", true, 30 * 60000, 0, false, true, false, false},
      {"server pause", false, 60 * 60000, 60000, false, false, false, false},
      {"collect for debug", true, 60000, 60000, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bed bed;
    bed.server().Script("/log/batch", {{200, ""}});
    if (c.lastDefaultAgo >= 0) {
      tallyhub::ios::UploaderState state;
      state.set_last_default_upload_time_milliseconds(bed.NowMilliseconds() - c.lastDefaultAgo);
      state.set_next_upload_time_milliseconds(bed.NowMilliseconds() + c.nextUploadIn);
      if (c.collectForDebug) {
        state.set_collect_for_debug_expiry_time_milliseconds(bed.NowMilliseconds() + 3600000);
      }
      bed.SetState(state);
    }
    if (c.collectForDebug) bed.OnQueue([&] { bed.uploader().checkCollectForDebug(); });
    if (c.tier2File) bed.AddLogFile(*Bed::Context(kTranslateLog, 2), absl::Hours(1), "x");
    if (c.tier2Tmp) bed.AddLogFile(*Bed::Context(kTranslateLog, 2), absl::Minutes(10), "x", true);
    Bed::Outcome outcome = bed.Upload(c.onForeground);
    EXPECT_TRUE(outcome.called);
    EXPECT_EQ(outcome.ran, c.expectRan);
    EXPECT_EQ(outcome.error, nullptr);
  }
}

TEST(TallyhubUploaderGateTest, LockHeldByAnotherProcessRefusesTheCycle) {
  Bed bed;
  ASSERT_TRUE(VANTRx_TQHTallyhubFileUtility::ensureLogDirectory(bed.root()));
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    VANTRx_TQHFileLock lock(VANTRx_TQHTallyhubFileUtility::uploaderLockFileInLogDirectory(bed.root()));
    char byte = lock.lock(nullptr) ? 'y' : 'n';
    (void)!write(fromChild[1], &byte, 1);
    (void)!read(toChild[0], &byte, 1);
    _exit(0);
  }
  char locked = 0;
  ASSERT_EQ(read(fromChild[0], &locked, 1), 1);
  ASSERT_EQ(locked, 'y');
  Bed::Outcome outcome = bed.Upload();
  EXPECT_FALSE(outcome.ran);
  ASSERT_NE(outcome.error, nullptr);
  EXPECT_EQ(outcome.error->domain(), "com.quillon.tallyhub");
  EXPECT_EQ(outcome.error->code(), -2);
  (void)!write(toChild[1], "x", 1);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(bed.Upload().ran) << "the lock is free again";
}

TEST(TallyhubUploaderCycleTest, SecondRequestJoinsTheRunningCycle) {
  Bed bed({{"batch_upload_v2", false}});
  bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), "a");
  bed.server().Script("/log", {{500, ""}});
  bed.server().Hold("/log");
  std::vector<Bed::Outcome> outcomes(2);
  absl::Notification first, second;
  bed.uploader().uploadWithCompletionHandler([&](bool ran, platform::ErrorPtr error) {
    outcomes[0] = {ran, error, true};
    first.Notify();
  });
  ASSERT_TRUE(bed.server().WaitForRequests("/log", 1));
  bed.uploader().uploadWithCompletionHandler([&](bool ran, platform::ErrorPtr error) {
    outcomes[1] = {ran, error, true};
    second.Notify();
  });
  bed.OnQueue([] {});  // the second request has joined
  bed.server().Release("/log");
  ASSERT_TRUE(first.WaitForNotificationWithTimeout(absl::Seconds(20)));
  ASSERT_TRUE(second.WaitForNotificationWithTimeout(absl::Seconds(20)));
  EXPECT_EQ(bed.server().RequestCount("/log"), 1);
  for (const Bed::Outcome& outcome : outcomes) {
    EXPECT_TRUE(outcome.ran);
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->code(), 500);
  }
  EXPECT_EQ(outcomes[0].error, outcomes[1].error);
}

TEST(TallyhubUploaderCycleTest, PeriodicTimerUploadsOnlyWhileActive) {
  Bed bed;
  bed.server().Script("/log/batch", {{200, ""}});
  bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), "a");
  platform::ui::UIApplication& application = platform::ui::UIApplication::shared();
  bed.uploader().startPeriodicUploadWithTimeInterval(60);
  std::shared_ptr<platform::dispatch::TimerSource> timer = bed.uploader().uploadTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->leeway(), absl::Seconds(30));

  application.setApplicationState(platform::ui::UIApplicationState::inactive);
  bed.simulated().AdvanceTime(absl::Seconds(60));
  EXPECT_TRUE(platform::dispatch::RunMainQueueUntil([&] { return timer->fire_count() == 1; },
                                                    absl::Seconds(10)));
  platform::dispatch::DrainMainQueue();
  bed.OnQueue([] {});
  EXPECT_EQ(bed.server().RequestCount("/log/batch"), 0);

  application.setApplicationState(platform::ui::UIApplicationState::active);
  bed.simulated().AdvanceTime(absl::Seconds(60));
  EXPECT_TRUE(platform::dispatch::RunMainQueueUntil([&] { return timer->fire_count() == 2; },
                                                    absl::Seconds(10)));
  platform::dispatch::DrainMainQueue();
  EXPECT_TRUE(bed.server().WaitForRequests("/log/batch", 1));

  bed.uploader().startPeriodicUploadWithTimeInterval(0);
  EXPECT_EQ(bed.uploader().uploadTimer(), nullptr) << "a zero interval starts no timer";
  EXPECT_TRUE(timer->IsCancelled());
}

TEST(TallyhubUploaderCycleTest, ForegroundTwiceKeepsOneObserverAndTheLatestDelay) {
  Bed bed;
  platform::ui::UIApplication& application = platform::ui::UIApplication::shared();
  bed.uploader().startAutoUploadOnForegroundWithDelay(10);
  bed.uploader().startAutoUploadOnForegroundWithDelay(20);
  EXPECT_TRUE(bed.uploader().hasForegroundObserver());
  EXPECT_EQ(bed.uploader().foregroundUploadDelaySeconds(), 20u);
  const int64_t begun = application.backgroundTasksBegunCount();
  bed.simulated().AdvanceTime(absl::Seconds(10));
  EXPECT_TRUE(platform::dispatch::RunMainQueueUntil(
      [&] { return application.backgroundTasksBegunCount() >= begun + 1; }, absl::Seconds(10)));
  bed.simulated().AdvanceTime(absl::Seconds(10));
  EXPECT_TRUE(platform::dispatch::RunMainQueueUntil(
      [&] { return application.backgroundTasksBegunCount() >= begun + 2; }, absl::Seconds(10)));
  // One notification: one more delayed upload, through the one observer.
  platform::NotificationCenter::DefaultCenter().Post(
      platform::ui::UIApplicationWillEnterForegroundNotification, nullptr);
  bed.simulated().AdvanceTime(absl::Seconds(20));
  EXPECT_TRUE(platform::dispatch::RunMainQueueUntil(
      [&] { return application.backgroundTasksBegunCount() >= begun + 3; }, absl::Seconds(10)));
  platform::dispatch::DrainMainQueue();
  bed.OnQueue([] {});
  bed.uploader().stopAutoUploadOnForeground();
  EXPECT_FALSE(bed.uploader().hasForegroundObserver());
  EXPECT_EQ(bed.uploader().foregroundUploadDelaySeconds(), 0u);
}

TEST(TallyhubUploaderCycleTest, BackgroundExpiryMidRequestEndsTheCycle) {
  Bed bed({{"batch_upload_v2", false}});
  const std::string file = bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), "a");
  bed.server().Script("/log", {{200, ""}});
  bed.server().Hold("/log");
  platform::ui::UIApplication& application = platform::ui::UIApplication::shared();
  absl::Notification done;
  Bed::Outcome outcome;
  // The cycle's task is the first one the call begins.
  const int64_t task = application.backgroundTasksBegunCount() + 1;
  bed.uploader().uploadWithCompletionHandler([&](bool ran, platform::ErrorPtr error) {
    outcome = {ran, error, true};
    done.Notify();
  });
  ASSERT_TRUE(bed.server().WaitForRequests("/log", 1));
  EXPECT_TRUE(application.expireBackgroundTaskForTesting(task));
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(5)));
  EXPECT_TRUE(outcome.ran);
  EXPECT_TRUE(Bed::Exists(file)) << "the stopped fetch deletes nothing";
  VANTRx_TQHFileLock lock(VANTRx_TQHTallyhubFileUtility::uploaderLockFileInLogDirectory(bed.root()));
  EXPECT_TRUE(lock.lock(nullptr)) << "the upload lock was released";
  lock.unlock();
  EXPECT_FALSE(application.expireBackgroundTaskForTesting(task)) << "the task was ended";
  bed.server().Release("/log");
}

// Whoever owns an uploader can let it go mid-cycle: the cycle ends, and
// nothing it started (fetch, triggers, delayed blocks) keeps the uploader
// or its directories alive afterwards.
TEST(TallyhubUploaderLifetimeTest, ReleasedMidCycleLeavesNothingBehind) {
  const int64_t live = TQHTallyhubFileUploader::liveUploaderCountForTesting();
  auto outcome = std::make_shared<Bed::Outcome>();
  std::weak_ptr<TQHTallyhubFileUploader> weak;
  std::string root;
  {
    Bed bed({{"batch_upload_v2", false}});
    root = bed.root();
    weak = bed.uploaderPtr();
    const std::string file = bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), "a");
    bed.server().Script("/log", {{200, ""}});
    bed.server().Hold("/log");
    bed.uploader().startAutoUpload();
    bed.uploader().uploadWithCompletionHandler([outcome](bool ran, platform::ErrorPtr error) {
      *outcome = {ran, std::move(error), true};
    });
    ASSERT_TRUE(bed.server().WaitForRequests("/log", 1));
  }
  EXPECT_TRUE(outcome->called) << "the cycle in flight was ended";
  EXPECT_TRUE(weak.expired()) << "nothing holds the uploader";
  EXPECT_EQ(TQHTallyhubFileUploader::liveUploaderCountForTesting(), live);
  EXPECT_FALSE(Bed::Exists(root));
  EXPECT_FALSE(Bed::Exists(root + "-meta"));
}

TEST(TallyhubUploaderLifetimeTest, AnInvalidatedUploaderRefusesCyclesAndTriggers) {
  Bed bed;
  bed.server().Script("/log/batch", {{200, ""}});
  bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), "a");
  bed.uploader().startAutoUpload();
  bed.OnQueue([] {});
  ASSERT_TRUE(bed.uploader().hasBackgroundObserver());
  bed.uploader().invalidate();
  EXPECT_FALSE(bed.uploader().hasBackgroundObserver());
  EXPECT_FALSE(bed.uploader().hasForegroundObserver());
  EXPECT_EQ(bed.uploader().uploadTimer(), nullptr);
  bed.uploader().startAutoUpload();
  bed.OnQueue([] {});
  EXPECT_FALSE(bed.uploader().hasBackgroundObserver()) << "no trigger is set any more";
  EXPECT_EQ(bed.uploader().uploadTimer(), nullptr);
  Bed::Outcome outcome = bed.Upload();
  EXPECT_TRUE(outcome.called);
  EXPECT_FALSE(outcome.ran);
  ASSERT_NE(outcome.error, nullptr);
  EXPECT_EQ(outcome.error->code(), kTQHErrorUploaderInvalidated);
  platform::NotificationCenter::DefaultCenter().Post(
      platform::ui::UIApplicationDidEnterBackgroundNotification, nullptr);
  bed.OnQueue([] {});
  EXPECT_EQ(bed.server().RequestCount("/log/batch"), 0);
  bed.uploader().invalidate();  // twice is harmless
}

TEST(TallyhubUploaderCycleTest, PropertiesAndInstances) {
  platform::ScopedToolboxLogCapture capture;
  Bed bed;
  const std::string server = bed.uploader().serverURL();
  bed.uploader().setServerURL("https://elsewhere.example");
  bed.uploader().setUploadPeriodMilliseconds(5);
  EXPECT_EQ(bed.uploader().serverURL(), server);
  EXPECT_EQ(bed.uploader().uploadPeriodMilliseconds(), 0);
  EXPECT_EQ(bed.uploader().queue()->label(), "TQHTallyhubUploader");
  Bed second;
  EXPECT_GE(TQHTallyhubFileUploader::liveUploaderCountForTesting(), 2);
  EXPECT_TRUE(capture.Logged(
      "Multiple instances of TQHTallyhubUploader were instantiated. Multiple uploaders function "
      "correctly but have an adverse affect on battery performance due to lock contention."));
}

TEST(TallyhubUploaderSelectionTest, MetaLogFilesAloneNeverUpload) {
  Bed bed;
  bed.AddLogFile(*Bed::Context(kMetaLog), absl::Hours(1), "m1");
  bed.AddLogFile(*Bed::Context(kMetaLog, 1), absl::Hours(1), "m2");
  EXPECT_TRUE(FilesOf(bed).empty());
  bed.AddLogFile(*Bed::Context(kTranslateLog, 2), absl::Hours(1), "t");
  EXPECT_EQ(FilesOf(bed).size(), 3u);
}

TEST(TallyhubUploaderSelectionTest, AgesOfOpenAndExpiredFiles) {
  const int64_t cutoff = 604800000;
  struct Case {
    absl::Duration age;
    bool tmp;
    bool eligible;
    bool exists;
  } cases[] = {
      {absl::Minutes(19), true, false, true},
      {absl::Minutes(21), true, true, true},
      {absl::Milliseconds(cutoff), false, true, true},
      {absl::Milliseconds(cutoff + 1), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(absl::FormatDuration(c.age));
    Bed bed;
    const std::string path = bed.AddLogFile(*Bed::Context(kTranslateLog), c.age, "x", c.tmp);
    EXPECT_EQ(FilesOf(bed).size(), c.eligible ? 1u : 0u);
    EXPECT_EQ(Bed::Exists(path), c.exists);
  }
}

TEST(TallyhubUploaderSelectionTest, BatchKeys) {
  struct Case {
    const char* name;
    Bed::ContextPtr a;
    Bed::ContextPtr b;
    bool together;
    int32_t keyTier;
  } cases[] = {
      {"log source only", Bed::Context(715), Bed::Context(716), true, 0},
      {"anonymity", Bed::Context(715, 0, true), Bed::Context(715, 0, false), false, 0},
      {"account", Bed::Context(715, 0, false, "a"), Bed::Context(715, 0, false, "b"), false, 0},
      {"tier 2 with tier 0", Bed::Context(715, 2, false, "a"), Bed::Context(716, 0, false, "a"),
       true, 0},
      {"tier 1 apart from tier 0", Bed::Context(715, 1), Bed::Context(715, 0), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto keyA = TQHTallyhubFileUploader::batchContextFromContext(*c.a);
    auto keyB = TQHTallyhubFileUploader::batchContextFromContext(*c.b);
    EXPECT_EQ(keyA->SerializeAsString() == keyB->SerializeAsString(), c.together);
    EXPECT_EQ(keyA->log_source(), 357);
    EXPECT_EQ(keyA->qos_tier(), c.keyTier);
  }
}

TEST(TallyhubUploaderSelectionTest, SingleModeSendsInReverseOrder) {
  Bed bed({{"batch_upload_v2", false}});
  bed.server().Script("/log", {{200, ""}});
  bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(2), "first");
  bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), "second");
  EXPECT_EQ(Names(FilesOf(bed)).size(), 2u);
  EXPECT_TRUE(bed.Upload().ran);
  EXPECT_EQ(bed.server().RequestCount("/log"), 2);
  tallyhub::wire::LogRequest last;
  ASSERT_TRUE(last.ParseFromString(bed.server().LastBody("/log")));
  ASSERT_EQ(last.serialized_log_events_size(), 1);
  EXPECT_EQ(last.serialized_log_events(0), "first");
}

TEST(TallyhubUploaderRequestTest, BatchedRequestAtTheServer) {
  struct Case {
    absl::optional<std::string> token;
  } cases[] = {{std::string("secret")}, {absl::nullopt}, {std::string()}};
  for (const Case& c : cases) {
    Bed bed({}, c.token);
    bed.server().Script("/log/batch", {{200, ""}});
    auto context = Bed::Context(kTranslateLog, 0, false);  // no pseudonymous id
    const std::string first = bed.AddLogFile(*context, absl::Hours(2), "one");
    const std::string second = bed.AddLogFile(*Bed::Context(716, 0, false), absl::Hours(1), "two");
    EXPECT_TRUE(bed.Upload().ran);
    ASSERT_EQ(bed.server().RequestCount("/log/batch"), 1);
    tallyhub::wire::BatchedLogRequest batch = ReceivedBatch(bed);
    EXPECT_TRUE(batch.enable_per_request_status());
    ASSERT_EQ(batch.log_request_size(), 2);
    EXPECT_EQ(batch.log_request(0).serialized_log_events(0), "one");
    EXPECT_EQ(batch.log_request(1).serialized_log_events(0), "two");
    EXPECT_EQ(batch.log_request(0).log_source(), kTranslateLog);
    EXPECT_FALSE(batch.log_request(0).has_breadcrust_cookie());
    EXPECT_EQ(batch.log_request(0).request_time_ms(), bed.NowMilliseconds());
    std::map<std::string, std::string> headers = bed.server().LastHeaders("/log/batch");
    EXPECT_EQ(headers["Content-Encoding"], "gzip");
    EXPECT_EQ(headers.count("X-SERVER-TOKEN"), c.token.value_or("").empty() ? 0u : 1u);
    if (!c.token.value_or("").empty()) EXPECT_EQ(headers["X-SERVER-TOKEN"], *c.token);
    EXPECT_FALSE(Bed::Exists(first));
    EXPECT_FALSE(Bed::Exists(second));
  }
}

TEST(TallyhubUploaderRequestTest, UnmeteredOrDailyRequestsWaitADayForCellular) {
  Bed bed;
  auto context = Bed::Context(kTranslateLog, 1);
  struct Case {
    std::vector<absl::Duration> ages;
    bool cellular;
  } cases[] = {
      {{absl::Hours(23)}, false},
      {{absl::Hours(23), absl::Hours(24)}, true},
  };
  for (const Case& c : cases) {
    LogFiles files;
    for (absl::Duration age : c.ages) {
      files.push_back(VANTRx_TQHLogFile::initWithContext(context, bed.AddLogFile(*context, age, "x")));
    }
    bed.OnQueue([&] {
      auto fetcher = bed.uploader().createFetcher(bed.uploader().batchServerURL(), *context, "b",
                                                  files, bed.NowMilliseconds());
      ASSERT_NE(fetcher, nullptr);
      EXPECT_EQ(fetcher->configuration().allows_cellular_access, c.cellular);
      EXPECT_EQ(fetcher->comment(), "TQHTallyhubUploader");
      EXPECT_EQ(fetcher->request().method, "POST");
      EXPECT_EQ(platform::GzipDecompress(fetcher->request().body, nullptr), std::string("b"));
    });
  }
  auto tier0 = Bed::Context(kTranslateLog, 0);
  LogFiles young = {VANTRx_TQHLogFile::initWithContext(tier0, bed.AddLogFile(*tier0, absl::Hours(1), "x"))};
  bed.OnQueue([&] {
    EXPECT_TRUE(bed.uploader()
                    .createFetcher("https://h/log", *tier0, "b", young, bed.NowMilliseconds())
                    ->configuration()
                    .allows_cellular_access);
  });
}

class FixedAuthorizer : public TQHTallyhubAuthorizer {
 public:
  absl::optional<std::string> authorizationForObfuscatedVessaID(const std::string& id) override {
    if (id == "known") return std::string("Bearer k");
    return absl::nullopt;
  }
};

TEST(TallyhubUploaderRequestTest, AccountsNeedAnAuthorization) {
  platform::ScopedToolboxLogCapture capture;
  Bed withAuthorizer({}, absl::nullopt, std::make_shared<FixedAuthorizer>());
  Bed without;
  auto known = Bed::Context(kTranslateLog, 0, false, "known");
  auto unknown = Bed::Context(kTranslateLog, 0, false, "stranger");
  withAuthorizer.OnQueue([&] {
    auto fetcher = withAuthorizer.uploader().createFetcher("https://h/log", *known, "b", {}, 0);
    ASSERT_NE(fetcher, nullptr);
    EXPECT_EQ(fetcher->request().headers.at("Authorization"), "Bearer k");
    EXPECT_EQ(withAuthorizer.uploader().createFetcher("https://h/log", *unknown, "b", {}, 0),
              nullptr);
  });
  EXPECT_TRUE(capture.Logged(
      "Authorizer for account stranger is nil, skipping upload to logsource 715."));
  without.OnQueue([&] {
    EXPECT_EQ(without.uploader().createFetcher("https://h/log", *known, "b", {}, 0), nullptr);
  });
}

TEST(TallyhubUploaderRequestTest, EndpointsComeFromTheServerSetting) {
  const std::string saved = absl::GetFlag(FLAGS_usage_log_server_url);
  struct Case {
    const char* setting;
    const char* log;  // null: cannot be formed
  } cases[] = {
      {"", nullptr},
      {"ftp://logs.example", nullptr},
      {"https://", nullptr},
      {"https://logs.example/path", nullptr},
      {"http://logs.example", nullptr},
      {"https://logs.example:0", nullptr},
      {"https://logs.example", "https://logs.example/log"},
      {"https://logs.example:8443/", "https://logs.example:8443/log"},
      {"http://127.0.0.1:9", "http://127.0.0.1:9/log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    absl::SetFlag(&FLAGS_usage_log_server_url, c.setting);
    std::string log, batch;
    ASSERT_EQ(TQHUsageLogServerEndpoints(&log, &batch), c.log != nullptr);
    if (c.log != nullptr) {
      EXPECT_EQ(log, c.log);
      EXPECT_EQ(batch, std::string(c.log) + "/batch");
    }
  }
  absl::SetFlag(&FLAGS_usage_log_server_url, "");
  EXPECT_EQ(VANTRx_TQHTallyhubUploader::initWithAuthorizer(nullptr), nullptr);
  absl::SetFlag(&FLAGS_usage_log_server_url, saved);
}

// Response processing over three files of one request.
class TallyhubUploaderResponseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = Bed::Context(kTranslateLog);
    for (const char* content : {"0", "1", "2"}) {
      std::string path = bed_.AddLogFile(*context_, absl::Hours(1), content);
      paths_.push_back(path);
      files_.push_back(VANTRx_TQHLogFile::initWithContext(context_, path));
    }
  }
  void Process(absl::optional<std::string> data, platform::ErrorPtr error, int64_t status) {
    bed_.OnQueue([&] {
      bed_.uploader().processResponseWithStatus(data, context_, files_, requestTime_, true, error,
                                                status);
    });
  }
  std::vector<bool> Kept() {
    std::vector<bool> kept;
    for (const std::string& path : paths_) kept.push_back(Bed::Exists(path));
    return kept;
  }

  Bed bed_;
  Bed::ContextPtr context_;
  std::vector<std::string> paths_;
  LogFiles files_;
  const int64_t requestTime_ = 1760000000000;
};

TEST_F(TallyhubUploaderResponseTest, StatusesDecideWhatIsDeleted) {
  tallyhub::wire::LogResponse details;
  auto* retry = details.add_log_response_details();
  retry->set_log_request_index(0);
  retry->set_response_action(tallyhub::wire::LogResponseDetails::RETRY_REQUEST_LATER);
  details.add_log_response_details()->set_log_request_index(5);
  auto* negative = details.add_log_response_details();
  negative->set_log_request_index(-1);
  negative->set_response_action(tallyhub::wire::LogResponseDetails::RETRY_REQUEST_LATER);
  auto statusError = [](int64_t code) {
    return platform::Error::Make(platform::kHTTPStatusErrorDomain, code, {});
  };
  struct Case {
    const char* name;
    absl::optional<std::string> data;
    platform::ErrorPtr error;
    int64_t status;
    std::vector<bool> kept;
  } cases[] = {
      {"200 empty", std::string(), nullptr, 200, {false, false, false}},
      {"207 details", details.SerializeAsString(), nullptr, 207, {true, false, false}},
      {"500", std::string(), statusError(500), 500, {true, true, true}},
      {"507", std::string(), statusError(507), 507, {true, true, true}},
      {"401", std::string(), statusError(401), 401, {true, true, true}},
      {"400", std::string(), statusError(400), 400, {false, false, false}},
      {"offline", absl::nullopt,
       platform::Error::Make(platform::kURLTransportErrorDomain,
                             platform::kURLErrorNotConnectedToInternet, {}),
       0, {true, true, true}},
      {"data not allowed", absl::nullopt,
       platform::Error::Make(platform::kURLTransportErrorDomain, platform::kURLErrorDataNotAllowed,
                             {}),
       0, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < paths_.size(); ++i) {
      platform::FileManager::WriteFileAtomically(paths_[i], "x", nullptr);
    }
    Process(c.data, c.error, c.status);
    EXPECT_EQ(Kept(), c.kept);
  }
}

TEST_F(TallyhubUploaderResponseTest, StateTakesTheServerPauseAndOverrides) {
  tallyhub::ios::UploaderState stored;
  stored.mutable_qos_tier()->set_qos_tier_fingerprint(7);
  stored.set_collect_for_debug_expiry_time_milliseconds(5);
  bed_.SetState(stored);
  Process(std::string(), nullptr, 200);
  tallyhub::ios::UploaderState state = bed_.State();
  EXPECT_EQ(state.last_upload_time_milliseconds(), requestTime_);
  EXPECT_EQ(state.last_default_upload_time_milliseconds(), requestTime_);
  EXPECT_EQ(state.next_upload_time_milliseconds(), requestTime_ - 1);
  EXPECT_FALSE(state.has_qos_tier()) << "an answer without override clears it";
  EXPECT_EQ(state.collect_for_debug_expiry_time_milliseconds(), 5);

  tallyhub::wire::LogResponse response;
  response.set_next_request_wait_millis(std::numeric_limits<int64_t>::max());
  response.mutable_qos_tier()->set_qos_tier_fingerprint(9);
  response.mutable_qos_tier()->add_qos_tier_configuration()->set_log_source_name("a");
  Process(response.SerializeAsString(), nullptr, 200);
  state = bed_.State();
  EXPECT_EQ(state.next_upload_time_milliseconds(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(state.qos_tier().qos_tier_fingerprint(), 9);
  EXPECT_EQ(state.qos_tier().qos_tier_configuration_size(), 1);

  // The same fingerprint keeps the stored override as it is.
  response.mutable_qos_tier()->add_qos_tier_configuration()->set_log_source_name("b");
  response.set_next_request_wait_millis(1000);
  Process(response.SerializeAsString(), nullptr, 200);
  state = bed_.State();
  EXPECT_EQ(state.qos_tier().qos_tier_configuration_size(), 1);
  EXPECT_EQ(state.next_upload_time_milliseconds(), requestTime_ + 1000);
}

TEST_F(TallyhubUploaderResponseTest, UnparsableSuccessDeletesAndWritesNoState) {
  platform::ScopedToolboxLogCapture capture;
  Process(std::string("\xff\xff\xff", 3), nullptr, 200);
  EXPECT_EQ(Kept(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(capture.Logged("Could not parse response from Tallyhub: "));
  EXPECT_FALSE(Bed::Exists(VANTRx_TQHTallyhubFileUtility::uploaderStateFileInLogDirectory(
      bed_.root())));
}

TEST(TallyhubUploaderCycleTest, FailuresEndOrContinueTheCycle) {
  struct Case {
    int status;
    int requests;  // of two single requests
    int kept;
  } cases[] = {{500, 1, 2}, {507, 2, 2}, {401, 2, 2}, {400, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Bed bed({{"batch_upload_v2", false}});
    bed.server().Script("/log", {{c.status, ""}});
    std::vector<std::string> paths = {
        bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(2), "a"),
        bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), "b")};
    Bed::Outcome outcome = bed.Upload();
    EXPECT_TRUE(outcome.ran);
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->code(), c.status);
    EXPECT_EQ(bed.server().RequestCount("/log"), c.requests);
    EXPECT_EQ(static_cast<int>(Bed::Exists(paths[0])) + Bed::Exists(paths[1]), c.kept);
  }
}

TEST(TallyhubUploaderCleanupTest, OversizeDeletesTheOldestNonMetaFiles) {
  struct Case {
    int64_t maxStorage;
    std::vector<bool> kept;  // meta (oldest), old, newer
  } cases[] = {{30, {true, true, true}}, {29, {true, false, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxStorage);
    Bed bed({{"max_storage_size_bytes", c.maxStorage}});
    std::vector<std::string> paths = {
        bed.AddLogFile(*Bed::Context(kMetaLog), absl::Hours(3), std::string(10, 'm')),
        bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(2), std::string(10, 'o')),
        bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), std::string(10, 'n'))};
    bed.OnQueue([&] { bed.uploader().cleanupOldLogFiles(); });
    std::vector<bool> kept;
    for (const std::string& path : paths) kept.push_back(Bed::Exists(path));
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(TallyhubUploaderCleanupTest, OldContextDirectoriesWithoutLogFilesGo) {
  Bed bed;
  const std::string lone = bed.AddLogFile(*Bed::Context(715), absl::Hours(1), "x");
  const std::string kept = bed.AddLogFile(*Bed::Context(716), absl::Hours(1), "y");
  const std::string recent = bed.AddLogFile(*Bed::Context(717), absl::Hours(1), "z");
  platform::FileManager::RemoveItem(lone, nullptr);
  platform::FileManager::RemoveItem(recent, nullptr);
  auto age = [&](const std::string& file, absl::Duration old) {
    const std::string directory = file.substr(0, file.rfind('/'));
    const absl::Time when = bed.simulated().TimeNow() - old;
    struct timespec times[2] = {absl::ToTimespec(when), absl::ToTimespec(when)};
    EXPECT_EQ(utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
    return directory;
  };
  const absl::Duration fourteenDays = absl::Hours(14 * 24);
  const std::string loneDirectory = age(lone, fourteenDays + absl::Milliseconds(1));
  const std::string keptDirectory = age(kept, fourteenDays + absl::Hours(100));
  const std::string recentDirectory = age(recent, fourteenDays);
  bed.OnQueue([&] { bed.uploader().cleanupEmptyDirectories(); });
  EXPECT_FALSE(Bed::Exists(loneDirectory));
  EXPECT_TRUE(Bed::Exists(keptDirectory));
  EXPECT_TRUE(Bed::Exists(recentDirectory));
  EXPECT_TRUE(Bed::Exists(bed.root() + "/0"));
}

TEST(TallyhubUploaderCollectForDebugTest, Window) {
  Bed bed;
  const int64_t now = bed.NowMilliseconds();
  bed.uploader().setCollectForDebugExpiryTimeMilliseconds(now - 1);
  bed.OnQueue([&] { bed.uploader().checkCollectForDebug(); });
  bed.OnQueue([&] { EXPECT_FALSE(bed.uploader().isCollectForDebugEnabled()); });

  bed.uploader().setCollectForDebugExpiryTimeMilliseconds(now + 60000);
  EXPECT_EQ(bed.State().collect_for_debug_start_time_milliseconds(), now);
  EXPECT_TRUE(TQHIsCollectForDebugEnabled(bed.State(), now));
  EXPECT_FALSE(TQHIsCollectForDebugEnabled(bed.State(), now + 60000));

  bed.uploader().setCollectForDebugExpiryTimeMilliseconds(0);
  EXPECT_FALSE(bed.State().has_collect_for_debug_start_time_milliseconds());
  EXPECT_FALSE(bed.State().has_collect_for_debug_expiry_time_milliseconds());
}

TEST(TallyhubUploaderCollectForDebugTest, CyclesEveryFiveSecondsDespiteAServerPause) {
  Bed bed;
  bed.server().Script("/log/batch", {{200, ""}});
  tallyhub::ios::UploaderState state;
  state.set_next_upload_time_milliseconds(bed.NowMilliseconds() + 3600000);
  bed.SetState(state);
  bed.uploader().setCollectForDebugExpiryTimeMilliseconds(bed.NowMilliseconds() + 3600000);
  bed.OnQueue([&] { bed.uploader().checkCollectForDebug(); });
  bed.OnQueue([&] { ASSERT_NE(bed.uploader().collectForDebugTimer(), nullptr); });
  for (int round = 1; round <= 2; ++round) {
    const std::string file = bed.AddLogFile(*Bed::Context(kTranslateLog), absl::Hours(1), "x");
    bed.simulated().AdvanceTime(absl::Seconds(5));
    EXPECT_TRUE(bed.server().WaitForRequests("/log/batch", round));
    // The cycle ends once the accepted file is gone.
    for (int i = 0; i < 2000 && Bed::Exists(file); ++i) absl::SleepFor(absl::Milliseconds(1));
    bed.OnQueue([] {});
  }
  bed.OnQueue([&] {
    EXPECT_TRUE(bed.uploader().isCollectForDebugEnabled());
  });
  tallyhub::wire::BatchedLogRequest batch = ReceivedBatch(bed);
  ASSERT_EQ(batch.log_request_size(), 1);
  EXPECT_GT(batch.log_request(0).collect_for_debug().collect_until_ms(), 0);
}

}  // namespace
