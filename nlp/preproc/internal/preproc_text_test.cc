#include "nlp/preproc/internal/preproc_text.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

// The texts of each unit, one string per unit.
std::vector<std::string> Units(const PreProcText& text) {
  std::vector<std::string> units;
  for (int i = 0; i < text.NUnits(); ++i) {
    units.push_back(text.GetUnit(i)->GetString(" "));
  }
  return units;
}

TEST(PreProcTextTest, SetSplitsUnitsAtTabsAndTokensAtSpaces) {
  PreProcText text;
  text.Set("a b\tc");
  EXPECT_THAT(Units(text), ::testing::ElementsAre("a b", "c"));
  EXPECT_EQ(text.GetRawString(), "a b\nc");

  text.Set("a  b");
  EXPECT_EQ(text.NUnits(), 1);
  EXPECT_EQ(text.NTokens(), 2);

  text.Set("");
  EXPECT_EQ(text.NUnits(), 1);
  EXPECT_EQ(text.NTokens(), 0);
  EXPECT_EQ(text.GetRawString(), "");

  const PreProcText tabs(std::string("a\t\tb"));
  EXPECT_EQ(tabs.NUnits(), 3);
  EXPECT_EQ(tabs.GetRawString(), "a\n\nb");
  EXPECT_EQ(tabs.GetString("_", "|"), "a||b");
}

TEST(TextUnitTest, RawStringFollowsSpacingFlags) {
  const struct {
    Token a, b, c;
    std::string expected;
  } cases[] = {
      {Token("a"), Token("b", "b", false), Token("c"), "ab c"},
      {Token("a", "a", true, true), Token("b"), Token("c"), "ab c"},
      // The first token's flags never produce a leading separator.
      {Token("a", "a", true, false, true), Token("b"), Token("c"), "a b c"},
      // An empty raw text passes its own attach flag on.
      {Token("a", "a", true, true), Token("x", "", true), Token("b"), "a b"},
      {Token("a"), Token("b", "b", true, false, true), Token("c"),
       "a \xE2\x80\x8B"
       "b c"},
      {Token("a"), Token("b", "b", false, false, true), Token("c"),
       "a\xE2\x80\x8B"
       "b c"},
  };
  for (const auto& c : cases) {
    TextUnit unit;
    unit.AppendToken(c.a);
    unit.AppendToken(c.b);
    unit.AppendToken(c.c);
    EXPECT_EQ(unit.GetRawString(" "), c.expected);
  }

  TextUnit unit;
  unit.AppendToken("a", "a", true);
  unit.AppendToken("b", "b", true, false, true);
  EXPECT_EQ(unit.GetRawString("_", "|"), "a_|b");
}

TEST(TextUnitTest, GetStringSkipsEmptyTexts) {
  TextUnit unit;
  unit.AppendToken("a");
  unit.AppendToken("", "x", true);
  unit.AppendToken("b");
  EXPECT_EQ(unit.GetString(" "), "a b");
  EXPECT_EQ(unit.GetRawString(" "), "a x b");
}

TEST(TextUnitTest, TokenContextAndCopies) {
  TextUnit unit;
  unit.AppendToken("a");
  unit.AppendToken("b", "B", false, true, true);
  Token *previous, *current, *next;
  unit.GetTokenContext(0, &previous, &current, &next);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(current->text, "a");
  EXPECT_EQ(next->text, "b");
  unit.GetTokenContext(1, &previous, &current, &next);
  EXPECT_EQ(previous->text, "a");
  EXPECT_EQ(next, nullptr);

  PreProcText text;
  text.Set(unit);
  const Token* copy = text.GetUnit(0)->GetConstToken(1);
  EXPECT_NE(copy, unit.GetConstToken(1));
  EXPECT_EQ(copy->raw, "B");
  EXPECT_FALSE(copy->space_before);
  EXPECT_TRUE(copy->AttachToNextToken());
  EXPECT_TRUE(copy->zero_width_space_before);

  unit.Clear();
  EXPECT_EQ(unit.NTokens(), 0);
}

TEST(PreProcTextTest, UnitsAndCounts) {
  std::vector<std::string> words = {"x", "y"};
  PreProcText text(&words);
  text.AppendNewUnit();
  text.AppendNewUnit(" p  q r ");
  text.AppendNewUnit(&words)->AppendToken("z");
  EXPECT_EQ(text.NUnits(), 4);
  EXPECT_EQ(text.NTokens(), 8);
  EXPECT_EQ(text.GetString(), "x y\n\np q r\nx y z");
  text.Clear();
  EXPECT_EQ(text.NUnits(), 0);
}

TEST(PreProcTextTest, BreakUnitsLongerThan) {
  const struct {
    std::string text;
    int max_tokens;
    std::vector<std::string> units;
  } cases[] = {
      {"a b c d e f g", 3, {"a", "b c d", "e f g"}},
      {"a , b c", 3, {"a ,", "b c"}},
      // A break token at the end of the remaining part cuts nothing off:
      // the last tokens still form a unit ending at it.
      {"a b c d ,", 3, {"a b", "c d ,"}},
      {"a b c d e f , g h ,", 3, {"a", "b c d", "e f ,", "g h ,"}},
      {", , , , , ,", 3, {", , ,", ", , ,"}},
      {"a b . c d e f", 4, {"a b .", "c d e f"}},
  };
  for (const auto& c : cases) {
    PreProcText text(c.text);
    EXPECT_TRUE(text.BreakUnitsLongerThan(c.max_tokens)) << c.text;
    EXPECT_EQ(Units(text), c.units) << c.text;
  }

  PreProcText text("a b c\tq r s t\tu");
  EXPECT_TRUE(text.BreakUnitsLongerThan(3));
  EXPECT_THAT(Units(text), ::testing::ElementsAre("a b c", "q", "r s t", "u"));
  EXPECT_FALSE(text.BreakUnitsLongerThan(3));

  // Each unit is a single token at the smallest size.
  PreProcText ones("a b , c");
  EXPECT_TRUE(ones.BreakUnitsLongerThan(1));
  EXPECT_THAT(Units(ones), ::testing::ElementsAre("a", "b", ",", "c"));
}

TEST(PreProcTextDeathTest, IndexesOutOfRange) {
  PreProcText text("a b\tc");
  EXPECT_DEATH(text.GetUnit(2),
               "unit index 2 out of bounds \\(valid range: 0..1\\)");
  EXPECT_DEATH(text.GetUnit(-1), "unit index -1 out of bounds");
  EXPECT_DEATH(text.GetUnit(0)->GetToken(2), "index < tokens_->size\\(\\)");
  EXPECT_DEATH(text.GetUnit(0)->GetConstToken(-1),
               "index < tokens_->size\\(\\)");
  EXPECT_DEATH(text.BreakUnitsLongerThan(0), "max_tokens >= 1");
}

}  // namespace
