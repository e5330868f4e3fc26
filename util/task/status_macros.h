// Early-return macros for functions returning absl::Status or StatusOr.
//
//   RETURN_IF_ERROR(DoThing()) << "while doing the thing";
//   ASSIGN_OR_RETURN(Model model, LoadModel(path));
//   ASSIGN_OR_RETURN(auto file, Open(path), _ << "opening " << path);
//
// The returned status records the source location of the macro.
#ifndef UTIL_TASK_STATUS_MACROS_H_
#define UTIL_TASK_STATUS_MACROS_H_

#include <utility>

#include "absl/base/optimization.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/source_location.h"
#include "util/task/status_builder.h"

namespace util {
namespace status_macro_internal {

// Holds the builder of a failed expression for RETURN_IF_ERROR.
class StatusAdaptorForMacros {
 public:
  StatusAdaptorForMacros() = default;
  StatusAdaptorForMacros(const absl::Status& status,
                         absl::SourceLocation location)
      : builder_(status, location) {}
  StatusAdaptorForMacros(absl::Status&& status, absl::SourceLocation location)
      : builder_(std::move(status), location) {}
  template <typename T>
  StatusAdaptorForMacros(const absl::StatusOr<T>& status_or,
                         absl::SourceLocation location)
      : builder_(status_or.status(), location) {}

  explicit operator bool() const { return ABSL_PREDICT_TRUE(builder_.ok()); }
  StatusBuilder&& Consume() { return std::move(builder_); }

 private:
  StatusBuilder builder_;
};

}  // namespace status_macro_internal
}  // namespace util

#define RETURN_IF_ERROR(expr)                                              \
  switch (0)                                                               \
  case 0:                                                                  \
  default:                                                                 \
    if (::util::status_macro_internal::StatusAdaptorForMacros              \
            status_macro_internal_adaptor = {                              \
                (expr), ::absl::SourceLocation::current()}) {              \
    } else /* NOLINT */                                                    \
      return status_macro_internal_adaptor.Consume()

#define STATUS_MACROS_IMPL_CONCAT_INNER_(x, y) x##y
#define STATUS_MACROS_IMPL_CONCAT_(x, y) STATUS_MACROS_IMPL_CONCAT_INNER_(x, y)

// ASSIGN_OR_RETURN(lhs, rexpr) or ASSIGN_OR_RETURN(lhs, rexpr, error_expr):
// error_expr may use `_`, the StatusBuilder of the failure.
#define STATUS_MACROS_IMPL_GET_3RD_(a, b, c, d, ...) d
#define ASSIGN_OR_RETURN(...)                                               \
  STATUS_MACROS_IMPL_GET_3RD_(__VA_ARGS__, STATUS_MACROS_IMPL_ASSIGN_3_,   \
                              STATUS_MACROS_IMPL_ASSIGN_2_, unused)         \
  (__VA_ARGS__)

#define STATUS_MACROS_IMPL_ASSIGN_2_(lhs, rexpr) \
  STATUS_MACROS_IMPL_ASSIGN_3_(lhs, rexpr, _)

#define STATUS_MACROS_IMPL_ASSIGN_3_(lhs, rexpr, error_expression)          \
  STATUS_MACROS_IMPL_ASSIGN_(                                               \
      STATUS_MACROS_IMPL_CONCAT_(status_macros_statusor_, __LINE__), lhs,   \
      rexpr, error_expression)

#define STATUS_MACROS_IMPL_ASSIGN_(statusor, lhs, rexpr, error_expression)  \
  auto statusor = (rexpr);                                                  \
  if (ABSL_PREDICT_FALSE(!statusor.ok())) {                                 \
    ::util::StatusBuilder _(std::move(statusor).status(),                   \
                            ::absl::SourceLocation::current());             \
    (void)_;                                                                \
    return (error_expression);                                              \
  }                                                                         \
  lhs = std::move(statusor).value()

#endif  // UTIL_TASK_STATUS_MACROS_H_
