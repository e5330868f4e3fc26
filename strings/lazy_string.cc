#include "strings/lazy_string.h"

namespace VANTRx_strings {

void LazyString::CopyFrom(const LazyString& other) {
  if (&other == this) return;
  if (!other.is_set()) {
    clear();
  } else {
    set(*other.value_);
  }
}

void LazyString::set(absl::string_view value) {
  if (value_ == nullptr) value_ = std::make_unique<std::string>();
  value_->assign(value.data(), value.size());
}

bool LazyString::Equals(const LazyString& other) const {
  return get() == other.get();
}

const std::string& LazyString::EmptyString() {
  static const std::string* const empty = new std::string;
  return *empty;
}

}  // namespace VANTRx_strings
