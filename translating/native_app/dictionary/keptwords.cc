#include "translating/native_app/dictionary/keptwords.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "unicode/uchar.h"
#include "unicode/normalizer2.h"
#include "unicode/ucnv.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"
#include "webutil/url/public_suffix.h"

namespace translating::native_app::mergeddict {
namespace {

// Past this a word is no host name, file name or key combination: the
// checks below stay short on a long stretch without blanks.
constexpr size_t kMaxHostLength = 253;
constexpr size_t kMaxExtensionLength = 5;
// The longest name of a character set ICU's alias table holds is shorter.
constexpr size_t kMaxCharsetNameLength = 64;

bool IsOneOf(char c, absl::string_view set) {
  for (const char member : set) {
    if (member == c) return c != '\0';
  }
  return false;
}

// The code point at `at` and its length: negative for a byte that starts
// no valid UTF-8, where CodePointAt (wordshapes.h) gives the byte itself.
UChar32 StrictCodePointAt(absl::string_view text, size_t at, size_t* length) {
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
    if (!IsAlnum(StrictCodePointAt(text, at, &length))) return false;
    at += length;
  }
  return true;
}

// The code point that ends at `end` (negative for none or for bytes that
// are no UTF-8), with its length.
UChar32 CodePointEndingAt(absl::string_view text, size_t end, size_t* length) {
  if (end == 0) {
    *length = 0;
    return -1;
  }
  const size_t start = end > 4 ? end - 4 : 0;
  int32_t i = static_cast<int32_t>(end - start);
  UChar32 c;
  U8_PREV(text.data() + start, 0, i, c);
  *length = end - start - static_cast<size_t>(i);
  return c;
}

// The wrappers a token may stand in, read from Unicode's data once: the
// brackets the bidirectional algorithm pairs ("( )", "（ ）", "「 」",
// "《 》"), and the quotation marks, which languages use either way round
// ("“ ”", "” ”", "„ “", "« »", "» «"): an opening or initial quote with a
// closing or final one that mirrors it ("‹ ›", "› ‹") or is of its kind
// (both double or both single, by their names: "„ ”", "‚ ‘"). ASCII's
// quotes, "<" and ">" and the symmetric wrappers of code and emphasis
// ("`", "*") come with them.
class PairTable {
 public:
  static const PairTable& Get() {
    static const PairTable* const table = new PairTable();
    return *table;
  }

  absl::Span<const EnclosingPair> pairs() const { return pairs_; }

  bool Opens(char32_t c) const {
    return std::binary_search(openers_.begin(), openers_.end(), c);
  }
  bool Closes(char32_t c) const {
    return std::binary_search(closers_.begin(), closers_.end(), c);
  }
  bool Pairs(char32_t open, char32_t close) const {
    return std::binary_search(pairs_.begin(), pairs_.end(), EnclosingPair{open, close}, Less);
  }

 private:
  static bool Less(const EnclosingPair& a, const EnclosingPair& b) {
    return a.open != b.open ? a.open < b.open : a.close < b.close;
  }

