// Collects the service registry's reports while it lives, and keeps them
// off the test's log.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_REPORT_TESTING_H_
#define SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_REPORT_TESTING_H_

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/toolbox_log/toolbox_logger.h"
#include "platform_utilities/qzc_error_handler.h"

class SRLReportCapture {
 public:
  SRLReportCapture() : saved_logger_(platform::ToolboxLogger::SharedLogger()) {
    platform::ToolboxLogger::SetSharedLogger(std::make_shared<Quiet>());
    VANTRx_QZCErrorHandler::Register();
    VANTRx_QZCErrorHandler::resetAfterTest();
    VANTRx_QZCErrorHandler::sharedInstance()->setErrorHandlerBlock(
        [this](const VANTRx_QZCErrorDescription& description) {
          std::lock_guard<std::mutex> lock(mutex_);
          messages_.push_back(description.errorMessage);
        });
  }
  ~SRLReportCapture() {
    VANTRx_QZCErrorHandler::resetAfterTest();
    platform::ToolboxLogger::SetSharedLogger(saved_logger_);
  }
  SRLReportCapture(const SRLReportCapture&) = delete;
  SRLReportCapture& operator=(const SRLReportCapture&) = delete;

  // The messages reported so far, and forgets them.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(messages_);
  }
  int count() const { return VANTRx_QZCErrorHandler::sharedInstance()->errorCount(); }

 private:
  class Quiet : public platform::ToolboxLogger {
   public:
    void LogInternal(const char*, absl::string_view,
                     absl::Span<const platform::LogArgument>, int) override {}
  };

  const std::shared_ptr<platform::ToolboxLogger> saved_logger_;
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

#endif  // SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_REPORT_TESTING_H_
