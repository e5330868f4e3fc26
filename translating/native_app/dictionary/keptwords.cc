#include "translating/native_app/dictionary/keptwords.h"

#include <algorithm>
#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"
#include "webutil/url/public_suffix.h"

namespace translating::native_app::mergeddict {
namespace {

// Past this a word is no host name, file name or key combination: the
// checks below stay short on a long stretch without blanks.
constexpr size_t kMaxHostLength = 253;
constexpr size_t kMaxExtensionLength = 5;

bool IsOneOf(char c, absl::string_view set) {
  for (const char member : set) {
    if (member == c) return c != '\0';
  }
  return false;
}

// The code point at `at` (negative for a byte that starts no valid UTF-8)
// and its length.
UChar32 CodePointAt(absl::string_view text, size_t at, size_t* length) {
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    *length = 1;
    return byte;
  }
  const int32_t end = static_cast<int32_t>(std::min<size_t>(text.size() - at, 4));
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(text.data() + at, i, end, c);
  *length = c < 0 ? 1 : static_cast<size_t>(i);
  return c;
}

bool IsAlnum(UChar32 c) {
  if (c < 0) return false;
  if (c < 0x80) return absl::ascii_isalnum(static_cast<char>(c));
  return u_isalnum(c);
}

// Whether the text is letters and digits only (any script), not empty.
bool IsAlnumRun(absl::string_view text) {
  if (text.empty()) return false;
  for (size_t at = 0; at < text.size();) {
    size_t length;
    if (!IsAlnum(CodePointAt(text, at, &length))) return false;
    at += length;
  }
  return true;
}

// Brackets and quotes that open a word, and what closes it or the sentence.
size_t OpenersLength(absl::string_view word, size_t at) {
  if (at >= word.size()) return 0;
  if (IsOneOf(word[at], "(\"'[<")) return 1;
  for (const absl::string_view opener :
       {"\xE2\x80\x9E", "\xE2\x80\x9C", "\xE2\x80\x98", "\xC2\xAB", "\xC2\xBB",
        "\xC2\xBF", "\xC2\xA1"}) {  // „ “ ‘ « » ¿ ¡
    if (absl::StartsWith(word.substr(at), opener)) return opener.size();
  }
  return 0;
}
size_t ClosersLength(absl::string_view word, size_t end) {
  if (end == 0) return 0;
  if (IsOneOf(word[end - 1], ".,;:!?)]}>\"'")) return 1;
  for (const absl::string_view closer :
       {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x99", "\xC2\xBB", "\xC2\xAB",
        "\xE2\x80\xA6"}) {  // “ ” ’ » « …
    if (absl::EndsWith(word.substr(0, end), closer)) return closer.size();
  }
  return 0;
}

bool IsAtext(char c) {
  return absl::ascii_isalnum(c) || IsOneOf(c, "!#$%&'*+/=?^_`{|}~.-");
}

// Dot-separated labels of ASCII letters, digits and inner hyphens, two at
// least, the last of letters only.
bool HasHostShape(absl::string_view host, size_t* labels) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  *labels = 0;
  size_t begin = 0;
  while (true) {
    size_t end = host.find('.', begin);
    if (end == absl::string_view::npos) end = host.size();
    const absl::string_view label = host.substr(begin, end - begin);
    if (label.empty() || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!absl::ascii_isalnum(c) && c != '-') return false;
    }
    ++*labels;
    if (end == host.size()) {
      return *labels >= 2 && label.size() >= 2 &&
             std::all_of(label.begin(), label.end(), absl::ascii_isalpha);
    }
    begin = end + 1;
  }
}

// "bob@example.org", "a&b@example.org": the local part of RFC 5322's
// characters, a domain of two labels at least.
bool IsEmailAddress(absl::string_view core) {
  const size_t at = core.find('@');
  if (at == 0 || at == absl::string_view::npos) return false;
  const absl::string_view local = core.substr(0, at);
  if (local.front() == '.' || local.back() == '.') return false;
  for (const char c : local) {
    if (!IsAtext(c)) return false;
  }
  size_t labels;
  return HasHostShape(core.substr(at + 1), &labels);
}

