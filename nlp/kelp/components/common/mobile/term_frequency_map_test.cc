#include "nlp/kelp/components/common/mobile/term_frequency_map.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace nlp_kelp::mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using Terms = std::vector<std::pair<std::string, int64_t>>;

TEST(StringInputBufferTest, SplitsLinesAtLineFeeds) {
  StringInputBuffer buffer("a\r\n\nb\n");
  std::vector<std::string> lines;
  std::string line;
  while (buffer.ReadLine(&line)) lines.push_back(line);
  EXPECT_THAT(lines, ElementsAre("a\r", "", "b"));
  absl::string_view rest;
  EXPECT_FALSE(buffer.ReadLine(&rest));
  StringInputBuffer unterminated("x\ny");
  ASSERT_TRUE(unterminated.ReadLine(&rest));
  ASSERT_TRUE(unterminated.ReadLine(&rest));
  EXPECT_EQ(rest, "y");
  EXPECT_FALSE(unterminated.ReadLine(&rest));
}

TEST(TermFrequencyMapTest, ReadsTermsInFileOrder) {
  Terms terms = {{"kept", 99}};
  EXPECT_TRUE(ReadTermFrequencyMap("2\nthe 10\nof 10\n", &terms));
  EXPECT_THAT(terms, ElementsAre(Pair("kept", 99), Pair("the", 10),
                                 Pair("of", 10)));
  terms.clear();
  EXPECT_TRUE(ReadTermFrequencyMap(" 1 \nNew York 7", &terms));
  EXPECT_THAT(terms, ElementsAre(Pair("New York", 7)));
  terms.clear();
  EXPECT_TRUE(ReadTermFrequencyMap("0", &terms));
  EXPECT_THAT(terms, IsEmpty());
  // Lines after the announced terms are never read.
  EXPECT_TRUE(ReadTermFrequencyMap("3\na 3\nb 2\nc 1\nd 9", &terms));
  EXPECT_THAT(terms, ElementsAre(Pair("a", 3), Pair("b", 2), Pair("c", 1)));
}

TEST(TermFrequencyMapTest, ReportsMalformedMaps) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Unable to read line with num terms"},
      {"two\n", "Problem parsing num terms from line \"two\""},
      {"-1", "Number of terms should be >= 0, not -1"},
      {"2\nthe 10", "Unable to read line for term #1"},
      {"2\nthe 10\nof 11",
       "Terms not listed in decreasing order of frequency: 10 < 11"},
      {"1\nfoo 0",
       "Line #0 does not have the form <something> <positive_integer>: "
       "\"foo 0\""},
      {"1\nfoo",
       "Line #0 does not have the form <something> <positive_integer>: "
       "\"foo\""},
      {"1\nfoo 1x",
       "Line #0 does not have the form <something> <positive_integer>: "
       "\"foo 1x\""},
  };
  for (const auto& c : cases) {
    absl::CaptureLogSink capture;
    Terms terms;
    EXPECT_FALSE(ReadTermFrequencyMap(c.text, &terms)) << c.text;
    EXPECT_THAT(capture.Messages(), ElementsAre(c.message)) << c.text;
  }
  // What was read before the failure stays.
  Terms terms;
  EXPECT_FALSE(ReadTermFrequencyMap("2\nthe 10\nof 11", &terms));
  EXPECT_THAT(terms, ElementsAre(Pair("the", 10)));
}

TEST(TermFrequencyMapTest, TermsOnlyChangeOnSuccess) {
  std::vector<std::string> terms = {"kept"};
  EXPECT_FALSE(ReadTermsFromTermFrequencyMap("1\nx", &terms));
  EXPECT_THAT(terms, ElementsAre("kept"));
  EXPECT_FALSE(ReadTermsFromTermFrequencyMap("2\nNN 5\nx", &terms));
  EXPECT_THAT(terms, ElementsAre("kept"));
  EXPECT_TRUE(ReadTermsFromTermFrequencyMap("2\nNN 5\nVB 1\n", &terms));
  EXPECT_THAT(terms, ElementsAre("kept", "NN", "VB"));
}

}  // namespace
}  // namespace nlp_kelp::mobile
