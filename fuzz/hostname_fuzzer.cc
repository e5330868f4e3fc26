// Host-name text and URL text from untrusted bytes: every HostName answer
// is a position inside the text or a view into it, the top-level part is
// where it is in the text's small letters, the quick host of a URL text
// lies inside the text, and in-place normalisation never grows it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "webutil/url/hostname.h"
#include "webutil/url/url.h"

namespace {

void CheckInside(absl::string_view part, absl::string_view text) {
  if (part.empty()) return;
  CHECK(part.data() >= text.data() &&
        part.data() + part.size() <= text.data() + text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const std::string text(in.TakeRest());
  const int length = static_cast<int>(text.size());

  webutil_url::DomainOptions options = webutil_url::DomainOptions::Default();
  options.version = 5 + mode % 17;
  options.include_private_domains = mode & 32;
  options.unknown_tld_is_public_suffix = mode & 64;
  const int tld = HostName::TLDStartWithOptions(text, options);
  CHECK(tld >= 0 && tld <= length) << tld;
  // Host names are compared in lower case.
  CHECK_EQ(HostName::TLDStartWithOptions(absl::AsciiStrToLower(text), options),
           tld);
  CheckInside(HostName::HostToDomainWithOptions(text, options), text);
  CheckInside(HostName::GetPublicSuffixInternal(text, options), text);
  CheckInside(HostName::FastDomainNameWithOptions(text, options), text);
  CheckInside(HostName::OrganizationNameView(text), text);
  CheckInside(HostName::NComponentSuffix(text, mode % 5), text);
  CheckInside(HostName::FastCountryCode(text).size() == 2 &&
                      HostName::FastCountryCode(text) != "us"
                  ? HostName::FastCountryCode(text)
                  : absl::string_view(),
              text);
  int domain_length = 0;
  const int domain = HostName::DomainNameStart(text, &domain_length);
  CHECK(domain >= 0 && domain + domain_length <= length);
  const int org = HostName::OrganizationNameStart(text, &domain_length);
  CHECK(org >= 0 && domain_length >= 0);
  HostName::MeaninglessPrefixLengthV2(text);
  HostName::IsProbably2LD(text);
  HostName::IsKnown2LD(text);
  HostName::IsIpAddress(text);
  // The strict form accepts only what the lenient one does.
  CHECK(!HostName::IsLegalRFC2396HostName(text) || HostName::IsValid(text));
  CHECK(!HostName::IsValid(text) || HostName::IsLegalHostname(text));
  const std::string reversed = HostName::Reverse(text);
  CHECK(reversed.size() == text.size());
  HostName::EndsWith(text.c_str(), "example.com");
  HostName::IsProperSubDomainOf(text, "co.uk");

  std::string normalised = text;
  int port = 0;
  const int host_length = HostName::NormalizeHostnameAndPort(
      &normalised[0], 80, &port);
  CHECK(host_length >= 0 &&
        static_cast<size_t>(host_length) <= std::strlen(normalised.c_str()));
  char qualified[64];
  HostName::FullyQualifyHostnameIfNecessary(text.c_str(), "me.example.com",
                                            qualified, sizeof(qualified));

  int url_host_length = -1;
  const char* host = URL::FastHostName(text, &url_host_length);
  CHECK(url_host_length >= 0);
  CheckInside(absl::string_view(host, url_host_length), text);
  int org_length = 0;
  const char* org_name = URL::FastOrgName(text, &org_length);
  if (org_name != nullptr) CheckInside(absl::string_view(org_name, org_length), text);
  CheckInside(URL::HostLevelSite(text), text);
  URL::IsLikelyHomePage(text);
  URL::HasInsecureProtocol(text);
  std::string reversed_url;
  URL::ReverseHost(text, &reversed_url);
  CHECK(reversed_url.size() == text.size());

  URL url(text);
  url.domain();
  url.country_code();
  url.IsLikelyInfiniteSpace();
  url.IsLikelyHomePage();
  url.extension();
  url.HostnameToUnicode();
  url.HostnameToPunycode();
  url.set_host_keep_domain("www");
  CHECK(url.host()[url.host_size()] == '\0');
  return 0;
}