// A host name as the Public Suffix List decides it: a label or more before
// a public suffix it lists ("example.com", "docs.example.org",
// "example.co.uk"). The last label is written in one case ("end.It" is a
// missing blank, not Italy).
bool IsHostName(absl::string_view host) {
  size_t labels;
  if (!HasHostShape(host, &labels)) return false;
  const absl::string_view last = host.substr(host.rfind('.') + 1);
  const bool lower = std::all_of(last.begin(), last.end(), absl::ascii_islower);
  const bool upper = std::all_of(last.begin(), last.end(), absl::ascii_isupper);
  if (!lower && !upper) return false;
  const std::string lowered = absl::AsciiStrToLower(host);
  webutil_url::PublicSuffixOptions options;
  options.unknown_tld_is_public_suffix = false;
  const absl::string_view suffix = webutil_url::GetPublicSuffix(lowered, options);
  return !suffix.empty() && suffix.size() < lowered.size();
}

// "Report_final.pdf", "archive.tar.gz", "IMG_0001.JPG": a name, a dot and
// an extension of up to five ASCII letters and digits in one case. Two
// single letters ("e.g", "z.B") are an abbreviation.
bool IsFileName(absl::string_view core) {
  const size_t dot = core.rfind('.');
  if (dot == absl::string_view::npos || dot == 0 || dot + 1 >= core.size()) return false;
  const absl::string_view extension = core.substr(dot + 1);
  const absl::string_view stem = core.substr(0, dot);
  if (extension.size() > kMaxExtensionLength || stem.back() == '.') return false;
  bool letter = false;
  bool lower = false;
  bool upper = false;
  for (const char c : extension) {
    if (!absl::ascii_isalnum(c)) return false;
    letter = letter || absl::ascii_isalpha(c);
    lower = lower || absl::ascii_islower(c);
    upper = upper || absl::ascii_isupper(c);
  }
  if (!letter || (lower && upper)) return false;
  if (upper && extension.size() < 2) return false;  // "Ph.D"
  if (stem.size() == 1 && extension.size() == 1) return false;
  bool stem_alnum = false;
  for (size_t at = 0; at < stem.size();) {
    size_t length;
    const UChar32 c = CodePointAt(stem, at, &length);
    if (IsAlnum(c)) {
      stem_alnum = true;
    } else if (!(c < 0x80 && IsOneOf(static_cast<char>(c), "._-~+"))) {
      return false;
    }
    at += length;
  }
  return stem_alnum;
}

// "/usr/bin", "~/Work_notes", "./run.sh", "../x", "C:\Temp".
bool OpensPath(absl::string_view core) {
  if (core.size() < 2) return false;
  if (core[0] == '/' || absl::StartsWith(core, "~/") || absl::StartsWith(core, "./") ||
      absl::StartsWith(core, "../")) {
    return true;
  }
  return core.size() >= 3 && absl::ascii_isalpha(core[0]) && core[1] == ':' &&
         (core[2] == '\\' || core[2] == '/');
}

// Parts joined by `joiner` (a doubled joiner counts as one when
// `doubled_too`), each letters and digits; two parts at least.
bool IsJoinedBy(absl::string_view core, char joiner, bool doubled_too) {
  size_t parts = 0;
  size_t begin = 0;
  while (begin <= core.size()) {
    size_t end = core.find(joiner, begin);
    if (end == absl::string_view::npos) end = core.size();
    if (!IsAlnumRun(core.substr(begin, end - begin))) return false;
    ++parts;
    if (end == core.size()) break;
    begin = end + 1;
    if (doubled_too && begin < core.size() && core[begin] == joiner) ++begin;
  }
  return parts >= 2;
}

// Letters, digits and `_`, with an `_` between two letters or digits or a
// doubled one: "max_speed", "user_id2", "MAX_SIZE", "__init__", "__As".
bool IsIdentifier(absl::string_view core) {
  bool joined = false;
  bool alnum = false;
  for (size_t at = 0; at < core.size();) {
    size_t length;
    const UChar32 c = CodePointAt(core, at, &length);
    if (c == '_') {
      const bool doubled = at + 1 < core.size() && core[at + 1] == '_';
      size_t after_length;
      const bool between = at > 0 && at + 1 < core.size() &&
                           IsAlnum(CodePointAt(core, at + 1, &after_length)) &&
                           alnum;
      joined = joined || doubled || between;
    } else if (IsAlnum(c)) {
      alnum = true;
    } else if (c != '-') {
      return false;
    }
    at += length;
  }
  return joined && alnum;
}

// The signs no word holds inside: a core with one of them and a letter or
// digit is no word, whichever of the kinds above it is not.
bool HoldsSignOfNoWord(absl::string_view core) {
  for (size_t at = 1; at + 1 < core.size(); ++at) {
    if (IsOneOf(core[at], "_&+@\\~%=#|^*$<>{}")) return true;
  }
  return false;
}

