// Fatal invariant checks shaped like Abseil's absl/log/check.h.
//
//   CHECK(cond) << "why";     "Check failed: cond why"
//   CHECK_EQ(a, b) << "why";  "Check failed: a == b (1 vs. 2) why"
//   CHECK_NE/LT/LE/GT/GE, CHECK_STREQ/STRNE, CHECK_OK(status), PCHECK(cond)
//   QCHECK*: the same without a stack trace, exiting with status 1
//   DCHECK*: checked in debug builds only (operands not evaluated otherwise)
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_CHECK_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_CHECK_H_

#include <string>

#include "absl/base/optimization.h"
#include "absl/log/internal/check_op.h"
#include "absl/log/internal/log_message.h"

#define ABSL_LOG_INTERNAL_CHECK_IMPL(fatal_class, condition, condition_text) \
  while (ABSL_PREDICT_FALSE(!(condition)))                                   \
  fatal_class(__FILE__, __LINE__, condition_text)

#define ABSL_LOG_INTERNAL_CHECK_RESULT_IMPL(fatal_class, failure_expr)   \
  while (::std::string* absl_log_internal_check_failure = (failure_expr)) \
  fatal_class(__FILE__, __LINE__, *absl_log_internal_check_failure)

#define ABSL_LOG_INTERNAL_CHECK_OP(fatal_class, name, op, val1, val2)      \
  ABSL_LOG_INTERNAL_CHECK_RESULT_IMPL(                                     \
      fatal_class,                                                         \
      ::absl::log_internal::name##Impl(                                    \
          ::absl::log_internal::GetReferenceableValue(val1),               \
          ::absl::log_internal::GetReferenceableValue(val2),               \
          #val1 " " #op " " #val2))

#define ABSL_LOG_INTERNAL_FATAL ::absl::log_internal::LogMessageFatal
#define ABSL_LOG_INTERNAL_QFATAL ::absl::log_internal::LogMessageQuietFatal

#define CHECK(condition) \
  ABSL_LOG_INTERNAL_CHECK_IMPL(ABSL_LOG_INTERNAL_FATAL, condition, #condition)
#define QCHECK(condition) \
  ABSL_LOG_INTERNAL_CHECK_IMPL(ABSL_LOG_INTERNAL_QFATAL, condition, #condition)
#define PCHECK(condition) CHECK(condition).WithPerror()

#define CHECK_EQ(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_FATAL, Check_EQ, ==, a, b)
#define CHECK_NE(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_FATAL, Check_NE, !=, a, b)
#define CHECK_LE(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_FATAL, Check_LE, <=, a, b)
#define CHECK_LT(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_FATAL, Check_LT, <, a, b)
#define CHECK_GE(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_FATAL, Check_GE, >=, a, b)
#define CHECK_GT(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_FATAL, Check_GT, >, a, b)
#define QCHECK_EQ(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_QFATAL, Check_EQ, ==, a, b)
#define QCHECK_NE(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_QFATAL, Check_NE, !=, a, b)
#define QCHECK_LE(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_QFATAL, Check_LE, <=, a, b)
#define QCHECK_LT(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_QFATAL, Check_LT, <, a, b)
#define QCHECK_GE(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_QFATAL, Check_GE, >=, a, b)
#define QCHECK_GT(a, b) \
  ABSL_LOG_INTERNAL_CHECK_OP(ABSL_LOG_INTERNAL_QFATAL, Check_GT, >, a, b)

#define CHECK_STREQ(s1, s2)                               \
  ABSL_LOG_INTERNAL_CHECK_RESULT_IMPL(                    \
      ABSL_LOG_INTERNAL_FATAL,                            \
      ::absl::log_internal::Check_STREQImpl((s1), (s2), #s1 " == " #s2))
#define CHECK_STRNE(s1, s2)                               \
  ABSL_LOG_INTERNAL_CHECK_RESULT_IMPL(                    \
      ABSL_LOG_INTERNAL_FATAL,                            \
      ::absl::log_internal::Check_STRNEImpl((s1), (s2), #s1 " != " #s2))

#define CHECK_OK(status)                   \
  ABSL_LOG_INTERNAL_CHECK_RESULT_IMPL(     \
      ABSL_LOG_INTERNAL_FATAL,             \
      ::absl::log_internal::CheckOkImpl((status), #status))
#define QCHECK_OK(status)                  \
  ABSL_LOG_INTERNAL_CHECK_RESULT_IMPL(     \
      ABSL_LOG_INTERNAL_QFATAL,            \
      ::absl::log_internal::CheckOkImpl((status), #status))

#ifdef NDEBUG
// Compiled (so operands stay type-checked and "used") but never run.
#define ABSL_LOG_INTERNAL_DCHECK_NOP(...) \
  while (false && ((void)(__VA_ARGS__), true)) ABSL_LOG_INTERNAL_FATAL(__FILE__, __LINE__)
#define DCHECK(condition) ABSL_LOG_INTERNAL_DCHECK_NOP(condition)
#define DCHECK_EQ(a, b) ABSL_LOG_INTERNAL_DCHECK_NOP((a) == (b))
#define DCHECK_NE(a, b) ABSL_LOG_INTERNAL_DCHECK_NOP((a) != (b))
#define DCHECK_LE(a, b) ABSL_LOG_INTERNAL_DCHECK_NOP((a) <= (b))
#define DCHECK_LT(a, b) ABSL_LOG_INTERNAL_DCHECK_NOP((a) < (b))
#define DCHECK_GE(a, b) ABSL_LOG_INTERNAL_DCHECK_NOP((a) >= (b))
#define DCHECK_GT(a, b) ABSL_LOG_INTERNAL_DCHECK_NOP((a) > (b))
#define DCHECK_OK(status) ABSL_LOG_INTERNAL_DCHECK_NOP((status).ok())
#define DCHECK_STREQ(s1, s2) ABSL_LOG_INTERNAL_DCHECK_NOP((s1), (s2))
#else
#define DCHECK(condition) CHECK(condition)
#define DCHECK_EQ(a, b) CHECK_EQ(a, b)
#define DCHECK_NE(a, b) CHECK_NE(a, b)
#define DCHECK_LE(a, b) CHECK_LE(a, b)
#define DCHECK_LT(a, b) CHECK_LT(a, b)
#define DCHECK_GE(a, b) CHECK_GE(a, b)
#define DCHECK_GT(a, b) CHECK_GT(a, b)
#define DCHECK_OK(status) CHECK_OK(status)
#define DCHECK_STREQ(s1, s2) CHECK_STREQ(s1, s2)
#endif

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_CHECK_H_
