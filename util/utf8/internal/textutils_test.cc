#include "util/utf8/internal/textutils.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using NormalizedText = UnicodeTextUtils::NormalizedText;

UnicodeText UtilsText(absl::string_view utf8) {
  UnicodeText text;
  text.CopyUTF8(utf8.data(), utf8.size());
  return text;
}

std::string UtilsBytes(const UnicodeText& text) {
  return std::string(text.utf8_data(), text.utf8_length());
}

std::string UtilsBytes(UnicodeText::const_iterator first,
                       UnicodeText::const_iterator last) {
  return UnicodeText::UTF8Substring(first, last);
}

TEST(RemoveExtraWhitespaceTest, CollapsesRunsAndRecordsTheEdits) {
  OffsetMap map;
  EXPECT_EQ(UtilsBytes(UnicodeTextUtils::RemoveExtraWhitespace(
                UtilsText("  a \t b  "), &map)),
            "a b");
  // Leading run deleted, "a" kept, " \t " replaced by one blank, "b" kept,
  // trailing run deleted.
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: -2 =1 3->1 =1 -2}");

  // A single inner blank is kept as it is.
  EXPECT_EQ(UtilsBytes(UnicodeTextUtils::RemoveExtraWhitespace(
                UtilsText("  a b  "), &map)),
            "a b");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: -2 =3 -2}");
}

TEST(RemoveExtraWhitespaceTest, OtherShapes) {
  OffsetMap map;
  // U+3000 is white space; a map is reset before recording.
  EXPECT_EQ(UtilsBytes(UnicodeTextUtils::RemoveExtraWhitespace(
                UtilsText("x\xE3\x80\x80\xE3\x80\x80y\n"), &map)),
            "x y");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: =1 6->1 =1 -1}");
  EXPECT_EQ(map.MapBack(2), 7);  // "y"

  EXPECT_EQ(UtilsBytes(UnicodeTextUtils::RemoveExtraWhitespace(
                UtilsText(" \t "), &map)),
            "");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: -3}");
  EXPECT_EQ(
      UtilsBytes(UnicodeTextUtils::RemoveExtraWhitespace(UtilsText(""), &map)),
      "");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits:}");
  EXPECT_EQ(
      UtilsBytes(UnicodeTextUtils::RemoveExtraWhitespace(UtilsText("ab"))),
      "ab");
}

TEST(TrimWhitespaceTest, TrimsBothEnds) {
  EXPECT_EQ(UtilsBytes(TrimWhitespace(UtilsText(" \xE3\x80\x80"
                                                "a b\t\n"))),
            "a b");
  EXPECT_EQ(UtilsBytes(TrimWhitespace(UtilsText("ab"))), "ab");
  EXPECT_EQ(UtilsBytes(TrimWhitespace(UtilsText(" \t "))), "");
  EXPECT_EQ(UtilsBytes(TrimWhitespace(UtilsText(""))), "");
}

TEST(FindSubstringsTest, AppendsEveryMaximalRun) {
  const UnicodeText text = UtilsText("ab 12 cd");
  std::vector<UnicodeTextUtils::Range> ranges;
  UnicodeTextUtils::FindSubstrings(text, UnicodeProps::Lower(), &ranges);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(UtilsBytes(ranges[0].first, ranges[0].second), "ab");
  EXPECT_EQ(UtilsBytes(ranges[1].first, ranges[1].second), "cd");

  // Appended, not cleared; a run may end the text.
  UnicodeTextUtils::FindSubstrings(text, UnicodeProps::Whitespace(), &ranges);
  ASSERT_EQ(ranges.size(), 4u);
  EXPECT_EQ(UtilsBytes(ranges[2].first, ranges[2].second), " ");
  EXPECT_EQ(ranges[3].first.utf8_data() - text.utf8_data(), 5);
}

