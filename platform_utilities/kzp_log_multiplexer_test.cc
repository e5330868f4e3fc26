#include "platform_utilities/kzp_log_multiplexer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "base/stack_dump.h"
#include "gtest/gtest.h"
#include "platform/dispatch/dispatch.h"
#include "platform/toolbox_log/toolbox_logger.h"

namespace {

struct ToolboxCall {
  std::string function;
  std::string text;
  int level;
};

// Records what reaches the toolbox logger's central entry.
class RecordingToolboxLogger : public platform::ToolboxLogger {
 public:
  void LogInternal(const char* function, absl::string_view format,
                   absl::Span<const platform::LogArgument> arguments,
                   int level) override {
    absl::MutexLock lock(&mutex_);
    calls_.push_back({function != nullptr ? function : "",
                      platform::FormatLogString(format, arguments), level});
  }
  std::vector<ToolboxCall> calls() {
    absl::MutexLock lock(&mutex_);
    return calls_;
  }

 private:
  absl::Mutex mutex_;
  std::vector<ToolboxCall> calls_;
};

// Installs a recording toolbox logger for one test and restores the old one.
class ScopedToolboxLogger {
 public:
  ScopedToolboxLogger()
      : saved_(platform::ToolboxLogger::SharedLogger()),
        recording_(std::make_shared<RecordingToolboxLogger>()) {
    platform::ToolboxLogger::SetSharedLogger(recording_);
  }
  ~ScopedToolboxLogger() { platform::ToolboxLogger::SetSharedLogger(saved_); }
  RecordingToolboxLogger& recording() { return *recording_; }

 private:
  std::shared_ptr<platform::ToolboxLogger> saved_;
  std::shared_ptr<RecordingToolboxLogger> recording_;
};

class RecordingSyncLogger : public KZPSyncLogger {
 public:
  explicit RecordingSyncLogger(std::shared_ptr<KZPLogFilter> filter = nullptr)
      : filter_(std::move(filter)) {}
  void logWithMessage(const VANTRx_KZPLogMessage::Ptr& message) override {
    absl::MutexLock lock(&mutex_);
    messages_.push_back(message);
  }
  std::shared_ptr<KZPLogFilter> filter() const override { return filter_; }
  std::vector<VANTRx_KZPLogMessage::Ptr> messages() {
    absl::MutexLock lock(&mutex_);
    return messages_;
  }

 private:
  std::shared_ptr<KZPLogFilter> filter_;
  absl::Mutex mutex_;
  std::vector<VANTRx_KZPLogMessage::Ptr> messages_;
};

class RecordingAsyncLogger : public KZPAsyncLogger {
 public:
  explicit RecordingAsyncLogger(std::shared_ptr<platform::dispatch::Queue> queue)
      : queue_(std::move(queue)) {}
  void logWithMessage(const VANTRx_KZPLogMessage::Ptr& message) override {
    absl::MutexLock lock(&mutex_);
    messages_.push_back(message);
  }
  std::shared_ptr<KZPLogFilter> filter() const override { return nullptr; }
  std::shared_ptr<platform::dispatch::Queue> operationQueue() const override {
    return queue_;
  }
  std::vector<VANTRx_KZPLogMessage::Ptr> messages() {
    absl::MutexLock lock(&mutex_);
    return messages_;
  }

 private:
  std::shared_ptr<platform::dispatch::Queue> queue_;
  absl::Mutex mutex_;
  std::vector<VANTRx_KZPLogMessage::Ptr> messages_;
};

VANTRx_KZPLogMessage::Ptr MessageAt(uint64_t level,
                                    VANTRx_KZPLogMetadata::Ptr metadata = nullptr) {
  return VANTRx_KZPGenerateLogMessage(level, std::string("f.cc"),
                                      std::string("Fn"), 1, nullptr,
                                      std::move(metadata), "n=%d", {5});
}

// Waits for the multiplexer's queue and then the loggers' queue.
void DrainQueues(VANTRx_KZPLogMultiplexer& multiplexer,
                 const std::shared_ptr<platform::dispatch::Queue>& queue) {
  multiplexer.loggingQueue()->Sync([] {});
  queue->Sync([] {});
}

TEST(KZPLogMultiplexerTest, ForwardsToTheToolboxLoggerOnce) {
  ScopedToolboxLogger toolbox;
  VANTRx_KZPLogMultiplexer multiplexer;
  multiplexer.logWithMessage(MessageAt(3));
  multiplexer.logWithMessage(MessageAt(7));
  multiplexer.logWithMessage(nullptr);
  const auto calls = toolbox.recording().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "Fn");
  EXPECT_EQ(calls[0].text, "n=5");
  EXPECT_EQ(calls[0].level, 3);
  EXPECT_EQ(calls[1].level, 0);
  EXPECT_EQ(multiplexer.loggingQueue()->label(), "KZPLogMultiplexer");
}

