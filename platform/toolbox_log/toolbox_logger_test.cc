#include "platform/toolbox_log/toolbox_logger.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gtest/gtest.h"

namespace platform {
namespace {

class RecordingToolboxWriter : public ToolboxLogWriter {
 public:
  void LogMessage(absl::string_view line, int level) override {
    lines.emplace_back(std::string(line), level);
  }
  std::vector<std::pair<std::string, int>> lines;
};

TEST(ToolboxLoggerTest, DefaultLoggerWritesToTheProcessLog) {
  absl::CaptureLogSink capture;
  auto logger = ToolboxLogger::SharedLogger();
  logger->LogInternal("Fn", "value %d", {5}, kToolboxLogLevelError);
  logger->Info(nullptr, "hello");
  logger->LogAssertion("Check", "broken");
  logger->LogError("Other", "50% done");
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].message, "Fn value 5");
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[1].message, "hello");
  EXPECT_EQ(lines[1].severity, absl::LogSeverity::kInfo);
  EXPECT_EQ(lines[2].message, "Check broken");
  EXPECT_EQ(lines[2].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[3].message, "Other 50% done");
}

TEST(ToolboxLoggerTest, FilterAndWriterApply) {
  auto logger = std::make_shared<ToolboxLogger>();
  auto writer = std::make_shared<RecordingToolboxWriter>();
  logger->set_writer(writer);
  logger->set_filter(std::make_shared<ToolboxLogMinimumLevelFilter>(2));
  logger->Debug("F", "dropped");
  logger->Info("F", "kept %s", {"x"});
  ASSERT_EQ(writer->lines.size(), 1u);
  EXPECT_EQ(writer->lines[0].first, "F kept x");
  EXPECT_EQ(writer->lines[0].second, kToolboxLogLevelInfo);
}

TEST(ToolboxLoggerTest, SharedLoggerCanBeReplacedAndRestored) {
  auto original = ToolboxLogger::SharedLogger();
  auto replacement = std::make_shared<ToolboxLogger>();
  ToolboxLogger::SetSharedLogger(replacement);
  EXPECT_EQ(ToolboxLogger::SharedLogger(), replacement);
  ToolboxLogger::SetSharedLogger(original);
  EXPECT_EQ(ToolboxLogger::SharedLogger(), original);
}

}  // namespace
}  // namespace platform
