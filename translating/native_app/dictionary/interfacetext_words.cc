// The code points and words of a text as every part of the interface pass
// reads them: UTF-8 a code point at a time, Unicode's blanks, the bounds of
// words, a word's core and its shape.
#include "translating/native_app/dictionary/interfacetext_internal.h"

#include <algorithm>

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace interface_text {

UChar32 CodePointAt(absl::string_view text, size_t at, size_t* length) {
  const int32_t end =
      static_cast<int32_t>(std::min<size_t>(text.size() - at, 4));
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(text.data() + at, i, end, c);
  *length = c < 0 ? 1 : static_cast<size_t>(i);
  return c;
}

UChar32 CodePointBefore(absl::string_view text, size_t end) {
  if (end == 0) return -1;
  size_t begin = end - 1;
  while (begin > 0 && end - begin < 4 &&
         (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) {
    --begin;
  }
  size_t length;
  const UChar32 c = CodePointAt(text, begin, &length);
  return begin + length == end ? c : -1;
}

bool IsLetterOrDigitAt(absl::string_view text, size_t at) {
  if (at >= text.size()) return false;
  if (static_cast<unsigned char>(text[at]) < 0x80) return absl::ascii_isalnum(text[at]);
  size_t length;
  const UChar32 c = CodePointAt(text, at, &length);
  return c >= 0 && u_isalnum(c);
}

bool HoldsLetterOrDigit(absl::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      if (absl::ascii_isalnum(text[at])) return true;
      ++at;
      continue;
    }
    size_t length;
    const UChar32 c = CodePointAt(text, at, &length);
    if (c >= 0 && u_isalnum(c)) return true;
    at += length;
  }
  return false;
}

// The length of the blank at `at` (a space, tab or line break, or a space
// of Unicode's: "2\u00A0dogs" is two words), or 0.
size_t BlankLength(absl::string_view text, size_t at) {
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return IsBlank(static_cast<char>(byte)) ? 1 : 0;
  size_t length;
  const UChar32 c = CodePointAt(text, at, &length);
  return c >= 0 && u_isUWhiteSpace(c) ? length : 0;
}

size_t WordEnd(absl::string_view text, size_t at, size_t end) {
  while (at < end && BlankLength(text, at) == 0) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
    } else {
      size_t length;
      CodePointAt(text, at, &length);
      at += length;
    }
  }
  return at;
}

size_t WordBegin(absl::string_view text, size_t begin, size_t end) {
  while (end > begin) {
    if (static_cast<unsigned char>(text[end - 1]) < 0x80) {
      if (IsBlank(text[end - 1])) break;
      --end;
      continue;
    }
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (BlankLength(text, start) == end - start) break;
    end = start;
  }
  return end;
}

size_t BlanksEnd(absl::string_view text, size_t at, size_t end) {
  while (at < end) {
    const size_t length = BlankLength(text, at);
    if (length == 0) break;
    at += length;
  }
  return std::min(at, end);
}

CoreShape ShapeOf(absl::string_view core) {
  CoreShape shape;
  bool previous_alnum = false;
  bool after_joining_underscore = false;
  for (size_t at = 0; at < core.size();) {
    UChar32 c = static_cast<unsigned char>(core[at]);
    size_t length = 1;
    if (c >= 0x80) c = CodePointAt(core, at, &length);
    bool alnum;
    bool digit;
    bool upper;
    if (c < 0x80) {
      alnum = c >= 0 && absl::ascii_isalnum(static_cast<char>(c));
      digit = c >= '0' && c <= '9';
      upper = c >= 'A' && c <= 'Z';
    } else {
      alnum = c >= 0 && u_isalnum(c);
      digit = alnum && u_isdigit(c);
      upper = alnum && (u_isUUppercase(c) || u_istitle(c));
    }
    if (after_joining_underscore) {
      shape.lower_after_underscore = alnum && !digit && !upper;
      after_joining_underscore = false;
    }
    if (c == '_') {
      ++shape.underscores;
      if (previous_alnum && IsLetterOrDigitAt(core, at + 1)) {
        shape.joined_underscore = true;
        after_joining_underscore = true;
      }
    }
    if (digit) shape.has_digit = true;
    if (alnum && !digit) {
      if (!shape.has_letter) shape.first_upper = upper;
      shape.has_letter = true;
      if (upper) ++shape.upper_letters;
      if (!upper) ++shape.lower_letters;
    }
    if (c == '.' && at >= 2 && IsLetterOrDigitAt(core, at - 1) &&
        IsLetterOrDigitAt(core, at - 2) && IsLetterOrDigitAt(core, at + 1) &&
        IsLetterOrDigitAt(core, at + 2)) {
      shape.joined_dot = true;
    }
    previous_alnum = alnum;
    at += length;
  }
  return shape;
}

absl::string_view WordCore(absl::string_view word) {
  size_t begin = 0;
  while (begin < word.size() && !IsLetterOrDigitAt(word, begin) &&
         static_cast<unsigned char>(word[begin]) < 0x80) {
    ++begin;
  }
  size_t end = word.size();
  while (end > begin && static_cast<unsigned char>(word[end - 1]) < 0x80 &&
         !absl::ascii_isalnum(word[end - 1])) {
    --end;
  }
  return word.substr(begin, end - begin);
}

}  // namespace interface_text

}  // namespace translating::native_app::mergeddict