TEST(CaseConversionTest, ConvertsWholeTexts) {
  EXPECT_EQ(UtilsBytes(UnicodeTextUtils::ToLower(UtilsText("\xC3\x80"
                                                           "BC\xE1\xBA\x9E"))),
            "\xC3\xA0"
            "bc\xC3\x9F");  // ÀBCẞ -> àbcß
  EXPECT_EQ(UtilsBytes(UnicodeTextUtils::ToUpper(UtilsText("stra\xC3\x9F"
                                                           "e"))),
            "STRA\xC3\x9F"
            "E");
  EXPECT_EQ(UtilsBytes(UnicodeTextUtils::ToFolded(UtilsText("Stra\xC3\x9F"
                                                            "e"))),
            "strasse");
  // Plain lower case leaves full-width letters full width.
  EXPECT_EQ(UtilsBytes(UnicodeToLower(UtilsText("\xEF\xBC\xA1"))),
            "\xEF\xBD\x81");
  EXPECT_EQ(UtilsBytes(UnicodeToUpper(UtilsText("a"))), "A");
  EXPECT_EQ(UtilsBytes(UnicodeToFolded(UtilsText(""))), "");
}

TEST(CaseConversionTest, TextsThatGrowTakeSeveralPasses) {
  std::string lower_grows, upper_grows, folding_grows;
  for (int i = 0; i < 300; ++i) {
    lower_grows += "\xC8\xBA";    // U+023A -> U+2C65, 2 -> 3 bytes
    upper_grows += "\xC9\x90";    // U+0250 -> U+2C6F, 2 -> 3 bytes
    folding_grows += "\xCE\x90";  // U+0390 -> three code points, 2 -> 6
  }
  const std::string lower = UtilsBytes(UnicodeToLower(UtilsText(lower_grows)));
  EXPECT_EQ(lower.size(), 900u);
  EXPECT_EQ(lower, UniLib::ToLower(lower_grows));
  const std::string upper = UtilsBytes(UnicodeToUpper(UtilsText(upper_grows)));
  EXPECT_EQ(upper.size(), 900u);
  EXPECT_EQ(upper, UniLib::ToUpper(upper_grows));
  const std::string folded =
      UtilsBytes(UnicodeToFolded(UtilsText(folding_grows)));
  EXPECT_EQ(folded.size(), 1800u);
  EXPECT_EQ(folded, UniLib::ToFolded(folding_grows));
}

TEST(NormalizedTextTest, MapsPositionsBothWays) {
  // Full-width A and B fold to "ab"; the ligature fi expands to two letters.
  const UnicodeText text = UtilsText(
      "\xEF\xBC\xA1\xEF\xBC\xA2"
      "c\xEF\xAC\x81x");
  NormalizedText normalized(text, NormalizedText::kMatch, /*plain_text=*/true,
                            /*copy=*/false);
  EXPECT_EQ(UtilsBytes(normalized.dst()), "abcfix");
  EXPECT_EQ(normalized.src().utf8_data(), text.utf8_data());  // borrowed

  const UnicodeText& src = normalized.src();
  const UnicodeText& dst = normalized.dst();
  auto src_at = [&src](int offset) {
    return src.MakeIterator(src.utf8_data() + offset);
  };
  auto dst_at = [&dst](int offset) {
    return dst.MakeIterator(dst.utf8_data() + offset);
  };
  EXPECT_EQ(normalized.MapSourceIteratorToDestination(src_at(3)), dst_at(1));
  EXPECT_EQ(normalized.MapSourceIteratorToDestination(src_at(6)), dst_at(2));
  EXPECT_EQ(normalized.MapDestinationIteratorToSource(dst_at(2)), src_at(6));
  EXPECT_EQ(normalized.MapSourceIteratorToDestination(src.end()), dst.end());
  EXPECT_EQ(normalized.MapDestinationIteratorToSource(dst.end()), src.end());

  // Inside the expansion of the ligature only its end maps onto itself.
  EXPECT_EQ(normalized.AlignDestinationIterator(dst_at(4)), dst_at(5));
  EXPECT_EQ(normalized.MapDestinationIteratorToSource(dst_at(4)), src_at(10));
  EXPECT_EQ(normalized.AlignSourceIterator(src_at(7)), src_at(7));
}

