// Reading typed values from a fuzz input, in the spirit of libFuzzer's
// FuzzedDataProvider (which g++ does not ship). Reads past the end give
// zeros and empty strings, so every input is usable.
#ifndef FUZZ_FUZZ_INPUT_H_
#define FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"

namespace lw_fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  bool empty() const { return pos_ >= size_; }

  uint8_t Byte() { return empty() ? 0 : static_cast<uint8_t>(data_[pos_++]); }
  bool Bool() { return Byte() & 1; }
  // A value in [0, n) (0 when n is 0), from up to four bytes.
  uint32_t Below(uint32_t n) {
    if (n == 0) return 0;
    uint32_t v = 0;
    for (uint32_t range = n - 1; range > 0; range >>= 8) v = v << 8 | Byte();
    return v % n;
  }
  // Bytes up to the next `delimiter` (dropped) or the end.
  absl::string_view Until(char delimiter) {
    const absl::string_view rest = Rest();
    const size_t at = rest.find(delimiter);
    if (at == absl::string_view::npos) {
      pos_ = size_;
      return rest;
    }
    pos_ += at + 1;
    return rest.substr(0, at);
  }
  absl::string_view Rest() const {
    return empty() ? absl::string_view()
                   : absl::string_view(data_ + pos_, size_ - pos_);
  }
  absl::string_view TakeRest() {
    const absl::string_view rest = Rest();
    pos_ = size_;
    return rest;
  }

 private:
  const char* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A heap copy of exactly the bytes given, so that a sanitizer build reports
// any read past them; an empty copy has no data at all.
class ExactCopy {
 public:
  explicit ExactCopy(absl::string_view bytes)
      : data_(bytes.empty() ? nullptr : new char[bytes.size()]),
        size_(bytes.size()) {
    if (size_ > 0) std::memcpy(data_.get(), bytes.data(), size_);
  }

  absl::string_view view() const {
    return absl::string_view(data_.get(), size_);
  }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_;
};

}  // namespace lw_fuzz

#endif  // FUZZ_FUZZ_INPUT_H_
