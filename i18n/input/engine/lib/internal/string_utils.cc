#include "i18n/input/engine/lib/internal/string_utils.h"

#include <algorithm>
#include <cstdint>

#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "strings/util.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unicodetext.h"
#include "util/utf8/internal/unilib.h"

namespace i18n_input {
namespace engine {
namespace string_utils {
namespace {

// The character length its lead byte announces.
int StepLength(char lead) {
  const uint8_t high = static_cast<uint8_t>(lead) >> 4;
  if (high < 12) return 1;
  if (high < 14) return 2;
  return high == 14 ? 3 : 4;
}

// One step inside [p, end); with `stop_at_zero` a zero byte inside the
// character also ends it.
const char* StepWithin(const char* p, const char* end, bool stop_at_zero) {
  const char* next = p + std::min<ptrdiff_t>(StepLength(*p), end - p);
  if (stop_at_zero) {
    for (const char* q = p + 1; q < next; ++q) {
      if (*q == '\0') return q;
    }
  }
  return next;
}

UnicodeText Decoded(absl::string_view s) {
  UnicodeText text;
  text.PointToUTF8(s.data(), static_cast<int>(s.size()));
  return text;
}

std::string Encoded(const UnicodeText::const_iterator& it) {
  char buffer[4];
  return std::string(buffer, it.get_utf8(buffer));
}

template <typename Predicate>
bool AllBytes(absl::string_view s, Predicate predicate) {
  return std::all_of(s.begin(), s.end(), [&predicate](char c) {
    return predicate(static_cast<unsigned char>(c));
  });
}

template <typename Piece>
int SplitInto(absl::string_view s, std::vector<Piece>* out) {
  const char* const end = s.data() + s.size();
  int count = 0;
  for (const char* p = s.data(); p < end; ++count) {
    const char* next = StepWithin(p, end, /*stop_at_zero=*/false);
    out->emplace_back(p, next - p);
    p = next;
  }
  return count;
}

}  // namespace

const char* AdvanceOneUTF8Character(const char* p) {
  const char* const announced = p + StepLength(*p);
  for (const char* q = p + 1; q < announced; ++q) {
    if (*q == '\0') return q;
  }
  return announced;
}

const char* AdvanceUTF8Characters(const char* p, int n) {
  for (int i = 0; i < n && *p != '\0'; ++i) p = AdvanceOneUTF8Character(p);
  return p;
}

const char* SafeAdvanceUTF8Characters(const char* p, int n, const char* end) {
  for (int i = 0; i < n && p < end; ++i) {
    p = StepWithin(p, end, /*stop_at_zero=*/false);
  }
  return p;
}

int GetUTF8ByteIndex(absl::string_view s, int n) {
  const char* const end = s.data() + s.size();
  const char* p = s.data();
  for (int i = 0; i < n && p < end && *p != '\0'; ++i) {
    p = StepWithin(p, end, /*stop_at_zero=*/true);
  }
  return static_cast<int>(p - s.data());
}

absl::string_view UTF8Substring(absl::string_view s, int start, int length) {
  if (length == 0) return absl::string_view();
  const char* const end = s.data() + s.size();
  const char* const begin = SafeAdvanceUTF8Characters(s.data(), start, end);
  const int steps =
      length < 0 ? static_cast<int>(std::min<size_t>(s.size(), INT32_MAX))
                 : length;
  const char* const stop = SafeAdvanceUTF8Characters(begin, steps, end);
  return absl::string_view(begin, stop - begin);
}

absl::string_view UTF8Prefix(absl::string_view s, int n) {
  return UTF8Substring(s, 0, n);
}

absl::string_view UTF8Suffix(absl::string_view s, int start) {
  return UTF8Substring(s, start, -1);
}

bool GetUTF8Substring(absl::string_view s, int start, int end,
                      std::string* out) {
  if (start < 0 || start >= end || Decoded(s).size() < end) return false;
  const absl::string_view piece = UTF8Substring(s, start, end - start);
  out->append(piece.data(), piece.size());
  return true;
}

std::string GetUTF8Substring(absl::string_view s, int start, int end) {
  std::string out;
  GetUTF8Substring(s, start, end, &out);
  return out;
}

int SplitToUTF8Chars(absl::string_view s, std::vector<std::string>* out) {
  return SplitInto(s, out);
}

int SplitToUTF8Chars(absl::string_view s, std::vector<absl::string_view>* out) {
  return SplitInto(s, out);
}

int SplitToUnicodePoints(const std::string& s, std::vector<int>* out) {
  out->clear();
  const UnicodeText text = Decoded(s);
  for (const char32_t code_point : text) {
    out->push_back(static_cast<int>(code_point));
  }
  return static_cast<int>(out->size());
}

std::string ReverseUTF8String(absl::string_view s) {
  const UnicodeText text = Decoded(s);
  // Repaired input may decode to more bytes than it had: the result grows
  // as needed.
  std::string reversed;
  reversed.reserve(text.utf8_length());
  for (auto it = text.end(); it != text.begin();) {
    --it;
    reversed += Encoded(it);
  }
  return reversed;
}

std::string GetFirstUTF8Char(const std::string& s) {
  const UnicodeText text = Decoded(s);
  return text.begin() == text.end() ? std::string() : Encoded(text.begin());
}

std::string GetLastUTF8Char(const std::string& s) {
  const UnicodeText text = Decoded(s);
  if (text.begin() == text.end()) return std::string();
  auto last = text.end();
  return Encoded(--last);
}

std::string Char32ToUtf8String(int code_point) {
  UnicodeText text;
  text.push_back(static_cast<char32_t>(code_point));
  return std::string(text.utf8_data(), text.utf8_length());
}

int Utf8StringToChar32(absl::string_view s) {
  const UnicodeText text = Decoded(s);
  return text.begin() == text.end() ? 0 : static_cast<int>(*text.begin());
}

std::string UnicodeStringToUtf8String(absl::string_view s) {
  const std::string digits = VANTRx_StringReplace(
      VANTRx_StringReplace(s, "U+", "", false), "u+", "", false);
  // On a bad character the parser leaves the value of the digits before it.
  uint32_t code_point = 0;
  static_cast<void>(absl::SimpleHexAtoi(digits, &code_point));
  return Char32ToUtf8String(static_cast<int>(code_point));
}

bool ContainNonBmpUnicodes(absl::string_view s) {
  const UnicodeText text = Decoded(s);
  return std::any_of(text.begin(), text.end(),
                     [](char32_t code_point) { return code_point > 0xFFFF; });
}

void AddWordSeparatorTags(const std::string& begin_tag,
                          const std::string& end_tag, std::string* text) {
  *text = begin_tag + *text + end_tag;
}

void StripWordSeparatorTags(const std::string& begin_tag,
                            const std::string& end_tag, std::string* text) {
  const std::string spaced = VANTRx_StringReplace(
      VANTRx_StringReplace(*text, begin_tag, "", true), end_tag, " ", true);
  *text = std::string(absl::StripAsciiWhitespace(spaced));
}

bool IsAllAsciiChar(absl::string_view s) {
  return AllBytes(s, [](unsigned char c) { return c < 0x80; });
}

bool IsAllPunct(absl::string_view s) {
  return AllBytes(s, [](unsigned char c) { return absl::ascii_ispunct(c); });
}

bool IsAllDigit(absl::string_view s) {
  return AllBytes(s, [](unsigned char c) { return absl::ascii_isdigit(c); });
}

bool IsAllAlpha(absl::string_view s) {
  return AllBytes(s, [](unsigned char c) { return absl::ascii_isalpha(c); });
}

bool IsAllAlphaNum(absl::string_view s) {
  return AllBytes(s, [](unsigned char c) { return absl::ascii_isalnum(c); });
}

bool HasDigit(absl::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return absl::ascii_isdigit(static_cast<unsigned char>(c));
  });
}

bool ContainsOnlyAlphaNumOrSpace(absl::string_view s) {
  return !s.empty() && AllBytes(s, [](unsigned char c) {
    return absl::ascii_isalnum(c) || absl::ascii_isspace(c);
  });
}

bool ContainsAlphaNum(absl::string_view s) {
  if (!UniLib::IsStructurallyValid(s)) return false;
  const char* const end = s.data() + s.size();
  for (const char* p = s.data(); p < end;
       p = StepWithin(p, end, /*stop_at_zero=*/false)) {
    if (absl::ascii_isalnum(static_cast<unsigned char>(*p))) return true;
  }
  return false;
}

bool HasChineseChar(absl::string_view s) {
  std::vector<absl::string_view> characters;
  SplitToUTF8Chars(s, &characters);
  return std::any_of(characters.begin(), characters.end(),
                     [](absl::string_view character) {
                       return UnicodeProps::IsUTF8ChineseLetter(character);
                     });
}

bool ContainRepeatedUtf8Characters(absl::string_view s, int n) {
  int run = 0;
  if (run >= n) return true;
  std::vector<absl::string_view> characters;
  SplitToUTF8Chars(s, &characters);
  for (size_t i = 0; i < characters.size(); ++i) {
    run = (i > 0 && characters[i] == characters[i - 1]) ? run + 1 : 1;
    if (run >= n) return true;
  }
  return false;
}

}  // namespace string_utils
}  // namespace engine
}  // namespace i18n_input
