#include "nlp/preproc/upp2/utf8_whitespace_delimiter.h"

#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Words(absl::string_view text) {
  return absl::StrSplit(text, UTF8WhitespaceDelimiter(), absl::SkipEmpty());
}

TEST(UTF8WhitespaceDelimiterTest, SplitsIntoWords) {
  EXPECT_THAT(Words("a b\tc"), ElementsAre("a", "b", "c"));
  EXPECT_THAT(Words("  a  "), ElementsAre("a"));
  EXPECT_THAT(Words(""), IsEmpty());
  // No-break space, ideographic space and line separator are white space;
  // a zero-width space is not.
  EXPECT_THAT(Words("x\xC2\xA0y\xE3\x80\x80z\xE2\x80\xA8w\xE2\x80\x8Bv"),
              ElementsAre("x", "y", "z", "w\xE2\x80\x8Bv"));
  // Ill-formed bytes stay inside words.
  EXPECT_THAT(Words("a\xFF b\xC2"), ElementsAre("a\xFF", "b\xC2"));
}

TEST(UTF8WhitespaceDelimiterTest, FindReturnsOneCharacterOrTheEnd) {
  const UTF8WhitespaceDelimiter delimiter;
  const absl::string_view text = "ab\xE3\x80\x80 c";
  absl::string_view d = delimiter.Find(text, 0);
  EXPECT_EQ(d.data(), text.data() + 2);
  EXPECT_EQ(d.size(), 3);
  d = delimiter.Find(text, 5);
  EXPECT_EQ(d.data(), text.data() + 5);
  EXPECT_EQ(d.size(), 1);
  d = delimiter.Find(text, 6);
  EXPECT_EQ(d.data(), text.data() + text.size());
  EXPECT_TRUE(d.empty());
  d = delimiter.Find(text, text.size());
  EXPECT_EQ(d.data(), text.data() + text.size());
}

}  // namespace
