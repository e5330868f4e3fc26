// An error object: a domain, a code and user information, shared read-only.
#ifndef PLATFORM_ERRORS_ERROR_H_
#define PLATFORM_ERRORS_ERROR_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "absl/types/any.h"
#include "absl/strings/string_view.h"

namespace platform {

class Error;
using ErrorPtr = std::shared_ptr<const Error>;

// User information: string keys to values of any kind (texts, numbers,
// errors).
using UserInfo = std::map<std::string, absl::any>;

// The keys every error may carry.
inline constexpr char kLocalizedDescriptionKey[] = "LocalizedDescription";
inline constexpr char kUnderlyingErrorKey[] = "UnderlyingError";

class Error {
 public:
  Error(std::string domain, int64_t code, UserInfo user_info);

  static ErrorPtr Make(std::string domain, int64_t code, UserInfo user_info);
  // An error whose user information holds only the description.
  static ErrorPtr WithDescription(std::string domain, int64_t code,
                                  std::string description);

  const std::string& domain() const { return domain_; }
  int64_t code() const { return code_; }
  const UserInfo& user_info() const { return user_info_; }
  bool HasKey(absl::string_view key) const;

  // The text under kLocalizedDescriptionKey, else a generic text naming the
  // domain and code.
  std::string localized_description() const;
  // The error under kUnderlyingErrorKey, or null.
  ErrorPtr underlying_error() const;
  // The value under `key` when it is a string, else empty.
  std::string StringForKey(absl::string_view key) const;
  // The value under `key` when it is an integer, else `fallback`.
  int64_t IntegerForKey(absl::string_view key, int64_t fallback = 0) const;

  // "Error Domain=<domain> Code=<code> \"<description>\"".
  std::string DebugString() const;

 private:
  std::string domain_;
  int64_t code_;
  UserInfo user_info_;
};

}  // namespace platform

#endif  // PLATFORM_ERRORS_ERROR_H_
