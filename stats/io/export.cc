#include "stats/io/export.h"

#include <utility>

#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"

namespace {

// Texts print quoted; a std::string in its C-string form (up to a NUL).
void PrintValue(const std::string& value, IOBuffer* out) {
  ExportedVariableList::PrintQuotedString(value.c_str(), out);
}
void PrintValue(absl::string_view value, IOBuffer* out) {
  ExportedVariableList::PrintQuotedString(value, out);
}
template <typename Integer>
void PrintValue(Integer value, IOBuffer* out) {
  WriteExportedValue<Integer>(out, value);
}

}  // namespace

template <typename T>
ExportedVariable<T>::ExportedVariable(absl::string_view name,
                                      absl::Mutex* mutex, const T* value,
                                      const char* docstring)
    : ExportedVariableList(name, mutex, docstring), value_(value) {
  Initialize();
}

template <typename T>
ExportedVariable<T>::ExportedVariable(absl::string_view name,
                                      absl::Mutex* mutex,
                                      std::function<T()> getter,
                                      const char* docstring)
    : ExportedVariableList(name, mutex, docstring),
      value_(nullptr),
      getter_(std::move(getter)) {
  // Listings print on other threads, where an empty getter would throw.
  CHECK(getter_ != nullptr) << "Exported variable " << name
                            << " was built from an empty getter.";
  Initialize();
}

template <typename T>
ExportedVariable<T>::~ExportedVariable() {
  Destroy();
}

template <typename T>
void ExportedVariable<T>::PrintMe(IOBuffer* out) {
  absl::MutexLockMaybe lock(mutex());
  if (value_ != nullptr) {
    PrintValue(*value_, out);
  } else {
    PrintValue(getter_(), out);
  }
}

template class ExportedVariable<std::string>;
template class ExportedVariable<absl::string_view>;
template class ExportedVariable<int>;
template class ExportedVariable<long>;       // NOLINT
template class ExportedVariable<long long>;  // NOLINT
template class ExportedVariable<unsigned int>;
