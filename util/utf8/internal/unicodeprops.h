// Character classes the text code asks about most, as shared state-table
// properties created on first use, with code-point tests, text tests (the
// first character of a text) and leading spans in bytes; and the Unicode
// script of a character.
//
// White space is Unicode's White_Space property. The other classes are
// those of Unicode 14.0: horizontal white space (TAB and the space
// separators), letters (categories L, M and N and a few joiners and signs),
// upper-, lower- and title-case letters, CJK letters (the union of the
// Chinese, Japanese and Korean letters), Korean syllables and Thai letters.
#ifndef UTIL_UTF8_INTERNAL_UNICODEPROPS_H_
#define UTIL_UTF8_INTERNAL_UNICODEPROPS_H_

#include "absl/strings/string_view.h"
#include "util/utf8/internal/unicodeproperty.h"
#include "util/utf8/proptables/script_enum.h"

class UnicodeProps {
 public:
  // The shared class objects; never destroyed.
  static const UTF8StateTableProperty& Whitespace();
  static const UTF8StateTableProperty& HorizWhitespace();
  static const UTF8StateTableProperty& CJKLetter();
  static const UTF8StateTableProperty& ChineseLetter();
  static const UTF8StateTableProperty& JapaneseLetter();
  static const UTF8StateTableProperty& KoreanLetter();
  static const UTF8StateTableProperty& KoreanSyllable();
  static const UTF8StateTableProperty& ThaiLetter();
  static const UTF8StateTableProperty& Letter();
  static const UTF8StateTableProperty& Upper();
  static const UTF8StateTableProperty& Title();
  static const UTF8StateTableProperty& Lower();

  // White space. The pointer forms read the first character by its lead
  // byte; the text must not be empty.
  static bool IsWhitespace(int code_point);
  static bool IsUTF8Whitespace(const char* p);
  static bool IsUTF8Whitespace(absl::string_view text);
  static int SpanUTF8Whitespace(const char* p, int len);
  static int SpanUTF8Whitespace(absl::string_view text);
  static int SpanUTF8NotWhitespace(const char* p, int len);
  static int SpanUTF8NotWhitespace(absl::string_view text);

  static bool IsHorizWhitespace(int code_point);
  static bool IsUTF8HorizWhitespace(absl::string_view text);
  static int SpanUTF8HorizWhitespace(const char* p, int len);
  static int SpanUTF8HorizWhitespace(absl::string_view text);
  static int SpanUTF8NotHorizWhitespace(const char* p, int len);

  // ASCII is answered without a table lookup.
  static bool IsCJKLetter(int code_point);
  static bool IsUTF8CJKLetter(absl::string_view text);
  static int SpanUTF8CJKLetter(const char* p, int len);
  static int SpanUTF8CJKLetter(absl::string_view text);
  static int SpanUTF8NotCJKLetter(const char* p, int len);

  static bool IsChineseLetter(int code_point);
  static bool IsUTF8ChineseLetter(absl::string_view text);
  // The first character, its length taken from its lead byte.
  static bool IsUTF8ChineseLetter(const char* p);
  static int SpanUTF8ChineseLetter(const char* p, int len);
  static int SpanUTF8ChineseLetter(absl::string_view text);
  static int SpanUTF8NotChineseLetter(const char* p, int len);

  static bool IsJapaneseLetter(int code_point);
  static bool IsUTF8JapaneseLetter(absl::string_view text);
  // The first character, its length taken from its lead byte.
  static bool IsUTF8JapaneseLetter(const char* p);
  static int SpanUTF8JapaneseLetter(const char* p, int len);
  static int SpanUTF8JapaneseLetter(absl::string_view text);
  static int SpanUTF8NotJapaneseLetter(const char* p, int len);

  static bool IsKoreanLetter(int code_point);
  static bool IsUTF8KoreanLetter(absl::string_view text);
  // The first character, its length taken from its lead byte.
  static bool IsUTF8KoreanLetter(const char* p);
  static int SpanUTF8KoreanLetter(const char* p, int len);
  static int SpanUTF8KoreanLetter(absl::string_view text);
  static int SpanUTF8NotKoreanLetter(const char* p, int len);

  static bool IsKoreanSyllable(int code_point);
  static bool IsUTF8KoreanSyllable(absl::string_view text);
  static int SpanUTF8KoreanSyllable(const char* p, int len);
  static int SpanUTF8KoreanSyllable(absl::string_view text);
  static int SpanUTF8NotKoreanSyllable(const char* p, int len);

  static bool IsLetter(int code_point);
  static bool IsUTF8Letter(absl::string_view text);
  static int SpanUTF8Letter(const char* p, int len);
  static int SpanUTF8Letter(absl::string_view text);
  static int SpanUTF8NotLetter(const char* p, int len);

  // The pointer forms read the first character by its lead byte.
  static bool IsUpper(int code_point);
  static bool IsUTF8Upper(absl::string_view text);
  static bool IsUTF8Upper(const char* p);
  static int SpanUTF8Upper(const char* p, int len);
  static int SpanUTF8Upper(absl::string_view text);

  static bool IsTitle(int code_point);
  static bool IsUTF8Title(absl::string_view text);
  static bool IsUTF8Title(const char* p);
  static int SpanUTF8Title(const char* p, int len);
  static int SpanUTF8Title(absl::string_view text);

  static bool IsLower(int code_point);
  static bool IsUTF8Lower(absl::string_view text);
  static bool IsUTF8Lower(const char* p);
  static int SpanUTF8Lower(const char* p, int len);
  static int SpanUTF8Lower(absl::string_view text);

  // Bytes of the leading run of white space, controls, format and
  // private-use characters and noncharacters.
  static int SpanUTF8WhitespaceLook(const char* p, int len);
  static int SpanUTF8WhitespaceLook(absl::string_view text);

  // The first character is a quotation mark that delimits phrases; false
  // for an empty text.
  static bool IsUTF8PhraseDelimiter(absl::string_view text);

  // The script of a code point; Common for values that are not Unicode
  // scalar values.
  static UnicodeScript GetScriptNum(int c);
  static UnicodeScript GetUTF8ScriptNum(absl::string_view text);
};

#endif  // UTIL_UTF8_INTERNAL_UNICODEPROPS_H_
