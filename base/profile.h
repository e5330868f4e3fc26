// The in-memory profile that profile writers and viewers walk: one entry per
// distinct call stack.
#ifndef BASE_PROFILE_H_
#define BASE_PROFILE_H_

#include <cstdint>

namespace base {

class Profile {
 public:
  struct Entry {
    int64_t value = 0;
    int64_t count = 0;
    int32_t depth = 0;
    void* const* stack = nullptr;  // `depth` return addresses
    intptr_t num_extra_values = 0;
    const int64_t* extra_values = nullptr;
  };

  virtual ~Profile() = default;

  // The title of the profile in the old text format.
  virtual const char* old_format_title() const = 0;
  // Calls `fn(arg, entry)` once per entry.
  virtual void Iterate(void* arg,
                       void (*fn)(void*, const Entry&)) const = 0;
  // Sampling period; 0 when the profile has none.
  virtual int64_t period() const { return 0; }

 private:
  virtual void UnusedKeyMethod() {}
};

}  // namespace base

#endif  // BASE_PROFILE_H_
