#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/fake_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer_testing.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_writer_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_uikit_ax_utils.h"
#include "absl/strings/match.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "gtest/gtest.h"
#include "platform/device_info/device_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/toolbox_log/toolbox_logger.h"
#include "platform_utilities/kzp_log_recorder_testing.h"

namespace {

class WriterToolboxCapture : public platform::ToolboxLogWriter {
 public:
  void LogMessage(absl::string_view line, int) override {
    absl::MutexLock lock(&mutex_);
    lines_.emplace_back(line);
  }
  std::vector<std::string> lines() {
    absl::MutexLock lock(&mutex_);
    return lines_;
  }

 private:
  absl::Mutex mutex_;
  std::vector<std::string> lines_;
};

bool IsTemporaryLogName(const std::string& name) { return absl::EndsWith(name, ".tmp"); }
bool IsClosedLogName(const std::string& name) {
  return IsUsageLogFileName(name) && !absl::EndsWith(name, ".tmp");
}

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_->SetNow(absl::FromUnixMillis(1700000000000));
    auto logger = std::make_shared<platform::ToolboxLogger>();
    logger->set_writer(toolbox_);
    platform::ToolboxLogger::SetSharedLogger(logger);
  }
  void TearDown() override { platform::ToolboxLogger::SetSharedLogger(nullptr); }

  // Logs an anonymous event of `logSource` with `code` and local tier `tier`.
  void Write(int64_t logSource, int32_t code, int32_t tier = 0,
             TQHTallyhubLogTransformers transformers = {},
             absl::optional<std::string> directory = absl::nullopt) {
    auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(logSource, true, *clock_);
    event->setEventCode(code);
    event->setQosTier(tier);
    writer_->writeLog(std::move(event), nullptr, directory.value_or(directory_.path()), clock_,
                      std::move(transformers), false, nullptr);
  }

  std::vector<std::string> Files(bool (*keep)(const std::string&)) {
    return UsageLogFilesUnder(directory_.path(), keep);
  }

  ScopedUsageLogDirectory directory_{"log_writer"};
  std::shared_ptr<FakeTQHClock> clock_ = std::make_shared<FakeTQHClock>();
  std::shared_ptr<WriterToolboxCapture> toolbox_ = std::make_shared<WriterToolboxCapture>();
  std::unique_ptr<VANTRx_TQHLogWriter> writer_ = std::make_unique<VANTRx_TQHLogWriter>();
};

TEST_F(LogWriterTest, RecordsOfAContextShareAFileInLoggingOrder) {
  for (int code = 1; code <= 3; ++code) Write(715, code);
  writer_->flush();
  const std::vector<std::string> files = Files(&IsClosedLogName);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(Files(&IsTemporaryLogName).empty());
  bool whole = false;
  const std::vector<tallyhub::wire::LogEvent> records = ReadUsageLogRecords(files[0], &whole);
  EXPECT_TRUE(whole);
  ASSERT_EQ(records.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(records[i].event_code(), i + 1);
  EXPECT_EQ(records[0].event_time_ms(), 1700000000000);
  EXPECT_EQ(writer_->openStreamCountForTesting(), 0u);
}

TEST_F(LogWriterTest, ContextsDifferingOnlyInTierGetTwoDirectoriesAndFiles) {
  Write(715, 1, 0);
  Write(715, 2, 1);
  writer_->flush();
  const std::vector<std::string> files = Files(&IsClosedLogName);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0].substr(0, files[0].rfind('/')), files[1].substr(0, files[1].rfind('/')));
  EXPECT_EQ(Files([](const std::string& name) { return name == "context"; }).size(), 2u);
}

TEST_F(LogWriterTest, FilesRotateAfterTenMinutesAndKeepTmpAfterTwenty) {
  Write(715, 1);
  writer_->openStreamCountForTesting();  // the first file exists
  clock_->Advance(absl::Milliseconds(600001));
  Write(715, 2);
  writer_->openStreamCountForTesting();
  EXPECT_EQ(Files(&IsClosedLogName).size(), 1u) << "the old file was renamed";
  EXPECT_EQ(Files(&IsTemporaryLogName).size(), 1u);
  clock_->Advance(absl::Minutes(20));
  writer_->flush();
  EXPECT_EQ(Files(&IsClosedLogName).size(), 1u);
  const std::vector<std::string> kept = Files(&IsTemporaryLogName);
  ASSERT_EQ(kept.size(), 1u) << "closed at 20 minutes, it keeps its .tmp name";
  EXPECT_EQ(ReadUsageLogRecords(kept[0]).at(0).event_code(), 2);
}

TEST_F(LogWriterTest, ADroppingTransformerLeavesNothing) {
  ScopedKZPLogRecorder platform_log;
  Write(715, 1, 0, {std::make_shared<RecordingLogTransformer>(/*drop=*/true)});
  writer_->flush();
  EXPECT_TRUE(Files(&IsAnyFileName).empty());
  std::vector<std::string> names;
  EXPECT_FALSE(platform::FileManager::ContentsOfDirectory(directory_.path(), &names, nullptr));
  EXPECT_TRUE(platform_log.texts().empty());
  EXPECT_TRUE(toolbox_->lines().empty());
}

