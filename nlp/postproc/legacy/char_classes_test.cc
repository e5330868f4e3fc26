#include "nlp/postproc/legacy/char_classes.h"

#include <algorithm>

#include "gtest/gtest.h"
#include "nlp/postproc/legacy/ascii_utf8_utils.h"

namespace {

TEST(CharClassesTest, TableSizesAndUnions) {
  EXPECT_EQ(CharClasses::kPunctuationSet.size(), 242u);
  EXPECT_EQ(CharClasses::kDigitSet.size(), 30u);
  EXPECT_EQ(CharClasses::kOpenQuoteSet.size(), 23u);
  EXPECT_EQ(CharClasses::kCloseQuoteSet.size(), 20u);
  EXPECT_EQ(CharClasses::kEndSentencePunctuationSet.size(), 39u);
  EXPECT_EQ(CharClasses::kOpenExpressionPunctuation.size(), 36u);
  EXPECT_EQ(CharClasses::kCloseExpressionPunctuationSet.size(), 36u);
  EXPECT_EQ(CharClasses::kOpenPunctuationSet.size(), 59u);
  EXPECT_EQ(CharClasses::kClosePunctuationSet.size(), 56u);
  EXPECT_EQ(CharClasses::kLeadingSentencePunctuationSet.size(), 61u);
  EXPECT_EQ(CharClasses::kTrailingSentencePunctuationSet.size(), 95u);
  for (int c : CharClasses::kOpenQuoteSet) {
    EXPECT_TRUE(CharClasses::IsOpenPunctuation(c)) << c;
    EXPECT_TRUE(CharClasses::IsLeadingSentencePunctuation(c)) << c;
  }
  for (int c : CharClasses::kEndSentencePunctuationSet) {
    EXPECT_TRUE(CharClasses::IsTrailingSentencePunctuation(c)) << c;
  }
  EXPECT_TRUE(CharClasses::IsLeadingSentencePunctuation(0x00BF));
  EXPECT_TRUE(
      std::is_sorted(CharClasses::kTrailingSentencePunctuationSet.begin(),
                     CharClasses::kTrailingSentencePunctuationSet.end()));
}

TEST(CharClassesTest, StringFormsHoldForOneCharacterOnly) {
  EXPECT_FALSE(CharClasses::IsPunctuation(".."));
  EXPECT_FALSE(CharClasses::IsPunctuation(""));
  EXPECT_TRUE(CharClasses::IsPunctuation("\u060C"));
  EXPECT_FALSE(CharClasses::IsPunctuation(" - "));
  EXPECT_TRUE(CharClasses::IsDigit("\u0663"));
  EXPECT_FALSE(CharClasses::IsDigit("12"));
  EXPECT_FALSE(CharClasses::IsDigit("\xD9"));  // cut-off U+0663
  EXPECT_FALSE(CharClasses::IsPunctuation("\xFF"));
}

TEST(CharClassesTest, Quotes) {
  for (int c : {0x22, 0x27, 0x201C, 0x201D}) {
    EXPECT_TRUE(CharClasses::IsOpenQuote(c)) << c;
    EXPECT_TRUE(CharClasses::IsCloseQuote(c)) << c;
  }
  EXPECT_TRUE(CharClasses::IsOpenQuote("\u201E"));
  EXPECT_FALSE(CharClasses::IsCloseQuote("\u201E"));
}

TEST(CharClassesTest, LatinAndStartOfSentence) {
  EXPECT_TRUE(CharClasses::IsLatin(0x024F));
  EXPECT_FALSE(CharClasses::IsLatin(0x0250));
  EXPECT_TRUE(CharClasses::IsLatin(0x1E00));
  EXPECT_TRUE(CharClasses::IsLatin("\u2C7F"));
  EXPECT_TRUE(CharClasses::IsStartSentencePunctuation("\u00A1"));
  EXPECT_FALSE(CharClasses::IsStartSentencePunctuation("?"));
}

TEST(ASCIIUTF8UtilsTest, Maps) {
  using nlp::ASCIIUTF8Utils;
  EXPECT_EQ(ASCIIUTF8Utils::ChineseAsciiToUTF8Map()->size(), 12u);
  const auto& japanese = *ASCIIUTF8Utils::JapaneseAsciiToUTF8Map();
  EXPECT_EQ(japanese.size(), 13u);
  EXPECT_EQ(japanese.at(","), "\u3001");
  EXPECT_EQ(japanese.at("\u00B7"), "\u30FB");
  EXPECT_EQ(ASCIIUTF8Utils::ChineseAsciiToUTF8Map()->at(","), "\uFF0C");
  EXPECT_EQ(ASCIIUTF8Utils::ChineseAsciiToUTF8Map()->at("--"), " - ");
  EXPECT_EQ(ASCIIUTF8Utils::ArabicAsciiToUTF8Map()->size(), 4u);
  EXPECT_EQ(ASCIIUTF8Utils::ArabicAsciiToUTF8Map()->at("%"), "\u066A");
  EXPECT_EQ(ASCIIUTF8Utils::BurmeseAsciiToUTF8Map()->at("."), "\u104B");
  EXPECT_EQ(ASCIIUTF8Utils::KhmerAsciiToUTF8Map()->at("."), "\u17D4");
  EXPECT_EQ(ASCIIUTF8Utils::DandaAsciiToUTF8Map()->at("."), "\u0964");
  EXPECT_EQ(ASCIIUTF8Utils::DandaAsciiToUTF8Map(),
            ASCIIUTF8Utils::DandaAsciiToUTF8Map());
}

}  // namespace
