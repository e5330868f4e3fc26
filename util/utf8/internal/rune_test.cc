#include "util/utf8/internal/rune.h"

#include <cstdlib>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "absl/strings/escaping.h"
#include "unicode/uchar.h"

namespace {

TEST(RuneTest, Decoding) {
  struct {
    std::string bytes;
    int len;
    Rune rune;
    int used;
  } cases[] = {
      {"a", 1, 'a', 1},
      {"", 0, Runeerror, 0},
      {"\xC3\xA9", 2, 0xE9, 2},
      {"\xC0\x80", 2, Runeerror, 1},           // overlong
      {"\xE3\x81", 2, Runeerror, 0},           // needs a third byte
      {"\xE3", 1, Runeerror, 0},
      {"\xE3" "a", 2, Runeerror, 1},
      {"\xED\xA0\x80", 3, 0xD800, 3},          // surrogates decode as such
      {"\xE0\x80\x80", 3, Runeerror, 1},
      {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
      {"\xF0\x9F\x98", 3, Runeerror, 0},
      {"\xF4\x90\x80\x80", 4, Runeerror, 1},   // above U+10FFFF
      {"\xF0\x80\x80\x80", 4, Runeerror, 1},
      {"\x80\x80", 2, Runeerror, 1},
      {"\xF8\x80\x80\x80\x80", 5, Runeerror, 1},
      {"\xEF\xBF\xBD", 3, Runeerror, 3},
  };
  for (const auto& test : cases) {
    Rune r = 0;
    EXPECT_EQ(charntorune(&r, test.bytes.data(), test.len), test.used)
        << absl::CHexEscape(test.bytes);
    EXPECT_EQ(r, test.rune) << absl::CHexEscape(test.bytes);
  }
  Rune r;
  int n;
  EXPECT_TRUE(isvalidcharntorune("\xEF\xBF\xBD", 3, &r, &n));
  EXPECT_FALSE(isvalidcharntorune("\xC0\x80", 2, &r, &n));
  EXPECT_TRUE(isvalidcharntorune("\xED\xA0\x80", 3, &r, &n));
  // chartorune stops at the terminator.
  EXPECT_EQ(chartorune(&r, "\xE3\x81"), 1);
  EXPECT_EQ(r, Runeerror);
  EXPECT_EQ(chartorune(&r, "\xE2\x82\xAC"), 3);
  EXPECT_EQ(r, 0x20AC);
}

TEST(RuneTest, EncodingRoundTripsEveryScalarValue) {
  for (Rune c = 0; c <= Runemax; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char buf[UTFmax];
    int n = runetochar(buf, &c);
    ASSERT_EQ(n, runelen(c));
    Rune back;
    ASSERT_EQ(charntorune(&back, buf, n), n);
    ASSERT_EQ(back, c);
    ASSERT_TRUE(fullrune(buf, n));
    ASSERT_FALSE(fullrune(buf, n - 1));
  }
  char buf[UTFmax];
  for (Rune bad : {Rune{0x110000}, Rune{-1}}) {
    EXPECT_EQ(runetochar(buf, &bad), 3);
    EXPECT_EQ(std::string(buf, 3), "\xEF\xBF\xBD");
  }
  const Rune runes[] = {'a', 0xE9, 0x20AC, 0x1F600, -5};
  EXPECT_EQ(runenlen(runes, 5), 1 + 2 + 3 + 4 + 3);
}

TEST(RuneTest, Utf8Strings) {
  EXPECT_EQ(utflen("a\xC3\xA9\xE2\x82\xAC"), 3);
  EXPECT_EQ(utfnlen("a\xC3\xA9\xE2\x82\xAC", 5), 2);  // € cut off
  EXPECT_EQ(utfnlen("ab\0cd", 5), 2);
  const char* s = "a\xE2\x82\xAC" "b\xE2\x82\xAC";
  EXPECT_EQ(utfrune(s, 0x20AC), s + 1);
  EXPECT_EQ(utfrrune(s, 0x20AC), s + 5);
  EXPECT_EQ(utfrune(s, 'b'), s + 4);
  EXPECT_EQ(utfrune(s, 0), s + 8);
  EXPECT_EQ(utfrune(s, 0xE9), nullptr);
  EXPECT_EQ(utfutf(s, "\xE2\x82\xAC" "b"), s + 1);
  EXPECT_EQ(utfutf(s, "b\xE2"), s + 4);
  EXPECT_EQ(utfutf(s, "\xE2\x82\xAC" "c"), nullptr);

  char out[8];
  EXPECT_EQ(utfecpy(out, out + 3, "abcd"), out + 1);
  EXPECT_STREQ(out, "a");
  EXPECT_EQ(utfecpy(out, out + 3, "ab"), out + 2);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(utfecpy(out, out + 5, "a\xE2\x82\xAC" "b"), out + 1);
  EXPECT_STREQ(out, "a");
  EXPECT_EQ(utfecpy(out, out, "ab"), out);
}

TEST(RuneTest, RuneStrings) {
  const Rune ab[] = {'a', 0x20AC, 0};
  const Rune abc[] = {'a', 0x20AC, 'c', 0};
  Rune buf[8];
  EXPECT_EQ(runestrlen(abc), 3);
  EXPECT_EQ(runestrcmp(ab, abc), -1);
  EXPECT_EQ(runestrcmp(abc, ab), 1);
  EXPECT_EQ(runestrncmp(ab, abc, 2), 0);
  EXPECT_EQ(runestrchr(abc, 0), abc + 3);
  EXPECT_EQ(runestrchr(abc, 0x20AC), abc + 1);
  EXPECT_EQ(runestrrchr(abc, 0), abc + 3);
  EXPECT_EQ(runestrstr(abc, ab), abc);
  EXPECT_EQ(runestrstr(abc, abc + 2), abc + 2);
  EXPECT_EQ(runestrstr(ab, abc), nullptr);
  const Rune empty[] = {0};
  EXPECT_EQ(runestrstr(abc, empty), abc);

  runestrcpy(buf, ab);
  runestrcat(buf, abc);
  EXPECT_EQ(runestrlen(buf), 5);
  runestrcpy(buf, ab);
  runestrncat(buf, abc, 1);
  EXPECT_EQ(runestrlen(buf), 3);
  EXPECT_EQ(buf[2], 'a');

  for (Rune& r : buf) r = -1;
  runestrncpy(buf, ab, 5);
  EXPECT_THAT(std::vector<Rune>(buf, buf + 6),
              testing::ElementsAre('a', 0x20AC, 0, 0, 0, -1));

  EXPECT_EQ(runestrecpy(buf, buf + 8, ab), buf + 3);
  EXPECT_EQ(runestrecpy(buf, buf + 2, abc), buf + 1);
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(runestrecpy(buf, buf, abc), buf);

  Rune* copy = runestrdup(abc);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(runestrcmp(copy, abc), 0);
  free(copy);
}

// The classes and case mappings of Unicode 6.1: ICU's answers for the
// characters that existed then, U+1885 and U+1886 still letters.
TEST(RuneTest, ClassesAndCaseAgreeWithIcuAsOfUnicode61) {
  auto old = [](Rune c) {
    UVersionInfo age;
    u_charAge(c, age);
    return age[0] != 0 && (age[0] < 6 || (age[0] == 6 && age[1] <= 1));
  };
  auto mapped = [&](Rune c, Rune m) { return old(c) && old(m) ? m : c; };
  int title_forms = 0;
  for (Rune c = 0; c <= Runemax; ++c) {
    int8_t type = old(c) ? u_charType(c) : int8_t{U_UNASSIGNED};
    bool letter = (U_MASK(type) & U_GC_L_MASK) != 0 || c == 0x1885 ||
                  c == 0x1886;
    ASSERT_EQ(isalpharune(c), letter) << std::hex << c;
    ASSERT_EQ(isdigitrune(c), type == U_DECIMAL_DIGIT_NUMBER) << std::hex << c;
    ASSERT_EQ(isupperrune(c), type == U_UPPERCASE_LETTER) << std::hex << c;
    ASSERT_EQ(islowerrune(c), type == U_LOWERCASE_LETTER) << std::hex << c;
    ASSERT_EQ(toupperrune(c), mapped(c, u_toupper(c))) << std::hex << c;
    ASSERT_EQ(tolowerrune(c), mapped(c, u_tolower(c))) << std::hex << c;
    ASSERT_EQ(totitlerune(c), mapped(c, u_totitle(c))) << std::hex << c;
    if (type == U_TITLECASE_LETTER) {
      ASSERT_TRUE(istitlerune(c)) << std::hex << c;
    }
    title_forms += istitlerune(c);
  }
  EXPECT_GT(title_forms, 1000);
  EXPECT_TRUE(istitlerune('A'));
  EXPECT_FALSE(istitlerune('a'));
  EXPECT_FALSE(isalpharune(0x37F));
  EXPECT_FALSE(isalpharune(0x528));
}

TEST(RuneTest, FixedClasses) {
  EXPECT_TRUE(isspacerune(0xFEFF));
  EXPECT_TRUE(isspacerune(0x85));
  EXPECT_FALSE(isspacerune(0x200B));
  EXPECT_TRUE(isdigitrune(0x0660));
  EXPECT_TRUE(isideographicrune(0x4E00));
  EXPECT_TRUE(isideographicrune(0x9FBB));
  EXPECT_FALSE(isideographicrune(0x9FBC));
  EXPECT_FALSE(isideographicrune(0x3005));
  EXPECT_EQ(toupperrune('a'), 'A');
  EXPECT_EQ(tolowerrune(0x130), 'i');
  EXPECT_EQ(totitlerune(0x1C6), 0x1C5);
  EXPECT_EQ(toupperrune(0x1C6), 0x1C4);
}

}  // namespace
