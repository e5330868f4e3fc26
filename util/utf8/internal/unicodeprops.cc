#include "util/utf8/internal/unicodeprops.h"

#include "i18n/icu/codepoints.h"
#include "i18n/icu/errorcode.h"
#include "unicode/uscript.h"
#include "util/utf8/internal/utf8statetables.h"

#define CLASS_ACCESSOR(Name, prop, scan, scan_not)        \
  const UTF8StateTableProperty& UnicodeProps::Name() {    \
    static const UTF8StateTableProperty* const property = \
        new UTF8StateTableProperty(prop, scan, scan_not); \
    return *property;                                     \
  }

CLASS_ACCESSOR(Whitespace, &utf8propwhitespace_obj, &utf8scanwhitespace_obj,
               &utf8scannotwhitespace_obj)
CLASS_ACCESSOR(HorizWhitespace, &utf8prophorizwhitespace_obj,
               &utf8scanhorizwhitespace_obj, &utf8scannothorizwhitespace_obj)
CLASS_ACCESSOR(CJKLetter, &utf8propcjk_obj, &utf8scancjk_obj,
               &utf8scannotcjk_obj)
CLASS_ACCESSOR(ChineseLetter, &utf8propchinese_obj, &utf8scanchinese_obj,
               &utf8scannotchinese_obj)
CLASS_ACCESSOR(JapaneseLetter, &utf8propjapanese_obj, &utf8scanjapanese_obj,
               &utf8scannotjapanese_obj)
CLASS_ACCESSOR(KoreanLetter, &utf8propkorean_obj, &utf8scankorean_obj,
               &utf8scannotkorean_obj)
CLASS_ACCESSOR(KoreanSyllable, &utf8propkoreansyllable_obj,
               &utf8scankoreansyllable_obj, &utf8scannotkoreansyllable_obj)
CLASS_ACCESSOR(ThaiLetter, &utf8propthai_obj, &utf8scanthai_obj,
               static_cast<const UTF8StateMachineObj*>(nullptr))
CLASS_ACCESSOR(Letter, &utf8propletter_obj, &utf8scanletter_obj,
               &utf8scannotletter_obj)
CLASS_ACCESSOR(Upper, &utf8propupper_obj, &utf8scanupper_obj,
               static_cast<const UTF8StateMachineObj*>(nullptr))
CLASS_ACCESSOR(Title, &utf8proptitle_obj, &utf8scantitle_obj,
               static_cast<const UTF8StateMachineObj*>(nullptr))
CLASS_ACCESSOR(Lower, &utf8proplower_obj, &utf8scanlower_obj,
               static_cast<const UTF8StateMachineObj*>(nullptr))

#undef CLASS_ACCESSOR

namespace {

// The first character of the text at p, its length taken from the lead
// byte.
absl::string_view FirstChar(const char* p) {
  return absl::string_view(p, UTF8LeadByteLength(*p));
}

}  // namespace

// White space.

bool UnicodeProps::IsWhitespace(int code_point) {
  return code_point == ' ' || Whitespace().HoldsFor(code_point);
}

bool UnicodeProps::IsUTF8Whitespace(const char* p) {
  return *p == ' ' || Whitespace().HasGenericProperty(FirstChar(p));
}

bool UnicodeProps::IsUTF8Whitespace(absl::string_view text) {
  return !text.empty() &&
         (text[0] == ' ' || Whitespace().HasGenericProperty(text));
}

int UnicodeProps::SpanUTF8Whitespace(const char* p, int len) {
  return Whitespace().Span(p, len);
}

int UnicodeProps::SpanUTF8Whitespace(absl::string_view text) {
  return Whitespace().Span(text.data(), text.size());
}

int UnicodeProps::SpanUTF8NotWhitespace(const char* p, int len) {
  return Whitespace().SpanNot(p, len);
}

int UnicodeProps::SpanUTF8NotWhitespace(absl::string_view text) {
  return Whitespace().SpanNot(text.data(), text.size());
}

// The plain classes: the code-point and text tests are the property's
// HoldsFor, the spans its Span and SpanNot.

