// Formatted printing into a fixed buffer without allocation, for stack dumps
// and signal handlers. Text that does not fit is cut, and once the buffer is
// full later calls print nothing.
#ifndef BASE_RAW_PRINTER_H_
#define BASE_RAW_PRINTER_H_

#include "absl/strings/str_format.h"

namespace base {

class RawPrinter {
 public:
  // `size` bytes at `buffer`, which always stays NUL-terminated.
  RawPrinter(char* buffer, int size)
      : start_(buffer), ptr_(buffer), limit_(buffer + size - 1) {
    *start_ = '\0';
    *limit_ = '\0';
  }
  RawPrinter(const RawPrinter&) = delete;
  RawPrinter& operator=(const RawPrinter&) = delete;

  template <typename... Args>
  void Printf(const absl::FormatSpec<Args...>& format, const Args&... args) {
    if (ptr_ >= limit_) return;
    const int room = static_cast<int>(limit_ - ptr_);
    const int n = absl::SNPrintF(ptr_, room + 1, format, args...);
    ptr_ = (n < 0 || n > room) ? limit_ : ptr_ + n;
  }

  // Characters printed so far.
  int length() const { return static_cast<int>(ptr_ - start_); }
  const char* text() const { return start_; }

 private:
  char* const start_;
  char* ptr_;
  char* const limit_;
};

}  // namespace base

#endif  // BASE_RAW_PRINTER_H_
