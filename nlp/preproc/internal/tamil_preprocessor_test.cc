#include "nlp/preproc/internal/tamil_preprocessor.h"

#include <string>

#include "gtest/gtest.h"

namespace nlp {
namespace {

TEST(TamilPreProcessorTest, DropsJoiningEndings) {
  const struct {
    const char* text;
    const char* expected;
  } kCases[] = {
      {"அந்தக் கதை", "அந்த கதை"},
      // The next word starts with another consonant.
      {"அந்தக் படம்", "அந்தக் படம்"},
      {"  a   b ", "a b"},
      // The last word keeps its ending.
      {"கதை அந்தக்", "கதை அந்தக்"},
      {"இப் பக்கம் ச் சரி", "இ பக்கம்  சரி"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    std::string result = "stale";
    EXPECT_TRUE(TamilPreProcessor::ApplyTamilNormalization(c.text, &result));
    EXPECT_EQ(result, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace nlp