  // How many strokes a quotation mark has, by its name: 2 for DOUBLE, 1
  // for SINGLE, 0 where the name says neither.
  static int StrokesOf(UChar32 c) {
    char name[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(c, U_UNICODE_CHAR_NAME, name, sizeof(name), &status);
    if (U_FAILURE(status) || length <= 0) return 0;
    const absl::string_view written(name, std::min<size_t>(length, sizeof(name)));
    if (absl::StrContains(written, "DOUBLE")) return 2;
    if (absl::StrContains(written, "SINGLE")) return 1;
    return 0;
  }

  PairTable() {
    for (const EnclosingPair& pair : {EnclosingPair{'"', '"'}, EnclosingPair{'\'', '\''},
                                      EnclosingPair{'<', '>'}, EnclosingPair{'`', '`'},
                                      EnclosingPair{'*', '*'}}) {
      pairs_.push_back(pair);
    }
    // The ranges of the four categories of opening and closing punctuation.
    std::vector<std::pair<UChar32, UChar32>> ranges;
    u_enumCharTypes(
        [](const void* context, UChar32 start, UChar32 limit, UCharCategory type) -> UBool {
          if (type == U_START_PUNCTUATION || type == U_END_PUNCTUATION ||
              type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION) {
            static_cast<std::vector<std::pair<UChar32, UChar32>>*>(const_cast<void*>(context))
                ->emplace_back(start, limit);
          }
          return true;
        },
        &ranges);
    std::vector<UChar32> opening_quotes;
    std::vector<UChar32> closing_quotes;
    for (const auto& [start, limit] : ranges) {
      for (UChar32 c = start; c < limit; ++c) {
        const int8_t category = u_charType(c);
        if (u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE) == U_BPT_OPEN) {
          pairs_.push_back({static_cast<char32_t>(c),
                            static_cast<char32_t>(u_getBidiPairedBracket(c))});
          continue;
        }
        if (u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE) continue;
        const bool quote = u_hasBinaryProperty(c, UCHAR_QUOTATION_MARK);
        const bool initial_or_final =
            category == U_INITIAL_PUNCTUATION || category == U_FINAL_PUNCTUATION;
        if (!quote && !initial_or_final) continue;
        if (category != U_END_PUNCTUATION) opening_quotes.push_back(c);
        if (category != U_START_PUNCTUATION) closing_quotes.push_back(c);
      }
    }
    // Quotation marks of one kind by their strokes; others only as
    // mirrors or as themselves on both sides.
    const auto kind_of = [](UChar32 c) {
      return u_hasBinaryProperty(c, UCHAR_QUOTATION_MARK) ? StrokesOf(c) : 0;
    };
    std::vector<int> closing_kinds;
    for (const UChar32 close : closing_quotes) closing_kinds.push_back(kind_of(close));
    for (const UChar32 open : opening_quotes) {
      const bool mirrored = u_isMirrored(open);
      const int kind = kind_of(open);
      for (size_t k = 0; k < closing_quotes.size(); ++k) {
        const UChar32 close = closing_quotes[k];
        const bool of_a_kind = open == close || (kind != 0 && closing_kinds[k] == kind);
        const bool paired =
            mirrored ? u_charMirror(open) == close : !u_isMirrored(close) && of_a_kind;
        if (paired) pairs_.push_back({static_cast<char32_t>(open), static_cast<char32_t>(close)});
      }
    }
    // A bracket or quote whose compatibility decomposition is one of a
    // pair's signs pairs as that sign does (the vertical and small
    // presentation forms: "︵…︶", "﹇…﹈"), and the ornate parentheses,
    // which have none and whose categories Unicode swapped, pair either
    // way round.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    std::vector<std::pair<UChar32, UChar32>> forms;  // (sign, its form)
    for (const auto& [start, limit] : ranges) {
      for (UChar32 c = start; c < limit && U_SUCCESS(status); ++c) {
        icu::UnicodeString decomposed;
        if (!nfkd->getRawDecomposition(c, decomposed) || decomposed.countChar32() != 1) continue;
        forms.emplace_back(decomposed.char32At(0), c);
      }
    }
    const size_t common = pairs_.size();
    for (size_t k = 0; k < common; ++k) {
      const EnclosingPair pair = pairs_[k];
      for (const auto& [open_sign, open_form] : forms) {
        if (open_sign != static_cast<UChar32>(pair.open)) continue;
        for (const auto& [close_sign, close_form] : forms) {
          if (close_sign == static_cast<UChar32>(pair.close)) {
            pairs_.push_back({static_cast<char32_t>(open_form), static_cast<char32_t>(close_form)});
          }
        }
      }
    }
    pairs_.push_back({0xFD3E, 0xFD3F});
    pairs_.push_back({0xFD3F, 0xFD3E});
    std::sort(pairs_.begin(), pairs_.end(), Less);
    pairs_.erase(std::unique(pairs_.begin(), pairs_.end(),
                             [](const EnclosingPair& a, const EnclosingPair& b) {
                               return a.open == b.open && a.close == b.close;
                             }),
                 pairs_.end());
    for (const EnclosingPair& pair : pairs_) {
      // The symmetric wrappers count only as a pair around a token ("*.wav"
      // opens with no wrapper).
      if (pair.open == '`' || pair.open == '*') continue;
      openers_.push_back(pair.open);
      closers_.push_back(pair.close);
    }
    for (std::vector<char32_t>* list : {&openers_, &closers_}) {
      std::sort(list->begin(), list->end());
      list->erase(std::unique(list->begin(), list->end()), list->end());
    }
  }

