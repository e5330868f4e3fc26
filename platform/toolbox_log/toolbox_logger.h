// The host's logging toolbox as this SDK reaches it: one shared logger whose
// central entry every logging operation passes through. A host, or the
// platform log's rerouting logger, may install its own subclass.
#ifndef PLATFORM_TOOLBOX_LOG_TOOLBOX_LOGGER_H_
#define PLATFORM_TOOLBOX_LOG_TOOLBOX_LOGGER_H_

#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "platform/toolbox_log/log_arguments.h"

namespace platform {

// Levels: 0 unknown (assertions), 1 debug, 2 info, 3 error, 4 fatal error.
inline constexpr int kToolboxLogLevelUnknown = 0;
inline constexpr int kToolboxLogLevelDebug = 1;
inline constexpr int kToolboxLogLevelInfo = 2;
inline constexpr int kToolboxLogLevelError = 3;
inline constexpr int kToolboxLogLevelFatal = 4;

class ToolboxLogFilter {
 public:
  virtual ~ToolboxLogFilter() = default;
  // Whether a message text at `level` qualifies.
  virtual bool FilterAllowsMessage(absl::string_view text, int level) const = 0;
};

class ToolboxLogMinimumLevelFilter : public ToolboxLogFilter {
 public:
  explicit ToolboxLogMinimumLevelFilter(int minimum_level)
      : minimum_level_(minimum_level) {}
  int minimum_level() const { return minimum_level_; }
  bool FilterAllowsMessage(absl::string_view text, int level) const override {
    return level >= minimum_level_;
  }

 private:
  int minimum_level_;
};

class ToolboxLogFormatter {
 public:
  virtual ~ToolboxLogFormatter() = default;
  virtual std::string StringForMessage(absl::string_view function,
                                       absl::string_view text, int level) = 0;
};

class ToolboxLogWriter {
 public:
  virtual ~ToolboxLogWriter() = default;
  virtual void LogMessage(absl::string_view line, int level) = 0;
};

class ToolboxLogger {
 public:
  ToolboxLogger() = default;
  ToolboxLogger(const ToolboxLogger&) = delete;
  ToolboxLogger& operator=(const ToolboxLogger&) = delete;
  virtual ~ToolboxLogger() = default;

  // The process's logger: a default ToolboxLogger until one is installed.
  static std::shared_ptr<ToolboxLogger> SharedLogger();
  // Installs `logger` (null restores a default logger).
  static void SetSharedLogger(std::shared_ptr<ToolboxLogger> logger);

  // The central entry. The default formats the text and, when the filter
  // allows it, hands the formatted line to the writer; without a writer the
  // line goes to the process log: levels 3 and 4 as ERROR, 2 as INFO, 0 and
  // 1 as VLOG(1).
  virtual void LogInternal(const char* function, absl::string_view format,
                           absl::Span<const LogArgument> arguments, int level);

  // The logging operations: each is one frame between its caller and the
  // central entry (a rerouting logger's call stacks rely on that).
  void Debug(const char* function, absl::string_view format,
             absl::Span<const LogArgument> arguments = {});
  void Info(const char* function, absl::string_view format,
            absl::Span<const LogArgument> arguments = {});
  // Level 3, the message as it stands.
  void LogError(const char* function, absl::string_view message);
  // Level 4: logged as an error; never stops the process.
  void LogAssertion(const char* function, absl::string_view message);

  // Writer, formatter and filter; null means the default behaviour.
  virtual std::shared_ptr<ToolboxLogWriter> writer() const { return writer_; }
  virtual void set_writer(std::shared_ptr<ToolboxLogWriter> writer) {
    writer_ = std::move(writer);
  }
  virtual std::shared_ptr<ToolboxLogFormatter> formatter() const {
    return formatter_;
  }
  virtual void set_formatter(std::shared_ptr<ToolboxLogFormatter> formatter) {
    formatter_ = std::move(formatter);
  }
  virtual std::shared_ptr<ToolboxLogFilter> filter() const { return filter_; }
  virtual void set_filter(std::shared_ptr<ToolboxLogFilter> filter) {
    filter_ = std::move(filter);
  }

 private:
  // Set up before the logger is shared; not changed while it logs.
  std::shared_ptr<ToolboxLogWriter> writer_;
  std::shared_ptr<ToolboxLogFormatter> formatter_;
  std::shared_ptr<ToolboxLogFilter> filter_;
};

}  // namespace platform

#endif  // PLATFORM_TOOLBOX_LOG_TOOLBOX_LOGGER_H_