#define CLASS_TESTS(Class)                                   \
  bool UnicodeProps::Is##Class(int code_point) {             \
    return Class().HoldsFor(code_point);                     \
  }                                                          \
  bool UnicodeProps::IsUTF8##Class(absl::string_view text) { \
    return Class().HoldsFor(text);                           \
  }
#define CLASS_SPANS(Class)                                    \
  int UnicodeProps::SpanUTF8##Class(const char* p, int len) { \
    return Class().Span(p, len);                              \
  }                                                           \
  int UnicodeProps::SpanUTF8##Class(absl::string_view text) { \
    return Class().Span(text.data(), text.size());            \
  }
#define CLASS_NOT_SPAN(Class)                                    \
  int UnicodeProps::SpanUTF8Not##Class(const char* p, int len) { \
    return Class().SpanNot(p, len);                              \
  }
#define CLASS_POINTER_TEST(Class)                    \
  bool UnicodeProps::IsUTF8##Class(const char* p) { \
    return Class().HoldsFor(FirstChar(p));          \
  }
#define CASE_CLASS(Class)                            \
  CLASS_TESTS(Class)                                 \
  CLASS_SPANS(Class)                                 \
  bool UnicodeProps::IsUTF8##Class(const char* p) {  \
    return Class().HasGenericProperty(FirstChar(p)); \
  }

CLASS_TESTS(HorizWhitespace)
CLASS_SPANS(HorizWhitespace)
CLASS_NOT_SPAN(HorizWhitespace)
CLASS_SPANS(CJKLetter)
CLASS_NOT_SPAN(CJKLetter)
CLASS_TESTS(ChineseLetter)
CLASS_POINTER_TEST(ChineseLetter)
CLASS_SPANS(ChineseLetter)
CLASS_NOT_SPAN(ChineseLetter)
CLASS_TESTS(JapaneseLetter)
CLASS_POINTER_TEST(JapaneseLetter)
CLASS_SPANS(JapaneseLetter)
CLASS_NOT_SPAN(JapaneseLetter)
CLASS_TESTS(KoreanLetter)
CLASS_POINTER_TEST(KoreanLetter)
CLASS_SPANS(KoreanLetter)
CLASS_NOT_SPAN(KoreanLetter)
CLASS_TESTS(KoreanSyllable)
CLASS_SPANS(KoreanSyllable)
CLASS_NOT_SPAN(KoreanSyllable)
CLASS_TESTS(Letter)
CLASS_SPANS(Letter)
CLASS_NOT_SPAN(Letter)
CASE_CLASS(Upper)
CASE_CLASS(Title)
CASE_CLASS(Lower)

#undef CASE_CLASS
#undef CLASS_POINTER_TEST
#undef CLASS_NOT_SPAN
#undef CLASS_SPANS
#undef CLASS_TESTS

bool UnicodeProps::IsCJKLetter(int code_point) {
  return code_point >= 0x80 && CJKLetter().HoldsFor(code_point);
}

bool UnicodeProps::IsUTF8CJKLetter(absl::string_view text) {
  return !text.empty() && static_cast<unsigned char>(text[0]) >= 0x80 &&
         CJKLetter().HasGenericProperty(text);
}

// Tables without a property object.

int UnicodeProps::SpanUTF8WhitespaceLook(const char* p, int len) {
  int consumed;
  UTF8GenericScan(utf8scanwhitespacelook_obj, absl::string_view(p, len),
                  &consumed);
  return consumed;
}

int UnicodeProps::SpanUTF8WhitespaceLook(absl::string_view text) {
  return SpanUTF8WhitespaceLook(text.data(), text.size());
}

bool UnicodeProps::IsUTF8PhraseDelimiter(absl::string_view text) {
  if (text.empty()) return false;
  const unsigned char first = text[0];
  if (first < 0x80) return first == '"';
  return UTF8HasGenericProperty(utf8propphrasedelimiter_obj, text);
}

// Scripts.

UnicodeScript UnicodeProps::GetScriptNum(int c) {
  if (c < 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    return UScript_Common;
  }
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  return UnicodeScriptFromIcuScriptCode(uscript_getScript(c, error));
}

UnicodeScript UnicodeProps::GetUTF8ScriptNum(absl::string_view text) {
  return GetScriptNum(velkicu::FirstCodePoint(text));
}
