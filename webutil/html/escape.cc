#include "webutil/html/escape.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "strings/string_view_utils.h"
#include "util/utf8/internal/rune.h"
#include "util/utf8/internal/unilib.h"
#include "webutil/html/char_name_trie.h"
#include "webutil/html/entity_mapper.h"

namespace webutil {
namespace html {
namespace {

// ---------------------------------------------------------------- escaping

enum class EscapeForm { kHtml, kPre, kJavaScript };

// Per byte: 0 copied as is, else the index of its replacement in
// kReplacements.
struct Replacement {
  char bytes[8];
  int size;
};
constexpr Replacement kReplacements[] = {
    {"", 0},        {"&quot;", 6},  {"&amp;", 5},    {"&#39;", 5},
    {"&lt;", 4},    {"&gt;", 4},    {" ", 1},        {"\\&quot;", 7},
    {"\\&#39;", 6},
};
enum : uint8_t { kQuot = 1, kAmp, kApos, kLt, kGt, kSpace, kJsQuot, kJsApos };

struct EscapeTable {
  uint8_t replacement[256];
};

constexpr EscapeTable MakeEscapeTable(EscapeForm form) {
  EscapeTable table{};
  const bool js = form == EscapeForm::kJavaScript;
  table.replacement[uint8_t{'"'}] = js ? kJsQuot : kQuot;
  table.replacement[uint8_t{'&'}] = kAmp;
  table.replacement[uint8_t{'\''}] = js ? kJsApos : kApos;
  table.replacement[uint8_t{'<'}] = kLt;
  table.replacement[uint8_t{'>'}] = kGt;
  if (form == EscapeForm::kHtml) {
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
      table.replacement[static_cast<uint8_t>(c)] = kSpace;
    }
  }
  return table;
}

constexpr EscapeTable kEscapeTables[] = {
    MakeEscapeTable(EscapeForm::kHtml), MakeEscapeTable(EscapeForm::kPre),
    MakeEscapeTable(EscapeForm::kJavaScript)};

size_t LongestReplacement(EscapeForm form) {
  return form == EscapeForm::kJavaScript ? 7 : 6;
}

// Escapes src into dst[0, dst_len): converts characters while more than
// the longest replacement of room remains, then writes a NUL. Returns the
// bytes before the NUL.
size_t EscapeHelper(const char* src, size_t len, char* dst, size_t dst_len,
                    EscapeForm form) {
  if (dst_len == 0) return 0;
  const uint8_t* replacement =
      kEscapeTables[static_cast<int>(form)].replacement;
  const size_t longest = LongestReplacement(form);
  char* out = dst;
  const char* const limit = dst + dst_len;
  for (size_t i = 0; i < len && static_cast<size_t>(limit - out) > longest;
       ++i) {
    const uint8_t index = replacement[static_cast<uint8_t>(src[i])];
    if (index == 0) {
      *out++ = src[i];
    } else {
      std::memcpy(out, kReplacements[index].bytes, kReplacements[index].size);
      out += kReplacements[index].size;
    }
  }
  *out = '\0';
  return static_cast<size_t>(out - dst);
}

int EscapeIntoBuffer(const char* src, int len, char* dst, int dst_len,
                     EscapeForm form) {
  if (dst_len <= 0 || dst == nullptr) return 0;
  return static_cast<int>(EscapeHelper(src, len > 0 ? len : 0, dst,
                                       static_cast<size_t>(dst_len), form));
}

// Appends the escaped src to dst with one allocation at most: a first pass
// counts the exact size (cheaper than clearing a worst-case buffer of six
// or seven bytes a character), the second writes into it.
void EscapeAppend(absl::string_view src, std::string* dst, EscapeForm form) {
  const uint8_t* replacement =
      kEscapeTables[static_cast<int>(form)].replacement;
  size_t size = 0;
  for (char c : src) {
    const uint8_t index = replacement[static_cast<uint8_t>(c)];
    size += index == 0 ? 1 : kReplacements[index].size;
  }
  // Replacements are copied as whole 8-byte words: 7 bytes of slack.
  const size_t start = dst->size();
  dst->resize(start + size + 7);
  char* out = &(*dst)[start];
  for (char c : src) {
    const uint8_t index = replacement[static_cast<uint8_t>(c)];
    if (index == 0) {
      *out++ = c;
    } else {
      std::memcpy(out, kReplacements[index].bytes, 8);
      out += kReplacements[index].size;
    }
  }
  dst->resize(start + size);
}

void EscapeAssign(absl::string_view src, std::string* dst, EscapeForm form) {
  dst->clear();
  EscapeAppend(src, dst, form);
}

absl::string_view View(const char* src, int len) {
  return len > 0 ? absl::string_view(src, len) : absl::string_view();
}

char* EscapeAlloc(const char* src, EscapeForm form) {
  const size_t len = std::strlen(src);
  const int size = EscapeStringAllocSize(
      len > static_cast<size_t>(std::numeric_limits<int>::max())
          ? std::numeric_limits<int>::max()
          : static_cast<int>(len));
  char* dst = new char[size];
  EscapeHelper(src, len, dst, static_cast<size_t>(size), form);
  return dst;
}

// ---------------------------------------------------------------- decoding

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  }
  return -1;
}