TEST(KZPLogMultiplexerTest, SharedInstanceServesTheLogEntry) {
  ScopedToolboxLogger toolbox;
  VANTRx_KZPLogInternal(2, "f.cc", "Entry", 3, nullptr, "hi %s", {"there"});
  const auto calls = toolbox.recording().calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, "Entry");
  EXPECT_EQ(calls[0].text, "hi there");
  EXPECT_EQ(calls[0].level, 2);
}

TEST(KZPLogMultiplexerTest, FiltersDropForEveryLogger) {
  ScopedToolboxLogger toolbox;
  VANTRx_KZPLogMultiplexer multiplexer;
  auto queue = platform::dispatch::CreateSerialQueue("test.async.logger");
  auto sync_logger = std::make_shared<RecordingSyncLogger>();
  auto async_logger = std::make_shared<RecordingAsyncLogger>(queue);
  auto no_queue_logger = std::make_shared<RecordingAsyncLogger>(nullptr);
  multiplexer.addSyncLogger(sync_logger);
  multiplexer.addSyncLogger(sync_logger);  // a set: added once
  multiplexer.addAsyncLogger(async_logger);
  multiplexer.addAsyncLogger(no_queue_logger);
  multiplexer.addLogFilter(nullptr);
  multiplexer.addSyncLogger(nullptr);
  multiplexer.addAsyncLogger(nullptr);
  auto filter = std::make_shared<VANTRx_KZPLogMinimumLevelFilter>(4);
  multiplexer.addLogFilter(filter);

  multiplexer.logWithMessage(MessageAt(3));
  multiplexer.logWithMessage(MessageAt(4));
  DrainQueues(multiplexer, queue);
  EXPECT_EQ(sync_logger->messages().size(), 1u);
  ASSERT_EQ(async_logger->messages().size(), 1u);
  EXPECT_EQ(async_logger->messages()[0]->level(), 4u);
  EXPECT_TRUE(no_queue_logger->messages().empty());
  EXPECT_EQ(toolbox.recording().calls().size(), 1u);

  multiplexer.removeLogFilter(filter);
  multiplexer.removeSyncLogger(std::make_shared<RecordingSyncLogger>());
  multiplexer.logWithMessage(MessageAt(3));
  DrainQueues(multiplexer, queue);
  EXPECT_EQ(sync_logger->messages().size(), 2u);
  EXPECT_EQ(async_logger->messages().size(), 2u);

  multiplexer.removeSyncLogger(sync_logger);
  multiplexer.removeAsyncLogger(async_logger);
  multiplexer.logWithMessage(MessageAt(3));
  DrainQueues(multiplexer, queue);
  EXPECT_EQ(sync_logger->messages().size(), 2u);
  EXPECT_EQ(async_logger->messages().size(), 2u);
}

TEST(KZPLogMultiplexerTest, LoggerFiltersApplyPerLogger) {
  ScopedToolboxLogger toolbox;
  VANTRx_KZPLogMultiplexer multiplexer;
  auto picky = std::make_shared<RecordingSyncLogger>(
      std::make_shared<VANTRx_KZPLogComponentFilter>("com.quillon.flagwell"));
  multiplexer.addSyncLogger(picky);
  multiplexer.logWithMessage(MessageAt(3));
  multiplexer.logWithMessage(MessageAt(
      3, VANTRx_KZPLogMetadata::metadataWithComponent(
             std::string("com.quillon.flagwell"))));
  EXPECT_EQ(picky->messages().size(), 1u);
  EXPECT_EQ(toolbox.recording().calls().size(), 2u);
}

