// Case, width and escaping conversions of UniLib.
#include <string>

#include "absl/log/capture_sink.h"
#include "absl/strings/escaping.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Repeat(absl::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(s.data(), s.size());
  return out;
}

TEST(UniLibConvertTest, CaseConversions) {
  EXPECT_EQ(UniLib::ToFolded("Stra\xC3\x9F"
                             "e"),
            "strasse");
  EXPECT_EQ(UniLib::ToFolded("\xE1\xBA\x9E\xEF\xAC\x80"), "ssff");  // ẞﬀ
  EXPECT_EQ(UniLib::ToFolded("\xC4\xB0"), "i\xCC\x87");             // İ
  EXPECT_EQ(UniLib::ToUpper("stra\xC3\x9F"
                            "e"),
            "STRA\xC3\x9F"
            "E");
  EXPECT_EQ(UniLib::ToLower("\xC3\x80"
                            "BC"),
            "\xC3\xA0"
            "bc");
  EXPECT_EQ(UniLib::ToLower("\xC4\xB0"), "i");  // simple mapping
  // Full-width letters stay full width in plain lower case.
  const std::string wide = "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\x91";  // ＡＢ１
  EXPECT_EQ(UniLib::ToLower(wide), "\xEF\xBD\x81\xEF\xBD\x82\xEF\xBC\x91");
  EXPECT_EQ(UniLib::ToLowerHack(wide.data(), wide.size(), false), "ab1");
  const std::string title =
      "\xC7\x86"
      "emal";  // ǆemal
  EXPECT_EQ(UniLib::ToTitle(title.data(), title.size()),
            "\xC7\x85"
            "EMAL");
  EXPECT_EQ(UniLib::ToLower(""), "");
}

TEST(UniLibConvertTest, LowerHackFoldsHalfWidthKatakanaForJapanese) {
  const std::string kana =
      "\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB7\xEF\xBE\x8A"
      "\xEF\xBE\x9F";  // ｶﾞｷﾊﾟ
  EXPECT_EQ(UniLib::ToLowerHack(kana.data(), kana.size(), true),
            "\xE3\x82\xAC\xE3\x82\xAD\xE3\x83\x91");  // ガキパ
  EXPECT_EQ(UniLib::ToLowerHack(kana.data(), kana.size(), false), kana);
  const std::string da = "\xEF\xBE\x80\xEF\xBE\x9E";  // ﾀﾞ
  EXPECT_EQ(UniLib::ToLowerHack(da.data(), da.size(), true),
            "\xE3\x83\x80");  // ダ
}

// Outputs longer than the first buffer estimate take several passes.
TEST(UniLibConvertTest, StringFormsGrowTheirOutput) {
  // Ⱥ (2 bytes) lowers to ⱥ (3 bytes); ŉ folds to ʼn (3 bytes); ɐ uppers to
  // Ɐ (3 bytes).
  EXPECT_EQ(UniLib::ToLower(Repeat("\xC8\xBA", 300)),
            Repeat("\xE2\xB1\xA5", 300));
  EXPECT_EQ(UniLib::ToFolded(Repeat("\xC5\x89", 300)), Repeat("\xCA\xBC"
                                                              "n",
                                                              300));
  EXPECT_EQ(UniLib::ToUpper(Repeat("\xC9\x90", 300)),
            Repeat("\xE2\xB1\xAF", 300));
  const std::string title = Repeat("\xC9\x90", 50);
  EXPECT_EQ(UniLib::ToTitle(title.data(), title.size()),
            Repeat("\xE2\xB1\xAF", 50));
}

TEST(UniLibConvertTest, LowerHackRecordsEveryPassIntoTheOffsetMap) {
  const std::string in = Repeat("\xC8\xBA", 100) +
                         "\xEF\xBC\xA1"
                         "x";
  OffsetMap map;
  const std::string out =
      UniLib::ToLowerHack(in.data(), in.size(), false, &map);
  EXPECT_EQ(out, Repeat("\xE2\xB1\xA5", 100) + "ax");
  EXPECT_EQ(map.MapForward(in.size()), static_cast<int>(out.size()));
  EXPECT_EQ(map.MapBack(out.size()), static_cast<int>(in.size()));
  EXPECT_EQ(map.MapBack(300), 200);  // the start of "Ａ"
  EXPECT_EQ(map.MapBack(301), 203);  // "x"
}