constexpr int kReplacementCharacter = 0xFFFD;

int ParseDigits(const char* begin, const char* end, const char** after,
                int base) {
  const char* p = begin;
  while (p < end && *p == '0') ++p;
  const char* digits = p;
  while (p < end && DigitValue(*p, base) >= 0) ++p;
  *after = p;
  const ptrdiff_t count = p - digits;
  if (count == 0) return -1;
  if (base == 16) {
    if (count > 8 || (count == 8 && DigitValue(digits[0], 16) > 7)) {
      return kReplacementCharacter;
    }
  } else if (count > 10 || count == 9 ||
             (count == 10 && std::memcmp(digits, "2147483647", 10) > 0)) {
    return kReplacementCharacter;
  }
  uint32_t value = 0;
  for (const char* d = digits; d < p; ++d) {
    value = value * base + DigitValue(*d, base);
  }
  return static_cast<int>(FixUnicodeValue(value));
}

// After "&#" (at least 4 bytes from the "&"): the code point and the end of
// the reference, a final ";" included; -1 when no digits follow.
int ReadNumericReference(const char* amp, const char* end, const char** after) {
  if (end - amp < 4) return -1;
  const bool hex = amp[2] == 'x' || amp[2] == 'X';
  const char* digits = amp + (hex ? 3 : 2);
  const int code = hex ? strto32_base16(digits, end, after)
                       : strto32_base10(digits, end, after);
  if (code < 0) return -1;
  if (*after < end && **after == ';') ++*after;
  return code;
}

void AppendCodePoint(int code, std::string* out) {
  char buf[UTFmax > 4 ? UTFmax : 4];
  const Rune rune = code;
  out->append(buf, runetochar(buf, &rune));
}

// The last complete name the trie walk passed, used when the walk stops
// before a name ending in ";".
struct LastMatch {
  size_t end = 0;  // bytes from the "&" through the name; 0 when none
  absl::string_view text;
};

bool LastAccept(bool in_attribute, absl::string_view reference,
                const LastMatch& match, absl::string_view* rest,
                std::string* out) {
  if (in_attribute && match.end < reference.size()) {
    const char next = reference[match.end];
    if (next == '=' || absl::ascii_isalnum(static_cast<unsigned char>(next))) {
      return false;
    }
  }
  out->append(match.text.data(), match.text.size());
  *rest = reference.substr(match.end);
  return true;
}

// Decodes the reference at the "&" that starts *rest. On failure *rest is
// left just after the "&" and nothing is appended.
bool UnescapeCharInternal(bool in_attribute, absl::string_view* rest,
                          std::string* out) {
  const absl::string_view reference = *rest;
  rest->remove_prefix(1);
  const char* const end = reference.data() + reference.size();
  if (reference.size() >= 2 && reference[1] == '#') {
    const char* after;
    const int code = ReadNumericReference(reference.data(), end, &after);
    if (code < 0) return false;
    AppendCodePoint(code, out);
    *rest = absl::string_view(after, end - after);
    return true;
  }
  CharNameTrie trie;
  LastMatch match;
  for (size_t i = 1; i < reference.size(); ++i) {
    const CharNameTrie::State state = trie.Advance(reference[i]);
    if (state == CharNameTrie::kReject) break;
    if (state == CharNameTrie::kAccept) {
      const absl::string_view text = trie.GetText();
      if (reference[i] == ';') {
        out->append(text.data(), text.size());
        *rest = reference.substr(i + 1);
        return true;
      }
      match.end = i + 1;
      match.text = text;
    }
  }
  if (match.end == 0) return false;
  return LastAccept(in_attribute, reference, match, rest, out);
}

