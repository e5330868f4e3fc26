#include "nlp/kelp/components/common/mobile/lite_strings.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace nlp_kelp::mobile {
namespace {

TEST(LiteAtoiTest, WholeTextInAutomaticBase) {
  struct Case {
    const char* text;
    bool ok;
    int value;  // Checked when ok.
  };
  const Case cases[] = {
      {"0x1F", true, 31},       {"-010", true, -8},
      {" 5\n", true, 5},        {"+7", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"99999999999999999999", false, 0},
      {"5 x", false, 0},        {"", false, 0},
      {"  ", false, 0},         {"-", false, 0},
      {"0x", false, 0},         {"5\xA0", false, 0},
  };
  for (const Case& c : cases) {
    int value = -99;
    EXPECT_EQ(LiteAtoi(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  int value = -99;
  EXPECT_FALSE(LiteAtoi(nullptr, &value));
  EXPECT_EQ(value, -99);
  // The number is stored even when trailing text makes the parse fail.
  EXPECT_FALSE(LiteAtoi("12abc", &value));
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(LiteAtoi("", &value));
  EXPECT_EQ(value, 0);
}

TEST(LiteAtofTest, WholeTextWithTrailingWhitespace) {
  float value = 0;
  EXPECT_TRUE(LiteAtof("1e3", &value));
  EXPECT_EQ(value, 1000.0f);
  EXPECT_TRUE(LiteAtof("0.5 ", &value));
  EXPECT_EQ(value, 0.5f);
  EXPECT_FALSE(LiteAtof(".", &value));
  EXPECT_FALSE(LiteAtof("1.5x", &value));
  EXPECT_EQ(value, 1.5f);
  EXPECT_FALSE(LiteAtof("", &value));
  EXPECT_FALSE(LiteAtof(nullptr, &value));
}

TEST(OnlyWhitespacesTest, AsciiWhitespaceOnly) {
  EXPECT_TRUE(OnlyWhitespaces(""));
  EXPECT_TRUE(OnlyWhitespaces(" \t\n\v\f\r"));
  EXPECT_FALSE(OnlyWhitespaces(" x"));
  EXPECT_FALSE(OnlyWhitespaces("\xA0"));
  EXPECT_FALSE(OnlyWhitespaces(nullptr));
}

std::vector<std::string> Split(const char* text, char delimiter) {
  std::vector<std::string> pieces;
  for (StringPiece piece : LiteStrSplit(text, delimiter)) {
    pieces.push_back(piece.ToString());
  }
  return pieces;
}

TEST(LiteStrSplitTest, KeepsEmptyPieces) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(Split("a;;b;", ';'), (Pieces{"a", "", "b", ""}));
  EXPECT_EQ(Split(";", ';'), (Pieces{"", ""}));
  EXPECT_EQ(Split("x", ';'), (Pieces{"x"}));
  EXPECT_EQ(Split("", ';'), Pieces{});
  EXPECT_TRUE(LiteStrSplit(StringPiece(), ';').empty());

  // Pieces are views into the text.
  const std::string text = "16;32";
  const std::vector<StringPiece> pieces = LiteStrSplit(text, ';');
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].data(), text.data() + 3);
}

TEST(StringPieceTest, NullStartGivesEmptyText) {
  EXPECT_EQ(StringPiece().ToString(), "");
  EXPECT_EQ(std::string(StringPiece(nullptr, 0)), "");
  EXPECT_EQ(StringPiece("a\0b", 3).ToString(), std::string("a\0b", 3));
  EXPECT_TRUE(StringPiece("ab") == StringPiece(std::string("ab")));
  EXPECT_TRUE(StringPiece() == StringPiece(""));
}

TEST(LiteStrAppendTest, AppendsLeftToRight) {
  std::string out = "<";
  const char* missing = nullptr;
  LiteStrAppend(&out, std::string("a"), "b", missing, std::string(), "c");
  EXPECT_EQ(out, "<abc");
}

}  // namespace
}  // namespace nlp_kelp::mobile
