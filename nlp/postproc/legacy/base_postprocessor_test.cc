#include "nlp/postproc/legacy/base_postprocessor.h"

#include "gtest/gtest.h"
#include "nlp/postproc/legacy/postproc_test_util.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {
namespace legacy_postproc {
namespace {

using i18n::languages::AFRIKAANS;
using i18n::languages::ENGLISH;
using i18n::languages::FRENCH;

TEST(BasePostProcessorTest, SpacingRules) {
  const BasePostProcessor english(ENGLISH);
  const BasePostProcessor french(FRENCH);
  struct Case {
    const BasePostProcessor* postprocessor;
    std::vector<std::string> tokens;
    std::string expected;
  };
  const Case cases[] = {
      {&french,
       {"He", "said", ",", "\u201C", "hi", "\u201D", "."},
       "He said, \u201Chi\u201D."},
      {&french, {"He", "said", ",", "\"", "hi", "\"", "."}, "He said, \"hi\"."},
      {&french, {"1", "/", "2"}, "1/2"},
      {&french, {"\u0661", "/", "\u0662"}, "\u0661/\u0662"},
      {&french, {"a", "/", "2"}, "a / 2"},
      {&french, {"well", "-", "known"}, "well-known"},
      {&french, {"a", "--", "b"}, "a - b"},
      {&french, {"(", "x", ")"}, "(x)"},
      {&french, {"it", "'s", "the", "'90s"}, "it's the '90s"},
      {&french, {"l'", "homme"}, "l'homme"},
      {&french, {"\u00BF", "que", "?"}, "\u00BFque?"},
      {&english, {"the", "students", "'", "books"}, "the students' books"},
      // Two apostrophes: quote parity instead of the possessive.
      {&english,
       {"the", "students", "'", "books", "'"},
       "the students 'books'"},
      {&french, {"the", "students", "'", "books"}, "the students 'books"},
      {&french, {"\"", "a"}, "\"a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Render(*c.postprocessor, c.tokens), c.expected)
        << c.tokens.size() << " tokens, first " << c.tokens[0];
  }
  const BasePostProcessor afrikaans(AFRIKAANS);
  EXPECT_EQ(Render(afrikaans, {"is", "'", "n"}), "is 'n");
}

TEST(BasePostProcessorTest, UnitsAndCounters) {
  const BasePostProcessor base(FRENCH);
  PreProcText text("x \" a\t\" b");
  text.AppendNewUnit();
  base.PostProcess(FRENCH, "", false, false, &text);
  // The quote count carries over from unit to unit.
  EXPECT_EQ(text.GetRawString(), "x \"a\n\" b\n");
  EXPECT_FALSE(text.GetUnit(1)->GetToken(0)->space_before);
  EXPECT_EQ(text.GetUnit(2)->NTokens(), 0);
}

TEST(BasePostProcessorTest, PostProcessString) {
  const BasePostProcessor base(FRENCH);
  PreProcText text("old");
  EXPECT_TRUE(
      base.PostProcessString(FRENCH, "  a  , b ", "", false, false, &text));
  EXPECT_EQ(text.NUnits(), 1);
  EXPECT_EQ(text.GetRawString(), "a, b");
  EXPECT_TRUE(base.PostProcessString(FRENCH, "", "", false, false, &text));
  EXPECT_EQ(text.NUnits(), 1);
  EXPECT_EQ(text.NTokens(), 0);
}

TEST(BasePostProcessorTest, IsDigits) {
  EXPECT_TRUE(IsDigits("0123"));
  EXPECT_TRUE(IsDigits("\u06F1\u06F2"));
  EXPECT_FALSE(IsDigits(""));
  EXPECT_FALSE(IsDigits("1a"));
  EXPECT_FALSE(IsDigits("1\xD9"));
}

TEST(BasePostProcessorDeathTest, UnknownLanguage) {
  EXPECT_DEATH(BasePostProcessor{i18n::languages::UNKNOWN_LANGUAGE},
               "lang != i18n::languages::UNKNOWN_LANGUAGE");
}

}  // namespace
}  // namespace legacy_postproc
}  // namespace nlp
