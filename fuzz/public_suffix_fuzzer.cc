// Host bytes against the embedded public-suffix rules, with every choice of
// switches: both answers are views into the host ending at its end, and
// the suffix ends the top private domain when that is not empty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "webutil/url/public_suffix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a sanitizer sees any read past the end.
  std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  const absl::string_view host(bytes.get(), size);
  const char* const end = host.data() + host.size();

  for (int switches = 0; switches < 4; ++switches) {
    webutil_url::PublicSuffixOptions options;
    options.include_private_domains = (switches & 1) != 0;
    options.unknown_tld_is_public_suffix = (switches & 2) != 0;
    const absl::string_view suffix =
        webutil_url::GetPublicSuffix(host, options);
    const absl::string_view top =
        webutil_url::GetTopPrivateDomain(host, options);
    for (const absl::string_view answer : {suffix, top}) {
      if (host.empty()) {
        CHECK(answer.data() == nullptr && answer.empty());
        continue;
      }
      CHECK(answer.data() >= host.data() && answer.data() + answer.size() == end);
    }
    if (!top.empty()) {
      CHECK(!suffix.empty() && absl::EndsWith(top, suffix) &&
            top.size() > suffix.size());
    }
  }
  return 0;
}
