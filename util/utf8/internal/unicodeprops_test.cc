#include "util/utf8/internal/unicodeprops.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "unicode/uchar.h"
#include "unicode/uscript.h"
#include "unicode/utf8.h"

namespace {

std::string PropsUtf8(UChar32 c) {
  char buf[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, c);
  return std::string(buf, n);
}

// The class tables hold the characters of Unicode 14.0.
bool PropsIsUnicode14(UChar32 c) {
  UVersionInfo age;
  u_charAge(c, age);
  return age[0] < 14 || (age[0] == 14 && age[1] == 0);
}

bool InCategories(UChar32 c, uint32_t mask) {
  return PropsIsUnicode14(c) && (U_GET_GC_MASK(c) & mask) != 0;
}

using Ranges = std::vector<std::pair<UChar32, UChar32>>;

bool InRanges(UChar32 c, const Ranges& ranges) {
  for (const auto& [first, last] : ranges) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

const Ranges kChinese = {
    {0x3005, 0x3005},   {0x3007, 0x3007},   {0x3021, 0x302D},
    {0x3038, 0x303B},   {0x3105, 0x312F},   {0x31A0, 0x31BF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xF900, 0xFA6D},
    {0xFA70, 0xFAD9},   {0x16FE3, 0x16FE3}, {0x16FF0, 0x16FF1},
    {0x20000, 0x2A6DF}, {0x2A700, 0x2B738}, {0x2B740, 0x2B81D},
    {0x2B820, 0x2CEA1}, {0x2CEB0, 0x2EBE0}, {0x2F800, 0x2FA1D},
    {0x30000, 0x3134A}};
const Ranges kJapanese = {
    {0x3005, 0x3006},   {0x3031, 0x3035},   {0x303C, 0x303C},
    {0x3041, 0x3096},   {0x3099, 0x30FA},   {0x30FC, 0x30FF},
    {0x31F0, 0x31FF},   {0xFF66, 0xFF9F},   {0x1AFF0, 0x1AFF3},
    {0x1AFF5, 0x1AFFB}, {0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B122},
    {0x1B150, 0x1B152}, {0x1B164, 0x1B167}};
const Ranges kKorean = {{0x1100, 0x11FF}, {0x302E, 0x302F}, {0x3131, 0x318E},
                        {0xA960, 0xA97C}, {0xAC00, 0xD7A3}, {0xD7B0, 0xD7C6},
                        {0xD7CB, 0xD7FB}, {0xFFA0, 0xFFBE}, {0xFFC2, 0xFFC7},
                        {0xFFCA, 0xFFCF}, {0xFFD2, 0xFFD7}, {0xFFDA, 0xFFDC}};
const Ranges kLetterExtras = {
    {0x2B, 0x2B},       {0x5F, 0x5F},       {0x200C, 0x200D},
    {0x309B, 0x309C},   {0x30A0, 0x30A0},   {0x32FF, 0x32FF},
    {0xFF06, 0xFF06},   {0xFF0B, 0xFF0B},   {0xFF3F, 0xFF3F},
    {0x1F19B, 0x1F19B}, {0x1F19E, 0x1F19F}, {0x1F1A5, 0x1F1A5},
    {0x1F23B, 0x1F23B}};

struct Class {
  const char* name;
  bool (*is)(int);
  bool (*is_utf8)(absl::string_view);
  const UTF8StateTableProperty* property;
  bool (*expected)(UChar32);
};

// Every class agrees with ICU's properties (or, for the CJK classes, with
// their defining ranges) on every code point, through the code-point test,
// the text test and the shared property's spans.
TEST(UnicodePropsTest, ClassesAgreeWithIcuForEveryCodePoint) {
  const Class classes[] = {
      {"whitespace", UnicodeProps::IsWhitespace, UnicodeProps::IsUTF8Whitespace,
       &UnicodeProps::Whitespace(),
       [](UChar32 c) { return u_isUWhiteSpace(c) != 0; }},
      {"horizontal whitespace", UnicodeProps::IsHorizWhitespace,
       UnicodeProps::IsUTF8HorizWhitespace, &UnicodeProps::HorizWhitespace(),
       [](UChar32 c) { return PropsIsUnicode14(c) && u_isblank(c); }},
      {"upper", UnicodeProps::IsUpper, UnicodeProps::IsUTF8Upper,
       &UnicodeProps::Upper(),
       [](UChar32 c) { return InCategories(c, U_GC_LU_MASK); }},
      {"lower", UnicodeProps::IsLower, UnicodeProps::IsUTF8Lower,
       &UnicodeProps::Lower(),
       [](UChar32 c) { return InCategories(c, U_GC_LL_MASK); }},
      {"title", UnicodeProps::IsTitle, UnicodeProps::IsUTF8Title,
       &UnicodeProps::Title(),
       [](UChar32 c) { return InCategories(c, U_GC_LT_MASK); }},
      {"letter", UnicodeProps::IsLetter, UnicodeProps::IsUTF8Letter,
       &UnicodeProps::Letter(),
       [](UChar32 c) {
         return InCategories(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK) ||
                InRanges(c, kLetterExtras);
       }},
      {"korean syllable", UnicodeProps::IsKoreanSyllable,
       UnicodeProps::IsUTF8KoreanSyllable, &UnicodeProps::KoreanSyllable(),
       [](UChar32 c) {
         int type = u_getIntPropertyValue(c, UCHAR_HANGUL_SYLLABLE_TYPE);
         return type == U_HST_LV_SYLLABLE || type == U_HST_LVT_SYLLABLE;
       }},
      {"thai", nullptr, nullptr, &UnicodeProps::ThaiLetter(),
       [](UChar32 c) {
         UErrorCode status = U_ZERO_ERROR;
         return uscript_getScript(c, &status) == USCRIPT_THAI &&
                InCategories(c, U_GC_L_MASK | U_GC_M_MASK);
       }},
      {"chinese", UnicodeProps::IsChineseLetter,
       UnicodeProps::IsUTF8ChineseLetter, &UnicodeProps::ChineseLetter(),
       [](UChar32 c) { return InRanges(c, kChinese); }},
      {"japanese", UnicodeProps::IsJapaneseLetter,
       UnicodeProps::IsUTF8JapaneseLetter, &UnicodeProps::JapaneseLetter(),
       [](UChar32 c) { return InRanges(c, kJapanese); }},
      {"korean", UnicodeProps::IsKoreanLetter, UnicodeProps::IsUTF8KoreanLetter,
       &UnicodeProps::KoreanLetter(),
       [](UChar32 c) { return InRanges(c, kKorean); }},
      {"cjk", UnicodeProps::IsCJKLetter, UnicodeProps::IsUTF8CJKLetter,
       &UnicodeProps::CJKLetter(),
       [](UChar32 c) {
         return InRanges(c, kChinese) || InRanges(c, kJapanese) ||
                InRanges(c, kKorean);
       }},
  };
  for (const Class& k : classes) {
    SCOPED_TRACE(k.name);
    int mismatches = 0;
    for (UChar32 c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const bool expected = k.expected(c);
      const std::string text = PropsUtf8(c);
      const int len = text.size();
      bool ok = k.property->HoldsFor(c) == expected &&
                k.property->Span(text.data(), len) == (expected ? len : 0) &&
                k.property->SpanNot(text.data(), len) == (expected ? 0 : len);
      if (k.is != nullptr) {
        // The text test looks at the first character only.
        ok = ok && k.is(c) == expected && k.is_utf8(text + "!") == expected;
      }
      if (!ok) {
        ++mismatches;
        ADD_FAILURE() << "U+" << std::hex << c << " expected " << expected;
      }
    }
  }
}

TEST(UnicodePropsTest, WhitespaceSpans) {
  EXPECT_EQ(UnicodeProps::SpanUTF8Whitespace("  \xE3\x80\x80x"), 5);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotWhitespace("ab c"), 2);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotWhitespace("ab\xC2\x85", 4), 2);
  EXPECT_FALSE(UnicodeProps::IsWhitespace(0x200B));
  EXPECT_TRUE(UnicodeProps::IsWhitespace(0x85));
  EXPECT_TRUE(UnicodeProps::IsUTF8Whitespace(" x"));
  EXPECT_TRUE(UnicodeProps::IsUTF8Whitespace("\xE2\x80\xA8"));
  EXPECT_FALSE(UnicodeProps::IsUTF8Whitespace(absl::string_view()));
  EXPECT_FALSE(UnicodeProps::IsUTF8Whitespace("\xE2\x80"));  // cut off
  const char* const ideographic_space = "\xE3\x80\x80";
  EXPECT_TRUE(UnicodeProps::IsUTF8Whitespace(ideographic_space));
  EXPECT_EQ(&UnicodeProps::Whitespace(), &UnicodeProps::Whitespace());
}

