// A sink that records the lines logged while it exists; for tests.
//
//   absl::CaptureLogSink capture;        // starts capturing
//   DoSomething();
//   EXPECT_THAT(capture.Messages(), ElementsAre("first", "second"));
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_CAPTURE_SINK_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_CAPTURE_SINK_H_

#include <string>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/base/thread_annotations.h"
#include "absl/log/log_sink.h"
#include "absl/synchronization/mutex.h"

namespace absl {

class CaptureLogSink : public absl::LogSink {
 public:
  struct Line {
    absl::LogSeverity severity;
    int verbosity;
    std::string file;  // source file name as logged
    int line;
    std::string message;  // text without prefix or newline
  };

  // Registers itself with the process's sinks; unregisters on destruction.
  CaptureLogSink();
  ~CaptureLogSink() override;

  void Send(const absl::LogEntry& entry) override;

  std::vector<Line> Lines() const;
  std::vector<std::string> Messages() const;
  void Clear();

 private:
  mutable absl::Mutex mutex_;
  std::vector<Line> lines_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_CAPTURE_SINK_H_
