// Addresses from outside (model profiles, redirect locations): the fetcher's
// permission test and the address it logs never show a query or fragment,
// and only http(s) addresses are permitted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "fuzz/fuzz_input.h"
#include "platform/http_fetcher/http_fetcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const std::string url(input.TakeRest());
  const std::string redacted = platform::RedactedURL(url);
  CHECK(redacted.find_first_of("?#") == std::string::npos) << url << " -> " << redacted;
  if (platform::IsPermittedFetchURL(url)) {
    CHECK(absl::StartsWithIgnoreCase(absl::StripLeadingAsciiWhitespace(url), "http")) << url;
    CHECK(platform::IsPermittedFetchURL(redacted)) << url << " -> " << redacted;
  }
  return 0;
}
