#include "util/utf8/internal/unicodeproperty.h"

#include <cstdint>

#include "absl/log/check.h"
#include "absl/strings/escaping.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/rune.h"
#include "util/utf8/internal/unilib.h"

namespace {

const uint8_t* Bytes(const char* p) {
  return reinterpret_cast<const uint8_t*>(p);
}

// The character at s[*i] (U+FFFD for one maximal ill-formed subpart);
// advances *i past it.
UChar32 Next(const char* s, int32_t* i, int32_t len) {
  UChar32 c;
  U8_NEXT_OR_FFFD(Bytes(s), *i, len, c);
  return c;
}

UnicodeText::const_iterator Advance(UnicodeText::const_iterator it,
                                    const char* to) {
  while (it.utf8_data() < to) ++it;
  return it;
}

bool IsScalarValue(int c) {
  return c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

// UnicodeProperty.

bool UnicodeProperty::HoldsFor(UnicodeText::const_iterator it) const {
  return HoldsFor(static_cast<int>(*it));
}

bool UnicodeProperty::HoldsFor(UnicodeText::const_reverse_iterator it) const {
  return HoldsFor(static_cast<int>(*it));
}

bool UnicodeProperty::HoldsFor(absl::string_view text) const {
  if (text.empty()) return false;
  int32_t i = 0;
  return HoldsFor(Next(text.data(), &i, text.size()));
}

int UnicodeProperty::Span(const char* p, int len) const {
  int32_t i = 0;
  while (i < len) {
    int32_t next = i;
    if (!HoldsFor(Next(p, &next, len))) break;
    i = next;
  }
  return i;
}

UnicodeText::const_iterator UnicodeProperty::Span(
    UnicodeText::const_iterator first, UnicodeText::const_iterator last) const {
  while (first != last && HoldsFor(first)) ++first;
  return first;
}

int UnicodeProperty::BackSpan(const char* p, int len) const {
  int32_t i = len;
  while (i > 0) {
    int32_t previous = i;
    UChar32 c;
    U8_PREV_OR_FFFD(Bytes(p), 0, previous, c);
    if (!HoldsFor(c)) break;
    i = previous;
  }
  return len - i;
}

int UnicodeProperty::SpanNot(const char* p, int len) const {
  int32_t i = 0;
  while (i < len) {
    int32_t next = i;
    if (HoldsFor(Next(p, &next, len))) break;
    i = next;
  }
  return i;
}

UnicodeText::const_iterator UnicodeProperty::SpanNot(
    UnicodeText::const_iterator first, UnicodeText::const_iterator last) const {
  while (first != last && !HoldsFor(first)) ++first;
  return first;
}

int UnicodeProperty::Count(absl::string_view text) const {
  int count = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
    count += HoldsFor(Next(text.data(), &i, text.size()));
  }
  return count;
}

// UTF8StateTableProperty --------------------------------------------------

UTF8StateTableProperty::UTF8StateTableProperty(
    const UTF8StateMachineObj* property_machine,
    const UTF8StateMachineObj* scan_machine,
    const UTF8StateMachineObj* scan_not_machine)
    : property_(property_machine),
      scan_(scan_machine),
      scan_not_(scan_not_machine) {}

UTF8StateTableProperty::UTF8StateTableProperty(
    const UTF8StateMachineObj_2* property_machine,
    const UTF8StateMachineObj_2* scan_machine,
    const UTF8StateMachineObj_2* scan_not_machine)
    : property_2_(property_machine),
      scan_2_(scan_machine),
      scan_not_2_(scan_not_machine) {}

bool UTF8StateTableProperty::HasGenericProperty(absl::string_view text) const {
  return property_ != nullptr
             ? UTF8HasGenericProperty(*property_, text)
             : UTF8HasGenericPropertyTwoByte(*property_2_, text);
}

int UTF8StateTableProperty::GenericScan(absl::string_view text) const {
  int consumed;
  if (scan_ != nullptr) {
    UTF8GenericScan(*scan_, text, &consumed);
  } else {
    UTF8GenericScanTwoByte(*scan_2_, text, &consumed);
  }
  return consumed;
}

int UTF8StateTableProperty::GenericScanNot(absl::string_view text) const {
  int consumed;
  if (scan_not_ != nullptr) {
    UTF8GenericScan(*scan_not_, text, &consumed);
  } else {
    UTF8GenericScanTwoByte(*scan_not_2_, text, &consumed);
  }
  return consumed;
}

bool UTF8StateTableProperty::HoldsFor(int code_point) const {
  char buf[UTFmax];
  Rune r = code_point;
  return HasGenericProperty(absl::string_view(buf, runetochar(buf, &r)));
}

bool UTF8StateTableProperty::HoldsFor(UnicodeText::const_iterator it) const {
  return HasGenericProperty(
      absl::string_view(it.utf8_data(), it.utf8_length()));
}

bool UTF8StateTableProperty::HoldsFor(absl::string_view text) const {
  return HasGenericProperty(text);
}

int UTF8StateTableProperty::Span(const char* p, int len) const {
  return GenericScan(absl::string_view(p, len));
}

UnicodeText::const_iterator UTF8StateTableProperty::Span(
    UnicodeText::const_iterator first, UnicodeText::const_iterator last) const {
  const char* p = first.utf8_data();
  return Advance(first, p + Span(p, last.utf8_data() - p));
}

int UTF8StateTableProperty::SpanNot(const char* p, int len) const {
  if (scan_not_ == nullptr && scan_not_2_ == nullptr) {
    return UnicodeProperty::SpanNot(p, len);
  }
  return GenericScanNot(absl::string_view(p, len));
}

UnicodeText::const_iterator UTF8StateTableProperty::SpanNot(
    UnicodeText::const_iterator first, UnicodeText::const_iterator last) const {
  if (scan_not_ == nullptr && scan_not_2_ == nullptr) {
    return UnicodeProperty::SpanNot(first, last);
  }
  const char* p = first.utf8_data();
  return Advance(first, p + SpanNot(p, last.utf8_data() - p));
}

// EnumeratedUnicodeProperty.

EnumeratedUnicodeProperty::EnumeratedUnicodeProperty() {
  pages_.reserve(10);
  pages_.emplace_back();
  pages_[0].fill(0);
}

EnumeratedUnicodeProperty::EnumeratedUnicodeProperty(const int* code_points,
                                                     int count)
    : EnumeratedUnicodeProperty() {
  for (int i = 0; i < count; ++i) AddOneChar(code_points[i]);
}

EnumeratedUnicodeProperty::EnumeratedUnicodeProperty(
    absl::string_view codepoints)
    : EnumeratedUnicodeProperty() {
  CHECK(UniLib::IsStructurallyValid(codepoints));
  for (size_t i = 0; i < codepoints.size();) {
    const uint8_t lead = codepoints[i];
    const int len = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    AddOneUtf8Char(codepoints.data() + i, len);
    i += len;
  }
}

void EnumeratedUnicodeProperty::AddOneChar(int code_point) {
  const bool is_error = !IsScalarValue(code_point);
  CHECK(!is_error);
  char buf[UTFmax];
  Rune r = code_point;
  AddOneUtf8Char(buf, runetochar(buf, &r));
}

void EnumeratedUnicodeProperty::AddOneUtf8Char(const char* p, int len) {
  size_t page = 0;
  for (int i = 0; i < len; ++i) {
    const uint8_t b = p[i];
    const int m = pages_[page][b];
    if (m > 0) {
      CHECK(i < len - 1) << ": " << len << "-byte UTF-8 sequence ("
                         << absl::CHexEscape(absl::string_view(p, len))
                         << ") is prefix of previously-seen UTF-8 sequence(s)";
      page = m;
      continue;
    }
    if (i == len - 1) {
      pages_[page][b] = -1;
      return;
    }
    CHECK(m == 0) << ": UTF-8 sequence is extension of previously-seen "
                  << i + 1 << "-byte UTF-8 sequence ("
                  << absl::CHexEscape(absl::string_view(p, i + 1)) << ")";
    CHECK_LT(pages_.size(), 0x8000u) << "too many trie pages";
    pages_.emplace_back();
    pages_.back().fill(0);
    pages_[page][b] = pages_.size() - 1;
    page = pages_.size() - 1;
  }
}

bool EnumeratedUnicodeProperty::HoldsForInternal(const char* p) const {
  size_t page = 0;
  for (int i = 0; i < UTFmax; ++i) {
    const int m = pages_[page][static_cast<uint8_t>(p[i])];
    if (m == 0) return false;
    if (m < 0) return true;
    page = m;
  }
  return false;
}

bool EnumeratedUnicodeProperty::HoldsFor(int code_point) const {
  if (!IsScalarValue(code_point)) return false;
  char buf[UTFmax];
  Rune r = code_point;
  runetochar(buf, &r);
  return HoldsForInternal(buf);
}

bool EnumeratedUnicodeProperty::HoldsFor(absl::string_view text) const {
  if (text.empty() || !UniLib::IsStructurallyValid(text)) return false;
  return HoldsForInternal(text.data());
}

// UnionProperty.

int UnionProperty::Span(const char* p, int len) const {
  int pos = 0;
  for (;;) {
    const int a = first_->Span(p + pos, len - pos);
    const int b = second_->Span(p + pos + a, len - pos - a);
    if (a == 0 && b == 0) return pos;
    pos += a + b;
  }
}

int UnionProperty::BackSpan(const char* p, int len) const {
  int n = len;
  for (;;) {
    const int a = first_->BackSpan(p, n);
    n -= a;
    const int b = second_->BackSpan(p, n);
    n -= b;
    if (a == 0 && b == 0) return len - n;
  }
}

int UnionProperty::SpanNot(const char* p, int len) const {
  return second_->SpanNot(p, first_->SpanNot(p, len));
}