  std::vector<EnclosingPair> pairs_;
  std::vector<char32_t> openers_;
  std::vector<char32_t> closers_;
};

bool IsOpener(UChar32 c) {
  if (c < 0) return false;
  if (c < 0x80) return IsOneOf(static_cast<char>(c), "\"'([{<");
  return PairTable::Get().Opens(static_cast<char32_t>(c));
}
bool IsCloser(UChar32 c) {
  if (c < 0) return false;
  if (c < 0x80) return IsOneOf(static_cast<char>(c), "\"')]}>");
  return PairTable::Get().Closes(static_cast<char32_t>(c));
}

// The symmetric wrappers of code and emphasis: "`main()`", "*notes.txt*".
bool IsSymmetricWrapper(char c) { return c == '`' || c == '*'; }

// Brackets and quotes that open a word, and what closes it or the sentence:
// the pairs' own signs and the marks of a sentence around them.
size_t OpenersLength(absl::string_view word, size_t at) {
  if (const size_t length = PairOpenerAt(word, at)) return length;
  if (at >= word.size()) return 0;
  for (const absl::string_view opener : {"\xC2\xBF", "\xC2\xA1"}) {  // ¿ ¡
    if (absl::StartsWith(word.substr(at), opener)) return opener.size();
  }
  return 0;
}
size_t ClosersLength(absl::string_view word, size_t end) {
  if (const size_t length = PairCloserBefore(word, end)) return length;
  if (end == 0) return 0;
  if (IsOneOf(word[end - 1], ".,;:!?")) return 1;
  if (absl::EndsWith(word.substr(0, end), "\xE2\x80\xA6")) return 3;  // …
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
// an extension of up to five ASCII letters and digits in one case. Single
// letters between dots ("e.g", "z.B", "u.s.w") are an abbreviation.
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
  // Single letters between the dots are an abbreviation ("u.s.w").
  if (extension.size() == 1 && stem.size() % 2 == 1 &&
      [stem] {
        for (size_t at = 0; at < stem.size(); ++at) {
          if ((at % 2 == 1) != (stem[at] == '.')) return false;
        }
        return true;
      }()) {
    return false;
  }
  bool stem_alnum = false;
  for (size_t at = 0; at < stem.size();) {
    size_t length;
    const UChar32 c = StrictCodePointAt(stem, at, &length);
    if (IsAlnum(c)) {
      stem_alnum = true;
    } else if (!(c < 0x80 && IsOneOf(static_cast<char>(c), "._-~+"))) {
      return false;
    }
    at += length;
  }
  return stem_alnum;
}

// ".bashrc", ".clang-format", ".tar.gz": a hidden file's name or an
// extension alone: a dot, then a letter and more letters, digits, "_",
// single dots, and hyphens before a small letter or digit (a capital
// after one opens a word: ".desktop-Datei").
bool IsDotFile(absl::string_view core) {
  if (core.size() < 3 || core[0] != '.' || !absl::ascii_isalpha(core[1])) return false;
  for (size_t at = 2; at < core.size(); ++at) {
    const char c = core[at];
    if (absl::ascii_isalnum(c) || c == '_') continue;
    const bool last = at + 1 == core.size();
    if (c == '-' && !last &&
        (absl::ascii_islower(core[at + 1]) || absl::ascii_isdigit(core[at + 1]))) {
      continue;
    }
    if (c != '.' || core[at - 1] == '.' || last) return false;
  }
  return true;
}

// "*.wav", "*.tar.gz", "scan-?.png": a file name with wildcards in it.
bool IsGlob(absl::string_view core) {
  if (core.find_first_of("*?") == absl::string_view::npos) return false;
  std::string named(core);
  std::replace_if(
      named.begin(), named.end(), [](char c) { return c == '*' || c == '?'; }, 'x');
  return IsFileName(named) || IsDotFile(named);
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
    const UChar32 c = StrictCodePointAt(core, at, &length);
    if (c == '_') {
      const bool doubled = at + 1 < core.size() && core[at + 1] == '_';
      size_t after_length;
      const bool between = at > 0 && at + 1 < core.size() &&
                           IsAlnum(StrictCodePointAt(core, at + 1, &after_length)) &&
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

bool IsAsciiIdentifier(absl::string_view part) {
  if (part.empty() || !(absl::ascii_isalpha(part[0]) || part[0] == '_')) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return absl::ascii_isalnum(c) || c == '_'; });
}

template <size_t N>
bool IsOneOfIgnoringCase(absl::string_view word, const absl::string_view (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names),
                     [word](absl::string_view name) { return absl::EqualsIgnoreCase(word, name); });
}

// The modifier keys of a key combination, as English and German keyboards
// name them.
bool IsModifierKey(absl::string_view part) {
  static constexpr absl::string_view kModifiers[] = {
      "ctrl",  "control", "strg", "alt",  "altgr", "shift", "umschalt", "cmd",
      "command", "option", "opt", "super", "meta",  "hyper", "win",      "fn"};
  return IsOneOfIgnoringCase(part, kModifiers);
}

