#include "platform_utilities/kzp_log_multiplexer.h"

#include <algorithm>
#include <utility>

#include "absl/base/attributes.h"
#include "absl/base/optimization.h"
#include "platform/dispatch/dispatch.h"

// Filters.

bool VANTRx_KZPLogComponentFilter::allowLogMessage(
    const VANTRx_KZPLogMessage& message) const {
  if (message.logMetadata() == nullptr) return false;
  const absl::optional<std::string> component =
      message.logMetadata()->component();
  return component.has_value() && *component == component_;
}

bool VANTRx_KZPLogLogicalOrFilter::allowLogMessage(
    const VANTRx_KZPLogMessage& message) const {
  for (const auto& filter : filters_) {
    if (filter != nullptr && filter->allowLogMessage(message)) return true;
  }
  return false;
}

bool VANTRx_KZPLogLogicalAndFilter::allowLogMessage(
    const VANTRx_KZPLogMessage& message) const {
  if (filters_.empty()) return false;
  for (const auto& filter : filters_) {
    if (filter == nullptr || !filter->allowLogMessage(message)) return false;
  }
  return true;
}

// Forwarding.

void VANTRx_KZPToolboxForwardingLogger::logWithMessage(
    const VANTRx_KZPLogMessage::Ptr& message) {
  if (message == nullptr) return;
  const uint64_t level = message->level();
  const int toolbox_level =
      level >= 1 && level <= 4 ? static_cast<int>(level) : 0;
  const platform::LogArgument text =
      message->formattedString().has_value()
          ? platform::LogArgument(*message->formattedString())
          : platform::LogArgument(std::shared_ptr<const platform::Describable>());
  platform::ToolboxLogger::SharedLogger()->LogInternal(
      message->function().has_value() ? message->function()->c_str() : nullptr,
      "%@", absl::MakeConstSpan(&text, 1), toolbox_level);
}

// Multiplexer.

VANTRx_KZPLogMultiplexer::VANTRx_KZPLogMultiplexer()
    : toolbox_forwarding_logger_(
          std::make_shared<VANTRx_KZPToolboxForwardingLogger>()),
      logging_queue_(platform::dispatch::CreateSerialQueue("KZPLogMultiplexer")) {
  sync_loggers_ = std::make_shared<const std::vector<std::shared_ptr<KZPSyncLogger>>>(
      std::vector<std::shared_ptr<KZPSyncLogger>>{toolbox_forwarding_logger_});
}

std::shared_ptr<VANTRx_KZPLogMultiplexer>
VANTRx_KZPLogMultiplexer::sharedInstance() {
  static const auto* const shared =
      new std::shared_ptr<VANTRx_KZPLogMultiplexer>(
          std::make_shared<VANTRx_KZPLogMultiplexer>());
  return *shared;
}

template <typename T>
VANTRx_KZPLogMultiplexer::Set<T> VANTRx_KZPLogMultiplexer::With(
    const Set<T>& set, std::shared_ptr<T> object) {
  std::vector<std::shared_ptr<T>> objects;
  if (set != nullptr) {
    if (std::find(set->begin(), set->end(), object) != set->end()) return set;
    objects = *set;
  }
  objects.push_back(std::move(object));
  return std::make_shared<const std::vector<std::shared_ptr<T>>>(
      std::move(objects));
}

template <typename T>
VANTRx_KZPLogMultiplexer::Set<T> VANTRx_KZPLogMultiplexer::Without(
    const Set<T>& set, const std::shared_ptr<T>& object) {
  if (set == nullptr) return set;
  std::vector<std::shared_ptr<T>> objects = *set;
  objects.erase(std::remove(objects.begin(), objects.end(), object),
                objects.end());
  return std::make_shared<const std::vector<std::shared_ptr<T>>>(
      std::move(objects));
}

void VANTRx_KZPLogMultiplexer::addLogFilter(
    std::shared_ptr<KZPLogFilter> filter) {
  if (filter == nullptr) return;
  absl::MutexLock lock(&mutex_);
  filters_ = With(filters_, std::move(filter));
}

void VANTRx_KZPLogMultiplexer::removeLogFilter(
    const std::shared_ptr<KZPLogFilter>& filter) {
  if (filter == nullptr) return;
  absl::MutexLock lock(&mutex_);
  filters_ = Without(filters_, filter);
}

void VANTRx_KZPLogMultiplexer::addSyncLogger(
    std::shared_ptr<KZPSyncLogger> logger) {
  if (logger == nullptr) return;
  absl::MutexLock lock(&mutex_);
  sync_loggers_ = With(sync_loggers_, std::move(logger));
}

void VANTRx_KZPLogMultiplexer::removeSyncLogger(
    const std::shared_ptr<KZPSyncLogger>& logger) {
  if (logger == nullptr) return;
  absl::MutexLock lock(&mutex_);
  sync_loggers_ = Without(sync_loggers_, logger);
}

void VANTRx_KZPLogMultiplexer::addAsyncLogger(
    std::shared_ptr<KZPAsyncLogger> logger) {
  if (logger == nullptr) return;
  absl::MutexLock lock(&mutex_);
  async_loggers_ = With(async_loggers_, std::move(logger));
}

void VANTRx_KZPLogMultiplexer::removeAsyncLogger(
    const std::shared_ptr<KZPAsyncLogger>& logger) {
  if (logger == nullptr) return;
  absl::MutexLock lock(&mutex_);
  async_loggers_ = Without(async_loggers_, logger);
}

