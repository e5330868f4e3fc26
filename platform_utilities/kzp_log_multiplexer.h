// Log routing: the process's log multiplexer with its filters and loggers,
// the forwarding of platform messages to the toolbox logger, and the
// rerouting of toolbox-logger messages into the multiplexer.
#ifndef PLATFORM_UTILITIES_KZP_LOG_MULTIPLEXER_H_
#define PLATFORM_UTILITIES_KZP_LOG_MULTIPLEXER_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "platform/toolbox_log/toolbox_logger.h"
#include "platform_utilities/kzp_log_message.h"

namespace platform {
namespace dispatch {
class Queue;
}  // namespace dispatch
}  // namespace platform

class KZPLogFilter {
 public:
  virtual ~KZPLogFilter() = default;
  virtual bool allowLogMessage(const VANTRx_KZPLogMessage& message) const = 0;
};

class KZPLogger {
 public:
  virtual ~KZPLogger() = default;
  virtual void logWithMessage(const VANTRx_KZPLogMessage::Ptr& message) = 0;
  // Null: every message.
  virtual std::shared_ptr<KZPLogFilter> filter() const = 0;
};

// Loggers called on the thread that logged.
class KZPSyncLogger : public KZPLogger {};

// Loggers called on their own queue.
class KZPAsyncLogger : public KZPLogger {
 public:
  // Null: the logger receives nothing.
  virtual std::shared_ptr<platform::dispatch::Queue> operationQueue() const = 0;
};

class KZPLogMultiplexing {
 public:
  virtual ~KZPLogMultiplexing() = default;
  virtual void logWithMessage(const VANTRx_KZPLogMessage::Ptr& message) = 0;
  virtual void addLogFilter(std::shared_ptr<KZPLogFilter> filter) = 0;
  virtual void removeLogFilter(const std::shared_ptr<KZPLogFilter>& filter) = 0;
  virtual void addSyncLogger(std::shared_ptr<KZPSyncLogger> logger) = 0;
  virtual void removeSyncLogger(
      const std::shared_ptr<KZPSyncLogger>& logger) = 0;
  virtual void addAsyncLogger(std::shared_ptr<KZPAsyncLogger> logger) = 0;
  virtual void removeAsyncLogger(
      const std::shared_ptr<KZPAsyncLogger>& logger) = 0;
};

class KZPLogAppControl {
 public:
  virtual ~KZPLogAppControl() = default;
  virtual void stopForwardingMessagesToToolboxLogger() = 0;
  virtual bool captureCallStack() const = 0;
  virtual void setCaptureCallStack(bool capture) = 0;
  virtual bool captureCallStackAddresses() const = 0;
  virtual void setCaptureCallStackAddresses(bool capture) = 0;
};

// Filters.

class VANTRx_KZPLogNoFilter : public KZPLogFilter {
 public:
  bool allowLogMessage(const VANTRx_KZPLogMessage&) const override {
    return true;
  }
};

class VANTRx_KZPLogDropAllFilter : public KZPLogFilter {
 public:
  bool allowLogMessage(const VANTRx_KZPLogMessage&) const override {
    return false;
  }
};

class VANTRx_KZPLogMinimumLevelFilter : public KZPLogFilter {
 public:
  explicit VANTRx_KZPLogMinimumLevelFilter(uint64_t minimumLevel)
      : minimum_level_(minimumLevel) {}
  uint64_t minimumLevel() const { return minimum_level_; }
  bool allowLogMessage(const VANTRx_KZPLogMessage& message) const override {
    return message.level() >= minimum_level_;
  }

 private:
  uint64_t minimum_level_;
};

// Messages whose metadata names this component.
class VANTRx_KZPLogComponentFilter : public KZPLogFilter {
 public:
  explicit VANTRx_KZPLogComponentFilter(std::string component)
      : component_(std::move(component)) {}
  const std::string& component() const { return component_; }
  bool allowLogMessage(const VANTRx_KZPLogMessage& message) const override;

 private:
  std::string component_;
};

// True when one filter allows; false for an empty list.
class VANTRx_KZPLogLogicalOrFilter : public KZPLogFilter {
 public:
  explicit VANTRx_KZPLogLogicalOrFilter(
      std::vector<std::shared_ptr<KZPLogFilter>> filters)
      : filters_(std::move(filters)) {}
  const std::vector<std::shared_ptr<KZPLogFilter>>& filters() const {
    return filters_;
  }
  bool allowLogMessage(const VANTRx_KZPLogMessage& message) const override;

 private:
  std::vector<std::shared_ptr<KZPLogFilter>> filters_;
};

// True when every filter allows; false for an empty list.
class VANTRx_KZPLogLogicalAndFilter : public KZPLogFilter {
 public:
  explicit VANTRx_KZPLogLogicalAndFilter(
      std::vector<std::shared_ptr<KZPLogFilter>> filters)
      : filters_(std::move(filters)) {}
  const std::vector<std::shared_ptr<KZPLogFilter>>& filters() const {
    return filters_;
  }
  bool allowLogMessage(const VANTRx_KZPLogMessage& message) const override;

 private:
  std::vector<std::shared_ptr<KZPLogFilter>> filters_;
};

// Passes every message to the toolbox logger's shared logger.
class VANTRx_KZPToolboxForwardingLogger : public KZPSyncLogger {
 public:
  void logWithMessage(const VANTRx_KZPLogMessage::Ptr& message) override;
  std::shared_ptr<KZPLogFilter> filter() const override { return nullptr; }
};