// The key a combination ends in: a letter or digit, a function key or a
// key's name.
bool IsKeyName(absl::string_view part) {
  if (part.empty()) return false;
  size_t length;
  if (IsAlnum(StrictCodePointAt(part, 0, &length)) && length == part.size()) return true;
  if ((part[0] == 'F' || part[0] == 'f') && part.size() <= 3 && part.size() >= 2 &&
      std::all_of(part.begin() + 1, part.end(), absl::ascii_isdigit)) {
    return true;
  }
  static constexpr absl::string_view kKeys[] = {
      "tab",    "enter",    "return",  "esc",   "escape", "space",     "backspace",
      "delete", "del",      "insert",  "ins",   "home",   "end",       "pgup",
      "pgdn",   "pageup",   "pagedown", "up",   "down",   "left",      "right",
      "print",  "pause",    "menu",    "plus",  "minus",  "entf",      "einfg",
      "pos1",   "ende",     "bild",    "leertaste", "eingabe", "tabulator",
      "r\xC3\xBC" "cktaste"};
  return IsOneOfIgnoringCase(part, kKeys);
}

// Modifier keys and a key joined by "+" or by "-": "Ctrl+S", "Ctrl-S",
// "Alt-F4", "Strg-Umschalt-T"; the key may be a sign ("Ctrl+.", "Ctrl++",
// "Ctrl+-"). Past the modifiers a part is a key or nothing: "Shift-work"
// and "Meta-Daten" are words.
bool IsModifiedKey(absl::string_view core) {
  char joiner = '\0';
  bool modified = false;
  for (size_t at = 0; at < core.size();) {
    if (modified && at + 1 == core.size() && absl::ascii_ispunct(core[at])) return true;
    size_t end = at;
    while (end < core.size() && core[end] != '+' && core[end] != '-') ++end;
    const absl::string_view part = core.substr(at, end - at);
    if (end == core.size()) return modified && IsKeyName(part);
    if (!IsModifierKey(part) || (joiner != '\0' && core[end] != joiner)) return false;
    joiner = core[end];
    modified = true;
    at = end + 1;
  }
  return false;
}

// Identifiers joined by "." or "::": "main", "obj.method", "std::move".
bool IsNameOfCode(absl::string_view name) {
  for (size_t at = 0;;) {
    size_t end = at;
    while (end < name.size() && name[end] != '.' && name[end] != ':') ++end;
    if (!IsAsciiIdentifier(name.substr(at, end - at))) return false;
    if (end == name.size()) return true;
    if (name[end] == ':') {
      if (end + 1 >= name.size() || name[end + 1] != ':') return false;
      at = end + 2;
    } else {
      at = end + 1;
    }
  }
}

// "main()", "obj.method()", "std::move()", "f(1,2)", "g(a_b)": a name of
// code and its arguments, without blanks. An argument of letters alone is
// a word's ending ("file(s)", "Datei(en)"), so "f(x)" is no call.
bool IsCall(absl::string_view core) {
  const size_t open = core.find('(');
  if (open == absl::string_view::npos || open == 0 || core.back() != ')') return false;
  const absl::string_view arguments = core.substr(open + 1, core.size() - open - 2);
  bool code = arguments.empty();
  for (const char c : arguments) {
    if (c == ',' || c == '_' || absl::ascii_isdigit(c)) {
      code = true;
    } else if (!(absl::ascii_isalpha(c) || IsOneOf(c, ".:\"'"))) {
      return false;
    }
  }
  return code && IsNameOfCode(core.substr(0, open));
}

// Whether a word's core ends in a sign that is its own, not punctuation
// after it: a call's ")" and a combination's key of a sign ("Ctrl+.").
bool KeepsItsCloser(absl::string_view core) {
  if (core.size() < 3) return false;
  if (core.back() == ')') return IsCall(core);
  const char before = core[core.size() - 2];
  return (before == '+' || before == '-') && IsModifiedKey(core);
}

// ASCII letters and digits with a small letter right before a capital:
// "fontScaleFactor", "iPhone", "eBook", "macOS", "kWh", "YouTube": code or
// a name, written so on purpose, which no case rule may change. German's
// gender forms ("NutzerInnen", "BenutzerIn") are words.
bool IsCamelCase(absl::string_view core) {
  bool inner_capital = false;
  for (size_t at = 0; at < core.size(); ++at) {
    const char c = core[at];
    if (!absl::ascii_isalnum(c)) return false;
    if (at > 0 && absl::ascii_isupper(c) && absl::ascii_islower(core[at - 1])) {
      const absl::string_view rest = core.substr(at);
      inner_capital = inner_capital || !(rest == "In" || rest == "Innen");
    }
  }
  return inner_capital;
}

