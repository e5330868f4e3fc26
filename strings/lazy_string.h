// An optional text that allocates only once a value is set, for records with
// many rarely used text fields.
#ifndef STRINGS_LAZY_STRING_H_
#define STRINGS_LAZY_STRING_H_

#include <memory>
#include <string>

#include "absl/strings/string_view.h"

namespace VANTRx_strings {

class LazyString {
 public:
  LazyString() = default;
  LazyString(const LazyString& other) { CopyFrom(other); }
  LazyString& operator=(const LazyString& other) {
    CopyFrom(other);
    return *this;
  }

  void CopyFrom(const LazyString& other);

  // Allocates on first use; an empty value still counts as set.
  void set(absl::string_view value);
  void clear() { value_.reset(); }

  bool is_set() const { return value_ != nullptr; }
  // The text, or the shared empty string while unset.
  const std::string& get() const { return value_ ? *value_ : EmptyString(); }

  // Unset equals set-to-empty; otherwise byte-wise comparison.
  bool Equals(const LazyString& other) const;

  static const std::string& EmptyString();

 private:
  std::unique_ptr<std::string> value_;
};

}  // namespace VANTRx_strings

#endif  // STRINGS_LAZY_STRING_H_
