#include "webutil/url/hostname.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "absl/base/call_once.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "file/util/filetoc.h"
#include "net/base/ipaddress.h"
#include "strings/intern_table.h"
#include "strings/string_view_utils.h"
#include "strings/strtoint.h"
#include "strings/util.h"
#include "webutil/url/idn.h"
#include "webutil/url/known_2lds.h"
#include "webutil/url/public_suffix.h"
#include "webutil/url/tld.h"

ABSL_FLAG(int32_t, known_2ld_table_version, HostName::kMaxKnown2LdTableVersion,
          "Version of the top-level-domain rule tables the host-name "
          "functions use (5 to 21; 5 uses the second-level heuristic only)");

namespace webutil_url {

DomainOptions DomainOptions::Default() {
  return DomainOptions{absl::GetFlag(FLAGS_known_2ld_table_version), false,
                       true};
}

}  // namespace webutil_url

constexpr char HostName::kAcePrefix[];

namespace {

using webutil_url::DomainOptions;
using webutil_url::PublicSuffixRules;

constexpr absl::string_view kDefaultCountryCode = "us";
constexpr size_t kNpos = absl::string_view::npos;

int ToInt(size_t n) { return n == kNpos ? -1 : static_cast<int>(n); }

// -1 when no '.' precedes `before`.
int DotBefore(absl::string_view host, int before) {
  if (before <= 0) return -1;
  return ToInt(host.substr(0, before).rfind('.'));
}

bool OnlyDotsAndDigits(absl::string_view host) {
  for (char c : host) {
    if (c != '.' && !absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

bool IsIPAddressCharacter(char c) {
  return absl::ascii_isxdigit(static_cast<unsigned char>(c)) || c == '.' ||
         c == ':';
}

// The known second-level domains and their common components.
struct Known2LDs {
  VANTRx_strings::InternTable known;
  VANTRx_strings::InternTable common;
};

const Known2LDs& Get2LDs() {
  static const Known2LDs* const tables = [] {
    auto* t = new Known2LDs;  // never freed
    for (size_t i = 0; i < webutil_url::kNumKnown2LDs; ++i) {
      t->known.InternStringPiece(webutil_url::kKnown2LDs[i]);
    }
    for (const char* component :
         {"org", "net", "com", "gov", "edu", "co", "ac", "mil", "or"}) {
      t->common.InternStringPiece(component);
    }
    return t;
  }();
  return *tables;
}

// Hosts are compared in lower case, the form of the rules and of the known
// second-level domains: `host` itself when it has no upper-case letter,
// else its lower-cased copy in `storage`. Positions are the same in both.
absl::string_view LowerCaseHost(absl::string_view host, std::string* storage) {
  if (std::none_of(host.begin(), host.end(), [](char c) {
        return absl::ascii_isupper(static_cast<unsigned char>(c));
      })) {
    return host;
  }
  *storage = absl::AsciiStrToLower(host);
  return *storage;
}

bool InKnown2LDs(absl::string_view name) {
  std::string lowered;
  return Get2LDs().known.FindStringPiece(LowerCaseHost(name, &lowered)).data() !=
         nullptr;
}

bool InCommon2LDs(absl::string_view label) {
  std::string lowered;
  return Get2LDs()
             .common.FindStringPiece(LowerCaseHost(label, &lowered))
             .data() != nullptr;
}

// The rule set of one table version (6 to 21), opened on first use.
const PublicSuffixRules& RulesOfVersion(int version) {
  constexpr int kFirst = 6;
  constexpr int kCount = HostName::kMaxKnown2LdTableVersion - kFirst + 1;
  static absl::once_flag once[kCount];
  static const PublicSuffixRules* rules[kCount];
  const int index = version - kFirst;
  absl::call_once(once[index], [index, version] {
    const std::string name =
        "hostname_data/hostname_v" + std::to_string(version) + ".dat";
    absl::string_view data;
    for (const FileToc* entry = webutil_url::hostname_versions_create();
         entry->name != nullptr; ++entry) {
      if (name == entry->name) {
        data = absl::string_view(entry->data, entry->size);
        break;
      }
    }
    rules[index] = new PublicSuffixRules(data);  // never freed
  });
  return *rules[index];
}

// A label [begin, end) of a host for the RFC 2396 check.
bool IsLegalLabel(absl::string_view label, bool last, bool allow_underscore) {
  if (label.empty() || label.size() > 63) return false;
  const auto first = static_cast<unsigned char>(label.front());
  if (last ? !absl::ascii_isalpha(first) : !absl::ascii_isalnum(first)) {
    return false;
  }
  if (!absl::ascii_isalnum(static_cast<unsigned char>(label.back()))) {
    return false;
  }
  for (size_t i = 1; i + 1 < label.size(); ++i) {
    const auto c = static_cast<unsigned char>(label[i]);
    if (!absl::ascii_isalnum(c) && c != '-' &&
        !(allow_underscore && c == '_')) {
      return false;
    }
  }
  return true;
}

bool IsLegalHostLabels(absl::string_view host, bool allow_underscore) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty()) return false;
  while (true) {
    const size_t dot = host.find('.');
    const bool last = dot == kNpos;
    if (!IsLegalLabel(host.substr(0, dot), last, allow_underscore)) {
      return false;
    }
    if (last) return true;
    host.remove_prefix(dot + 1);
  }
}

absl::string_view DropTrailingDot(absl::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

// Whitespace trimmed at both ends and a port cut.
absl::string_view BareHost(absl::string_view text) {
  VANTRx_strings::RemoveWhitespaceContext(&text);
  return text.substr(0, HostName::PortSeparatorOrHostEnd(text));
}

}  // namespace

int HostName::FirstDot(absl::string_view host) { return ToInt(host.find('.')); }

int HostName::LastDot(absl::string_view host) { return ToInt(host.rfind('.')); }

int HostName::CountDots(absl::string_view host) {
  int dots = 0;
  for (char c : host) dots += c == '.';
  return dots;
}

bool HostName::IsHostIPv6Address(absl::string_view host) {
  net_base::IPAddress address;
  return net_base::StringToIPAddress(host, &address) &&
         address.address_family() == AF_INET6;
}

bool HostName::IsIpAddress(absl::string_view host) {
  if (host.size() < 4) return false;
  net_base::IPAddress address;
  if (host.front() == '[') {
    return host.back() == ']' &&
           IsHostIPv6Address(host.substr(1, host.size() - 2));
  }
  return net_base::StringToIPAddress(host, &address) &&
         address.address_family() == AF_INET;
}

int HostName::MeaninglessPrefixLength(absl::string_view host) {
  if (host.size() <= 4 || CountDots(host) <= 1) return 0;
  if (absl::StartsWith(host, "www")) {
    size_t i = 3;
    while (i < host.size() && absl::ascii_isdigit(host[i])) ++i;
    if (i < host.size() && host[i] == '.') return static_cast<int>(i + 1);
  }
  if (absl::StartsWith(host, "web.") || absl::StartsWith(host, "ftp.") ||
      absl::StartsWith(host, "wap.")) {
    return 4;
  }
  if (host.size() > 5 && absl::StartsWith(host, "home.")) return 5;
  return 0;
}

int HostName::MeaninglessPrefixLengthV2(absl::string_view host) {
  const int first = MeaninglessPrefixLength(host);
  if (first > 0) return first;
  if (host.size() <= 2 || CountDots(host) <= 1) return 0;
  if (absl::StartsWith(host, "m.") || absl::StartsWith(host, "w.")) return 2;
  if (host.size() <= 4) return 0;
  if (absl::StartsWith(host, "amp.")) return 4;
  if (host.size() > 7 && absl::StartsWith(host, "mobile.")) return 7;
  return 0;
}

std::string HostName::ExtractTLD(absl::string_view host) {
  return webutil_url::ExtractTLD(host);
}

bool HostName::IsTLD(absl::string_view label) {
  return webutil_url::IsTLD(label);
}

int HostName::ClampVersion(int version) {
  if (version >= kMinKnown2LdTableVersion) {
    return version < kMaxKnown2LdTableVersion ? version
                                              : kMaxKnown2LdTableVersion;
  }
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) LOG(WARNING) << "version too low: " << version;
  return kMinKnown2LdTableVersion;
}

absl::string_view HostName::GetPublicSuffixInternal(absl::string_view host,
                                                    DomainOptions options) {
  const int version = ClampVersion(options.version);
  const absl::string_view none = host.substr(host.size());
  if (version == kMinKnown2LdTableVersion || host.empty()) return none;
  webutil_url::PublicSuffixOptions suffix_options;
  suffix_options.include_private_domains = options.include_private_domains;
  suffix_options.unknown_tld_is_public_suffix =
      options.unknown_tld_is_public_suffix;
  std::string lowered;
  const absl::string_view name = LowerCaseHost(host, &lowered);
  const absl::string_view suffix =
      RulesOfVersion(version).GetPublicSuffix(name, suffix_options);
  if (suffix.data() == nullptr) return none;
  return host.substr(static_cast<size_t>(suffix.data() - name.data()));
}

bool HostName::IsPublicSuffixInternal(absl::string_view host,
                                      DomainOptions options) {
  return !host.empty() &&
         GetPublicSuffixInternal(host, options).size() == host.size();
}

int HostName::TLDStart(absl::string_view host) {
  return TLDStartWithOptions(host, DomainOptions::Default());
}

int HostName::TLDStartWithOptions(absl::string_view host,
                                  DomainOptions options) {
  std::string lowered;
  host = LowerCaseHost(host, &lowered);
  const int n = static_cast<int>(host.size());
  if (n < 1 || OnlyDotsAndDigits(host)) return n;
  int a = LastDot(host);
  if (a < 0) return n;
  int end = n;  // the host without one trailing dot
  int b;
  if (a == n - 1) {
    const int before = DotBefore(host, a);
    if (before < 0 || before == a - 1) return n;
    end = a;
    a = before;
    b = DotBefore(host, before);
  } else {
    b = DotBefore(host, a);
  }
  const absl::string_view name = host.substr(0, end);

  // The older rules over the known second-level domains.
  auto heuristic = [&]() -> int {
    if (b < 1) return a;
    const absl::string_view last = name.substr(a + 1);
    if (last.size() != 2) return a;
    const absl::string_view second = name.substr(b + 1, a - b - 1);
    if (InKnown2LDs(name.substr(b + 1)) || InCommon2LDs(second)) return b;
    if (last == "us") {
      if (second.size() != 2) return a;
      const int c = DotBefore(name, b);
      if (c < 0) return b;
      const absl::string_view from_c = name.substr(c);
      if (absl::StartsWith(from_c, ".state.") &&
          MeaninglessPrefixLength(name) != c + 1) {
        return c;
      }
      if (absl::StartsWith(from_c, ".k12.")) {
        const int e = DotBefore(name, c);
        if (e >= 0 && absl::StartsWith(name.substr(e), ".pvt.")) return e;
        return c;
      }
      return b;
    }
    if (last == "it") return second.size() == 2 ? b : a;
    return a;
  };

  const int version = ClampVersion(options.version);
  if (version >= 8) {
    const int start = !name.empty() && name.front() == '.' ? 1 : 0;
    const absl::string_view looked_at = name.substr(start);
    const absl::string_view suffix = GetPublicSuffixInternal(looked_at, options);
    if (suffix.empty()) return n;
    if (suffix.size() == 2) return heuristic();
    const int suffix_start = static_cast<int>(suffix.data() - host.data());
    if (suffix_start > start) return suffix_start - 1;
    if (start == 1) return 0;
    const int first = FirstDot(looked_at);
    return first < 0 ? n : first;
  }
  if (version >= 6) {
    const absl::string_view suffix = GetPublicSuffixInternal(name, options);
    if (suffix.empty()) {
      return options.unknown_tld_is_public_suffix ? heuristic() : n;
    }
    const int suffix_start = static_cast<int>(suffix.data() - host.data());
    if (suffix_start > 0) return suffix_start - 1;
    return heuristic();
  }
  return heuristic();
}

absl::string_view HostName::HostToDomainWithOptions(absl::string_view host,
                                                    DomainOptions options) {
  if (host.find('.') == kNpos) return host;
  if (OnlyDotsAndDigits(host)) {
    const int dots = CountDots(host);
    if (dots == 3) return host.substr(0, host.rfind('.'));
    if (dots == 2) return host;
  }
  const int tld = TLDStartWithOptions(host, options);
  if (!options.unknown_tld_is_public_suffix &&
      tld == static_cast<int>(host.size())) {
    return host.substr(host.size());
  }
  const int dot = DotBefore(host, tld);
  return host.substr(dot + 1);
}

int HostName::PortSeparatorOrHostEnd(absl::string_view host) {
  const int n = static_cast<int>(host.size());
  if (IsHostIPv6Address(host)) return n;
  bool bracketed = false;
  for (int i = 0; i < n; ++i) {
    if (host[i] == '[') {
      bracketed = true;
    } else if (host[i] == ']') {
      bracketed = false;
    } else if (host[i] == ':' && !bracketed) {
      return i;
    }
  }
  return n;
}

int HostName::DomainNameStartInternal(absl::string_view host,
                                      int* domain_length, int version) {
  DomainOptions options = DomainOptions::Default();
  options.version = version;
  const absl::string_view domain = HostToDomainWithOptions(host, options);
  *domain_length = static_cast<int>(domain.size());
  return static_cast<int>(domain.data() - host.data());
}

int HostName::DomainNameStart_NoTrailingPort(absl::string_view host,
                                             int* domain_length) {
  return DomainNameStartInternal(
      host, domain_length, absl::GetFlag(FLAGS_known_2ld_table_version));
}

int HostName::DomainNameStart(absl::string_view host, int* domain_length) {
  return DomainNameStart_NoTrailingPort(
      host.substr(0, PortSeparatorOrHostEnd(host)), domain_length);
}

absl::string_view HostName::FastDomainNameWithOptions(absl::string_view text,
                                                      DomainOptions options) {
  if (text.data() == nullptr) return text;
  return HostToDomainWithOptions(BareHost(text), options);
}

const char* HostName::FastDomainNameInternal(const char* text, int length,
                                             int* domain_length, int version) {
  *domain_length = 0;
  if (text == nullptr || length < 0) return nullptr;
  DomainOptions options = DomainOptions::Default();
  options.version = version;
  const absl::string_view domain = FastDomainNameWithOptions(
      absl::string_view(text, static_cast<size_t>(length)), options);
  *domain_length = static_cast<int>(domain.size());
  return domain.data();
}

const char* HostName::FastDomainName(const char* text, int length,
                                     int* domain_length) {
  return FastDomainNameInternal(text, length, domain_length,
                                absl::GetFlag(FLAGS_known_2ld_table_version));
}

std::string HostName::DomainName(absl::string_view text) {
  return std::string(DomainNameView(text));
}

absl::string_view HostName::DomainNameView(absl::string_view text) {
  return FastDomainNameWithOptions(text, DomainOptions::Default());
}

absl::string_view HostName::FastCountryCode(absl::string_view text) {
  const absl::string_view host = BareHost(text);
  const size_t dot = host.rfind('.');
  const absl::string_view last =
      dot == kNpos ? host : host.substr(dot + 1);
  if (last.size() == 2 && absl::ascii_isalpha(last[0]) &&
      absl::ascii_isalpha(last[1])) {
    return last;
  }
  return kDefaultCountryCode;
}

const char* HostName::FastCountryCode(const char* text, int length,
                                      int* code_length) {
  CHECK(code_length != nullptr) << "FastCountryCode needs a length output";
  const absl::string_view code = FastCountryCode(
      text == nullptr || length <= 0
          ? absl::string_view()
          : absl::string_view(text, static_cast<size_t>(length)));
  *code_length = static_cast<int>(code.size());
  return code.data();
}

int HostName::OrganizationNameStart(absl::string_view host,
                                    int* organization_length) {
  int domain_length = 0;
  const int domain = DomainNameStart(host, &domain_length);
  const int tld = TLDStart(host);
  *organization_length = domain_length;
  if (domain < tld && tld <= domain + domain_length) {
    *organization_length = tld - domain;
  }
  return domain;
}

absl::string_view HostName::OrganizationNameView(absl::string_view host) {
  int length = 0;
  const int start = OrganizationNameStart(host, &length);
  const size_t begin = std::min(static_cast<size_t>(start), host.size());
  return host.substr(begin, static_cast<size_t>(length));
}

std::string HostName::OrganizationName(absl::string_view host) {
  return std::string(OrganizationNameView(host));
}

bool HostName::SameOrganization(absl::string_view a, absl::string_view b) {
  return OrganizationNameView(a) == OrganizationNameView(b);
}

absl::string_view HostName::NComponentSuffix(absl::string_view host, int n) {
  if (n < 1 || !IsLegalHostname(host)) return absl::string_view();
  host = DropTrailingDot(host);
  if (IsIpAddress(host) || IsHostIPv6Address(host)) return host;
  int dots = 0;
  for (size_t i = host.size(); i-- > 1;) {
    if (host[i] == '.' && ++dots == n) return host.substr(i + 1);
  }
  return host;
}

bool HostName::ToASCII(absl::string_view host, std::string* out) {
  return webutil_url::ToASCII(host, out);
}

bool HostName::ToUTF8(absl::string_view host, std::string* out) {
  return webutil_url::ToUTF8(host, out);
}

bool HostName::IsPunycodeLabel(const char* label, int length) {
  return webutil_url::IsPunycodeLabel(label, length);
}

bool HostName::IsPunycodeHost(const char* host, int length) {
  return webutil_url::IsPunycodeHost(host, length);
}

bool HostName::IsLegalHostname(absl::string_view host) {
  if (host.data() == nullptr || host.empty()) return false;
  const char first = host.front();
  if (first == '\0' || first == ' ' || first == '.') return false;
  if (host.back() == ' ' || absl::EndsWith(host, "..")) return false;
  if (host.size() >= 4 &&
      host.substr(1, host.size() - 2).find("..") != kNpos) {
    return false;
  }
  return true;
}

bool HostName::IsLegalRFC2396HostName(absl::string_view host) {
  return IsLegalHostLabels(host, /*allow_underscore=*/false);
}

bool HostName::IsValid(absl::string_view host) {
  return IsLegalHostLabels(host, /*allow_underscore=*/true);
}

bool HostName::IsProbably2LD(absl::string_view text) {
  std::string lowered;
  text = DropTrailingDot(LowerCaseHost(text, &lowered));
  const size_t dot = text.rfind('.');
  if (dot == kNpos) return false;
  const DomainOptions options = DomainOptions::Default();
  if (ClampVersion(options.version) >= 6 &&
      GetPublicSuffixInternal(text, options).size() == text.size()) {
    return true;
  }
  if (text.size() - dot - 1 != 2) return false;
  if (InCommon2LDs(text.substr(0, dot)) || InKnown2LDs(text)) return true;
  const absl::string_view last = text.substr(dot + 1);
  return text.find('.') == 2 && (last == "us" || last == "it");
}

bool HostName::IsKnown2LD(absl::string_view text) {
  const DomainOptions options = DomainOptions::Default();
  if (ClampVersion(options.version) < 6) return InKnown2LDs(text);
  return text.find('.') != kNpos && IsPublicSuffixInternal(text, options);
}

bool HostName::IsCommon2LDComponent(absl::string_view label) {
  return InCommon2LDs(label);
}

const char* HostName::FullyQualifyHostnameIfNecessary(const char* host,
                                                      const char* local_host,
                                                      char* out,
                                                      int out_size) {
  if (host == nullptr || *host == '\0' || std::strchr(host, '.') != nullptr ||
      out == nullptr || local_host == nullptr) {
    return host;
  }
  const char* domain = std::strchr(local_host, '.');
  if (domain == nullptr || IsIpAddress(local_host)) return host;
  const size_t host_length = std::strlen(host);
  const size_t domain_length = std::strlen(domain);
  if (out_size <= 0 ||
      host_length + domain_length >= static_cast<size_t>(out_size)) {
    return host;
  }
  std::memmove(out, host, host_length);
  std::memcpy(out + host_length, domain, domain_length + 1);
  return out;
}

int HostName::NormalizeHostnameAndPort(char* text, int default_port,
                                       int* port) {
  *port = default_port;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i) {
    text[i] = absl::ascii_tolower(static_cast<unsigned char>(text[i]));
  }
  const int separator =
      PortSeparatorOrHostEnd(absl::string_view(text, length));
  int host_end = separator;
  while (host_end > 0 && text[host_end - 1] == '.') --host_end;
  if (text[separator] == ':' && text[separator + 1] != '\0') {
    *port = strto32_adapter(text + separator + 1, nullptr, 10);
    std::memmove(text + host_end, text + separator,
                 length - static_cast<size_t>(separator) + 1);
  } else {
    text[host_end] = '\0';
  }
  return host_end;
}

