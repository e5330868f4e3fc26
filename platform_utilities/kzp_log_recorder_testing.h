// Records the formatted text of every platform log message while alive.
#ifndef PLATFORM_UTILITIES_KZP_LOG_RECORDER_TESTING_H_
#define PLATFORM_UTILITIES_KZP_LOG_RECORDER_TESTING_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "platform_utilities/kzp_log_multiplexer.h"

class ScopedKZPLogRecorder {
 public:
  ScopedKZPLogRecorder() : recorder_(std::make_shared<Recorder>()) {
    VANTRx_KZPLogMultiplexer::sharedInstance()->addSyncLogger(recorder_);
  }
  ~ScopedKZPLogRecorder() {
    VANTRx_KZPLogMultiplexer::sharedInstance()->removeSyncLogger(recorder_);
  }
  ScopedKZPLogRecorder(const ScopedKZPLogRecorder&) = delete;
  ScopedKZPLogRecorder& operator=(const ScopedKZPLogRecorder&) = delete;

  std::vector<std::string> texts() const { return recorder_->texts(); }

 private:
  class Recorder : public KZPSyncLogger {
   public:
    void logWithMessage(const VANTRx_KZPLogMessage::Ptr& message) override {
      absl::MutexLock lock(&mutex_);
      texts_.push_back(message->formattedString().value_or(""));
    }
    std::shared_ptr<KZPLogFilter> filter() const override { return nullptr; }
    std::vector<std::string> texts() {
      absl::MutexLock lock(&mutex_);
      return texts_;
    }

   private:
    absl::Mutex mutex_;
    std::vector<std::string> texts_;
  };

  std::shared_ptr<Recorder> recorder_;
};

#endif  // PLATFORM_UTILITIES_KZP_LOG_RECORDER_TESTING_H_
