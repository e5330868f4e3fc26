// "Set-Cookie" values and pseudonymous ids from servers: every cookie found
// is a piece of its header text, and the id check agrees with a plain
// character-by-character reading of the cookie-value rule.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
  return 0;
}