// Identifiers joined by dots: three or more, none of a single letter
// ("org.gnome.Settings"; "u.s.w" is an abbreviation), or with one in camel
// case ("document.getElementById"). Two plain parts are a file name
// ("os.path") or a missing blank ("files.Then").
bool IsDottedName(absl::string_view core) {
  size_t parts = 0;
  bool single_letter = false;
  bool camel = false;
  for (size_t at = 0;;) {
    size_t end = std::min(core.find('.', at), core.size());
    const absl::string_view part = core.substr(at, end - at);
    if (!IsAsciiIdentifier(part)) return false;
    ++parts;
    single_letter = single_letter || part.size() < 2;
    camel = camel || IsCamelCase(part);
    if (end == core.size()) break;
    at = end + 1;
  }
  return parts >= 2 && (camel || (parts >= 3 && !single_letter));
}

// "_adj_", "_noun_", "__noun_": the shape of the package's own marker
// words, which no text may reach and no mark is read in.
bool IsMarkerShaped(absl::string_view core) {
  if (core.size() < 3 || core.front() != '_' || core.back() != '_') return false;
  bool letter = false;
  for (const char c : core.substr(1, core.size() - 2)) {
    if (absl::ascii_islower(c)) {
      letter = true;
    } else if (!absl::ascii_isdigit(c) && c != '_') {
      return false;
    }
  }
  return letter;
}

// "@anna", "@user_name", "@anna@example.org", and a chat's channel or a
// tag: "#general", "#dev-team".
bool IsHandle(absl::string_view core) {
  if (core.size() < 2 || (core[0] != '@' && core[0] != '#')) return false;
  const absl::string_view name = core.substr(1);
  if (name.find('@') != absl::string_view::npos) return core[0] == '@' && IsEmailAddress(name);
  bool letter = false;
  for (const char c : name) {
    if (absl::ascii_isalpha(c)) {
      letter = true;
    } else if (!absl::ascii_isdigit(c) && !IsOneOf(c, "_.-")) {
      return false;
    }
  }
  return letter && name.back() != '.' && name.back() != '-';
}

// A number, as a version may write it: digits with single dots or commas
// between them, and a "v" before them ("64", "1.0.0", "2,5", "v1.2").
bool IsNumberPart(absl::string_view part) {
  if (!part.empty() && (part[0] == 'v' || part[0] == 'V')) part.remove_prefix(1);
  if (part.empty() || !absl::ascii_isdigit(part.front()) || !absl::ascii_isdigit(part.back())) {
    return false;
  }
  for (size_t at = 0; at < part.size(); ++at) {
    if (absl::ascii_isdigit(part[at])) continue;
    if (!IsOneOf(part[at], ".,") || !absl::ascii_isdigit(part[at + 1])) return false;
  }
  return true;
}

// Letters and digits, with single dots between them ("beta", "rc1",
// "beta.2").
bool IsDottedAlnum(absl::string_view part) {
  for (size_t at = 0;;) {
    const size_t end = std::min(part.find('.', at), part.size());
    if (!IsAlnumRun(part.substr(at, end - at))) return false;
    if (end == part.size()) return true;
    at = end + 1;
  }
}

// Parts joined by single hyphens, with a letter, where the first is a
// number ("64-bit", "5-star", "32-Bit", and versions: "1.0.0-beta",
// "0.9-preview", "2.1-rc1") or a later part holds a digit ("COVID-19",
// "SHA-256"). A word before a hyphen keeps its own: "MP3-Player" is a
// player, "E-Mail" a word. Sets `version` where the number is one.
bool IsHyphenedWithNumber(absl::string_view core, bool* version) {
  size_t parts = 0;
  bool first_is_number = false;
  bool later_digit = false;
  bool letter = false;
  *version = false;
  for (size_t at = 0;;) {
    const size_t end = std::min(core.find('-', at), core.size());
    const absl::string_view part = core.substr(at, end - at);
    const bool number = IsNumberPart(part);
    if (!number && !IsDottedAlnum(part)) return false;
    if (parts == 0) {
      first_is_number = number;
      *version = number && part.find('.') != absl::string_view::npos;
    } else {
      later_digit = later_digit || std::any_of(part.begin(), part.end(), absl::ascii_isdigit);
    }
    letter = letter || !number || std::any_of(part.begin(), part.end(), absl::ascii_isalpha);
    ++parts;
    if (end == core.size()) break;
    at = end + 1;
  }
  return parts >= 2 && letter && (first_is_number || later_digit);
}

