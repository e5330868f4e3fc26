#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_meta_logger.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/fake_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_uploader_testing.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "gtest/gtest.h"
#include "platform/device_info/device_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/toolbox_log/toolbox_log_capture_testing.h"

namespace {

class CountingDelegate : public TQHTallyhubAutoCountersDelegate {
 public:
  void logCounters(VANTRx_TQHTallyhubCounters& counters) override {
    ++logged;
    counters.reset();
  }
  bool shouldLogCounters() override { return enabled; }
  int64_t maxCounterCount() override { return 200; }
  int logged = 0;
  bool enabled = true;
};

TEST(TallyhubAutoCountersTest, FlushesAtTheMaximumAndOnlyWithIncrements) {
  auto delegate = std::make_shared<CountingDelegate>();
  auto counters = VANTRx_TQHTallyhubAutoCounters::initWithDelegate(
      delegate, std::make_shared<FakeTQHClock>(), false);
  counters->flushCountersToLogger();
  EXPECT_EQ(delegate->logged, 0) << "nothing counted, nothing logged";
  for (int i = 0; i < 199; ++i) counters->increaseCounterWithName("c", nullptr, i, 1);
  counters->queue()->Sync([] {});
  EXPECT_EQ(delegate->logged, 0);
  EXPECT_EQ(counters->totalCount(), 199);
  counters->increaseCounterWithName("c", nullptr, 0, 1);
  counters->queue()->Sync([] {});
  EXPECT_EQ(delegate->logged, 1);
  EXPECT_EQ(counters->totalCount(), 0);

  delegate->enabled = false;
  counters->increaseCounterWithName("c", nullptr, 0, 1);
  counters->flushCountersToLogger();
  EXPECT_EQ(delegate->logged, 1) << "increments while switched off are lost";

  // Gone delegate: increments are no-ops.
  delegate.reset();
  counters->increaseCounterWithName("c", nullptr, 0, 1);
  counters->queue()->Sync([] {});
  EXPECT_EQ(counters->totalCount(), 0);
}

// Increments per counter name and the buckets they went to.
std::map<std::string, std::vector<int64_t>> Buckets(VANTRx_TQHTallyhubMetaLogger& meta,
                                                    const std::vector<std::string>& names) {
  meta.autoCounters()->queue()->Sync([] {});
  std::map<uint64_t, std::string> byHash;
  for (const std::string& name : names) {
    byHash[VANTRx_TQHTallyhubCountersRMXMetricHashForString(name)] = name;
  }
  std::map<std::string, std::vector<int64_t>> buckets;
  auto list = meta.autoCounters()->counters()->countersProtosAndReset(false);
  if (!list.has_value()) return buckets;
  for (const auto& counters : *list) {
    for (const tallyhub::counters::Counter& counter : counters->counter()) {
      auto name = byHash.find(counter.hashed_name());
      if (name == byHash.end()) continue;
      for (const tallyhub::counters::Bucket& bucket : counter.bucket()) {
        for (int64_t i = 0; i < bucket.count(); ++i) buckets[name->second].push_back(bucket.key());
      }
    }
  }
  for (auto& entry : buckets) std::sort(entry.second.begin(), entry.second.end());
  return buckets;
}

class TallyhubMetaLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    meta_ = VANTRx_TQHTallyhubMetaLogger::initWithLogger(
        nullptr, VANTRx_TQHTallyhubFlags::initWithFlagwellFlags(nullptr), clock_);
  }
  std::shared_ptr<FakeTQHClock> clock_ = std::make_shared<FakeTQHClock>();
  std::shared_ptr<VANTRx_TQHTallyhubMetaLogger> meta_;
};