TEST(UnicodePropsTest, ClassSpans) {
  // Tab, blank and no-break space; a line feed is not horizontal.
  EXPECT_EQ(UnicodeProps::SpanUTF8HorizWhitespace("\t \xC2\xA0\nx"), 4);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotHorizWhitespace("ab\n\t", 4), 3);
  // Kanji, hiragana and hangul; then Latin.
  const std::string cjk =
      "\xE6\xBC\xA2\xE3\x81\x8B\xEA\xB0\x80"
      "abc";
  EXPECT_EQ(UnicodeProps::SpanUTF8CJKLetter(cjk), 9);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotCJKLetter("ab\xE6\xBC\xA2", 5), 2);
  EXPECT_EQ(UnicodeProps::SpanUTF8ChineseLetter(cjk), 3);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotJapaneseLetter(cjk.data(), cjk.size()), 3);
  EXPECT_EQ(UnicodeProps::SpanUTF8JapaneseLetter(cjk.substr(3)), 3);
  EXPECT_EQ(UnicodeProps::SpanUTF8KoreanLetter(cjk.substr(6)), 3);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotKoreanLetter(cjk.data(), cjk.size()), 6);
  EXPECT_EQ(UnicodeProps::SpanUTF8KoreanSyllable(cjk.substr(6)), 3);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotKoreanSyllable(cjk.data(), cjk.size()), 6);
  EXPECT_EQ(UnicodeProps::SpanUTF8Letter("ab1_+\xCC\x81-x"), 7);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotLetter("!? x", 4), 3);
  EXPECT_EQ(UnicodeProps::SpanUTF8Upper("ABc"), 2);
  EXPECT_EQ(UnicodeProps::SpanUTF8Lower("abC", 3), 2);
  EXPECT_EQ(UnicodeProps::SpanUTF8Title("\xC7\x85x"), 2);
  // Ill-formed bytes stop the spans.
  EXPECT_EQ(UnicodeProps::SpanUTF8Letter("ab\xFF"
                                         "cd"),
            2);
  EXPECT_EQ(UnicodeProps::SpanUTF8NotLetter("  \xFF  ", 5), 2);
  EXPECT_EQ(UnicodeProps::SpanUTF8Upper("AB\xC3"), 2);
}

