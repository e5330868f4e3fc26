// Typed arguments of printf-style log formats and the one formatter that
// applies a format to them. Used by the toolbox logger and the platform log.
#ifndef PLATFORM_TOOLBOX_LOG_LOG_ARGUMENTS_H_
#define PLATFORM_TOOLBOX_LOG_LOG_ARGUMENTS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "platform/errors/error.h"

namespace platform {

// An object that can describe itself, the argument of "%@".
class Describable {
 public:
  virtual ~Describable() = default;
  virtual std::string description() const = 0;
};

class LogArgument {
 public:
  enum class Type { kText, kSigned, kUnsigned, kError, kObject, kPointer };

  LogArgument(const char* text)  // NOLINT: implicit on purpose
      : type_(Type::kText), text_(text != nullptr ? text : "(null)") {}
  LogArgument(std::string text)  // NOLINT
      : type_(Type::kText), text_(std::move(text)) {}
  LogArgument(absl::string_view text)  // NOLINT
      : type_(Type::kText), text_(text) {}
  template <typename T,
            typename std::enable_if<std::is_integral<T>::value &&
                                        !std::is_same<T, bool>::value,
                                    int>::type = 0>
  LogArgument(T number)  // NOLINT
      : type_(std::is_signed<T>::value ? Type::kSigned : Type::kUnsigned),
        signed_(static_cast<int64_t>(number)),
        unsigned_(static_cast<uint64_t>(number)) {}
  LogArgument(bool value)  // NOLINT
      : type_(Type::kSigned), signed_(value), unsigned_(value) {}
  LogArgument(ErrorPtr error)  // NOLINT
      : type_(Type::kError), error_(std::move(error)) {}
  LogArgument(std::shared_ptr<const Describable> object)  // NOLINT
      : type_(Type::kObject), object_(std::move(object)) {}
  template <typename T, typename std::enable_if<
                            std::is_base_of<Describable, T>::value, int>::type = 0>
  LogArgument(std::shared_ptr<T> object)  // NOLINT
      : LogArgument(std::shared_ptr<const Describable>(std::move(object))) {}
  LogArgument(const void* pointer)  // NOLINT
      : type_(Type::kPointer), pointer_(pointer) {}

  Type type() const { return type_; }
  // The argument-kind code of the platform log: objects (errors and
  // described objects) 1, texts 0, unsigned numbers 3, signed numbers 2,
  // pointers 4.
  int32_t kind() const;
  // The object argument, or null.
  const std::shared_ptr<const Describable>& object() const { return object_; }
  const ErrorPtr& error() const { return error_; }

  // What "%@" and "%s" print: the text, the number, the error's debug text,
  // the object's description, or "(null)" for a null object.
  std::string Text() const;
  int64_t AsSigned() const;
  uint64_t AsUnsigned() const;

 private:
  Type type_;
  std::string text_;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  ErrorPtr error_;
  std::shared_ptr<const Describable> object_;
  const void* pointer_ = nullptr;
};

// Applies `format` to `arguments`: "%@" prints the argument's description;
// "%s", "%d", "%i", "%u", "%x", "%X", "%p" with the flags, width, precision
// and length modifiers of printf, and "%%". A conversion without an argument
// prints "(null)"; an unknown conversion is copied as it stands.
std::string FormatLogString(absl::string_view format,
                            absl::Span<const LogArgument> arguments);

}  // namespace platform

#endif  // PLATFORM_TOOLBOX_LOG_LOG_ARGUMENTS_H_