// A name of a character set that ICU's alias table knows ("UTF-8",
// "ISO-8859-1", "Windows-1252", "US-ASCII", "EUC-JP"): ASCII, joined by a
// hyphen, and holding a digit or written in capitals, since the table
// also knows "greek", "latin1" and "mac" as names.
bool IsCharsetName(absl::string_view core) {
  if (core.size() > kMaxCharsetNameLength || core.size() < 3 || core.front() == '-' ||
      core.back() == '-') {
    return false;
  }
  bool hyphen = false;
  bool digit = false;
  bool lower = false;
  for (const char c : core) {
    if (c == '-') {
      hyphen = true;
    } else if (absl::ascii_isdigit(c)) {
      digit = true;
    } else if (absl::ascii_islower(c)) {
      lower = true;
    } else if (!absl::ascii_isupper(c)) {
      return false;
    }
  }
  if (!hyphen || (lower && !digit)) return false;
  const std::string name(core);
  for (const char* standard : {"IANA", "MIME"}) {
    UErrorCode status = U_ZERO_ERROR;
    const char* known = ucnv_getStandardName(name.c_str(), standard, &status);
    if (U_SUCCESS(status) && known != nullptr) return true;
  }
  return false;
}

// "km/h", "m/s", "kg/m³", "miles/h": a unit, or the name of what is
// counted, per a unit symbol. "in" is a word there ("in/out"), and so
// are "and/or" and "s/he".
bool IsUnitPerUnit(absl::string_view core) {
  const size_t slash = core.find('/');
  if (slash == absl::string_view::npos || slash == 0) return false;
  const absl::string_view unit = core.substr(0, slash);
  const absl::string_view per = core.substr(slash + 1);
  if (per == "in" || unit == "in" || !IsUnitSymbol(per)) return false;
  return IsUnitSymbol(unit) || std::all_of(unit.begin(), unit.end(), absl::ascii_islower);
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
    if (IsAlnum(StrictCodePointAt(core, at, &length))) return true;
    at += length;
  }
  return false;
}

// Options joined by slashes, each of them option-shaped ("-h/--help").
bool IsOptionsJoinedBySlash(absl::string_view core) {
  for (size_t at = 0; at <= core.size();) {
    const size_t slash = std::min(core.find('/', at), core.size());
    if (!IsOptionShaped(core.substr(at, slash - at))) return false;
    at = slash + 1;
  }
  return true;
}

absl::optional<KeptWordKind> KindOfCore(absl::string_view core) {
  // A possessive may leave no owner before it ("'s" after closers alone).
  if (core.empty()) return absl::nullopt;
  if (core[0] == '#' && IsHandle(core)) return KeptWordKind::kHandle;
  if (core.find('@') != absl::string_view::npos) {
    absl::string_view address = core;
    if (absl::StartsWithIgnoreCase(address, "mailto:")) address.remove_prefix(7);
    if (IsEmailAddress(address)) return KeptWordKind::kEmailAddress;
    if (IsHandle(core)) return KeptWordKind::kHandle;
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
    if (IsUnitPerUnit(core)) return KeptWordKind::kUnit;
    // Options joined by a slash are one option's spellings
    // ("--command/-e").
    if (IsOptionsJoinedBySlash(core)) return KeptWordKind::kOption;
    return absl::nullopt;
  }
  if (core.find('\\') != absl::string_view::npos && HoldsAlnum(core)) {
    return KeptWordKind::kPath;
  }
  if (core.find('.') != absl::string_view::npos &&
      (IsFileName(core) || IsDotFile(core) || IsGlob(core))) {
    return KeptWordKind::kFileName;
  }
  if (core.back() == ')' && IsCall(core)) return KeptWordKind::kCall;
  if (IsJoinedBy(core, '+', /*doubled_too=*/false) || IsModifiedKey(core)) {
    return KeptWordKind::kKeyCombination;
  }
  if (IsJoinedBy(core, '&', /*doubled_too=*/true)) return KeptWordKind::kJoinedName;
  if (IsMarkerShaped(core)) return KeptWordKind::kMarker;
  if (IsIdentifier(core)) return KeptWordKind::kIdentifier;
  const size_t percent = core.find('%');
  if (percent != absl::string_view::npos && percent + 1 < core.size() &&
      !(percent > 0 && absl::ascii_isdigit(core[percent - 1]))) {
    return KeptWordKind::kPercentGlued;
  }
  if ((core.find("::") != absl::string_view::npos && IsNameOfCode(core)) ||
      (core.find('.') != absl::string_view::npos && IsDottedName(core))) {
    return KeptWordKind::kCodeName;
  }
  if (core[0] == '-' && IsOptionShaped(core)) return KeptWordKind::kOption;
  if (core.find('-') != absl::string_view::npos) {
    if (IsCharsetName(core)) return KeptWordKind::kCharsetName;
    bool version;
    if (IsHyphenedWithNumber(core, &version)) {
      return version ? KeptWordKind::kVersion : KeptWordKind::kNumberedWord;
    }
  }
  if (HoldsSignOfNoWord(core) && HoldsAlnum(core)) return KeptWordKind::kIdentifier;
  if (IsCamelCase(core)) return KeptWordKind::kCamelCase;
  return absl::nullopt;
}

