#include "platform/http_fetcher/http_response.h"

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"

namespace platform {
namespace {

// Blanks of a cookie line: space and horizontal tab.
absl::string_view TrimBlanks(absl::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

bool ParseSetCookie(absl::string_view header_value, HTTPCookie* cookie) {
  absl::string_view pair = header_value.substr(0, header_value.find(';'));
  size_t equals = pair.find('=');
  if (equals == absl::string_view::npos) return false;
  absl::string_view name = TrimBlanks(pair.substr(0, equals));
  if (name.empty()) return false;
  cookie->name = std::string(name);
  cookie->value = std::string(TrimBlanks(pair.substr(equals + 1)));
  return true;
}

std::vector<HTTPCookie> CookiesFromHeaderFields(
    const std::vector<std::pair<std::string, std::string>>& header_fields) {
  std::vector<HTTPCookie> cookies;
  for (const auto& field : header_fields) {
    if (!absl::EqualsIgnoreCase(field.first, "Set-Cookie")) continue;
    HTTPCookie cookie;
    if (ParseSetCookie(field.second, &cookie)) cookies.push_back(std::move(cookie));
  }
  return cookies;
}

}  // namespace platform