bool HoldsAlnum(absl::string_view core) {
  for (size_t at = 0; at < core.size();) {
    size_t length;
    if (IsAlnum(CodePointAt(core, at, &length))) return true;
    at += length;
  }
  return false;
}

absl::optional<KeptWordKind> KindOfCore(absl::string_view core) {
  if (core.find('@') != absl::string_view::npos) {
    absl::string_view address = core;
    if (absl::StartsWithIgnoreCase(address, "mailto:")) address.remove_prefix(7);
    if (IsEmailAddress(address)) return KeptWordKind::kEmailAddress;
  }
  const size_t separator = core.find("://");
  if (separator != absl::string_view::npos && separator > 0 &&
      separator + 3 < core.size() && absl::ascii_isalpha(core[0]) &&
      std::all_of(core.begin(), core.begin() + separator, [](char c) {
        return absl::ascii_isalnum(c) || IsOneOf(c, "+.-");
      })) {
    return KeptWordKind::kWebAddress;
  }
  if (core.size() > 4 && absl::StartsWithIgnoreCase(core, "www.") &&
      absl::ascii_isalnum(core[4])) {
    return KeptWordKind::kWebAddress;
  }
  if (OpensPath(core)) return KeptWordKind::kPath;
  // A host name, with a port, path, query or fragment after it.
  const size_t host_end = std::min(core.find_first_of("/?#:"), core.size());
  if (core.find('.') < host_end && IsHostName(core.substr(0, host_end)) &&
      (host_end == core.size() || core[host_end] != ':' ||
       (host_end + 1 < core.size() && absl::ascii_isdigit(core[host_end + 1])))) {
    return KeptWordKind::kWebAddress;
  }
  const size_t slash = core.rfind('/');
  if (slash != absl::string_view::npos) {
    // "docs/notes.txt" is a path; "and/or", "km/h" are words.
    if (IsFileName(core.substr(slash + 1)) || HoldsSignOfNoWord(core)) {
      return KeptWordKind::kPath;
    }
    return absl::nullopt;
  }
  if (core.find('\\') != absl::string_view::npos && HoldsAlnum(core)) {
    return KeptWordKind::kPath;
  }
  if (core.find('.') != absl::string_view::npos && IsFileName(core)) {
    return KeptWordKind::kFileName;
  }
  if (IsJoinedBy(core, '+', /*doubled_too=*/false)) return KeptWordKind::kKeyCombination;
  if (IsJoinedBy(core, '&', /*doubled_too=*/true)) return KeptWordKind::kJoinedName;
  if (IsIdentifier(core)) return KeptWordKind::kIdentifier;
  const size_t percent = core.find('%');
  if (percent != absl::string_view::npos && percent + 1 < core.size() &&
      !(percent > 0 && absl::ascii_isdigit(core[percent - 1]))) {
    return KeptWordKind::kPercentGlued;
  }
  if (HoldsSignOfNoWord(core) && HoldsAlnum(core)) return KeptWordKind::kIdentifier;
  return absl::nullopt;
}

}  // namespace

bool MayHoldKeptWord(absl::string_view word) {
  for (const char c : word) {
    if (IsOneOf(c, "@:/._&+~\\%=#|^*$<>{}")) return true;
  }
  return false;
}

absl::optional<KeptWord> KeptWordIn(absl::string_view word) {
  if (!MayHoldKeptWord(word)) return absl::nullopt;
  size_t begin = 0;
  while (const size_t length = OpenersLength(word, begin)) begin += length;
  size_t end = word.size();
  while (end > begin) {
    const size_t length = ClosersLength(word, end);
    if (length == 0) break;
    end -= length;
  }
  // A "%" or "&" that opens the word is a sign of its own ("%J@" keeps it).
  if (end <= begin) return absl::nullopt;
  const absl::string_view core = word.substr(begin, end - begin);
  // Most words hold their signs only around them ("(file).", "<a").
  if (!MayHoldKeptWord(core)) return absl::nullopt;
  const absl::optional<KeptWordKind> kind = KindOfCore(core);
  if (!kind.has_value()) return absl::nullopt;
  return KeptWord{begin, end, *kind};
}

bool IsKeptWord(absl::string_view token) {
  const absl::optional<KeptWord> kept = KeptWordIn(token);
  return kept.has_value() && kept->begin == 0 && kept->end == token.size();
}

}  // namespace translating::native_app::mergeddict