TEST(UnicodePropsTest, FirstCharacterTests) {
  EXPECT_FALSE(UnicodeProps::IsCJKLetter(0x41));
  EXPECT_FALSE(UnicodeProps::IsUTF8CJKLetter(""));
  EXPECT_TRUE(UnicodeProps::IsUTF8CJKLetter("\xE6\xBC\xA2x"));
  EXPECT_TRUE(UnicodeProps::IsUTF8Upper(static_cast<const char*>("\xC3\x89")));
  EXPECT_FALSE(UnicodeProps::IsUTF8Lower(static_cast<const char*>("A")));
  EXPECT_TRUE(UnicodeProps::IsUTF8Title(static_cast<const char*>("\xC7\x88")));
  EXPECT_FALSE(UnicodeProps::IsUTF8Letter(""));
}

TEST(UnicodePropsTest, WhitespaceLookAndPhraseDelimiters) {
  // Blank, a control, zero-width space (format), private use, U+FFFE.
  const std::string look =
      " \x01\xE2\x80\x8B\xEE\x80\x80\xEF\xBF\xBE"
      "a";
  EXPECT_EQ(UnicodeProps::SpanUTF8WhitespaceLook(look), 11);
  EXPECT_EQ(UnicodeProps::SpanUTF8WhitespaceLook("a ", 2), 0);

  EXPECT_TRUE(UnicodeProps::IsUTF8PhraseDelimiter("\"x"));
  EXPECT_FALSE(UnicodeProps::IsUTF8PhraseDelimiter("'"));
  EXPECT_TRUE(UnicodeProps::IsUTF8PhraseDelimiter("\xE2\x80\x9C"));
  EXPECT_TRUE(UnicodeProps::IsUTF8PhraseDelimiter("\xEF\xBC\x82"));
  EXPECT_FALSE(UnicodeProps::IsUTF8PhraseDelimiter("\xE2\x80\x98"));
  EXPECT_FALSE(UnicodeProps::IsUTF8PhraseDelimiter(""));
}

TEST(UnicodePropsTest, Scripts) {
  EXPECT_EQ(UnicodeProps::GetScriptNum(0x41), UScript_Latin);
  EXPECT_EQ(UnicodeProps::GetScriptNum(0x4E00), 35);
  EXPECT_EQ(UnicodeProps::GetScriptNum(0x0301), 40);
  EXPECT_EQ(UnicodeProps::GetScriptNum(0x0E01), UScript_Thai);
  EXPECT_EQ(UnicodeProps::GetScriptNum(0x3042), UScript_Hiragana);
  for (int c : {0xD800, 0xDFFF, 0x110000, -1}) {
    EXPECT_EQ(UnicodeProps::GetScriptNum(c), UScript_Common) << c;
  }
  EXPECT_EQ(UnicodeProps::GetUTF8ScriptNum("\xD0\x96x"), UScript_Cyrillic);
  EXPECT_EQ(UnicodeProps::GetUTF8ScriptNum(""), UScript_Common);
  EXPECT_EQ(UnicodeProps::GetUTF8ScriptNum("\xC0\x80"), UScript_Common);
}

}  // namespace
