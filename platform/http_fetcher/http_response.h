// An HTTP response as the fetcher hands it over: the URL, the status and the
// header fields in the order received (a field such as "Set-Cookie" may come
// more than once), and the cookies its "Set-Cookie" fields set.
#ifndef PLATFORM_HTTP_FETCHER_HTTP_RESPONSE_H_
#define PLATFORM_HTTP_FETCHER_HTTP_RESPONSE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"

namespace platform {

struct HTTPResponse {
  // Empty when the response has none.
  std::string url;
  int64_t status_code = 0;
  // Name and value pairs.
  std::vector<std::pair<std::string, std::string>> header_fields;
};

struct HTTPCookie {
  std::string name;
  std::string value;
};

// The cookie of one "Set-Cookie" value: name and value are the text before
// the first ";" split at its first "=", with surrounding blanks removed; the
// attributes after it are ignored. False for a pair without "=" or with an
// empty name, which sets no cookie.
bool ParseSetCookie(absl::string_view header_value, HTTPCookie* cookie);

// The cookies of every "Set-Cookie" field (the name in any case), in order.
std::vector<HTTPCookie> CookiesFromHeaderFields(
    const std::vector<std::pair<std::string, std::string>>& header_fields);

}  // namespace platform

#endif  // PLATFORM_HTTP_FETCHER_HTTP_RESPONSE_H_
