// Where a piece of code is: a file name and a line. The default arguments of
// current() take the location of the call site.
#ifndef PLATFORM_ABSL_LOG_ABSL_TYPES_SOURCE_LOCATION_H_
#define PLATFORM_ABSL_LOG_ABSL_TYPES_SOURCE_LOCATION_H_

#include <cstdint>

namespace absl {

class SourceLocation {
 public:
  constexpr SourceLocation() : line_(0), file_name_("") {}

  static constexpr SourceLocation current(
      std::uint_least32_t line = __builtin_LINE(),
      const char* file_name = __builtin_FILE()) {
    return SourceLocation(line, file_name);
  }

  // For code that already holds a file and line (macros, deserialisers).
  static constexpr SourceLocation DoNotInvokeDirectly(std::uint_least32_t line,
                                                      const char* file_name) {
    return SourceLocation(line, file_name);
  }

  constexpr std::uint_least32_t line() const { return line_; }
  constexpr const char* file_name() const { return file_name_; }

 private:
  constexpr SourceLocation(std::uint_least32_t line, const char* file_name)
      : line_(line), file_name_(file_name) {}

  std::uint_least32_t line_;
  const char* file_name_;
};

}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_TYPES_SOURCE_LOCATION_H_
