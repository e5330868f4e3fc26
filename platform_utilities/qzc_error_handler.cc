#include "platform_utilities/qzc_error_handler.h"

#include <utility>

#include "sdk_common/vnr_exception.h"

namespace {

constexpr char kAssertionFailedName[] = "Assertion Failed!";

}  // namespace

VANTRx_QZCErrorHandler::VANTRx_QZCErrorHandler()
    : filter_(std::make_shared<VANTRx_KZPLogMinimumLevelFilter>(
          kKZPLogLevelFatal)),
      default_block_([](const VANTRx_QZCErrorDescription&) {}) {}

std::shared_ptr<VANTRx_QZCErrorHandler> VANTRx_QZCErrorHandler::sharedInstance() {
  static const auto* const shared = new std::shared_ptr<VANTRx_QZCErrorHandler>(
      std::make_shared<VANTRx_QZCErrorHandler>());
  return *shared;
}

void VANTRx_QZCErrorHandler::Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    VANTRx_KZPLogMultiplexer::sharedInstance()->addSyncLogger(sharedInstance());
  });
}

void VANTRx_QZCErrorHandler::registerErrorHandlerBlock(
    QZCErrorHandlerBlock block) {
  if (block == nullptr) {
    Register();
    VANTRx_KZPLogInternal(kKZPLogLevelFatal, __FILE__, __func__, __LINE__,
                          nullptr, "|errorHandlerBlock| cannot be nil!.");
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (block_ == nullptr) {
      block_ = std::move(block);
      return;
    }
  }
  Register();
  VANTRx_KZPLogInternal(kKZPLogLevelFatal, __FILE__, __func__, __LINE__,
                        nullptr, "An ErrorHandlerBlock was already set!.");
}

void VANTRx_QZCErrorHandler::logWithMessage(
    const VANTRx_KZPLogMessage::Ptr& message) {
  if (message == nullptr) return;
  VANTRx_QZCErrorDescription description;
  description.filePath = message->file().value_or("");
  description.functionName = message->function().value_or("");
  description.lineNumber = message->line();
  description.rawFormatString = message->format().value_or("");
  description.errorMessage = message->formattedString().value_or("");
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A copy: the callback may replace the handler's callback.
  const QZCErrorHandlerBlock block =
      block_ != nullptr ? block_ : default_block_;
  block(description);
  ++error_count_;
}

int32_t VANTRx_QZCErrorHandler::errorCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return error_count_;
}

void VANTRx_QZCErrorHandler::setErrorCount(int32_t count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  error_count_ = count;
}

QZCErrorHandlerBlock VANTRx_QZCErrorHandler::errorHandlerBlock() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return block_;
}

void VANTRx_QZCErrorHandler::setErrorHandlerBlock(QZCErrorHandlerBlock block) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  block_ = std::move(block);
}

int32_t VANTRx_QZCErrorHandler::errorCountInBlock(
    const std::function<void()>& block) {
  const std::shared_ptr<VANTRx_QZCErrorHandler> handler = sharedInstance();
  const int32_t old_count = handler->errorCount();
  QZCErrorHandlerBlock saved = handler->errorHandlerBlock();
  handler->setErrorHandlerBlock(handler->defaultErrorHandlerBlock());
  if (block != nullptr) block();
  handler->setErrorHandlerBlock(std::move(saved));
  return handler->errorCount() - old_count;
}

void VANTRx_QZCErrorHandler::assertBlockReportsError(
    const std::function<void()>& block) {
  if (errorCountInBlock(block) == 0) {
    throw VNRException(
        kAssertionFailedName,
        "\n\n     <(\u2022\u0300_\u2022\u0301)>     Expected block to report an "
        "error!\n\n");
  }
}

void VANTRx_QZCErrorHandler::assertBlockDoesNotReportError(
    const std::function<void()>& block) {
  if (errorCountInBlock(block) > 0) {
    throw VNRException(
        kAssertionFailedName,
        "\n\n     <(\u2022\u0300_\u2022\u0301)>     Expected block to report no "
        "errors!\n\n");
  }
}

void VANTRx_QZCErrorHandler::resetAfterTest() {
  const std::shared_ptr<VANTRx_QZCErrorHandler> handler = sharedInstance();
  handler->setErrorHandlerBlock(nullptr);
  handler->setErrorCount(0);
}
