// The hook through which a host learns of the fatal (level 4) messages of the
// platform log, with operations that count the errors a piece of code
// reports.
#ifndef PLATFORM_UTILITIES_QZC_ERROR_HANDLER_H_
#define PLATFORM_UTILITIES_QZC_ERROR_HANDLER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform_utilities/kzp_log_multiplexer.h"

struct VANTRx_QZCErrorDescription {
  std::string filePath;
  std::string functionName;
  uint64_t lineNumber = 0;
  std::string rawFormatString;
  std::string errorMessage;
};

using QZCErrorHandlerBlock =
    std::function<void(const VANTRx_QZCErrorDescription&)>;

class VANTRx_QZCErrorHandler : public KZPSyncLogger {
 public:
  VANTRx_QZCErrorHandler();

  // The process's handler, created on first use and never released.
  static std::shared_ptr<VANTRx_QZCErrorHandler> sharedInstance();
  // On the first call only, adds the shared handler to the shared
  // multiplexer; until then it receives nothing.
  static void Register();

  // Sets the host's callback once. A missing callback or a second one is
  // reported at level 4 (after Register()) and changes nothing.
  void registerErrorHandlerBlock(QZCErrorHandlerBlock block);

  // Calls the callback (or the default one that does nothing) with the
  // message's description and counts it, serialised by a lock that the
  // same thread may take again.
  void logWithMessage(const VANTRx_KZPLogMessage::Ptr& message) override;
  // Passes level 4 and above.
  std::shared_ptr<KZPLogFilter> filter() const override { return filter_; }

  int32_t errorCount() const;
  void setErrorCount(int32_t count);
  QZCErrorHandlerBlock errorHandlerBlock() const;
  void setErrorHandlerBlock(QZCErrorHandlerBlock block);
  const QZCErrorHandlerBlock& defaultErrorHandlerBlock() const {
    return default_block_;
  }

  // The number of errors the shared handler counted while `block` ran; the
  // host's callback is not called for them.
  static int32_t errorCountInBlock(const std::function<void()>& block);
  // Throw VNRException "Assertion Failed!" on the caller's thread when
  // `block` reports no error, or when it reports one.
  static void assertBlockReportsError(const std::function<void()>& block);
  static void assertBlockDoesNotReportError(const std::function<void()>& block);
  // Clears the shared handler's callback and count.
  static void resetAfterTest();

 private:
  const std::shared_ptr<KZPLogFilter> filter_;
  const QZCErrorHandlerBlock default_block_;
  mutable std::recursive_mutex mutex_;
  int32_t error_count_ = 0;  // guarded by mutex_
  QZCErrorHandlerBlock block_;  // guarded by mutex_
};

#endif  // PLATFORM_UTILITIES_QZC_ERROR_HANDLER_H_
