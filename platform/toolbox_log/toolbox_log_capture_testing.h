// Records the lines the shared toolbox logger writes while alive, and puts
// the logger's previous writer back afterwards.
#ifndef PLATFORM_TOOLBOX_LOG_TOOLBOX_LOG_CAPTURE_TESTING_H_
#define PLATFORM_TOOLBOX_LOG_TOOLBOX_LOG_CAPTURE_TESTING_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "platform/toolbox_log/toolbox_logger.h"

namespace platform {

class ScopedToolboxLogCapture {
 public:
  ScopedToolboxLogCapture()
      : lines_(std::make_shared<Lines>()),
        previous_(ToolboxLogger::SharedLogger()->writer()) {
    ToolboxLogger::SharedLogger()->set_writer(lines_);
  }
  ~ScopedToolboxLogCapture() { ToolboxLogger::SharedLogger()->set_writer(previous_); }
  ScopedToolboxLogCapture(const ScopedToolboxLogCapture&) = delete;
  ScopedToolboxLogCapture& operator=(const ScopedToolboxLogCapture&) = delete;

  // Whether some line holds `text`.
  bool Logged(absl::string_view text) const { return lines_->Logged(text); }

 private:
  class Lines : public ToolboxLogWriter {
   public:
    void LogMessage(absl::string_view line, int /*level*/) override {
      absl::MutexLock lock(&mutex_);
      lines_.emplace_back(line);
    }
    bool Logged(absl::string_view text) {
      absl::MutexLock lock(&mutex_);
      for (const std::string& line : lines_) {
        if (absl::StrContains(line, text)) return true;
      }
      return false;
    }

   private:
    absl::Mutex mutex_;
    std::vector<std::string> lines_;
  };

  std::shared_ptr<Lines> lines_;
  std::shared_ptr<ToolboxLogWriter> previous_;
};

}  // namespace platform

#endif  // PLATFORM_TOOLBOX_LOG_TOOLBOX_LOG_CAPTURE_TESTING_H_
