#include "nlp/preproc/upp2/token.h"

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

MATCHER_P4(TokenIs, text, is_fixed, begin, end, "") {
  return arg.text == text && arg.is_fixed == is_fixed &&
         arg.GetBegin() == begin && arg.GetEnd() == end;
}

TEST(TokenTest, ConstructorsFillOffsetsFromTheText) {
  EXPECT_THAT(Token(), TokenIs("", false, 0, 0));
  EXPECT_THAT(Token("abc"), TokenIs("abc", false, 0, 3));
  EXPECT_THAT(Token("abc", true), TokenIs("abc", true, 0, 3));
  EXPECT_THAT(Token("abc", true, 5), TokenIs("abc", true, 5, 8));
  EXPECT_THAT(Token("abc", false, 5, 7), TokenIs("abc", false, 5, 7));
  // Byte lengths, not characters.
  EXPECT_THAT(Token("\xC3\xA9", false, 1), TokenIs("\xC3\xA9", false, 1, 3));
}

TEST(TextToTokensTest, CutsAtSpacesOnlyAndAppends) {
  std::vector<Token> tokens;
  TextToTokens("a  b ", &tokens);
  EXPECT_THAT(tokens, ::testing::ElementsAre(TokenIs("a", false, 0, 1),
                                             TokenIs("b", false, 0, 1)));

  TextToTokens("", &tokens);
  TextToTokens("   ", &tokens);
  EXPECT_EQ(tokens.size(), 2);

  TextToTokens("c\td\ne", &tokens);
  ASSERT_EQ(tokens.size(), 3);
  EXPECT_THAT(tokens[2], TokenIs("c\td\ne", false, 0, 5));
}

TEST(TokenTest, LogForms) {
  std::ostringstream one;
  one << Token("ab", true, 2);
  EXPECT_EQ(one.str(), "ab\t2\t4\ttrue");

  std::ostringstream two;
  two << std::list<Token>{Token("a"), Token("b")};
  EXPECT_EQ(two.str(), "a\t0\t1\tfalse b\t0\t1\tfalse");

  std::vector<Token> many(101, Token("x"));
  std::ostringstream cut;
  cut << many;
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    expected += (i > 0 ? " " : "") + std::string("x\t0\t1\tfalse");
  }
  EXPECT_EQ(cut.str(), expected + " ...");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