TEST(NormalizedTextTest, Types) {
  const UnicodeText text = UtilsText(
      "A\xE2\x80\xAE"
      "b");  // U+202E
  NormalizedText none(text, NormalizedText::kNone, true, /*copy=*/true);
  EXPECT_EQ(UtilsBytes(none.dst()), UtilsBytes(text));
  EXPECT_NE(none.src().utf8_data(), text.utf8_data());  // copied
  EXPECT_EQ(none.MapSourceIteratorToDestination(none.src().end()),
            none.dst().end());

  NormalizedText display(text, NormalizedText::kDisplay, true, true);
  EXPECT_EQ(UtilsBytes(display.dst()), "Ab");
  EXPECT_EQ(display.map().DebugString(), "{Offsetmap icu::Edits: =1 -3 =1}");

  NormalizedText gnfc(UtilsText("e\xCC\x81"), NormalizedText::kGNFC, true,
                      true);
  EXPECT_EQ(UtilsBytes(gnfc.dst()), "\xC3\xA9");

  // The HTML matching form writes the significant characters as references.
  NormalizedText html(UtilsText("A&lt;"), NormalizedText::kMatch, false, true);
  EXPECT_EQ(UtilsBytes(html.dst()), "a&lt;");
  NormalizedText plain(UtilsText("A&lt;"), NormalizedText::kMatch, true, true);
  EXPECT_EQ(UtilsBytes(plain.dst()), "a&lt;");

  NormalizedText empty(UtilsText(""), NormalizedText::kMatch, true, true);
  EXPECT_EQ(empty.MapSourceIteratorToDestination(empty.src().begin()),
            empty.dst().begin());
}

TEST(NormalizedTextTest, DebugString) {
  NormalizedText plain(UtilsText("A"), NormalizedText::kMatch, true, true);
  const std::string debug = plain.DebugString();
  EXPECT_THAT(debug, StartsWith("{NormalizedText src={UnicodeText "));
  EXPECT_THAT(debug, HasSubstr(" dst={UnicodeText "));
  EXPECT_THAT(debug,
              HasSubstr(" type=Match plainText map={Offsetmap icu::Edits: "
                        "1->1}}"));
  NormalizedText html(UtilsText("A"), NormalizedText::kDisplay, false, true);
  EXPECT_THAT(html.DebugString(),
              HasSubstr(" type=DisplayHTML map={Offsetmap icu::Edits: =1}}"));
}

TEST(NormalizedTextDeathTest, Misuse) {
  const UnicodeText text = UtilsText("A");
  EXPECT_DEATH(NormalizedText(text, static_cast<NormalizedText::Type>(7), true,
                              true),
               "Unknown Normalization type: 7");

  const std::string bytes = "abcd";
  UnicodeText whole, head, tail;
  whole.PointToUTF8(bytes.data(), 4);
  head.PointToUTF8(bytes.data(), 2);
  tail.PointToUTF8(bytes.data() + 2, 2);
  NormalizedText from_head(head, NormalizedText::kNone, true, false);
  NormalizedText from_tail(tail, NormalizedText::kNone, true, false);
  const auto past_head = whole.MakeIterator(bytes.data() + 3);
  EXPECT_DEATH(from_head.AlignSourceIterator(past_head),
               "Check failed: it <= src_.end()");
  EXPECT_DEATH(from_tail.AlignSourceIterator(whole.begin()),
               "Check failed: it >= src_.begin()");
}

TEST(LongestPrefixTest, ComparesMatchingForms) {
  EXPECT_EQ(UnicodeTextUtils::LongestPrefix("abcdef", "abcx"), "abc");
  EXPECT_EQ(UnicodeTextUtils::LongestPrefix("abcdef", ""), "");
  EXPECT_EQ(UnicodeTextUtils::LongestPrefix("abc", "abcdef"), "abc");
  EXPECT_EQ(UnicodeTextUtils::LongestPrefix("", "abc"), "");
  // Width and case are ignored; the prefix is the source text's.
  EXPECT_EQ(UnicodeTextUtils::LongestPrefix("\xEF\xBC\xA1" "Bcd", "abx"),
            "\xEF\xBC\xA1" "B");
  // A match that ends inside an expansion takes the whole source character.
  EXPECT_EQ(UnicodeTextUtils::LongestPrefix("\xEF\xAC\x81ne", "fx"),
            "\xEF\xAC\x81");
}

}  // namespace
