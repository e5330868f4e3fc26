// Error spaces: a named numbering of a subsystem's own error codes with a
// text per code and a mapping to the canonical codes, so that a status can
// carry that code next to its canonical one. Spaces are found by name
// through a process-wide registry; they are never destroyed.
//
// A space is a class T with three static functions, registered once:
//
//   class MySpace : public util::ErrorSpaceImpl<MySpace> {
//    public:
//     static std::string space_name();
//     static std::string code_to_string(int code);
//     static absl::StatusCode canonical_code(int code);
//   };
//   const util::ErrorSpace* space = MySpace::Get();
#ifndef UTIL_TASK_ERROR_SPACE_H_
#define UTIL_TASK_ERROR_SPACE_H_

#include <string>

#include "absl/status/status.h"

namespace util {

class ErrorSpace {
 public:
  using SpaceNameFn = std::string (*)(const ErrorSpace* space);
  using CodeToStringFn = std::string (*)(const ErrorSpace* space, int code);
  using CanonicalCodeFn = absl::StatusCode (*)(const ErrorSpace* space,
                                               int code);
  using Factory = const ErrorSpace* (*)();

  ErrorSpace(const ErrorSpace&) = delete;
  ErrorSpace& operator=(const ErrorSpace&) = delete;

  std::string SpaceName() const { return space_name_(this); }
  std::string String(int code) const { return code_to_string_(this, code); }
  absl::StatusCode CanonicalCode(int code) const {
    return canonical_code_(this, code);
  }

  // Queues a space for the registry; it is created on the next Find.
  // Meant for static initialisers. Always returns true.
  static bool Register(Factory factory);
  // Enters a space under `name`, replacing an earlier one of that name.
  static void Register(const std::string& name, const ErrorSpace* space);
  // The space registered under `name`, or null.
  static const ErrorSpace* Find(const std::string& name);

  // The one instance of the space class T.
  template <typename T>
  static const ErrorSpace* GetBase();

  // Queues T once per process at static initialisation.
  template <typename T>
  struct Registerer {
    static const bool register_token;
  };

 protected:
  constexpr ErrorSpace(SpaceNameFn space_name, CodeToStringFn code_to_string,
                       CanonicalCodeFn canonical_code)
      : space_name_(space_name),
        code_to_string_(code_to_string),
        canonical_code_(canonical_code) {}
  ~ErrorSpace() = default;

 private:
  const SpaceNameFn space_name_;
  const CodeToStringFn code_to_string_;
  const CanonicalCodeFn canonical_code_;
};

namespace internal_status {
template <typename T>
struct ErrorSpaceInstance {
  static const T value;
};
template <typename T>
const T ErrorSpaceInstance<T>::value{};
}  // namespace internal_status

template <typename T>
const ErrorSpace* ErrorSpace::GetBase() {
  return &internal_status::ErrorSpaceInstance<T>::value;
}

template <typename T>
const bool ErrorSpace::Registerer<T>::register_token =
    ErrorSpace::Register(&ErrorSpace::GetBase<T>);

template <typename T>
class ErrorSpaceImpl : public ErrorSpace {
 public:
  constexpr ErrorSpaceImpl()
      : ErrorSpace(&SpaceNameImpl, &CodeToStringImpl, &CanonicalCodeImpl) {}

  static const ErrorSpace* Get() {
    // Naming the token makes every program that uses the space register it.
    (void)ErrorSpace::Registerer<T>::register_token;
    return ErrorSpace::GetBase<T>();
  }

 private:
  static std::string SpaceNameImpl(const ErrorSpace*) {
    return T::space_name();
  }
  static std::string CodeToStringImpl(const ErrorSpace*, int code) {
    return T::code_to_string(code);
  }
  static absl::StatusCode CanonicalCodeImpl(const ErrorSpace*, int code) {
    return T::canonical_code(code);
  }
};

// The space whose codes are the canonical codes themselves.
class GenericErrorSpace : public ErrorSpaceImpl<GenericErrorSpace> {
 public:
  constexpr GenericErrorSpace() = default;

  static std::string space_name();  // "generic"
  // "OK" for 0, the lower-case name of other canonical codes ("not_found";
  // 20 gives "unknown"), the decimal number otherwise.
  static std::string code_to_string(int code);
  // 0 to 16 map to themselves, everything else to UNKNOWN.
  static absl::StatusCode canonical_code(int code);
};

const ErrorSpace* CanonicalErrorSpace();

// The generic space's address, for comparisons.
extern const ErrorSpace* const generic_space;

// Has no effect; calling it keeps the status schema in the program.
void LinkErrorSpacePayloadReflection();

}  // namespace util

#endif  // UTIL_TASK_ERROR_SPACE_H_
