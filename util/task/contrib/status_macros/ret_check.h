// Status-returning invariant checks: when a check fails, the enclosing
// function returns an INTERNAL error (logged with a stack trace) instead of
// stopping the process.
//
//   RET_CHECK(index < size) << "more context";
//   RET_CHECK_EQ(header.version, 3);
//   RET_CHECK_OK(Validate(table));
//   RET_CHECK_FAIL() << "unreachable";
//
// With --ret_check_abort_on_failure the failures are fatal instead.
#ifndef UTIL_TASK_CONTRIB_STATUS_MACROS_RET_CHECK_H_
#define UTIL_TASK_CONTRIB_STATUS_MACROS_RET_CHECK_H_

#include <string>

#include "absl/base/optimization.h"
#include "absl/flags/declare.h"
#include "absl/log/internal/check_op.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/source_location.h"
#include "util/task/status_builder.h"

ABSL_DECLARE_FLAG(bool, ret_check_abort_on_failure);

namespace util {
namespace internal_status_macros_ret_check {

// Failed comparisons are described as the fatal checks describe them:
// "<expression> (<first> vs. <second>)".
using ::absl::log_internal::CheckOpMessageBuilder;
using ::absl::log_internal::MakeCheckOpString;
using ::absl::log_internal::MakeCheckOpValueString;

// "RET_CHECK failure (<file>:<line>) ", logged at ERROR with a stack trace.
StatusBuilder RetCheckFailSlowPath(absl::SourceLocation location);
// ... then "<condition> ".
StatusBuilder RetCheckFailSlowPath(absl::SourceLocation location,
                                   const char* condition);
// ... then "<*message> "; takes ownership of `message`.
StatusBuilder RetCheckFailSlowPath(absl::SourceLocation location,
                                   std::string* message);
// ... then "<expression> returned <StatusToString(status)> ".
StatusBuilder RetCheckFailSlowPath(absl::SourceLocation location,
                                   const char* expression,
                                   const absl::Status& status);

// Installs the one action run (with the failure's location) before each
// failure is built. A second installation or a null action is fatal.
bool InstallCountrailFailureAction(void (*action)(absl::SourceLocation));

inline const absl::Status& AsStatus(const absl::Status& status) {
  return status;
}
template <typename T>
inline const absl::Status& AsStatus(const absl::StatusOr<T>& status_or) {
  return status_or.status();
}

}  // namespace internal_status_macros_ret_check
}  // namespace util

#define RET_CHECK(condition)                                             \
  while (ABSL_PREDICT_FALSE(!(condition)))                               \
  return ::util::internal_status_macros_ret_check::RetCheckFailSlowPath( \
      ::absl::SourceLocation::current(), #condition)

#define RET_CHECK_FAIL()                                                  \
  return ::util::internal_status_macros_ret_check::RetCheckFailSlowPath( \
      ::absl::SourceLocation::current())

#define RET_CHECK_OK(status)                                                \
  for (const ::absl::Status ret_check_status_ =                             \
           ::util::internal_status_macros_ret_check::AsStatus(status);      \
       ABSL_PREDICT_FALSE(!ret_check_status_.ok());)                        \
  return ::util::internal_status_macros_ret_check::RetCheckFailSlowPath(    \
      ::absl::SourceLocation::current(), #status, ret_check_status_)

#define UTIL_RET_CHECK_OP_IMPL_(name, op, lhs, rhs)                         \
  while (::std::string* ret_check_failure_ =                                \
             ::absl::log_internal::name##Impl(                              \
                 ::absl::log_internal::GetReferenceableValue(lhs),          \
                 ::absl::log_internal::GetReferenceableValue(rhs),          \
                 #lhs " " #op " " #rhs))                                    \
  return ::util::internal_status_macros_ret_check::RetCheckFailSlowPath(    \
      ::absl::SourceLocation::current(), ret_check_failure_)

#define RET_CHECK_EQ(lhs, rhs) UTIL_RET_CHECK_OP_IMPL_(Check_EQ, ==, lhs, rhs)
#define RET_CHECK_NE(lhs, rhs) UTIL_RET_CHECK_OP_IMPL_(Check_NE, !=, lhs, rhs)
#define RET_CHECK_LE(lhs, rhs) UTIL_RET_CHECK_OP_IMPL_(Check_LE, <=, lhs, rhs)
#define RET_CHECK_LT(lhs, rhs) UTIL_RET_CHECK_OP_IMPL_(Check_LT, <, lhs, rhs)
#define RET_CHECK_GE(lhs, rhs) UTIL_RET_CHECK_OP_IMPL_(Check_GE, >=, lhs, rhs)
#define RET_CHECK_GT(lhs, rhs) UTIL_RET_CHECK_OP_IMPL_(Check_GT, >, lhs, rhs)

#endif  // UTIL_TASK_CONTRIB_STATUS_MACROS_RET_CHECK_H_
