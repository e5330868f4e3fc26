#include "platform/toolbox_log/toolbox_logger.h"

#include <utility>

#include "absl/base/attributes.h"
#include "absl/base/optimization.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"

namespace platform {
namespace {

struct SharedLoggerSlot {
  absl::Mutex mutex;
  std::shared_ptr<ToolboxLogger> logger ABSL_GUARDED_BY(mutex) =
      std::make_shared<ToolboxLogger>();
};

SharedLoggerSlot& Slot() {
  static SharedLoggerSlot* const slot = new SharedLoggerSlot;
  return *slot;
}

}  // namespace

std::shared_ptr<ToolboxLogger> ToolboxLogger::SharedLogger() {
  SharedLoggerSlot& slot = Slot();
  absl::MutexLock lock(&slot.mutex);
  return slot.logger;
}

void ToolboxLogger::SetSharedLogger(std::shared_ptr<ToolboxLogger> logger) {
  if (logger == nullptr) logger = std::make_shared<ToolboxLogger>();
  SharedLoggerSlot& slot = Slot();
  std::shared_ptr<ToolboxLogger> old;
  absl::MutexLock lock(&slot.mutex);
  old = std::move(slot.logger);
  slot.logger = std::move(logger);
}

void ToolboxLogger::LogInternal(const char* function, absl::string_view format,
                                absl::Span<const LogArgument> arguments,
                                int level) {
  const std::string text = FormatLogString(format, arguments);
  if (filter_ != nullptr && !filter_->FilterAllowsMessage(text, level)) return;
  const absl::string_view function_name =
      function != nullptr ? absl::string_view(function) : absl::string_view();
  const std::string line =
      formatter_ != nullptr
          ? formatter_->StringForMessage(function_name, text, level)
          : (function_name.empty() ? text
                                   : absl::StrCat(function_name, " ", text));
  if (writer_ != nullptr) {
    writer_->LogMessage(line, level);
    return;
  }
  if (level >= kToolboxLogLevelError) {
    LOG(ERROR) << line;
  } else if (level == kToolboxLogLevelInfo) {
    LOG(INFO) << line;
  } else {
    VLOG(1) << line;
  }
}

ABSL_ATTRIBUTE_NOINLINE void ToolboxLogger::Debug(
    const char* function, absl::string_view format,
    absl::Span<const LogArgument> arguments) {
  LogInternal(function, format, arguments, kToolboxLogLevelDebug);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

ABSL_ATTRIBUTE_NOINLINE void ToolboxLogger::Info(
    const char* function, absl::string_view format,
    absl::Span<const LogArgument> arguments) {
  LogInternal(function, format, arguments, kToolboxLogLevelInfo);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

ABSL_ATTRIBUTE_NOINLINE void ToolboxLogger::LogError(const char* function, absl::string_view message) {
  const LogArgument argument(message);
  LogInternal(function, "%s", absl::MakeConstSpan(&argument, 1),
              kToolboxLogLevelError);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

ABSL_ATTRIBUTE_NOINLINE void ToolboxLogger::LogAssertion(const char* function,
                                 absl::string_view message) {
  const LogArgument argument(message);
  LogInternal(function, "%s", absl::MakeConstSpan(&argument, 1),
              kToolboxLogLevelFatal);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

}  // namespace platform