TEST(KZPLogFilterTest, FilterTable) {
  auto plain = MessageAt(3);
  auto other_component = MessageAt(
      3, VANTRx_KZPLogMetadata::metadataWithComponent(std::string("other")));
  auto yes = std::make_shared<VANTRx_KZPLogNoFilter>();
  auto no = std::make_shared<VANTRx_KZPLogDropAllFilter>();
  struct Case {
    const char* name;
    std::shared_ptr<KZPLogFilter> filter;
    const VANTRx_KZPLogMessage::Ptr* message;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"no filter", yes, &plain, true},
      {"drop all", no, &plain, false},
      {"level 3 of 3", std::make_shared<VANTRx_KZPLogMinimumLevelFilter>(3),
       &plain, true},
      {"level 3 of 4", std::make_shared<VANTRx_KZPLogMinimumLevelFilter>(4),
       &plain, false},
      {"component without metadata",
       std::make_shared<VANTRx_KZPLogComponentFilter>("c"), &plain, false},
      {"other component", std::make_shared<VANTRx_KZPLogComponentFilter>("c"),
       &other_component, false},
      {"matching component",
       std::make_shared<VANTRx_KZPLogComponentFilter>("other"),
       &other_component, true},
      {"empty or", std::make_shared<VANTRx_KZPLogLogicalOrFilter>(
                       std::vector<std::shared_ptr<KZPLogFilter>>{}),
       &plain, false},
      {"empty and", std::make_shared<VANTRx_KZPLogLogicalAndFilter>(
                        std::vector<std::shared_ptr<KZPLogFilter>>{}),
       &plain, false},
      {"or with one yes", std::make_shared<VANTRx_KZPLogLogicalOrFilter>(
                              std::vector<std::shared_ptr<KZPLogFilter>>{no, yes}),
       &plain, true},
      {"and with one no", std::make_shared<VANTRx_KZPLogLogicalAndFilter>(
                              std::vector<std::shared_ptr<KZPLogFilter>>{yes, no}),
       &plain, false},
      {"and of yeses", std::make_shared<VANTRx_KZPLogLogicalAndFilter>(
                           std::vector<std::shared_ptr<KZPLogFilter>>{yes, yes}),
       &plain, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.filter->allowLogMessage(**c.message), c.allowed) << c.name;
  }
}

TEST(KZPLoggingReroutingToolboxLoggerTest, ReroutesToolboxMessages) {
  ScopedToolboxLogger toolbox;
  auto multiplexer = std::make_shared<VANTRx_KZPLogMultiplexer>();
  auto sync_logger = std::make_shared<RecordingSyncLogger>();
  multiplexer->addSyncLogger(sync_logger);
  EXPECT_EQ(VANTRx_KZPLoggingReroutingToolboxLogger::initWithLogMultiplexer(
                nullptr),
            nullptr);
  auto rerouting =
      VANTRx_KZPLoggingReroutingToolboxLogger::initWithLogMultiplexer(
          multiplexer);
  ASSERT_NE(rerouting, nullptr);

  // Forwarding has stopped.
  multiplexer->logWithMessage(MessageAt(3));
  EXPECT_TRUE(toolbox.recording().calls().empty());
  ASSERT_EQ(sync_logger->messages().size(), 1u);

  rerouting->LogInternal("ToolFn", "v%d", {1}, 0);
  rerouting->Info(nullptr, "info %s", {"x"});
  rerouting->LogError("ErrFn", "bad");
  const auto messages = sync_logger->messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1]->level(), 4u);
  EXPECT_FALSE(messages[1]->file().has_value());
  EXPECT_EQ(messages[1]->line(), 0u);
  EXPECT_EQ(messages[1]->function(), "ToolFn");
  EXPECT_EQ(messages[1]->formattedString(), "v1");
  EXPECT_EQ(messages[1]->format(), "v%d");
  EXPECT_EQ(messages[1]->callstack(), nullptr);  // level 0 is below 3
  EXPECT_EQ(messages[2]->level(), 2u);
  EXPECT_FALSE(messages[2]->function().has_value());
  EXPECT_EQ(messages[2]->callstack(), nullptr);
  EXPECT_EQ(messages[3]->level(), 3u);
  auto stack = std::dynamic_pointer_cast<const VANTRx_KZPLogAddressCallstack>(
      messages[3]->callstack());
  ASSERT_NE(stack, nullptr);
  ASSERT_GT(stack->frameCount(), 0u);
  // The stack starts at the code that called the toolbox operation.
  std::string first_frame;
  base::DumpPCAndSymbol(
      [](const char* text, void* arg) {
        static_cast<std::string*>(arg)->append(text);
      },
      &first_frame, const_cast<void*>(stack->filteredAddresses()[0]));
  EXPECT_NE(first_frame.find("ReroutesToolboxMessages"), std::string::npos)
      << first_frame;
  EXPECT_FALSE(messages[3]->safeParameters().has_value());
  EXPECT_EQ(messages[3]->logMetadata(), nullptr);

  // Writer, formatter and filter are disabled.
  rerouting->set_filter(std::make_shared<platform::ToolboxLogMinimumLevelFilter>(9));
  EXPECT_EQ(rerouting->filter(), nullptr);
  EXPECT_EQ(rerouting->writer(), nullptr);
  EXPECT_EQ(rerouting->formatter(), nullptr);
}

}  // namespace
