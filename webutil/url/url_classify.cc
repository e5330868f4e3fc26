// URL classification (home pages, crawler traps, safe scheme prefixes),
// quick host questions on raw URL text, and the host's domain, country and
// IDN forms.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "re2/re2.h"
#include "strings/string_view_utils.h"
#include "util/hash/hash.h"
#include "webutil/url/hostname.h"
#include "webutil/url/idn.h"
#include "webutil/url/url.h"
#include "webutil/url/url_flags.h"
#include "webutil/url/url_tables.h"

ABSL_FLAG(bool, disable_infinitespace_check, false,
          "Never judge a URL a likely infinite space");

using webutil_url::ProtocolFlags;

namespace {

constexpr size_t kNpos = absl::string_view::npos;

const RE2& HomepagePathsRE() {
  static const RE2* const re = new RE2(
      "(?i)(/((index|default|home|homepage|main|welcome)\\.[^/?;]+)?)?");
  return *re;
}

constexpr absl::string_view kKnownSecureProtocols[] = {
    "http://", "https://", "/",      "ftp://",   "mailto:",
    "sms:",    "tel:",     "wtai://", "intent:", "tarsier-app:"};

bool IsHomepagePath(absl::string_view path) {
  return RE2::FullMatch(re2::StringPiece(path.data(), path.size()),
                        HomepagePathsRE());
}

bool IsOpaque(const ProtocolFlags* record) {
  return (record->flags & webutil_url::kProtocolOpaque) != 0;
}

const ProtocolFlags* RecordOfScheme(absl::string_view scheme) {
  return URL::FindProtocolInfo(absl::AsciiStrToLower(scheme));
}

// Counts of distinct texts; the caller bounds how many are added.
class RepeatCounter {
 public:
  // Adds one occurrence; answers the count of the most frequent text.
  int Add(absl::string_view text) {
    ++total_;
    for (auto& entry : counts_) {
      if (entry.first == text) {
        highest_ = std::max(highest_, ++entry.second);
        return highest_;
      }
    }
    counts_.emplace_back(text, 1);
    highest_ = std::max(highest_, 1);
    return highest_;
  }
  int total() const { return total_; }
  int distinct() const { return static_cast<int>(counts_.size()); }
  int highest() const { return highest_; }

 private:
  std::vector<std::pair<absl::string_view, int>> counts_;
  int total_ = 0;
  int highest_ = 0;
};

// The repetition rule shared by path segments and query keys, once at
// least five have been counted.
bool RepeatsTooOften(const RepeatCounter& counter) {
  const int n = counter.total();
  const int i = counter.distinct();
  const int c = counter.highest();
  if (c == 3) return 3 * i <= 2 * n;
  if (c >= 4) return 4 * i <= n;
  return false;
}

// The host span [start, end) of URL text for ReverseHost.
std::pair<size_t, size_t> ReverseHostSpan(absl::string_view text) {
  const size_t scheme_end = text.find("://");
  const size_t start = scheme_end == kNpos ? 0 : scheme_end + 3;
  if (start < text.size() && text[start] == '[') return {start, start};
  size_t end = text.find_first_of("#/:?;", start);
  if (end == kNpos) end = text.size();
  return {start, end};
}

}  // namespace

// ---- Home pages and crawler traps.

bool URL::IsHomePage() const {
  if (IsOpaque(protocol_info_)) return false;
  return (path_.size == 0 || path_piece() == "/") && query_.size == 0 &&
         params_.size == 0;
}

bool URL::IsHomePage(absl::string_view text) {
  if (text.empty() || text.back() != '/') return false;
  return std::count(text.begin(), text.end() - 1, '/') == 2;
}

bool URL::IsLikelyHomePage() const {
  if (IsOpaque(protocol_info_) || host_.size == 0 || query_.size != 0 ||
      params_.size != 0) {
    return false;
  }
  return IsHomepagePath(path_piece());
}

bool URL::IsLikelyHomePage(absl::string_view text) {
  if (IsOpaque(RecordOfScheme(ProtocolStrict(text)))) return false;
  int host_length = 0;
  const char* host = FastHostName(text, &host_length);
  if (host_length == 0) return false;
  const size_t host_end = static_cast<size_t>(host - text.data()) + host_length;
  const size_t slash = text.find('/', host_end);
  if (slash == kNpos) return true;
  return IsHomepagePath(text.substr(slash));
}

bool URL::IsLikelyInfiniteSpace() const {
  if (absl::GetFlag(FLAGS_disable_infinitespace_check)) return false;
  if (IsLikelyInfiniteParameterSpace()) return true;
  absl::string_view path = path_piece();
  if (path.empty()) return false;
  if (path.back() == '/') path.remove_suffix(1);
  constexpr int kMaxSegments = 14;
  RepeatCounter segments;
  size_t end = path.size();
  while (end > 0) {
    const size_t slash = path.rfind('/', end - 1);
    const size_t start = slash == kNpos ? 0 : slash + 1;
    if (start < end) {
      if (segments.total() == kMaxSegments) return false;
      segments.Add(path.substr(start, end - start));
      const int n = segments.total();
      if (n >= 5 && (segments.distinct() <= (n + 1) / 2 ||
                     RepeatsTooOften(segments))) {
        return true;
      }
    }
    if (slash == kNpos) break;
    end = slash;
  }
  return false;
}

