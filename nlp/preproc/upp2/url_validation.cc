// UPP2Utilities::IsValidUrl: a lexical test, nothing is resolved or decoded.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/public_suffix_data.h"
#include "nlp/preproc/upp2/upp2_utilities.h"
#include "strings/memutil.h"
#include "strings/util.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

struct UrlProtocol {
  const char* prefix;
  int length;
  // App schemes name an application, not a host: any non-empty "host" does.
  bool is_app;
};

// Tried in this order; the first prefix that matches wins.
constexpr UrlProtocol kValidUrlProtocols[] = {
    {"http://", 7, false},
    {"https://", 8, false},
    {"ftp://", 6, false},
    {"tarsier-app://", 14, true},
    {"ios-app://", 10, true},
};

// Letters, digits, "-", "." and "_".
bool IsHostNameByte(char c) {
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '-' ||
         c == '.' || c == '_';
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

class HostName {
 public:
  // Whether the lower-cased label is an entry of the ICANN suffix list (or
  // empty). Only single-label entries can match a label.
  static bool IsTLD(absl::string_view label) {
    // Views into the constant text; the leading and trailing newlines add
    // the empty string.
    static const absl::flat_hash_set<absl::string_view> s =
        absl::StrSplit(icann_suffix_data, '\n');
    // Labels longer than every entry need no lower-cased copy.
    static const size_t longest = [] {
      size_t longest = 0;
      for (const absl::string_view entry : s) {
        longest = std::max(longest, entry.size());
      }
      return longest;
    }();
    if (label.size() > longest) return false;
    char lower[64];
    if (label.size() > sizeof(lower)) {
      return s.contains(absl::AsciiStrToLower(label));
    }
    for (size_t i = 0; i < label.size(); ++i) {
      lower[i] = absl::ascii_tolower(static_cast<unsigned char>(label[i]));
    }
    return s.contains(absl::string_view(lower, label.size()));
  }
};

// A dotted quad of digits, octets unbounded; `last_dot` is the host's last
// ".".
bool IsRawIP(const char* host, int32_t length, const char* last_dot) {
  if (length > 15) return false;
  const char* end = host + length;
  if (last_dot + 1 >= end) return false;
  for (const char* p = last_dot + 1; p < end; ++p) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(*p)) && *p != '-') {
      return false;
    }
  }
  int dots = 0;
  for (const char* p = host; p < end; ++p) dots += *p == '.';
  return dots == 3 && VANTRx_strings::memspn(host, length, "0123456789.") ==
                          static_cast<size_t>(length);
}

// The few top-level domains the suffix list gives only in other forms.
bool IsSpecialTopLevelDomain(absl::string_view dot_and_label) {
  for (absl::string_view special :
       {".nsa", ".nato", ".xn--mgbpl2fh", ".xn--mgbai9azgqp6j"}) {
    if (dot_and_label.size() == special.size() &&
        VANTRx_strings::memcasecmp(dot_and_label.data(), special.data(),
                                   special.size()) == 0) {
      return true;
    }
  }
  return false;
}

bool IsAsciiLetterPair(absl::string_view label) {
  return label.size() == 2 &&
         absl::ascii_isalpha(static_cast<unsigned char>(label[0])) &&
         absl::ascii_isalpha(static_cast<unsigned char>(label[1]));
}

bool IsValidWebHost(absl::string_view host) {
  if (host.empty() || host.front() == '.') return false;
  const char* last_dot = VANTRx_strings::memrchr(host.data(), '.', host.size());
  if (last_dot == nullptr) return false;
  const int32_t host_length = static_cast<int32_t>(host.size());
  const absl::string_view dot_and_label(
      last_dot, host.data() + host.size() - last_dot);
  const absl::string_view label = dot_and_label.substr(1);

  // The byte tests first: most tokens that get here are not hosts, and they
  // cost less than the suffix look-up.
  if (!std::all_of(host.begin(), host.end(), IsHostNameByte)) return false;
  if (absl::StrContains(host, "..")) return false;
  // Two-letter labels are left to the country-code grid below.
  if (!IsAsciiLetterPair(label) &&
      !IsRawIP(host.data(), host_length, last_dot) &&
      !HostName::IsTLD(label) && !IsSpecialTopLevelDomain(dot_and_label)) {
    return false;
  }
  if (label.size() != 2) return true;
  if (IsRawIP(host.data(), host_length, last_dot)) return true;
  const char first = absl::ascii_toupper(static_cast<unsigned char>(label[0]));
  const char second = absl::ascii_toupper(static_cast<unsigned char>(label[1]));
  if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z') return false;
  const char cell = valid_cctlds_[first - 'A'][second - 'A'];
  return cell != ' ' && cell != '\0';
}

// What follows the protocol's prefix.
bool IsValidUrlAfterProtocol(absl::string_view rest,
                             const UrlProtocol& protocol) {
  if (absl::StartsWith(rest, "//")) rest.remove_prefix(2);
  while (!rest.empty() && IsAsciiSpace(rest.back())) rest.remove_suffix(1);
  if (rest.size() < 4) return false;
  if (rest.find(' ') != absl::string_view::npos) return false;

  const absl::string_view host_and_port =
      rest.substr(0, std::min(rest.find('/'), rest.find('?')));

  if (rest.front() == '[') {
    const size_t close = host_and_port.find(']');
    if (close == absl::string_view::npos) return false;
    const absl::string_view address = host_and_port.substr(1, close - 1);
    if (address.empty()) return false;
    const size_t colons = std::count(address.begin(), address.end(), ':');
    if (colons < 2 || colons > 8) return false;
    return VANTRx_strings::memspn(address.data(), address.size(),
                                  "0123456789abcdefABCDEF:.") ==
           address.size();
  }

  const absl::string_view host =
      host_and_port.substr(0, host_and_port.find(':'));
  if (protocol.is_app) return !host.empty();
  return IsValidWebHost(host);
}

bool IsValidAbsoluteUrlStr(absl::string_view text) {
  if (text.empty()) return false;
  // Paths are judged on the raw first bytes.
  if (text[0] == '/') return true;
  if (absl::StartsWith(text, "../") || absl::StartsWith(text, "./")) {
    return true;
  }

  size_t skipped = 0;
  while (skipped < text.size() && IsAsciiSpace(text[skipped])) ++skipped;
  text.remove_prefix(skipped);
  // Every prefix holds "://".
  if (text.find(':') == absl::string_view::npos) return false;
  const UrlProtocol* protocol = nullptr;
  const char* after_prefix = nullptr;
  for (const UrlProtocol& row : kValidUrlProtocols) {
    after_prefix = strncaseprefix(text.data(), static_cast<int>(text.size()),
                                  row.prefix, row.length);
    if (after_prefix != nullptr) {
      protocol = &row;
      break;
    }
  }
  if (protocol == nullptr) return false;
  return IsValidUrlAfterProtocol(text.substr(after_prefix - text.data()),
                                 *protocol);
}

}  // namespace

bool UPP2Utilities::IsValidUrl(absl::string_view text) {
  // The second test stands for the first on "http://" + text.
  return IsValidAbsoluteUrlStr(text) ||
         IsValidUrlAfterProtocol(text, kValidUrlProtocols[0]);
}

}  // namespace universal_preprocessor
}  // namespace nlp
