// Texts from servers and bundles: every cookie found in "Set-Cookie" values
// is a piece of its header text, the pseudonymous-id check agrees with a
// plain character-by-character reading of the cookie-value rule, and an app
// version of widths M, m, p (at most 18 digits) is never above
// 10^(M+m+p) - 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "absl/log/check.h"
#include "platform/http_fetcher/http_response.h"

namespace {

bool PlainCookieValue(std::string id) {
  if (id.size() >= 2 && id.front() == '"' && id.back() == '"') {
    id = id.substr(1, id.size() - 2);
  }
  for (char c : id) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x21 || u > 0x7E || c == '"' || c == ',' || c == ';' ||
        c == '\\') {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  CHECK_EQ(VANTRx_KZPPseudonymousIDStore::isValidPseudonymousID(text),
           PlainCookieValue(text));

  // Lines are header values; the first line's cookie alone, then all.
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    fields.emplace_back("Set-Cookie", text.substr(start, end - start));
    start = end + 1;
  }
  for (const platform::HTTPCookie& cookie :
       platform::CookiesFromHeaderFields(fields)) {
    CHECK(!cookie.name.empty());
    CHECK_NE(text.find(cookie.name), std::string::npos);
    CHECK_NE(text.find(cookie.value), std::string::npos);
    CHECK_EQ(cookie.name.find(';'), std::string::npos);
    CHECK_EQ(cookie.value.find(';'), std::string::npos);
  }
  // Widths from the first byte; the version is the rest.
  if (!text.empty()) {
    unsigned char w = static_cast<unsigned char>(text[0]);
    int64_t major = 1 + w % 6, minor = 1 + (w / 6) % 6, patch = 1 + (w / 36) % 7;
    int64_t digits = major + minor + patch;
    int64_t value = VANTRx_FQWFlagwellUtil::appVersionAsInteger(
        absl::string_view(text).substr(1), major, minor, patch);
    if (digits <= 18) {
      CHECK_LE(value, VANTRx_FQWFlagwellUtil::intPow(10, digits) - 1);
    } else {
      CHECK_EQ(value, 0);
    }
  }
  return 0;
}