TEST(UniLibConvertTest, BufferFormsReportOutputFull) {
  const std::string in =
      "A\xC8\xBA"
      "B";  // AȺB lowers to aⱥb, 5 bytes
  char dst[8];
  int consumed, filled;
  // A destination shorter than the input: nothing is done.
  EXPECT_EQ(UniLib::ToLower(in.data(), in.size(), dst, 3, &consumed, &filled),
            kExitOutputFull);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(UniLib::ToLower(in.data(), in.size(), dst, 4, &consumed, &filled),
            kExitOutputFull);
  EXPECT_EQ(std::string(dst, filled), "a");
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(UniLib::ToLower(in.data(), in.size(), dst, 8, &consumed, &filled),
            kExitAllDone);
  EXPECT_EQ(std::string(dst, filled),
            "a\xE2\xB1\xA5"
            "b");
  EXPECT_EQ(UniLib::ToUpper("ab", 2, dst, 8, &consumed, &filled), kExitAllDone);
  EXPECT_EQ(std::string(dst, filled), "AB");
  EXPECT_EQ(UniLib::ToFolded("\xC3\x9F", 2, dst, 8, &consumed, &filled),
            kExitAllDone);
  EXPECT_EQ(std::string(dst, filled), "ss");
  EXPECT_EQ(UniLib::ToLowerHack("\xEF\xBC\xA1", 3, false, dst, 8, &consumed,
                                &filled, nullptr),
            kExitAllDone);
  EXPECT_EQ(std::string(dst, filled), "a");
}