std::string Html5Unescape(absl::string_view text, bool in_attribute) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t amp = text.find('&');
    if (amp == absl::string_view::npos) {
      out.append(text.data(), text.size());
      break;
    }
    out.append(text.data(), amp);
    text.remove_prefix(amp);
    if (!UnescapeCharInternal(in_attribute, &text, &out)) out.push_back('&');
  }
  return out;
}

}  // namespace

int EscapeString(const char* src, int len, char* dst, int dst_len) {
  return EscapeIntoBuffer(src, len, dst, dst_len, EscapeForm::kHtml);
}
void EscapeString(const char* src, int len, std::string* dst) {
  EscapeAssign(View(src, len), dst, EscapeForm::kHtml);
}
void EscapeString(absl::string_view src, std::string* dst) {
  EscapeAssign(src, dst, EscapeForm::kHtml);
}
std::string EscapeString(absl::string_view src) {
  std::string dst;
  EscapeAppend(src, &dst, EscapeForm::kHtml);
  return dst;
}
void EscapeStringAndAppend(absl::string_view src, std::string* dst) {
  EscapeAppend(src, dst, EscapeForm::kHtml);
}

int EscapeStringForPRE(const char* src, int len, char* dst, int dst_len) {
  return EscapeIntoBuffer(src, len, dst, dst_len, EscapeForm::kPre);
}
void EscapeStringForPRE(const char* src, int len, std::string* dst) {
  EscapeAssign(View(src, len), dst, EscapeForm::kPre);
}
void EscapeStringForPRE(absl::string_view src, std::string* dst) {
  EscapeAssign(src, dst, EscapeForm::kPre);
}
std::string EscapeStringForPRE(absl::string_view src) {
  std::string dst;
  EscapeAppend(src, &dst, EscapeForm::kPre);
  return dst;
}
void EscapeStringForPREAndAppend(absl::string_view src, std::string* dst) {
  EscapeAppend(src, dst, EscapeForm::kPre);
}

int EscapeStringForJavaScript(const char* src, int len, char* dst,
                              int dst_len) {
  return EscapeIntoBuffer(src, len, dst, dst_len, EscapeForm::kJavaScript);
}
void EscapeStringForJavaScript(const char* src, int len, std::string* dst) {
  EscapeAssign(View(src, len), dst, EscapeForm::kJavaScript);
}
void EscapeStringForJavaScript(absl::string_view src, std::string* dst) {
  EscapeAssign(src, dst, EscapeForm::kJavaScript);
}
std::string EscapeStringForJavaScript(absl::string_view src) {
  std::string dst;
  EscapeAppend(src, &dst, EscapeForm::kJavaScript);
  return dst;
}

char* EscapeStringAlloc(const char* src) {
  return EscapeAlloc(src, EscapeForm::kHtml);
}
char* EscapeStringAllocForPRE(const char* src) {
  return EscapeAlloc(src, EscapeForm::kPre);
}

int EscapeStringAllocSize(int n) {
  if (n < 0) return 1;
  if (n >= 357913942) return 2147483647;
  return 6 * n + 1;
}

bool ShouldEscapeString(absl::string_view text) {
  return text.find_first_of("<>&\"'") != absl::string_view::npos;
}

int strto32_base16(const char* begin, const char* end, const char** after) {
  return ParseDigits(begin, end, after, 16);
}
int strto32_base10(const char* begin, const char* end, const char** after) {
  return ParseDigits(begin, end, after, 10);
}

