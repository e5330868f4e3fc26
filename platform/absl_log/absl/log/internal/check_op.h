// Comparison helpers behind CHECK_EQ and its relatives.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_CHECK_OP_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_CHECK_OP_H_

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "absl/base/optimization.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"

namespace absl {
namespace log_internal {

template <typename T, typename = void>
struct IsStreamable : std::false_type {};
template <typename T>
struct IsStreamable<T, std::void_t<decltype(std::declval<std::ostream&>()
                                            << std::declval<const T&>())>>
    : std::true_type {};

// Writes a value the way a failed comparison shows it: printable characters
// quoted, other characters by number, null pointers and null C strings as
// "nullptr", enumerations without stream output by their number.
template <typename T>
void MakeCheckOpValueString(std::ostream& os, const T& v) {
  if constexpr (IsStreamable<T>::value) {
    os << v;
  } else if constexpr (std::is_enum<T>::value) {
    os << static_cast<std::underlying_type_t<T>>(v);
  } else {
    static_assert(IsStreamable<T>::value,
                  "CHECK operands need stream output or must be enumerations");
  }
}
void MakeCheckOpValueString(std::ostream& os, char v);
void MakeCheckOpValueString(std::ostream& os, signed char v);
void MakeCheckOpValueString(std::ostream& os, unsigned char v);
void MakeCheckOpValueString(std::ostream& os, std::nullptr_t);
void MakeCheckOpValueString(std::ostream& os, const char* v);
void MakeCheckOpValueString(std::ostream& os, const signed char* v);
void MakeCheckOpValueString(std::ostream& os, const unsigned char* v);
void MakeCheckOpValueString(std::ostream& os, char* v);
void MakeCheckOpValueString(std::ostream& os, signed char* v);
void MakeCheckOpValueString(std::ostream& os, unsigned char* v);

// "<exprtext> (<v1> vs. <v2>)", as a new string owned by the caller.
template <typename T1, typename T2>
ABSL_ATTRIBUTE_NOINLINE std::string* MakeCheckOpString(const T1& v1,
                                                       const T2& v2,
                                                       const char* exprtext);

class CheckOpMessageBuilder {
 public:
  explicit CheckOpMessageBuilder(const char* exprtext);
  std::ostream& ForVar1() { return stream_; }
  std::ostream& ForVar2();
  std::string* NewString();

 private:
  std::ostringstream stream_;
};

template <typename T1, typename T2>
std::string* MakeCheckOpString(const T1& v1, const T2& v2,
                               const char* exprtext) {
  CheckOpMessageBuilder builder(exprtext);
  MakeCheckOpValueString(builder.ForVar1(), v1);
  MakeCheckOpValueString(builder.ForVar2(), v2);
  return builder.NewString();
}

// Integral constants are passed by value so that static class members
// without a definition can be compared.
template <typename T>
inline const T& GetReferenceableValue(const T& t) {
  return t;
}
inline char GetReferenceableValue(char t) { return t; }
inline signed char GetReferenceableValue(signed char t) { return t; }
inline unsigned char GetReferenceableValue(unsigned char t) { return t; }
inline short GetReferenceableValue(short t) { return t; }
inline unsigned short GetReferenceableValue(unsigned short t) { return t; }
inline int GetReferenceableValue(int t) { return t; }
inline unsigned int GetReferenceableValue(unsigned int t) { return t; }
inline long GetReferenceableValue(long t) { return t; }
inline unsigned long GetReferenceableValue(unsigned long t) { return t; }
inline long long GetReferenceableValue(long long t) { return t; }
inline unsigned long long GetReferenceableValue(unsigned long long t) {
  return t;
}

#define ABSL_LOG_INTERNAL_DEFINE_CHECK_OP_IMPL(name, op)                  \
  template <typename T1, typename T2>                                    \
  inline std::string* name##Impl(const T1& v1, const T2& v2,             \
                                 const char* exprtext) {                 \
    if (ABSL_PREDICT_TRUE(v1 op v2)) return nullptr;                     \
    return ::absl::log_internal::MakeCheckOpString(v1, v2, exprtext);    \
  }

ABSL_LOG_INTERNAL_DEFINE_CHECK_OP_IMPL(Check_EQ, ==)
ABSL_LOG_INTERNAL_DEFINE_CHECK_OP_IMPL(Check_NE, !=)
ABSL_LOG_INTERNAL_DEFINE_CHECK_OP_IMPL(Check_LE, <=)
ABSL_LOG_INTERNAL_DEFINE_CHECK_OP_IMPL(Check_LT, <)
ABSL_LOG_INTERNAL_DEFINE_CHECK_OP_IMPL(Check_GE, >=)
ABSL_LOG_INTERNAL_DEFINE_CHECK_OP_IMPL(Check_GT, >)
#undef ABSL_LOG_INTERNAL_DEFINE_CHECK_OP_IMPL

// "<exprtext> is OK (<status>)" when the status is not OK, else null.
std::string* CheckOkFailure(const absl::Status& status, const char* exprtext);
inline std::string* CheckOkImpl(const absl::Status& status,
                                const char* exprtext) {
  if (ABSL_PREDICT_TRUE(status.ok())) return nullptr;
  return CheckOkFailure(status, exprtext);
}
template <typename T>
inline std::string* CheckOkImpl(const absl::StatusOr<T>& status_or,
                                const char* exprtext) {
  if (ABSL_PREDICT_TRUE(status_or.ok())) return nullptr;
  return CheckOkFailure(status_or.status(), exprtext);
}

// C-string comparisons of CHECK_STREQ and CHECK_STRNE; null equals null.
std::string* Check_STREQImpl(const char* s1, const char* s2,
                             const char* exprtext);
std::string* Check_STRNEImpl(const char* s1, const char* s2,
                             const char* exprtext);

}  // namespace log_internal
}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_CHECK_OP_H_