TEST(UniLibConvertTest, InvalidInputIsLoggedAndRepairedWithBlanks) {
  absl::CaptureLogSink capture;
  const std::string in =
      "A\xFF"
      "B";
  EXPECT_EQ(UniLib::ToLower(in), "a b");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(capture.Lines()[0].message,
            "Invalid UTF-8: " + absl::CHexEscape(in));
  EXPECT_THAT(capture.Lines()[0].message,
              ::testing::StartsWith("Invalid UTF-8: A\\xff"));

  capture.Clear();
  char dst[8];
  int consumed, filled;
  EXPECT_EQ(UniLib::ToUpper("a\xC3", 2, dst, 8, &consumed, &filled),
            kExitAllDone);
  EXPECT_EQ(std::string(dst, filled), "A ");
  EXPECT_EQ(UniLib::FullwidthToHalfwidth("\xEF\xBC\xA1\x80", 4, true), "A ");
  EXPECT_EQ(UniLib::UTF8EscapeString("\xC0\x80"), "  ");
  EXPECT_EQ(capture.Lines().size(), 3u);

  capture.Clear();
  EXPECT_EQ(UniLib::ToFolded("valid"), "valid");
  EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST(UniLibConvertTest, FullwidthToHalfwidth) {
  const std::string a_lt_b = "\xEF\xBC\xA1\xEF\xBC\x9C\xEF\xBC\xA2";  // Ａ＜Ｂ
  EXPECT_EQ(UniLib::FullwidthToHalfwidth(a_lt_b.data(), a_lt_b.size(), true),
            "A<B");
  EXPECT_EQ(UniLib::FullwidthToHalfwidth(a_lt_b.data(), a_lt_b.size(), false),
            "A&lt;B");
  // Entities make the text longer than the input: several passes.
  const std::string marks = Repeat(
      "\xEF\xBC\x82\xEF\xBC\x86\xEF\xBC\x87"
      "\xEF\xBC\x9E",
      40);  // ＂＆＇＞
  EXPECT_EQ(UniLib::FullwidthToHalfwidth(marks.data(), marks.size(), false),
            Repeat("&quot;&amp;&apos;&gt;", 40));
  // Ideographic space, ｟, ￥ and ￦; an untouched prefix.
  const std::string misc =
      "ok \xE3\x80\x80\xEF\xBD\x9F\xEF\xBF\xA5\xEF\xBF\xA6";
  EXPECT_EQ(UniLib::FullwidthToHalfwidth(misc.data(), misc.size(), true),
            "ok  \xE2\xA6\x85\xC2\xA5\xE2\x82\xA9");

  char dst[16];
  int consumed, filled;
  UniLib::FullwidthToHalfwidth(a_lt_b.data(), a_lt_b.size(), dst, 8, true,
                               &consumed, &filled);
  EXPECT_EQ(consumed, 0);  // dst shorter than the input
  EXPECT_EQ(filled, 0);
  UniLib::FullwidthToHalfwidth(a_lt_b.data(), a_lt_b.size(), dst, 9, false,
                               &consumed, &filled);
  EXPECT_EQ(std::string(dst, filled), "A&lt;B");
  EXPECT_EQ(consumed, 9);
}

TEST(UniLibConvertTest, FullwidthAlphanumAndKatakana) {
  const std::string a_excl = "\xEF\xBC\xA1\xEF\xBC\x81";  // Ａ！
  EXPECT_EQ(UniLib::FullwidthAlphanumToHalfwidth(a_excl.data(), a_excl.size()),
            "A\xEF\xBC\x81");
  const std::string ga = "\xE3\x82\xAC";  // ガ
  EXPECT_EQ(UniLib::FullwidthKatakanaToHalfwidth(ga.data(), ga.size()),
            "\xEF\xBD\xB6\xEF\xBE\x9E");
  // Voiced letters grow from 3 to 6 bytes; ヰ stays; 「」 and ー convert.
  const std::string text = "x" + Repeat("\xE3\x83\x91", 20) +
                           "\xE3\x83\xB0\xE3\x80\x8C\xE3\x83\xBC\xE3\x80\x8D";
  EXPECT_EQ(UniLib::FullwidthKatakanaToHalfwidth(text.data(), text.size()),
            "x" + Repeat("\xEF\xBE\x8A\xEF\xBE\x9F", 20) +
                "\xE3\x83\xB0\xEF\xBD\xA2\xEF\xBD\xB0\xEF\xBD\xA3");

  char dst[8];
  int consumed, filled;
  UniLib::FullwidthKatakanaToHalfwidth(ga.data(), ga.size(), dst, 3, &consumed,
                                       &filled);
  EXPECT_EQ(consumed, 0);  // no room for the sound mark
  EXPECT_EQ(filled, 0);
  UniLib::FullwidthAlphanumToHalfwidth(a_excl.data(), a_excl.size(), dst, 8,
                                       &consumed, &filled);
  EXPECT_EQ(std::string(dst, filled), "A\xEF\xBC\x81");
}

TEST(UniLibConvertTest, Escape) {
  const std::string in = "a\"b\n\xE2\x82\xAC\xF0\x9F\x98\x80'\\\t\r\x01";
  EXPECT_EQ(UniLib::UTF8EscapeString(in),
            "a\\\"b\\n\\u20AC\\U0001F600\\'\\\\\\t\\r\\u0001");
  EXPECT_EQ(UniLib::UTF8EscapeString(in.data(), in.size()),
            UniLib::UTF8EscapeString(in));

  char dst[16];
  int consumed = -1, filled = -1;
  UniLib::UTF8EscapeString("\xE2\x82\xAC", 3, dst, 5, &consumed, &filled);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(filled, 0);
  UniLib::UTF8EscapeString("ab\n\xE2\x82\xAC", 6, dst, 9, &consumed, &filled);
  EXPECT_EQ(std::string(dst, filled), "ab\\n");
  EXPECT_EQ(consumed, 3);
  UniLib::UTF8EscapeString("ab", 2, dst, 0, &consumed, &filled);
  EXPECT_EQ(filled, 0);
}

}  // namespace
