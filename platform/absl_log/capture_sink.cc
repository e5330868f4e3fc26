#include "absl/log/capture_sink.h"

#include "absl/log/log_sink_registry.h"

namespace absl {

CaptureLogSink::CaptureLogSink() { absl::AddLogSink(this); }

CaptureLogSink::~CaptureLogSink() { absl::RemoveLogSink(this); }

void CaptureLogSink::Send(const absl::LogEntry& entry) {
  absl::MutexLock lock(&mutex_);
  lines_.push_back({entry.log_severity(), entry.verbosity(),
                    std::string(entry.source_filename()), entry.source_line(),
                    std::string(entry.text_message())});
}

std::vector<CaptureLogSink::Line> CaptureLogSink::Lines() const {
  absl::MutexLock lock(&mutex_);
  return lines_;
}

std::vector<std::string> CaptureLogSink::Messages() const {
  absl::MutexLock lock(&mutex_);
  std::vector<std::string> messages;
  messages.reserve(lines_.size());
  for (const Line& line : lines_) messages.push_back(line.message);
  return messages;
}

void CaptureLogSink::Clear() {
  absl::MutexLock lock(&mutex_);
  lines_.clear();
}

}  // namespace absl