// Text in capitals writes its possessives so too ("MACOS'S").
constexpr absl::string_view kPossessiveEndings[] = {"'s", "\xE2\x80\x99s", "'S",
                                                    "\xE2\x80\x99S"};

// "std::string's", "iPhone’s": an English possessive after a word.
size_t PossessiveLength(absl::string_view core) {
  for (const absl::string_view ending : kPossessiveEndings) {
    if (core.size() > ending.size() && absl::EndsWith(core, ending)) return ending.size();
  }
  return 0;
}

// A name joined by a hyphen to the words after it ("PowerPoint-Datei",
// "notes.txt-Datei", "HP-LaserJet-Treiber"): the parts before the first
// word, tokens and acronyms with a token among them, keep their bytes; the
// words are words. An acronym joined to words is a word's part as the
// dictionaries know it ("USB-Stick").
absl::optional<KeptWord> NameBeforeWords(absl::string_view core) {
  if (core.find('-') == absl::string_view::npos) return absl::nullopt;
  absl::optional<KeptWordKind> kind;
  size_t name_end = 0;
  size_t at = 0;
  for (;;) {
    const size_t hyphen = std::min(core.find('-', at), core.size());
    const absl::string_view part = core.substr(at, hyphen - at);
    absl::optional<KeptWordKind> part_kind;
    if (MayHoldKeptWord(part)) part_kind = KindOfCore(part);
    if (!part_kind.has_value() && !IsAcronymShaped(part, /*digits=*/true)) break;
    if (!kind.has_value()) kind = part_kind;
    name_end = hyphen;
    if (hyphen == core.size()) break;
    at = hyphen + 1;
  }
  if (!kind.has_value() || name_end == 0) return absl::nullopt;
  for (at = name_end; at < core.size();) {
    const size_t hyphen = std::min(core.find('-', at + 1), core.size());
    const absl::string_view part = core.substr(at + 1, hyphen - at - 1);
    // "PowerPoint- und Word-Dateien" joins its name to a later word.
    if (part.empty() && hyphen == core.size()) break;
    if (!IsAlnumRun(part) || std::any_of(part.begin(), part.end(), absl::ascii_isdigit)) {
      return absl::nullopt;
    }
    at = hyphen;
  }
  return KeptWord{0, name_end, *kind};
}

}  // namespace

absl::Span<const EnclosingPair> EnclosingPairs() { return PairTable::Get().pairs(); }

size_t PairOpenerAt(absl::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  size_t length;
  return IsOpener(StrictCodePointAt(text, at, &length)) ? length : 0;
}

size_t PairCloserAt(absl::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  size_t length;
  return IsCloser(StrictCodePointAt(text, at, &length)) ? length : 0;
}

size_t PairCloserBefore(absl::string_view text, size_t end) {
  size_t length;
  return IsCloser(CodePointEndingAt(text, end, &length)) ? length : 0;
}

size_t DotsPathLength(absl::string_view word) {
  const size_t dots = absl::StartsWith(word, "..") ? 2 : absl::StartsWith(word, ".") ? 1 : 0;
  if (dots == 0) return 0;
  for (size_t at = dots; at < word.size();) {
    const size_t length = PairCloserAt(word, at);
    if (length == 0) return 0;
    at += length;
  }
  return dots;
}

bool ArePaired(char32_t open, char32_t close) { return PairTable::Get().Pairs(open, close); }

namespace {

// The characters that may make a word a kept token, as a table of the
// bytes: every word of every text is asked.
class KeptWordSigns {
 public:
  constexpr KeptWordSigns() : signs_() {
    for (const char c : absl::string_view("@:/._&+~\\%=#|^*$<>{}(-")) {
      signs_[static_cast<unsigned char>(c)] = true;
    }
  }
  constexpr bool operator[](char c) const { return signs_[static_cast<unsigned char>(c)]; }

 private:
  bool signs_[256];
};

}  // namespace

bool MayHoldKeptWord(absl::string_view word) {
  static constexpr KeptWordSigns kSigns;
  for (size_t at = 0; at < word.size(); ++at) {
    const char c = word[at];
    if (kSigns[c]) return true;
    // Camel case: a small letter right before a capital.
    if (absl::ascii_isupper(c) && at > 0 && absl::ascii_islower(word[at - 1])) return true;
  }
  return false;
}

