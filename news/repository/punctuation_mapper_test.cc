#include "news/repository/punctuation_mapper.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(PunctuationMapperTest, MapsVariantsToAscii) {
  const struct {
    const char* ch;
    const char* mapped;
  } kCases[] = {
      {"。", "."},       {"┌", "-"},  // listed under "+" first, "-" last
      {"═", "="},        {"〛", "]"},  {"‵", "`"},  {"“", "\""},
      {"｢", "\""},      {"（", "("},  {"）", ")"},  {"！", "!"},
      {"…", ":"},        {"\xEF\xBB\xBF", ""},       {"\xFF\xFE", ""},
      {"\xFE\xFF", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PunctuationMapper::MapPunctuation(c.ch), c.mapped) << c.ch;
  }
}

TEST(PunctuationMapperTest, OtherTextComesBackAsTheSameObject) {
  for (const std::string text : {"A", "", "你", "。。", "."}) {
    EXPECT_EQ(&PunctuationMapper::MapPunctuation(text), &text) << text;
  }
}

}  // namespace
