#include "platform/errors/error.h"

#include <utility>

#include "absl/strings/str_cat.h"

namespace platform {

Error::Error(std::string domain, int64_t code, UserInfo user_info)
    : domain_(std::move(domain)), code_(code), user_info_(std::move(user_info)) {}

ErrorPtr Error::Make(std::string domain, int64_t code, UserInfo user_info) {
  return std::make_shared<const Error>(std::move(domain), code,
                                       std::move(user_info));
}

ErrorPtr Error::WithDescription(std::string domain, int64_t code,
                                std::string description) {
  UserInfo info;
  info[kLocalizedDescriptionKey] = std::move(description);
  return Make(std::move(domain), code, std::move(info));
}

bool Error::HasKey(absl::string_view key) const {
  return user_info_.count(std::string(key)) > 0;
}

std::string Error::StringForKey(absl::string_view key) const {
  auto it = user_info_.find(std::string(key));
  if (it == user_info_.end()) return "";
  if (const auto* text = absl::any_cast<std::string>(&it->second)) return *text;
  return "";
}

int64_t Error::IntegerForKey(absl::string_view key, int64_t fallback) const {
  auto it = user_info_.find(std::string(key));
  if (it == user_info_.end()) return fallback;
  if (const auto* v = absl::any_cast<int64_t>(&it->second)) return *v;
  if (const auto* v = absl::any_cast<int>(&it->second)) return *v;
  return fallback;
}

std::string Error::localized_description() const {
  if (HasKey(kLocalizedDescriptionKey)) {
    return StringForKey(kLocalizedDescriptionKey);
  }
  return absl::StrCat("The operation couldn't be completed. (", domain_,
                      " error ", code_, ".)");
}

ErrorPtr Error::underlying_error() const {
  auto it = user_info_.find(kUnderlyingErrorKey);
  if (it == user_info_.end()) return nullptr;
  if (const auto* e = absl::any_cast<ErrorPtr>(&it->second)) return *e;
  return nullptr;
}

std::string Error::DebugString() const {
  return absl::StrCat("Error Domain=", domain_, " Code=", code_, " \"",
                      localized_description(), "\"");
}

}  // namespace platform
