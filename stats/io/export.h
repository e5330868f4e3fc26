// Typed exported variables: a named value, read through a pointer that its
// owner keeps current or through a getter, printed by every listing of the
// process's variables.
//
//   static int64_t requests;  // updated under mu
//   static ExportedVariable<long long> requests_var(
//       "requests", &mu, &requests, EV_DOC("Requests served."));
//
// The variable is registered from the end of its construction to the start
// of its destruction; the value (or the getter's target), the mutex and the
// docstring stay with their owners. With a mutex, the value is fetched and
// printed while it is held; a getter must not take that mutex itself.
#ifndef STATS_IO_EXPORT_H_
#define STATS_IO_EXPORT_H_

#include <functional>
#include <string>

#include "absl/strings/string_view.h"
#include "stats/io/internal/expvar.h"

template <typename T>
class ExportedVariable : public ExportedVariableList {
 public:
  ExportedVariable(absl::string_view name, absl::Mutex* mutex, const T* value,
                   const char* docstring);
  ExportedVariable(absl::string_view name, absl::Mutex* mutex, const T* value)
      : ExportedVariable(name, mutex, value, nullptr) {}
  // Fatal when `getter` is empty: it could not print.
  ExportedVariable(absl::string_view name, absl::Mutex* mutex,
                   std::function<T()> getter, const char* docstring);
  ~ExportedVariable() override;

  void PrintMe(IOBuffer* out) override;

 private:
  const T* const value_;
  const std::function<T()> getter_;
};

// The value types that exist.
extern template class ExportedVariable<std::string>;
extern template class ExportedVariable<absl::string_view>;
extern template class ExportedVariable<int>;
extern template class ExportedVariable<long>;       // NOLINT
extern template class ExportedVariable<long long>;  // NOLINT
extern template class ExportedVariable<unsigned int>;

#endif  // STATS_IO_EXPORT_H_