int ReadEntity(const char* text, int len, int* consumed) {
  if (len <= 0 || text[0] != '&') {
    *consumed = 0;
    return -1;
  }
  *consumed = 1;
  if (len == 1) return -1;
  const char* const end = text + len;
  if (text[1] == '#') {
    const char* after;
    const int code = ReadNumericReference(text, end, &after);
    if (code < 0) return -1;
    *consumed = static_cast<int>(after - text);
    return code;
  }
  const char* name_end = text + 1;
  while (name_end < end &&
         absl::ascii_isalnum(static_cast<unsigned char>(*name_end))) {
    ++name_end;
  }
  const int code =
      internal::LookupEntity(text + 1, static_cast<int>(name_end - text - 1));
  if (code < 0) return -1;
  const bool semicolon = name_end < end && *name_end == ';';
  // Latin-1 names are often written without their ";".
  if (code >= 256 && !semicolon) return -1;
  *consumed = static_cast<int>(name_end - text) + (semicolon ? 1 : 0);
  return code;
}

// Decodes at most one reference: with len or dst_len 0 nothing happens
// (both outputs 0); a recognised reference is written as UTF-8 when it
// fits (else both outputs 0); any other first byte is copied (both 1).
void UnescapeChar(const char* text, int len, int* consumed, char* dst,
                  int dst_len, int* written) {
  *consumed = 0;
  *written = 0;
  if (len <= 0 || dst_len <= 0) return;
  int span;
  const int code = ReadEntity(text, len, &span);
  if (code >= 0) {
    char buf[UTFmax > 4 ? UTFmax : 4];
    const Rune rune = code;
    const int size = runetochar(buf, &rune);
    if (size > dst_len) return;
    std::memcpy(dst, buf, size);
    *consumed = span;
    *written = size;
    return;
  }
  dst[0] = text[0];
  *consumed = 1;
  *written = 1;
}

void UnescapeString(const char* text, int len, std::string* out) {
  if (len <= 0) {
    out->clear();
    return;
  }
  out->resize(static_cast<size_t>(len) + 4);
  char* const dst = &(*out)[0];
  const int room = len + 4;
  int written = 0;
  int pos = 0;
  while (pos < len) {
    const void* amp = std::memchr(text + pos, '&', len - pos);
    const int plain =
        amp == nullptr ? len - pos
                       : static_cast<int>(static_cast<const char*>(amp) -
                                          (text + pos));
    if (plain > room - written) {
      const int fit = UniLib::CompleteCharLength(text + pos, room - written);
      std::memcpy(dst + written, text + pos, fit);
      written += fit;
      break;
    }
    std::memcpy(dst + written, text + pos, plain);
    written += plain;
    pos += plain;
    if (pos == len) break;
    int consumed, produced;
    UnescapeChar(text + pos, len - pos, &consumed, dst + written,
                 room - written, &produced);
    if (produced == 0) break;
    pos += consumed;
    written += produced;
  }
  out->resize(written);
}

void UnescapeString(absl::string_view text, std::string* out) {
  // Views longer than an int are decoded in the part an int spans.
  const size_t len = std::min<size_t>(
      text.size(), static_cast<size_t>(std::numeric_limits<int>::max() - 4));
  UnescapeString(text.data(), static_cast<int>(len), out);
}

std::string UnescapeString(absl::string_view text) {
  std::string out;
  UnescapeString(text, &out);
  return out;
}

std::string UnescapeData(absl::string_view text) {
  return Html5Unescape(text, /*in_attribute=*/false);
}

std::string UnescapeAttribute(absl::string_view text) {
  return Html5Unescape(text, /*in_attribute=*/true);
}

bool UnescapeDataChar(absl::string_view* rest, std::string* out) {
  if (rest->empty()) return false;
  if ((*rest)[0] != '&') {
    out->push_back((*rest)[0]);
    rest->remove_prefix(1);
    return false;
  }
  if (UnescapeCharInternal(/*in_attribute=*/false, rest, out)) return true;
  out->push_back('&');
  return false;
}

bool LookupCharName(absl::string_view name, absl::string_view* text) {
  CharNameTrie trie;
  for (char c : name) {
    if (trie.Advance(c) == CharNameTrie::kReject) return false;
  }
  if (trie.Advance(';') != CharNameTrie::kAccept) return false;
  *text = trie.GetText();
  return true;
}

bool AttrIncludesKeyword(absl::string_view value, absl::string_view keyword) {
  for (absl::string_view piece : absl::StrSplit(value, ',')) {
    VANTRx_strings::RemoveWhitespaceContext(&piece);
    if (absl::EqualsIgnoreCase(piece, keyword)) return true;
  }
  return false;
}

}  // namespace html
}  // namespace webutil