bool URL::IsLikelyInfiniteParameterSpace() const {
  const absl::string_view query = query_piece();
  if (query.size() < 16) return false;
  constexpr int kMaxKeys = 15;
  RepeatCounter keys;
  // From the end; the parameter right after the '?' has no '&' before it.
  size_t end = query.size();
  while (end > 0) {
    const size_t amp = query.rfind('&', end - 1);
    if (amp == kNpos) return false;
    const absl::string_view parameter = query.substr(amp + 1, end - amp - 1);
    const absl::string_view key = parameter.substr(0, parameter.find('='));
    if (!key.empty()) {
      if (keys.total() == kMaxKeys) return false;
      keys.Add(key);
      if (keys.total() >= 5 && RepeatsTooOften(keys)) return true;
    }
    end = amp;
  }
  return false;
}

// ---- Schemes and raw text.

absl::string_view URL::ProtocolStrict(absl::string_view text) {
  const size_t colon = text.find(':');
  if (colon == kNpos || colon == 0 ||
      !absl::ascii_isalpha(static_cast<unsigned char>(text[0]))) {
    return absl::string_view();
  }
  for (size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!absl::ascii_isalnum(c) && c != '+' && c != '-' && c != '.') {
      return absl::string_view();
    }
  }
  return text.substr(0, colon);
}

bool URL::HasProtocol(absl::string_view text) {
  if (text.size() < 3 || text[0] == '/') return false;
  size_t slash = text.substr(0, text.size() - 2).find('/', 1);
  if (slash == kNpos) slash = text.size() - 2;
  return text[slash - 1] == ':' && text[slash] == '/' && text[slash + 1] == '/';
}

bool URL::HasInsecureProtocol(absl::string_view text) {
  if (text.empty()) return true;
  VANTRx_strings::RemoveWhitespaceContext(&text);
  for (absl::string_view prefix : kKnownSecureProtocols) {
    if (absl::StartsWithIgnoreCase(text, prefix)) return false;
  }
  return true;
}

void URL::StripProtocol(std::string* text) {
  if (!HasProtocol(*text)) return;
  text->erase(0, text->find('/'));
}

std::string URL::StripFromCharToEnd(absl::string_view text, char c) {
  return std::string(text.substr(0, text.find(c)));
}

std::string URL::StripQuery(absl::string_view text) {
  return StripFromCharToEnd(text, '?');
}

std::string URL::StripFragment(absl::string_view text) {
  return StripFromCharToEnd(text, '#');
}

const char* URL::FastHostName(absl::string_view text, int* host_length) {
  *host_length = 0;
  VANTRx_strings::RemoveWhitespaceContext(&text);
  const size_t colon = text.find(':');
  if (colon == kNpos || text.size() < colon + 4 ||
      text.substr(colon + 1, 2) != "//") {
    return text.data();
  }
  const absl::string_view scheme = text.substr(0, colon);
  if (scheme != "http") {
    const ProtocolFlags* record = RecordOfScheme(scheme);
    if (record->name != nullptr &&
        (record->flags & webutil_url::kProtocolNetloc) == 0) {
      return text.data();
    }
  }
  const uint8_t* map = webutil_url::new_host_char_map.data();
  size_t pos = colon + 3;
  bool bracketed = false;
  if (text[pos] == '[') {
    bracketed = true;
    ++pos;
  }
  size_t start = pos;
  size_t remembered_colon = kNpos;
  bool seen_at = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '@') {
      if (seen_at) continue;
      seen_at = true;
      start = pos + 1;
      remembered_colon = kNpos;
      if (start < text.size() && text[start] == '[') {
        bracketed = true;
        ++start;
        ++pos;
      }
    } else if (c == ':') {
      if (bracketed) continue;
      if (seen_at) break;
      if (remembered_colon == kNpos) remembered_colon = pos;
    } else if (c == '[' || c == ']') {
      bracketed = false;
    } else if (map[static_cast<unsigned char>(c)] > 0xBF) {
      break;
    }
  }
  const size_t end = remembered_colon != kNpos ? remembered_colon : pos;
  absl::string_view host = text.substr(start, end - start);
  if (!host.empty() && host.back() == ']') host.remove_suffix(1);
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (!host.empty() && (host.front() == '.' || host.find("..") != kNpos)) {
    return host.data();
  }
  *host_length = static_cast<int>(host.size());
  return host.data();
}