absl::optional<KeptWord> KeptWordIn(absl::string_view word) {
  if (!MayHoldKeptWord(word)) return absl::nullopt;
  size_t begin = 0;
  size_t end = word.size();
  for (;;) {
    while (const size_t length = OpenersLength(word, begin)) begin += length;
    while (end > begin) {
      if (KeepsItsCloser(word.substr(begin, end - begin))) break;
      const size_t length = ClosersLength(word, end);
      if (length == 0) break;
      end -= length;
    }
    // A symmetric wrapper counts only where it stands on both sides
    // ("`main()`", "*notes.txt*"; "*.wav" is a wildcard).
    if (end - begin < 3 || !IsSymmetricWrapper(word[begin]) || word[end - 1] != word[begin]) {
      break;
    }
    ++begin;
    --end;
  }
  // A "%" or "&" that opens the word is a sign of its own ("%J@" keeps it).
  if (end <= begin) return absl::nullopt;
  const absl::string_view core = word.substr(begin, end - begin);
  // Most words hold their signs only around them ("(file).", "<a").
  if (!MayHoldKeptWord(core)) return absl::nullopt;
  // A possessive after a token is no part of it ("std::string's"), nor
  // are the quotes that close the token before it ("‚@mia‘’s").
  if (const size_t possessive = PossessiveLength(core)) {
    size_t owner_end = end - possessive;
    while (owner_end > begin &&
           !KeepsItsCloser(word.substr(begin, owner_end - begin))) {
      const size_t length = PairCloserBefore(word, owner_end);
      if (length == 0) break;
      owner_end -= length;
    }
    const absl::string_view owner = word.substr(begin, owner_end - begin);
    if (const absl::optional<KeptWordKind> kind = KindOfCore(owner)) {
      return KeptWord{begin, owner_end, *kind};
    }
  }
  if (const absl::optional<KeptWordKind> kind = KindOfCore(core)) {
    return KeptWord{begin, end, *kind};
  }
  if (const absl::optional<KeptWord> name = NameBeforeWords(core)) {
    return KeptWord{begin + name->begin, begin + name->end, name->kind};
  }
  return absl::nullopt;
}

std::pair<size_t, size_t> WordCore(absl::string_view word) {
  size_t begin = 0;
  while (const size_t length = OpenersLength(word, begin)) begin += length;
  size_t end = word.size();
  while (end > begin) {
    const size_t length = ClosersLength(word, end);
    if (length == 0) break;
    end -= length;
  }
  if (end > begin) {
    const size_t possessive = PossessiveLength(word.substr(begin, end - begin));
    end -= possessive;
    // The quotes that close the name before its possessive ("‚CSD‘’s").
    while (possessive > 0 && end > begin) {
      const size_t length = PairCloserBefore(word, end);
      if (length == 0) break;
      end -= length;
    }
  }
  if (end < begin) end = begin;
  return {begin, end};
}

std::pair<size_t, size_t> NameWithin(absl::string_view core) {
  size_t begin = 0;
  size_t end = core.size();
  if (end > 2 && core.front() == '*' && core.back() == '*' && core[1] != '*' &&
      core[end - 2] != '*') {
    ++begin;
    --end;
  }
  if (end > begin + 1 && (core[begin] == '&' || core[begin] == '_') &&
      absl::ascii_isalpha(static_cast<unsigned char>(core[begin + 1]))) {
    ++begin;
  }
  return {begin, end};
}

size_t PossessiveEndingAt(absl::string_view text, size_t at, size_t end) {
  end = std::min(end, text.size());
  for (const absl::string_view ending : kPossessiveEndings) {
    if (at > end || !absl::StartsWith(text.substr(at, end - at), ending)) continue;
    const size_t after = at + ending.size();
    size_t length;
    if (after == end || !u_isalnum(StrictCodePointAt(text, after, &length))) return ending.size();
  }
  return 0;
}

bool IsOptionShaped(absl::string_view word) {
  size_t at = 0;
  while (at < word.size() && at < 2 && word[at] == '-') ++at;
  if (at == 0 || at >= word.size() || !absl::ascii_isalpha(word[at])) return false;
  const size_t value = std::min(word.find('='), word.size());
  const absl::string_view name = word.substr(at, value - at);
  if (name.back() == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return absl::ascii_isalnum(c) || c == '-' || c == '_';
  });
}

bool IsKeptWord(absl::string_view token) {
  const absl::optional<KeptWord> kept = KeptWordIn(token);
  return kept.has_value() && kept->begin == 0 && kept->end == token.size();
}

}  // namespace translating::native_app::mergeddict
