// Questions about host-name text without parsing a URL: where the top-level
// part starts (possibly several labels, "co.uk"), the registrable domain and
// the organisation, legal names, and small normalisations.
//
//   HostName::DomainName("www.example.co.uk")   -> "example.co.uk"
//   HostName::FastCountryCode("h.example.de")   -> "de"
//
// Positions are indexes into the given text; the text's length means
// "none". Host names are compared in lower case. Nothing fails loudly: malformed input gives "none" positions,
// empty views or false. The top-level rules come from the versioned
// public-suffix tables (version 5: a heuristic over the known second-level
// domains only).
#ifndef WEBUTIL_URL_HOSTNAME_H_
#define WEBUTIL_URL_HOSTNAME_H_

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(int32_t, known_2ld_table_version);

namespace webutil_url {

struct DomainOptions {
  int32_t version;
  bool include_private_domains;
  bool unknown_tld_is_public_suffix;

  // The version from the flag known_2ld_table_version, private domains
  // off, unknown top-level names public.
  static DomainOptions Default();
};

}  // namespace webutil_url

class HostName {
 public:
  static constexpr int kMinKnown2LdTableVersion = 5;
  static constexpr int kMaxKnown2LdTableVersion = 21;
  static constexpr char kAcePrefix[] = "xn--";

  // -1 when there is no '.'.
  static int FirstDot(absl::string_view host);
  static int LastDot(absl::string_view host);
  static int CountDots(absl::string_view host);
  static bool IsHostIPv6Address(absl::string_view host);
  // "[v6]" or a dotted quad; a bare IPv6 address is not.
  static bool IsIpAddress(absl::string_view host);
  // Length of a prefix such as "www2." or "ftp." that says nothing about
  // the site; V2 also knows "m.", "w.", "amp." and "mobile.".
  static int MeaninglessPrefixLength(absl::string_view host);
  static int MeaninglessPrefixLengthV2(absl::string_view host);

  static std::string ExtractTLD(absl::string_view host);
  static bool IsTLD(absl::string_view label);

  // Into [kMinKnown2LdTableVersion, kMaxKnown2LdTableVersion]; a version
  // below 5 is logged once per process.
  static int ClampVersion(int version);
  // A view into `host`; empty when there is none (always with version 5).
  static absl::string_view GetPublicSuffixInternal(
      absl::string_view host, webutil_url::DomainOptions options);
  static bool IsPublicSuffixInternal(absl::string_view host,
                                     webutil_url::DomainOptions options);

  // Index of the '.' that starts the top-level part, or host.size().
  static int TLDStart(absl::string_view host);
  static int TLDStartWithOptions(absl::string_view host,
                                 webutil_url::DomainOptions options);
  // One label and the top-level part; a view into `host`.
  static absl::string_view HostToDomainWithOptions(
      absl::string_view host, webutil_url::DomainOptions options);

  // Domain start within `host` (a port cut first) and its length.
  static int DomainNameStart(absl::string_view host, int* domain_length);
  static int DomainNameStart_NoTrailingPort(absl::string_view host,
                                            int* domain_length);
  static int DomainNameStartInternal(absl::string_view host,
                                     int* domain_length, int version);
  // Domain of a text with blanks around it and maybe a port; null for a
  // null text. The result points into `text`.
  static const char* FastDomainName(const char* text, int length,
                                    int* domain_length);
  static const char* FastDomainNameInternal(const char* text, int length,
                                            int* domain_length, int version);
  static absl::string_view FastDomainNameWithOptions(
      absl::string_view text, webutil_url::DomainOptions options);
  static std::string DomainName(absl::string_view text);
  static absl::string_view DomainNameView(absl::string_view text);

  // The last label when it is two ASCII letters, else "us". The pointer
  // form needs a non-null `code_length`.
  static absl::string_view FastCountryCode(absl::string_view text);
  static const char* FastCountryCode(const char* text, int length,
                                     int* code_length);

  // The domain without its top-level part ("example" of
  // "www.example.co.uk").
  static int OrganizationNameStart(absl::string_view host,
                                   int* organization_length);
  static std::string OrganizationName(absl::string_view host);
  static absl::string_view OrganizationNameView(absl::string_view host);
  static bool SameOrganization(absl::string_view a, absl::string_view b);

  // The last n labels; an address whole; empty for n < 1 or an illegal
  // host.
  static absl::string_view NComponentSuffix(absl::string_view host, int n);

  static bool ToASCII(absl::string_view host, std::string* out);
  static bool ToUTF8(absl::string_view host, std::string* out);
  static bool IsPunycodeLabel(const char* label, int length);
  static bool IsPunycodeHost(const char* host, int length);

  // Rough: no empty text, no leading '.', NUL or blank, no "..".
  static bool IsLegalHostname(absl::string_view host);
  // Labels of 1 to 63 letters, digits and inner '-', the last starting
  // with a letter; one trailing '.'. IsValid also allows inner '_'.
  static bool IsLegalRFC2396HostName(absl::string_view host);
  static bool IsValid(absl::string_view host);

  static bool IsProbably2LD(absl::string_view text);
  static bool IsKnown2LD(absl::string_view text);
  static bool IsCommon2LDComponent(absl::string_view label);

  // `host` + the part of `local_host` from its first '.', written into
  // `out` when it fits and the host has no '.'; else `host`.
  static const char* FullyQualifyHostnameIfNecessary(const char* host,
                                                     const char* local_host,
                                                     char* out, int out_size);

  // In place on a NUL-terminated text: lower case, dots at the end of the
  // host removed, an empty ":" port removed. Returns the host length;
  // `*port` is the port, or `default_port`.
  static int NormalizeHostnameAndPort(char* text, int default_port,
                                      int* port);
  static int NormalizeHostname(char* text);

  // Label order of s[start, end) reversed in place ("a.b.c" -> "c.b.a");
  // addresses and "[...]" stay.
  static void Reverse(std::string* s, size_t start, size_t end);
  static std::string Reverse(absl::string_view text);

  // `host` (a port and trailing blanks ignored) is `suffix` (one leading
  // '.' ignored) or below it; false when either is null.
  static bool EndsWith(const char* host, const char* suffix);
  // Case-insensitive; one trailing '.' of each ignored.
  static bool IsSubDomainOf(absl::string_view host, absl::string_view domain);
  static bool IsProperSubDomainOf(absl::string_view host,
                                  absl::string_view domain);

  // Where the port separator starts, or host.size() (also for an IPv6
  // address).
  static int PortSeparatorOrHostEnd(absl::string_view host);
};

#endif  // WEBUTIL_URL_HOSTNAME_H_