void VANTRx_KZPLogMultiplexer::stopForwardingMessagesToToolboxLogger() {
  absl::MutexLock lock(&mutex_);
  if (toolbox_forwarding_logger_ == nullptr) return;
  sync_loggers_ = Without(
      sync_loggers_,
      std::shared_ptr<KZPSyncLogger>(toolbox_forwarding_logger_));
  toolbox_forwarding_logger_.reset();
}

void VANTRx_KZPLogMultiplexer::logWithMessage(
    const VANTRx_KZPLogMessage::Ptr& message) {
  if (message == nullptr) return;
  Set<KZPLogFilter> filters;
  Set<KZPSyncLogger> sync_loggers;
  Set<KZPAsyncLogger> async_loggers;
  {
    absl::MutexLock lock(&mutex_);
    filters = filters_;
    sync_loggers = sync_loggers_;
    async_loggers = async_loggers_;
  }
  if (filters != nullptr) {
    for (const auto& filter : *filters) {
      if (!filter->allowLogMessage(*message)) return;
    }
  }
  if (async_loggers != nullptr && !async_loggers->empty()) {
    logging_queue_->Async([async_loggers, message] {
      for (const auto& logger : *async_loggers) {
        std::shared_ptr<platform::dispatch::Queue> queue =
            logger->operationQueue();
        if (queue == nullptr) continue;
        queue->Async([logger, message] {
          std::shared_ptr<KZPLogFilter> filter = logger->filter();
          if (filter == nullptr || filter->allowLogMessage(*message)) {
            logger->logWithMessage(message);
          }
        });
      }
    });
  }
  if (sync_loggers != nullptr) {
    for (const auto& logger : *sync_loggers) {
      std::shared_ptr<KZPLogFilter> filter = logger->filter();
      if (filter == nullptr || filter->allowLogMessage(*message)) {
        logger->logWithMessage(message);
      }
    }
  }
}

// Rerouting.

VANTRx_KZPLoggingReroutingToolboxLogger::VANTRx_KZPLoggingReroutingToolboxLogger(
    std::shared_ptr<VANTRx_KZPLogMultiplexer> logMultiplexer,
    std::shared_ptr<platform::ToolboxLogFilter> stackTraceFilter)
    : log_multiplexer_(std::move(logMultiplexer)),
      stack_trace_filter_(std::move(stackTraceFilter)) {}

std::shared_ptr<VANTRx_KZPLoggingReroutingToolboxLogger>
VANTRx_KZPLoggingReroutingToolboxLogger::initWithLogMultiplexer(
    std::shared_ptr<VANTRx_KZPLogMultiplexer> logMultiplexer,
    std::shared_ptr<platform::ToolboxLogFilter> stackTraceFilter) {
  if (logMultiplexer == nullptr) return nullptr;
  logMultiplexer->stopForwardingMessagesToToolboxLogger();
  return std::make_shared<VANTRx_KZPLoggingReroutingToolboxLogger>(
      std::move(logMultiplexer), std::move(stackTraceFilter));
}

std::shared_ptr<VANTRx_KZPLoggingReroutingToolboxLogger>
VANTRx_KZPLoggingReroutingToolboxLogger::initWithLogMultiplexer(
    std::shared_ptr<VANTRx_KZPLogMultiplexer> logMultiplexer) {
  return initWithLogMultiplexer(
      std::move(logMultiplexer),
      std::make_shared<platform::ToolboxLogMinimumLevelFilter>(
          platform::kToolboxLogLevelError));
}

ABSL_ATTRIBUTE_NOINLINE void VANTRx_KZPLoggingReroutingToolboxLogger::LogInternal(
    const char* function, absl::string_view format,
    absl::Span<const platform::LogArgument> arguments, int level) {
  std::string text = platform::FormatLogString(format, arguments);
  std::shared_ptr<const VANTRx_KZPLogCallstack> callstack;
  if (stack_trace_filter_ != nullptr &&
      stack_trace_filter_->FilterAllowsMessage(text, level) &&
      log_multiplexer_->captureCallStack()) {
    // Skips this entry and the toolbox logging operation that called it.
    if (log_multiplexer_->captureCallStackAddresses()) {
      callstack =
          VANTRx_KZPLogAddressCallstack::addressCallstackIgnoringFrameCount(2);
    } else {
      callstack =
          VANTRx_KZPLogSymbolCallstack::symbolCallstackIgnoringFrameCount(2);
    }
  }
  const uint64_t message_level =
      level >= 1 && level <= 4 ? static_cast<uint64_t>(level) : 4;
  auto message = std::make_shared<const VANTRx_KZPLogMessage>(
      message_level, std::string(format), std::move(text), absl::nullopt,
      function != nullptr ? absl::optional<std::string>(function)
                          : absl::nullopt,
      0, VANTRx_KZPCurrentThreadName(), VANTRx_KZPCurrentDispatchQueueLabel(),
      std::move(callstack), absl::nullopt, nullptr);
  log_multiplexer_->logWithMessage(message);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

void VANTRx_KZPAppSwitchFromToolboxLoggerToKZPLogger() {
  platform::ToolboxLogger::SetSharedLogger(
      VANTRx_KZPLoggingReroutingToolboxLogger::initWithLogMultiplexer(
          VANTRx_KZPLogMultiplexer::sharedInstance()));
}

void VANTRx_KZPAppSwitchFromToolboxLoggerToKZPLoggerWithStackTraceFilter(
    std::shared_ptr<platform::ToolboxLogFilter> stackTraceFilter) {
  platform::ToolboxLogger::SetSharedLogger(
      VANTRx_KZPLoggingReroutingToolboxLogger::initWithLogMultiplexer(
          VANTRx_KZPLogMultiplexer::sharedInstance(),
          std::move(stackTraceFilter)));
}
