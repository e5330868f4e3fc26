// Helpers for tests of the approximate-map library.
#ifndef NLP_APPROX_MAP_WRITER_APPROX_TESTING_H_
#define NLP_APPROX_MAP_WRITER_APPROX_TESTING_H_

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/string_view.h"
#include "nlp/approx_map/public/input_reader.h"

namespace nlp {
namespace approx_map_testing {

// The lines captured at warning level or above.
inline std::vector<std::string> Warnings(const absl::CaptureLogSink& capture) {
  std::vector<std::string> warnings;
  for (const absl::CaptureLogSink::Line& line : capture.Lines()) {
    if (line.severity >= absl::LogSeverity::kWarning) {
      warnings.push_back(line.message);
    }
  }
  return warnings;
}

// A heap copy of exactly the image's bytes (malloc's alignment, so 8 at
// least), where a read past the end is a sanitizer error.
class ExactCopy {
 public:
  explicit ExactCopy(absl::string_view bytes)
      : bytes_(new char[bytes.size() == 0 ? 1 : bytes.size()]),
        size_(bytes.size()) {
    if (size_ > 0) std::memcpy(bytes_.get(), bytes.data(), size_);
  }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

// A reader that copies everything (loaded arrays own their data).
class CopyingReader : public approx_map::InputReader {
 public:
  CopyingReader(const void* data, uint64_t size) : memory_(data, size) {}
  bool Read(void* dst, uint64_t n) override { return memory_.Read(dst, n); }
  bool ReadToString(std::string* out, uint64_t n) override {
    return memory_.ReadToString(out, n);
  }
  uint64_t GetNumAvailableBytes() const override {
    return memory_.GetNumAvailableBytes();
  }
  uint64_t GetNumLoadedBytes() const override {
    return memory_.GetNumLoadedBytes();
  }
  bool Advance(uint64_t n) override { return memory_.Advance(n); }
  bool SupportUseDataInPlace() const override { return false; }
  const char* GetCurrent() const override { return memory_.GetCurrent(); }

 private:
  approx_map::MemReader memory_;
};

}  // namespace approx_map_testing
}  // namespace nlp

#endif  // NLP_APPROX_MAP_WRITER_APPROX_TESTING_H_
