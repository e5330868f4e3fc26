#include "i18n/utf8/strutil.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

// Length of the character at p from its lead byte, cut off at len.
int CharLength(const char* p, int len) {
  return std::min(UTF8LeadByteLength(*p), len);
}

absl::string_view FirstChar(const char* p, int len) {
  if (len <= 0) return absl::string_view();
  return absl::string_view(p, CharLength(p, len));
}

absl::string_view EndOf(absl::string_view text) {
  return absl::string_view(text.data() + text.size(), 0);
}

// Copies `text` to dest without white space; returns the bytes written.
int StripWhitespace(absl::string_view text, char* dest) {
  const char* src = text.data();
  CHECK(src != dest);
  const int len = text.size();
  if (!UniLib::IsStructurallyValid(text)) {
    LOG(ERROR) << " Not Structurally Valid: " << text;
    UniLib::CoerceToStructurallyValid(src, len, ' ', dest, len);
    src = dest;
  }
  const UnicodeProperty& whitespace = UnicodeProps::Whitespace();
  int out = 0;
  int pos = 0;
  while (pos < len) {
    pos += whitespace.Span(src + pos, len - pos);
    const int word = whitespace.SpanNot(src + pos, len - pos);
    memmove(dest + out, src + pos, word);
    out += word;
    pos += word;
  }
  dest[out] = '\0';
  return out;
}

}  // namespace

void UTF8StringUtils::AdvanceOneChar(const char** p, int* len) {
  if (*len <= 0) return;
  int32_t i = 0;
  UChar32 c;
  U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(*p), i, *len, c);
  (void)c;
  *p += i;
  *len -= i;
}

bool UTF8StringUtils::IsFirstCharChinese(const char* p, int len) {
  return UnicodeProps::IsUTF8ChineseLetter(FirstChar(p, len));
}

bool UTF8StringUtils::IsFirstCharJapanese(const char* p, int len) {
  return UnicodeProps::IsUTF8JapaneseLetter(FirstChar(p, len));
}

bool UTF8StringUtils::IsFirstCharKorean(const char* p, int len) {
  return UnicodeProps::IsUTF8KoreanLetter(FirstChar(p, len));
}

void UTF8StringUtils::StripUTF8Whitespace(absl::string_view text, char* dest) {
  StripWhitespace(text, dest);
}

std::string UTF8StringUtils::StripUTF8Whitespace(absl::string_view text) {
  std::string out(text.size() + 1, '\0');
  // Cut at the length written, not at the first NUL: the text may hold NULs.
  out.resize(StripWhitespace(text, &out[0]));
  return out;
}

std::string UTF8StringUtils::TrimUTF8Whitespace(const char* p, int len) {
  return TrimPropertySequences(absl::string_view(p, len),
                               UnicodeProps::Whitespace());
}

std::string UTF8StringUtils::TrimUTF8Whitespace(absl::string_view text) {
  return TrimPropertySequences(text, UnicodeProps::Whitespace());
}

std::string UTF8StringUtils::TrimPropertySequences(
    absl::string_view text, const UnicodeProperty& property) {
  if (UniLib::IsStructurallyValid(text)) {
    return std::string(TrimPropertySequencesFast(text, property));
  }
  LOG(ERROR) << " Not Structurally Valid: " << text;
  const std::string copy =
      UniLib::CoerceToStructurallyValid(text.data(), text.size(), ' ');
  return std::string(TrimPropertySequencesFast(copy, property));
}

absl::string_view UTF8StringUtils::TrimPropertySequencesFast(
    absl::string_view text, const UnicodeProperty& property) {
  const int leading = property.Span(text.data(), text.size());
  absl::string_view rest = text.substr(leading);
  if (rest.empty()) return rest;
  rest.remove_suffix(property.BackSpan(rest.data(), rest.size()));
  return rest;
}