TEST_F(LogWriterTest, AForeignOrEmptyContextFileRefusesTheContext) {
  Write(715, 1);
  writer_->flush();
  const std::vector<std::string> contexts =
      Files([](const std::string& name) { return name == "context"; });
  ASSERT_EQ(contexts.size(), 1u);
  tallyhub::ios::LogContext other;
  other.set_obfuscated_vessa_id("someone else");
  for (const std::string& stored : {other.SerializeAsString(), std::string()}) {
    ASSERT_TRUE(platform::FileManager::WriteFileAtomically(contexts[0], stored, nullptr));
    Write(715, 2);
    writer_->flush();
    EXPECT_EQ(Files(&IsClosedLogName).size(), 1u);
    bool saw = false;
    for (const std::string& line : toolbox_->lines()) {
      saw |= absl::StrContains(line, "TQHLogContext hash collision. This should be rare. Dropping log.");
    }
    EXPECT_TRUE(saw);
  }
}

TEST_F(LogWriterTest, AnUnparsableContextFileFailsWithTheReadMessageOnly) {
  Write(715, 1);
  writer_->flush();
  const std::string context =
      Files([](const std::string& name) { return name == "context"; }).at(0);
  ASSERT_TRUE(platform::FileManager::WriteFileAtomically(context, "\xff\xff\xff", nullptr));
  ScopedKZPLogRecorder platform_log;
  Write(715, 2);
  writer_->flush();
  const std::vector<std::string> texts = platform_log.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(absl::StartsWith(texts[0], "Failed to read TQHLogContext file: ")) << texts[0];
  EXPECT_TRUE(absl::StartsWith(texts[1], "Could not write log for log source 715")) << texts[1];
  EXPECT_EQ(Files(&IsClosedLogName).size(), 1u);
}

TEST_F(LogWriterTest, QuietSourcesFailWithoutMessages) {
  // A file where the log directory should be: it cannot be created.
  const std::string blocked = directory_.path() + "_file";
  ASSERT_TRUE(platform::FileManager::WriteFileAtomically(blocked, "x", nullptr));
  ScopedKZPLogRecorder platform_log;
  Write(69, 1, 0, {}, blocked);
  Write(327, 1, 0, {}, blocked);
  writer_->flush();
  EXPECT_TRUE(platform_log.texts().empty());
  EXPECT_TRUE(toolbox_->lines().empty());
  Write(715, 1, 0, {}, blocked);
  writer_->flush();
  EXPECT_FALSE(platform_log.texts().empty());
  platform::FileManager::RemoveItem(blocked, nullptr);
}

TEST_F(LogWriterTest, WithoutAServerNothingIsKept) {
  absl::SetFlag(&FLAGS_usage_log_server_url, "");
  Write(715, 1);
  writer_->flush();
  EXPECT_TRUE(Files(&IsAnyFileName).empty());
  EXPECT_EQ(writer_->pendingLogOperationsCount(), 0);
}

// Blocks every event until released.
class LatchedLogTransformer : public TQHTallyhubLogTransformer {
 public:
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> transform(
      std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) override {
    release.WaitForNotification();
    return event;
  }
  absl::Notification release;
};

TEST_F(LogWriterTest, TheCallerNeverWaits) {
  auto latch = std::make_shared<LatchedLogTransformer>();
  auto logger = TQHTallyhubWriterLogger::initWithLogSource(715, absl::nullopt, true,
                                                           directory_.path(), {{latch}});
  logger->setWriterForTesting(writer_.get());
  platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>("DEVICE"));
  logger->logWithBlock([](VANTRx_TQHTallyhubLogEvent& event) { event.setEventCode(5); });
  EXPECT_GT(writer_->pendingLogOperationsCount(), 0) << "returned while the event is pending";
  latch->release.Notify();
  writer_->waitForQueueToFinish();
  writer_->flush();
  EXPECT_EQ(Files(&IsClosedLogName).size(), 1u);
  platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::nullopt);
}

TEST_F(LogWriterTest, AnAnonymousExtensionEventLandsAsOneRecord) {
  auto logger = TQHTallyhubWriterLogger::initAnonymousLoggerWithLogSource(715);
  ASSERT_NE(logger, nullptr);
  platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>("DEVICE"));
  TQHTallyhubWriterLogger::setDefaultDirectory(directory_.path());
  auto routed = TQHTallyhubWriterLogger::initAnonymousLoggerWithLogSource(715);
  routed->setWriterForTesting(writer_.get());
  auto message = std::make_shared<tallyhub::counters::Bucket>();
  message->set_key(42);
  auto event = routed->newEvent();
  event->setIsAnonymousLog(true);
  event->setExtension(*message);
  routed->log(std::move(event));
  writer_->flush();
  const std::vector<std::string> files = Files(&IsClosedLogName);
  ASSERT_EQ(files.size(), 1u);
  const auto records = ReadUsageLogRecords(files[0]);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].source_extension(), message->SerializeAsString());
  EXPECT_NE(files[0].find("/0/715-"), std::string::npos) << files[0];
  TQHTallyhubWriterLogger::setDefaultDirectory(absl::nullopt);
  platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::nullopt);
}