class VANTRx_KZPLogMultiplexer : public KZPLogAppControl,
                                 public KZPLogMultiplexing {
 public:
  // Forwarding to the toolbox logger on, call stacks captured as addresses.
  VANTRx_KZPLogMultiplexer();

  // The process's multiplexer, created on first use and never released.
  static std::shared_ptr<VANTRx_KZPLogMultiplexer> sharedInstance();

  // Drops the message when a filter refuses it; else queues it for the
  // asynchronous loggers, then calls the synchronous ones on this thread.
  void logWithMessage(const VANTRx_KZPLogMessage::Ptr& message) override;
  // Null objects are ignored by all six.
  void addLogFilter(std::shared_ptr<KZPLogFilter> filter) override;
  void removeLogFilter(const std::shared_ptr<KZPLogFilter>& filter) override;
  void addSyncLogger(std::shared_ptr<KZPSyncLogger> logger) override;
  void removeSyncLogger(const std::shared_ptr<KZPSyncLogger>& logger) override;
  void addAsyncLogger(std::shared_ptr<KZPAsyncLogger> logger) override;
  void removeAsyncLogger(
      const std::shared_ptr<KZPAsyncLogger>& logger) override;

  // Removes the forwarding logger for good.
  void stopForwardingMessagesToToolboxLogger() override;
  bool captureCallStack() const override { return capture_call_stack_; }
  void setCaptureCallStack(bool capture) override {
    capture_call_stack_ = capture;
  }
  bool captureCallStackAddresses() const override {
    return capture_call_stack_addresses_;
  }
  void setCaptureCallStackAddresses(bool capture) override {
    capture_call_stack_addresses_ = capture;
  }
  const std::shared_ptr<platform::dispatch::Queue>& loggingQueue() const {
    return logging_queue_;
  }

 private:
  // Sets are replaced, never changed in place, so a snapshot stays valid
  // after the lock is released.
  template <typename T>
  using Set = std::shared_ptr<const std::vector<std::shared_ptr<T>>>;

  template <typename T>
  static Set<T> With(const Set<T>& set, std::shared_ptr<T> object);
  template <typename T>
  static Set<T> Without(const Set<T>& set, const std::shared_ptr<T>& object);

  mutable absl::Mutex mutex_;
  Set<KZPLogFilter> filters_ ABSL_GUARDED_BY(mutex_);
  Set<KZPSyncLogger> sync_loggers_ ABSL_GUARDED_BY(mutex_);
  Set<KZPAsyncLogger> async_loggers_ ABSL_GUARDED_BY(mutex_);
  std::shared_ptr<VANTRx_KZPToolboxForwardingLogger> toolbox_forwarding_logger_
      ABSL_GUARDED_BY(mutex_);
  std::atomic<bool> capture_call_stack_{true};
  std::atomic<bool> capture_call_stack_addresses_{true};
  const std::shared_ptr<platform::dispatch::Queue> logging_queue_;
};

// A toolbox logger that turns every toolbox message into a platform message
// of the multiplexer. Its writer, formatter and filter are disabled.
class VANTRx_KZPLoggingReroutingToolboxLogger : public platform::ToolboxLogger {
 public:
  // Null without a multiplexer. Stops the multiplexer's forwarding to the
  // toolbox logger first, so no message passes between the two for ever.
  static std::shared_ptr<VANTRx_KZPLoggingReroutingToolboxLogger>
  initWithLogMultiplexer(
      std::shared_ptr<VANTRx_KZPLogMultiplexer> logMultiplexer,
      std::shared_ptr<platform::ToolboxLogFilter> stackTraceFilter);
  // With a minimum-level-3 stack-trace filter.
  static std::shared_ptr<VANTRx_KZPLoggingReroutingToolboxLogger>
  initWithLogMultiplexer(
      std::shared_ptr<VANTRx_KZPLogMultiplexer> logMultiplexer);

  VANTRx_KZPLoggingReroutingToolboxLogger(
      std::shared_ptr<VANTRx_KZPLogMultiplexer> logMultiplexer,
      std::shared_ptr<platform::ToolboxLogFilter> stackTraceFilter);

  void LogInternal(const char* function, absl::string_view format,
                   absl::Span<const platform::LogArgument> arguments,
                   int level) override;

  std::shared_ptr<platform::ToolboxLogWriter> writer() const override {
    return nullptr;
  }
  void set_writer(std::shared_ptr<platform::ToolboxLogWriter>) override {}
  std::shared_ptr<platform::ToolboxLogFormatter> formatter() const override {
    return nullptr;
  }
  void set_formatter(std::shared_ptr<platform::ToolboxLogFormatter>) override {}
  std::shared_ptr<platform::ToolboxLogFilter> filter() const override {
    return nullptr;
  }
  void set_filter(std::shared_ptr<platform::ToolboxLogFilter>) override {}

  const std::shared_ptr<VANTRx_KZPLogMultiplexer>& logMultiplexer() const {
    return log_multiplexer_;
  }
  const std::shared_ptr<platform::ToolboxLogFilter>& stackTraceFilter() const {
    return stack_trace_filter_;
  }

 private:
  std::shared_ptr<VANTRx_KZPLogMultiplexer> log_multiplexer_;
  std::shared_ptr<platform::ToolboxLogFilter> stack_trace_filter_;
};

// Install a rerouting logger for the shared multiplexer as the toolbox
// logger's shared logger; for host applications.
void VANTRx_KZPAppSwitchFromToolboxLoggerToKZPLogger();
void VANTRx_KZPAppSwitchFromToolboxLoggerToKZPLoggerWithStackTraceFilter(
    std::shared_ptr<platform::ToolboxLogFilter> stackTraceFilter);

#endif  // PLATFORM_UTILITIES_KZP_LOG_MULTIPLEXER_H_