int HostName::NormalizeHostname(char* text) {
  int port = 0;
  return NormalizeHostnameAndPort(text, 80, &port);
}

void HostName::Reverse(std::string* s, size_t start, size_t end) {
  if (start >= end || end > s->size()) return;
  const absl::string_view span = absl::string_view(*s).substr(start, end - start);
  if (span.front() == '[' || span.find('.') == kNpos) return;
  bool address_characters = true;
  for (char c : span) address_characters &= IsIPAddressCharacter(c);
  if (address_characters) {
    net_base::IPAddress address;
    if (net_base::StringToIPAddress(span, &address)) return;
  }
  std::vector<absl::string_view> labels = absl::StrSplit(span, '.');
  std::reverse(labels.begin(), labels.end());
  const std::string reversed = absl::StrJoin(labels, ".");
  s->replace(start, end - start, reversed);
}

std::string HostName::Reverse(absl::string_view text) {
  std::string copy(text);
  Reverse(&copy, 0, copy.size());
  return copy;
}

bool HostName::EndsWith(const char* host, const char* suffix) {
  if (host == nullptr || suffix == nullptr) return false;
  absl::string_view name(host);
  name = name.substr(0, name.find(':'));
  VANTRx_strings::RemoveTrailingWhitespace(&name);
  absl::string_view domain(suffix);
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  return IsSubDomainOf(name, domain);
}

bool HostName::IsSubDomainOf(absl::string_view host,
                             absl::string_view domain) {
  host = DropTrailingDot(host);
  domain = DropTrailingDot(domain);
  if (domain.empty()) return true;
  if (host.size() < domain.size() ||
      strncasesuffix(host.data(), static_cast<int>(host.size()), domain.data(),
                     static_cast<int>(domain.size())) == nullptr) {
    return false;
  }
  if (host.size() == domain.size()) return true;
  return host[host.size() - domain.size() - 1] == '.' &&
         host.size() >= domain.size() + 2;
}

bool HostName::IsProperSubDomainOf(absl::string_view host,
                                   absl::string_view domain) {
  host = DropTrailingDot(host);
  domain = DropTrailingDot(domain);
  if (domain.empty() && !host.empty()) return true;
  if (host.size() < domain.size() + 2) return false;
  return strncasesuffix(host.data(), static_cast<int>(host.size()),
                        domain.data(),
                        static_cast<int>(domain.size())) != nullptr &&
         host[host.size() - domain.size() - 1] == '.';
}
