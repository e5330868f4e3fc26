#include "i18n/utils/internal/unicodestring.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_utils {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

icu::UnicodeString Units(std::u16string units) {
  return icu::UnicodeString(units.data(), units.size());
}

TEST(UnicodeStringTest, RoundTrips) {
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const icu::UnicodeString s = UnicodeStringFromStringPiece(utf8);
  EXPECT_EQ(s, Units(u"a\u00E9\u20AC\U0001F600"));
  EXPECT_EQ(StringFromUnicodeString(s), utf8);
  EXPECT_EQ(UTF32FromUnicodeString(s), U"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(UnicodeStringFromUTF32(U"a\u00E9\u20AC\U0001F600"), s);
  EXPECT_EQ(UnicodeStringFromUTF8(utf8.data(), 1), Units(u"a"));

  UnicodeText text;
  text.CopyUTF8(utf8.data(), utf8.size());
  EXPECT_EQ(UnicodeStringFromUnicodeText(text), s);
  EXPECT_EQ(UnicodeTextFromUnicodeString(s), text);

  EXPECT_TRUE(UnicodeStringFromUnicodeText(UnicodeText()).isEmpty());
  EXPECT_EQ(UnicodeTextFromUnicodeString(icu::UnicodeString()).utf8_length(),
            0);
  EXPECT_TRUE(UTF32FromUnicodeString(icu::UnicodeString()).empty());
}

TEST(UnicodeStringTest, IllFormedInputBecomesReplacementCharacters) {
  EXPECT_EQ(UnicodeStringFromStringPiece("a\xFF"
                                         "b"),
            Units(u"a\uFFFDb"));
  const icu::UnicodeString lone =
      Units(u"x") + icu::UnicodeString(static_cast<UChar>(0xD800));
  EXPECT_EQ(StringFromUnicodeString(lone), "x\xEF\xBF\xBD");
  EXPECT_EQ(UTF32FromUnicodeString(lone), U"x\uFFFD");
}

TEST(UnicodeStringTest, UnicodeTextIsMadeInterchangeValid) {
  absl::CaptureLogSink capture;
  const UnicodeText text = UnicodeTextFromUnicodeString(Units(u"a\u0001b"));
  EXPECT_EQ(std::string(text.utf8_data(), text.utf8_length()), "a b");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kWarning);
  EXPECT_THAT(capture.Lines()[0].message,
              HasSubstr("UTF-8 buffer is not interchange-valid"));
}

TEST(UnicodeStringTest, StructuralValidity) {
  const UChar lead = 0xD800, trail = 0xDC00;
  const icu::UnicodeString lone_lead(lead);
  EXPECT_EQ(SpanStructurallyValid(lone_lead), 0);
  EXPECT_FALSE(IsStructurallyValid(lone_lead));
  EXPECT_TRUE(IsStructurallyValid(Units(u"a\U0001F600b")));
  icu::UnicodeString lone_trail = Units(u"a");
  lone_trail.append(trail);
  EXPECT_EQ(SpanStructurallyValid(lone_trail), 1);
  icu::UnicodeString lead_then_letter(lead);
  lead_then_letter.append(static_cast<UChar>('z'));
  EXPECT_EQ(SpanStructurallyValid(lead_then_letter), 0);
  EXPECT_EQ(SpanStructurallyValid(Units(u"abc"), 1), 3);
  EXPECT_TRUE(IsStructurallyValid(icu::UnicodeString()));

  icu::UnicodeString s = Units(u"x");
  s.append(trail).append(lead);
  CoerceToStructurallyValid(&s, 0xFFFD);
  EXPECT_EQ(s, Units(u"x\uFFFD\uFFFD"));
  icu::UnicodeString pairs = Units(u"\U0001F600");
  pairs.insert(0, lead);  // lead, lead, trail
  CoerceToStructurallyValid(&pairs, '?');
  EXPECT_EQ(pairs, Units(u"?\U0001F600"));
}

TEST(UnicodeStringDeathTest, ReplacementMustBeANonSurrogateBmpCodePoint) {
  icu::UnicodeString s = Units(u"x");
  EXPECT_DEATH(CoerceToStructurallyValid(&s, 0xD800),
               "replace_char must be a non-surrogate BMP code point");
  EXPECT_DEATH(
      CoerceToStructurallyValid(&s, 0x10000),
      "U_IS_BMP\\(replace_char\\) && !U_IS_SURROGATE\\(replace_char\\)");
}

}  // namespace
}  // namespace i18n_utils
