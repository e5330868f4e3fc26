// Per-fiber options: an interned name, which the hosting thread shows as its
// fiber name while the body runs, and a requested stack size.
#ifndef THREAD_FIBER_FIBER_OPTIONS_H_
#define THREAD_FIBER_FIBER_OPTIONS_H_

#include <cstdint>

#include "absl/strings/string_view.h"

namespace thread {

// Copied by value. Names are interned once per process and never freed, so
// equal names share one pointer.
class FiberOptions {
 public:
  FiberOptions() = default;

  // 0 keeps the default; 1 to 4095 become 4096; above 65536 is fatal.
  void SetStackSize(uint64_t stack_size);
  uint64_t GetStackSize() const { return stack_size_; }

  // An empty name clears it.
  void SetInternedName(absl::string_view name);
  // Empty when there is no name.
  absl::string_view name() const;

 private:
  // Points at the first character of an interned, length-prefixed string.
  const char* name_ = nullptr;
  uint64_t stack_size_ = 0;
};

}  // namespace thread

#endif  // THREAD_FIBER_FIBER_OPTIONS_H_
