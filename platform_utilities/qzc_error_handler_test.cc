#include "platform_utilities/qzc_error_handler.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "platform/toolbox_log/toolbox_logger.h"
#include "sdk_common/vnr_exception.h"

namespace {

// Silences the toolbox logger while a test logs fatal messages on purpose.
class QuietToolboxLogger : public platform::ToolboxLogger {
 public:
  void LogInternal(const char*, absl::string_view,
                   absl::Span<const platform::LogArgument>, int) override {}
};

class ErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::ToolboxLogger::SharedLogger();
    platform::ToolboxLogger::SetSharedLogger(
        std::make_shared<QuietToolboxLogger>());
  }
  void TearDown() override {
    VANTRx_QZCErrorHandler::resetAfterTest();
    platform::ToolboxLogger::SetSharedLogger(saved_);
  }

 private:
  std::shared_ptr<platform::ToolboxLogger> saved_;
};

void ReportFatal(const char* text) {
  VANTRx_KZPLogInternal(kKZPLogLevelFatal, "a.cc", "Reporter", 9, nullptr,
                        "fatal: %s", {text});
}

// Register() is once per process: the steps before it must come first.
TEST_F(ErrorHandlerTest, CountsFatalMessagesOnceRegistered) {
  // Run where nothing registered before.
  lw_testing::ExpectInFreshProcess([] {
    auto handler = VANTRx_QZCErrorHandler::sharedInstance();
    ReportFatal("before");
    EXPECT_EQ(handler->errorCount(), 0);

    VANTRx_QZCErrorHandler::Register();
    VANTRx_QZCErrorHandler::Register();
    std::vector<VANTRx_QZCErrorDescription> seen;
    handler->registerErrorHandlerBlock(
        [&seen](const VANTRx_QZCErrorDescription& description) {
          seen.push_back(description);
        });
    ReportFatal("one");
    VANTRx_KZPLogInternal(kKZPLogLevelError, "a.cc", "Reporter", 9, nullptr,
                          "not fatal");
    EXPECT_EQ(handler->errorCount(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].filePath, "a.cc");
    EXPECT_EQ(seen[0].functionName, "Reporter");
    EXPECT_EQ(seen[0].lineNumber, 9u);
    EXPECT_EQ(seen[0].rawFormatString, "fatal: %s");
    EXPECT_EQ(seen[0].errorMessage, "fatal: one");

    // A second callback is refused, and the first one hears of it.
    int second_calls = 0;
    handler->registerErrorHandlerBlock(
        [&second_calls](const VANTRx_QZCErrorDescription&) { ++second_calls; });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].errorMessage, "An ErrorHandlerBlock was already set!.");
    handler->registerErrorHandlerBlock(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].errorMessage, "|errorHandlerBlock| cannot be nil!.");
    EXPECT_EQ(second_calls, 0);
    EXPECT_EQ(handler->errorCount(), 3);
  });
}

TEST_F(ErrorHandlerTest, CheckingOperations) {
  VANTRx_QZCErrorHandler::Register();
  auto handler = VANTRx_QZCErrorHandler::sharedInstance();
  int installed_calls = 0;
  handler->setErrorHandlerBlock(
      [&installed_calls](const VANTRx_QZCErrorDescription&) {
        ++installed_calls;
      });
  EXPECT_EQ(VANTRx_QZCErrorHandler::errorCountInBlock([] {
              ReportFatal("a");
              ReportFatal("b");
            }),
            2);
  EXPECT_EQ(installed_calls, 0);
  ReportFatal("c");
  EXPECT_EQ(installed_calls, 1);

  VANTRx_QZCErrorHandler::assertBlockReportsError([] { ReportFatal("d"); });
  VANTRx_QZCErrorHandler::assertBlockDoesNotReportError([] {});
  try {
    VANTRx_QZCErrorHandler::assertBlockReportsError([] {});
    ADD_FAILURE() << "no exception";
  } catch (const VNRException& exception) {
    EXPECT_EQ(exception.name(), "Assertion Failed!");
    EXPECT_EQ(exception.reason(),
              "\n\n     <(\u2022\u0300_\u2022\u0301)>     Expected block to "
              "report an error!\n\n");
  }
  try {
    VANTRx_QZCErrorHandler::assertBlockDoesNotReportError(
        [] { ReportFatal("e"); });
    ADD_FAILURE() << "no exception";
  } catch (const VNRException& exception) {
    EXPECT_EQ(exception.name(), "Assertion Failed!");
    EXPECT_NE(exception.reason().find("Expected block to report no errors!"),
              std::string::npos);
  }
  EXPECT_EQ(installed_calls, 1);

  VANTRx_QZCErrorHandler::resetAfterTest();
  EXPECT_EQ(handler->errorCount(), 0);
  EXPECT_EQ(handler->errorHandlerBlock(), nullptr);
}

TEST_F(ErrorHandlerTest, CallbackMayReportAgainOnItsThread) {
  VANTRx_QZCErrorHandler::Register();
  auto handler = VANTRx_QZCErrorHandler::sharedInstance();
  int depth = 0;
  handler->setErrorHandlerBlock(
      [&depth](const VANTRx_QZCErrorDescription&) {
        if (++depth == 1) ReportFatal("nested");
      });
  const int32_t before = handler->errorCount();
  ReportFatal("outer");
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(handler->errorCount() - before, 2);
}

}  // namespace
