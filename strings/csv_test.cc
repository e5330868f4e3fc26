#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/join.h"
#include "strings/split.h"

namespace VANTRx_strings {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::vector<std::string> Split(const std::string& line, char delimiter = ',') {
  std::string writable = line;
  std::vector<char*> cols;
  SplitCSVLineWithDelimiter(&writable[0], delimiter, &cols);
  std::vector<std::string> out(cols.begin(), cols.end());
  std::vector<std::string> from_strings;
  SplitCSVLineWithDelimiterForStrings(line, delimiter, &from_strings);
  EXPECT_EQ(from_strings, out) << line;
  return out;
}

TEST(CSVTest, JoinQuotesOnlyWhatNeedsIt) {
  const std::vector<std::string> cols = {"a", "b,c", "say \"hi\"", " x", ""};
  const std::string line = JoinCSVLine(cols);
  EXPECT_EQ(line, "a,\"b,c\",\"say \"\"hi\"\"\",\" x\",");
  EXPECT_THAT(Split(line), ElementsAreArray(cols));

  std::string out;
  JoinCSVLineWithDelimiter({"a;b", "c,d", "e\t"}, ';', &out);
  EXPECT_EQ(out, "\"a;b\";c,d;\"e\t\"");
  out.clear();
  JoinCSVLine({}, &out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(JoinCSVLine({"", ""}), ",");
}

TEST(CSVTest, ColumnsWithNulBytesAreWrittenWholeAndSplitBackEqual) {
  using namespace std::string_literals;
  const std::vector<std::string> cols = {"a\0b"s, "\0"s, "x", "\0, \"\0"s,
                                         " \0 "s};
  const std::string line = JoinCSVLine(cols);
  EXPECT_EQ(line, "\"a\0b\",\"\0\",x,\"\0, \"\"\0\",\" \0 \""s);
  std::vector<std::string> back;
  SplitCSVLineWithDelimiterForStrings(line, ',', &back);
  EXPECT_EQ(back, cols);
}

TEST(CSVDeathTest, JoinChecksItsOutput) {
  EXPECT_DEATH(JoinCSVLine({"a"}, nullptr), "output");
  std::string full = "x";
  EXPECT_DEATH(JoinCSVLine({"a"}, &full), "output->empty\\(\\)");
}

TEST(CSVTest, SplitCases) {
  const struct {
    const char* line;
    std::vector<std::string> cols;
  } kCases[] = {
      {"  a  , b ,c", {"a", "b", "c"}},
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"   ", {""}},
      {"", {}},
      {"\"ab\"cd,e", {"ab", "e"}},
      {"\"a,b", {"a,b"}},
      {" \"q\"\"\" , x", {"q\"", "x"}},
      {"a,,b", {"a", "", "b"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Split(c.line), c.cols) << c.line;
  }
  EXPECT_THAT(Split("\"a\";b", ';'), ElementsAre("\"a\"", "b"));
  // A whitespace delimiter is not trimmed away.
  EXPECT_THAT(Split(" a\t\tb ", '\t'), ElementsAre("a", "", "b"));
  // The in-place form stops at the first NUL; the string form splits the
  // whole line.
  std::string with_nul("a,b\0,c", 6);
  std::vector<char*> cols;
  SplitCSVLine(&with_nul[0], &cols);
  EXPECT_THAT(std::vector<std::string>(cols.begin(), cols.end()), ElementsAre("a", "b"));
  std::vector<std::string> strings;
  SplitCSVLineWithDelimiterForStrings(std::string("a,b\0,c", 6), ',', &strings);
  EXPECT_THAT(strings, ElementsAre("a", std::string("b\0", 2), "c"));
}

}  // namespace
}  // namespace VANTRx_strings
