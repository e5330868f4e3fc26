#include "nlp/preproc/internal/thai_sentence_breaker.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "util/utf8/internal/unicodetext.h"

namespace {

// `n` Thai letters.
std::string Thai(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "ก";
  return s;
}

UnicodeText Text(const std::string& s) {
  UnicodeText text;
  text.PointToUTF8(s.data(), s.size());
  return text;
}

TEST(ThaiSentenceBreakerTest, NoneShort) {
  ThaiSentenceBreaker breaker;
  const struct {
    std::string left, right;
    bool broken;
  } kCases[] = {
      {Thai(20), Thai(20), true},
      {Thai(20) + ",", Thai(20), false},
      {Thai(20) + "!", Thai(20), true},
      {Thai(4) + ".", Thai(20), false},  // short and ending in a period
      {Thai(4) + "!", Thai(20), true},
      {Thai(20), Thai(4), false},        // short right, no sentence mark
      {Thai(20) + ".", Thai(4), true},
      {"", Thai(20), false},
      {Thai(20), "", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(breaker.ShouldBeBroken(c.left, c.right, "noneshort"), c.broken)
        << c.left << " | " << c.right;
  }
}

TEST(ThaiSentenceBreakerTest, After25ng) {
  ThaiSentenceBreaker breaker;
  EXPECT_FALSE(breaker.ShouldBeBroken(Thai(8), Thai(20), "after25ng"));
  EXPECT_TRUE(breaker.ShouldBeBroken(Thai(9), Thai(20), "after25ng"));
  EXPECT_FALSE(breaker.ShouldBeBroken(Thai(20), "(" + Thai(5), "after25ng"));
  EXPECT_FALSE(breaker.ShouldBeBroken(Thai(20) + ",", Thai(5), "after25ng"));
  EXPECT_TRUE(breaker.ShouldBeBroken(Thai(20) + "?", Thai(5), "after25ng"));
  // "noneshort" wins when both are named.
  EXPECT_FALSE(
      breaker.ShouldBeBroken(Thai(8), Thai(5), "after25ng,noneshort"));
}

TEST(ThaiSentenceBreakerTest, InvalidBytesAreRepairedBeforeDeciding) {
  ThaiSentenceBreaker breaker;
  // The stray byte becomes a blank, which is not punctuation.
  EXPECT_TRUE(
      breaker.ShouldBeBroken(Thai(20) + "\x80", Thai(20), "noneshort"));
}

TEST(ThaiSentenceBreakerDeathTest, UnknownStrategyIsFatal) {
  ThaiSentenceBreaker breaker;
  EXPECT_DEATH(breaker.ShouldBeBroken(Thai(20), Thai(20), "bogus"),
               "Unrecognized Thai reordering strategy: bogus");
}

TEST(ThaiSentenceBreakerTest, Predicates) {
  ThaiSentenceBreaker breaker;
  EXPECT_TRUE(breaker.IsShort(Text(Thai(12))));
  EXPECT_FALSE(breaker.IsShort(Text(Thai(13))));
  EXPECT_TRUE(breaker.IsParen(Text("]x")));
  EXPECT_FALSE(breaker.IsParen(Text("x(")));
  EXPECT_FALSE(breaker.IsParen(Text("")));
  EXPECT_TRUE(breaker.EndsWithSentenceEnd(Text("x;")));
  EXPECT_FALSE(breaker.EndsWithSentenceEnd(Text("")));
  EXPECT_TRUE(breaker.EndsWithPunctuation(Text("x\xE2\x80\x9D")));  // ”
  EXPECT_TRUE(breaker.EndsWithPunctuation(Text("x\xC3\x97")));      // ×
  EXPECT_FALSE(breaker.EndsWithPunctuation(Text("x\\")));
  EXPECT_FALSE(breaker.EndsWithPunctuation(Text("")));
  EXPECT_TRUE(breaker.EndsWithPeriod(Text("x.")));
  EXPECT_FALSE(breaker.EndsWithPeriod(Text("x!")));
  EXPECT_TRUE(ThaiSentenceBreaker::HasStrategy("", "anything"));
  EXPECT_TRUE(ThaiSentenceBreaker::HasStrategy("add_periods",
                                               "noneshort,add_periods"));
  EXPECT_FALSE(ThaiSentenceBreaker::HasStrategy("add_periods", "noneshort"));
}

TEST(ThaiSentenceBreakerTest, ApplicableLetters) {
  ThaiSentenceBreaker breaker;
  EXPECT_TRUE(breaker.ContainsApplicableLetter("abc ก"));
  EXPECT_TRUE(breaker.ContainsApplicableLetter("ລ"));   // Lao
  EXPECT_TRUE(breaker.ContainsApplicableLetter("ក"));   // Khmer
  EXPECT_TRUE(breaker.ContainsApplicableLetter("က"));   // Myanmar
  EXPECT_FALSE(breaker.ContainsApplicableLetter("abc 你好"));
  EXPECT_FALSE(breaker.ContainsApplicableLetter(""));
}

TEST(ThaiSentenceBreakerTest, AddPeriods) {
  ThaiSentenceBreaker breaker;
  PreProcText text;
  TextUnit* unit = text.AppendNewUnit(Thai(3));
  EXPECT_TRUE(breaker.ShouldAddPeriodAfter(*unit, "noneshort add_periods"));
  EXPECT_FALSE(breaker.ShouldAddPeriodAfter(*unit, "noneshort"));
  unit->AppendToken("!");
  EXPECT_FALSE(breaker.ShouldAddPeriodAfter(*unit, "noneshort add_periods"));
  TextUnit empty;
  EXPECT_FALSE(breaker.ShouldAddPeriodAfter(empty, "add_periods"));
}

TEST(ThaiSentenceBreakerTest, BreakRegroupsUnits) {
  ThaiSentenceBreaker breaker;
  PreProcText in;
  in.AppendNewUnit(Thai(20));
  in.AppendNewUnit(Thai(20) + " ,");  // tokens "ก…ก" and ","
  in.AppendNewUnit(Thai(20));
  in.AppendNewUnit("hello");
  in.AppendNewUnit("world");
  PreProcText out;
  breaker.Break(in, "noneshort add_periods", /*check_letters=*/true, &out);
  // The second unit ends in "," (glued to the third); the short "hello"
  // is glued to Thai text that does not end a sentence; units without
  // applicable letters are always separated.
  EXPECT_EQ(out.GetString(" ", " | "),
            Thai(20) + " . | " + Thai(20) + " , " + Thai(20) +
                " hello . | world .");

  breaker.Break(in, "noneshort", /*check_letters=*/false, &out);
  EXPECT_EQ(out.NUnits(), 5);

  PreProcText empty;
  breaker.Break(empty, "noneshort", true, &out);
  EXPECT_EQ(out.NUnits(), 0);
}

}  // namespace