TEST_F(LogWriterTest, TheFirstAccessibilityEventWaitsForTheMainThread) {
  auto accessibility = VANTRx_TQHUIKitAXUtils::makeWithUnfilledCacheForTesting();
  auto writer = std::make_unique<VANTRx_TQHLogWriter>(accessibility);
  auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(715, true, *clock_);
  writer->writeLog(std::move(event), nullptr, directory_.path(), clock_, {}, true, nullptr);
  ASSERT_TRUE(platform::dispatch::RunMainQueueUntil(
      [&writer] { return writer->pendingLogOperationsCount() == 0; }, absl::Seconds(10)));
  EXPECT_TRUE(accessibility->isCacheInitialized());
  writer->flush();
  EXPECT_EQ(Files(&IsClosedLogName).size(), 1u);
}

TEST_F(LogWriterTest, AnEventWaitingForTheMainThreadIsWrittenWhenTheWriterGoes) {
  auto accessibility = VANTRx_TQHUIKitAXUtils::makeWithUnfilledCacheForTesting();
  auto writer = std::make_unique<VANTRx_TQHLogWriter>(accessibility);
  auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(715, true, *clock_);
  writer->writeLog(std::move(event), nullptr, directory_.path(), clock_, {}, true, nullptr);
  writer->openStreamCountForTesting();  // the detour waits on the main queue now
  writer.reset();
  EXPECT_EQ(Files(&IsClosedLogName).size(), 1u) << "the waiting event was written";
  // The detour runs after the writer is gone and finds nothing to resume.
  platform::dispatch::DrainMainQueue();
  EXPECT_TRUE(accessibility->isCacheInitialized());
}

// A test that removes its log directory leaves the writer's stream there
// behind; the next test using the same path must not lose its events.
TEST_F(LogWriterTest, AStreamWhoseFileWasRemovedIsReplaced) {
  const std::string other = directory_.path() + "_other";
  Write(715, 1);
  Write(715, 2, 0, {}, other);
  EXPECT_EQ(writer_->openStreamCountForTesting(), 2u);
  ASSERT_TRUE(platform::FileManager::RemoveItem(directory_.path(), nullptr));
  ASSERT_TRUE(platform::FileManager::RemoveItem(other, nullptr));
  ScopedKZPLogRecorder platform_log;
  Write(715, 3);
  EXPECT_EQ(writer_->openStreamCountForTesting(), 1u) << "the stream under the other path closed";
  writer_->flush();
  const std::vector<std::string> files = Files(&IsClosedLogName);
  ASSERT_EQ(files.size(), 1u);
  const std::vector<tallyhub::wire::LogEvent> records = ReadUsageLogRecords(files[0]);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].event_code(), 3);
  EXPECT_TRUE(platform_log.texts().empty());
  EXPECT_TRUE(toolbox_->lines().empty());
}

TEST_F(LogWriterTest, AFailedAppendLeavesWholeRecordsAndTheStreamOpen) {
  ASSERT_TRUE(platform::FileManager::CreateDirectory(directory_.path(), true, nullptr));
  auto stream = VANTRx_TQHLogOutputStream::initWithURL(directory_.path() + "/f", clock_);
  ASSERT_NE(stream, nullptr);
  size_t budget = 1000;
  stream->setWriteFunctionForTesting([&budget](int fd, const char* data, size_t size) {
    const size_t part = std::min(size, budget);
    if (part > 0 && ::write(fd, data, part) != static_cast<ssize_t>(part)) return false;
    budget -= part;
    return part == size;
  });
  tallyhub::wire::LogEvent event;
  event.set_event_code(1);
  event.set_test_id(std::string(20, 'a'));
  stream->writeLogEvent(event, 715);
  const uint64_t after_first = stream->bytesWritten();
  EXPECT_EQ(after_first, event.ByteSizeLong());
  budget = 5;  // the disk fills in the middle of the next record
  ScopedKZPLogRecorder platform_log;
  event.set_event_code(2);
  stream->writeLogEvent(event, 715);
  EXPECT_EQ(stream->bytesWritten(), after_first);
  EXPECT_FALSE(stream->isClosed());
  ASSERT_EQ(platform_log.texts().size(), 1u);
  EXPECT_TRUE(absl::StartsWith(platform_log.texts()[0],
                               "Failed to write Tallyhub log (source:715, code:2) event to disk."))
      << platform_log.texts()[0];
  budget = 1000;
  event.set_event_code(3);
  stream->writeLogEvent(event, 715);
  stream->closeAndMaybeRename();
  bool whole = false;
  const auto records = ReadUsageLogRecords(directory_.path() + "/f", &whole);
  EXPECT_TRUE(whole);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].event_code(), 1);
  EXPECT_EQ(records[1].event_code(), 3);
  stream->writeLogEvent(event, 715);
  EXPECT_TRUE(absl::StrContains(toolbox_->lines().back(), "Cannot write to closed output stream."));
}

}  // namespace