const char* URL::FastOrgName(absl::string_view text, int* org_length) {
  *org_length = 0;
  int host_length = 0;
  const char* host = FastHostName(text, &host_length);
  int domain_length = 0;
  const char* domain =
      host_length == 0
          ? nullptr
          : HostName::FastDomainName(host, host_length, &domain_length);
  if (domain == nullptr || domain_length == 0) return nullptr;
  const absl::string_view name(domain, static_cast<size_t>(domain_length));
  *org_length = static_cast<int>(std::min(name.find('.'), name.size()));
  return domain;
}

const char* URL::FastDomainName(const char* host, int length,
                                int* domain_length) {
  return HostName::FastDomainName(host, length, domain_length);
}

absl::string_view URL::HostLevelSite(absl::string_view text) {
  const size_t scheme_end = text.find("://");
  if (scheme_end == kNpos) return absl::string_view();
  const size_t slash = text.find('/', scheme_end + 3);
  if (slash == kNpos) return absl::string_view();
  return text.substr(0, slash + 1);
}

void URL::ReverseHost(std::string* text) {
  const auto span = ReverseHostSpan(*text);
  HostName::Reverse(text, span.first, span.second);
}

void URL::ReverseHost(absl::string_view text, std::string* out) {
  out->assign(text.data(), text.size());
  ReverseHost(out);
}

void URL::ReverseHost() {
  const std::string reversed = HostName::Reverse(host_piece());
  arena_->CopyString(reversed, &host_);
  ClearCachedDomain();
}

const char* URL::extension() const {
  const absl::string_view path = path_piece();
  const size_t dot = path.rfind('.');
  if (dot == kNpos || path.find('/', dot) != kNpos) {
    return path_.data + path_.size;
  }
  return path_.data + dot + 1;
}

// ---- Domain, country code and IDN forms of the host.

std::string URL::DomainWithOptions(webutil_url::DomainOptions options) const {
  return std::string(HostName::HostToDomainWithOptions(host_piece(), options));
}

absl::string_view URL::domain_piece() const {
  int length = 0;
  const int start = HostName::DomainNameStart_NoTrailingPort(host_piece(),
                                                              &length);
  return host_piece().substr(static_cast<size_t>(start),
                             static_cast<size_t>(length));
}

const char* URL::domain() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cached_domain_ != nullptr) return cached_domain_;
  const absl::string_view domain = domain_piece();
  if (domain.data() + domain.size() == host_.data + host_.size) {
    cached_domain_ = domain.data();
  } else {
    // Something (a trailing dot) follows: a NUL-terminated copy.
    domain_buffer_.assign(domain.data(), domain.size());
    cached_domain_ = domain_buffer_.c_str();
  }
  return cached_domain_;
}

const char* URL::country_code() const {
  if (cached_country_code_ == nullptr) {
    cached_country_code_ = HostName::FastCountryCode(host_piece()).data();
  }
  return cached_country_code_;
}

uint64_t URL::DomainFingerprint() const {
  const absl::string_view domain = domain_piece();
  return FingerprintInterleavedImplementation(domain.data(), domain.size());
}

void URL::set_host_keep_domain(absl::string_view text) {
  set_host(absl::StrCat(text, ".", domain()));
}

bool URL::HostnameIsPunycode() const {
  return host_piece().find('%') == kNpos;
}

bool URL::HostnameIsUnicode() const {
  if (host_piece().find(HostName::kAcePrefix) == kNpos) return true;
  std::string unicode;
  return !webutil_url::ToUTF8(host_piece(), &unicode) ||
         unicode == host_piece();
}

bool URL::HostnameToPunycode() {
  if (host_piece().find('%') == kNpos) return true;
  const std::string decoded = UnescapeURL(host_piece());
  std::string ascii;
  if (!webutil_url::ToASCII(decoded, &ascii)) return false;
  if (ascii != decoded) StoreConvertedHost(ascii);
  return true;
}

bool URL::HostnameToUnicode() {
  if (host_piece().find(HostName::kAcePrefix) == kNpos) return true;
  const std::string decoded = UnescapeURL(host_piece());
  std::string unicode;
  if (!webutil_url::ToUTF8(decoded, &unicode) || unicode.empty()) {
    return false;
  }
  if (unicode != decoded) StoreConvertedHost(unicode);
  return true;
}

void URL::StoreConvertedHost(absl::string_view host) {
  std::string escaped(host.size() * kEscapeFactor, '\0');
  escaped.resize(MungeEscapes(host, &escaped[0],
                              webutil_url::kHostCanonicalEscape,
                              webutil_url::kHostCanonicalUnescape));
  // Letters lower-cased; escapes keep their upper-case digits, as a parse
  // writes them.
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '%') {
      i += 2;
    } else {
      escaped[i] = absl::ascii_tolower(static_cast<unsigned char>(escaped[i]));
    }
  }
  arena_->CopyString(escaped, &host_);
  ClearCachedDomain();
}