void UTF8StringUtils::RemoveExtraUTF8Whitespace(std::string* s) {
  CHECK(s);
  if (s->empty()) return;
  if (!UniLib::IsStructurallyValid(*s)) {
    LOG(ERROR) << " Not Structurally Valid: " << *s;
    UniLib::CoerceToStructurallyValid(s, ' ');
  }
  const UnicodeProperty& whitespace = UnicodeProps::Whitespace();
  char* p = &(*s)[0];
  const int len = s->size();
  int pos = whitespace.Span(p, len);
  int out = 0;
  while (pos < len) {
    const int word = whitespace.SpanNot(p + pos, len - pos);
    // Every word after the first follows a skipped run, so out < pos.
    if (out > 0) p[out++] = ' ';
    memmove(p + out, p + pos, word);
    out += word;
    pos += word;
    pos += whitespace.Span(p + pos, len - pos);
  }
  s->resize(out);
}

int UTF8StringUtils::CommonUTF8PrefixLength(absl::string_view a,
                                            absl::string_view b) {
  int count = 0;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const int a_len = CharLength(a.data() + i, a.size() - i);
    const int b_len = CharLength(b.data() + j, b.size() - j);
    if (a_len != b_len || memcmp(a.data() + i, b.data() + j, a_len) != 0) {
      break;
    }
    ++count;
    i += a_len;
    j += b_len;
  }
  return count;
}

std::string UTF8StringUtils::ReplacePropertySequences(
    absl::string_view text, const UnicodeProperty& property,
    absl::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  const int len = text.size();
  int pos = 0;
  while (pos < len) {
    const int run = property.Span(p + pos, len - pos);
    if (run > 0) out.append(replacement.data(), replacement.size());
    pos += run;
    int other = property.SpanNot(p + pos, len - pos);
    // Ill-formed bytes stop both state-table spans: copy one and go on.
    if (run == 0 && other == 0) other = 1;
    out.append(p + pos, other);
    pos += other;
  }
  return out;
}

// Delimiters.

absl::string_view UTF8StringUtils::UnicodePropertyDelimiter::Find(
    absl::string_view text, size_t pos) const {
  pos = std::min(pos, text.size());
  const char* p = text.data() + pos;
  const int len = text.size() - pos;
  const int skipped = property_->SpanNot(p, len);
  if (skipped == len) return EndOf(text);
  const int run = property_->Span(p + skipped, len - skipped);
  if (skipped == 0 && run == 0) {
    if (UniLib::IsStructurallyValid(text)) {
      LOG(ERROR) << "Structurally Valid: '" << text << "'";
      LOG(ERROR) << "But we can find neither matching nor non-matching text "
                    "at position "
                 << pos << ", which should never happen.";
    } else {
      LOG(ERROR) << "Not Structurally Valid: '" << text
                 << "' Failure at position " << pos;
    }
    return EndOf(text);
  }
  return absl::string_view(p + skipped, run);
}

UTF8StringUtils::UTF8WhitespaceDelimiter::UTF8WhitespaceDelimiter()
    : UnicodePropertyDelimiter(UnicodeProps::Whitespace()) {}

absl::string_view UTF8StringUtils::AnyOfUTF8Delimiter::Find(
    absl::string_view text, size_t pos) const {
  for (pos = std::min(pos, text.size()); pos < text.size();) {
    const int n = CharLength(text.data() + pos, text.size() - pos);
    if (delimiters_.find(text.data() + pos, 0, n) != std::string::npos) {
      return text.substr(pos, n);
    }
    pos += n;
  }
  return EndOf(text);
}

UTF8StringUtils::FixedUTF8Length::FixedUTF8Length(int length)
    : length_(length) {
  CHECK(0 < length);
}

absl::string_view UTF8StringUtils::FixedUTF8Length::Find(absl::string_view text,
                                                         size_t pos) const {
  pos = std::min(pos, text.size());
  const char* p = text.data() + pos;
  int len = text.size() - pos;
  if (len < length_) return EndOf(text);
  for (int i = 0; i < length_ && len > 0; ++i) AdvanceOneChar(&p, &len);
  return absl::string_view(p, 0);
}