TEST_F(TallyhubMetaLoggerTest, FilesWillBeUploaded) {
  const std::string root = absl::StrCat(::testing::TempDir(), "/meta_", getpid());
  platform::FileManager::CreateDirectory(root + "/a", true, nullptr);
  platform::FileManager::CreateDirectory(root + "/b", true, nullptr);
  auto contextA = UploaderTestBed::Context(715);
  auto contextB = UploaderTestBed::Context(716);
  struct Made {
    std::string path;
    std::string content;
    UploaderTestBed::ContextPtr context;
  } made[] = {{root + "/a/1", "12345", contextA},
              {root + "/a/2", "123", contextA},
              {root + "/b/3", "1234567", contextB}};
  TQHTallyhubMetaLoggerProtocol::LogFiles files;
  for (const Made& m : made) {
    platform::FileManager::WriteFileAtomically(m.path, m.content, nullptr);
    files.push_back(VANTRx_TQHLogFile::initWithContext(m.context, m.path));
  }
  meta_->logFilesWillBeUploaded(files);
  auto buckets = Buckets(*meta_, {"StoragePerLogSource", "FileUploadCountPerLogSource",
                                  "FileCountInSameFolder", "TotalStorage",
                                  "TotalFileUploadCount"});
  EXPECT_EQ(buckets["StoragePerLogSource"], (std::vector<int64_t>{7, 8}));
  EXPECT_EQ(buckets["FileUploadCountPerLogSource"], (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(buckets["FileCountInSameFolder"], (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(buckets["TotalStorage"], (std::vector<int64_t>{15}));
  EXPECT_EQ(buckets["TotalFileUploadCount"], (std::vector<int64_t>{3}));
  platform::FileManager::RemoveItem(root, nullptr);
}

TEST_F(TallyhubMetaLoggerTest, UploadTimesByOutcome) {
  meta_->logUploadTime(100, 150, nullptr);
  meta_->logUploadTime(100, 170, platform::Error::Make(platform::kURLTransportErrorDomain,
                                                       platform::kURLErrorNotConnectedToInternet,
                                                       {}));
  meta_->logUploadTime(100, 190, platform::Error::Make(platform::kHTTPStatusErrorDomain, 500, {}));
  auto buckets = Buckets(*meta_, {"UploadSuccessDuration", "UploadNoInternetDuration",
                                  "UploadFailedDuration"});
  EXPECT_EQ(buckets["UploadSuccessDuration"], (std::vector<int64_t>{50}));
  EXPECT_EQ(buckets["UploadNoInternetDuration"], (std::vector<int64_t>{70}));
  EXPECT_EQ(buckets["UploadFailedDuration"], (std::vector<int64_t>{90}));
}

TEST_F(TallyhubMetaLoggerTest, RequestsResponsesAndDeletions) {
  platform::ScopedToolboxLogCapture capture;
  tallyhub::ios::LogContext context;
  platform::HTTPRequest request;
  request.body = "12345";
  request.headers = {{"ab", "c"}, {"Content-Encoding", "gzip"}};
  meta_->logRequestContentLength(context, request);
  platform::HTTPResponse response;
  response.status_code = 207;
  meta_->logResponse(&response, context, 1000, 1040);
  meta_->logDeletingOverSizeLogFiles({});
  EXPECT_TRUE(capture.Logged("Could not log 0 deleted files."));
  auto buckets = Buckets(*meta_, {"RequestSize", "RequestHeaderSize", "RequestLatency",
                                  "ResponseStatus", "CleanupNumFilesDeletedOversize"});
  EXPECT_EQ(buckets["RequestSize"], (std::vector<int64_t>{5}));
  EXPECT_EQ(buckets["RequestHeaderSize"], (std::vector<int64_t>{(2 + 1 + 3) + (16 + 4 + 3)}));
  EXPECT_EQ(buckets["RequestLatency"], (std::vector<int64_t>{40}));
  EXPECT_EQ(buckets["ResponseStatus"], (std::vector<int64_t>{207}));
  EXPECT_TRUE(buckets["CleanupNumFilesDeletedOversize"].empty());
}

TEST(TallyhubMetaLoggerDimensionsTest, ChargingUnlessUnplugged) {
  tallyhub::ios::LogContext context;
  context.set_log_source(static_cast<tallyhub::logsource::LogSource>(715));
  context.set_qos_tier(2);
  struct Case {
    platform::UIDeviceBatteryState state;
    bool charging;
  } cases[] = {{platform::UIDeviceBatteryState::kUnknown, true},
               {platform::UIDeviceBatteryState::kUnplugged, false},
               {platform::UIDeviceBatteryState::kCharging, true}};
  for (const Case& c : cases) {
    platform::DeviceInfo::SetBatteryStateForTesting(c.state);
    auto dimensions = VANTRx_TQHTallyhubMetaLogger::dimensionsOfContext(context);
    EXPECT_EQ(dimensions->is_charging(), c.charging);
    EXPECT_EQ(dimensions->log_source(), 715);
    EXPECT_EQ(dimensions->qos_tier(), 3);
  }
  platform::DeviceInfo::SetBatteryStateForTesting(platform::UIDeviceBatteryState::kUnknown);
}

}  // namespace
