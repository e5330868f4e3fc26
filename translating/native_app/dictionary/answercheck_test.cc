#include "translating/native_app/dictionary/answercheck.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/answercheck_testing.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::IsEmpty;

TEST(CheckAnswerTest, ARecordOfPlainWordsNeedsNoReadingOfTheAnswer) {
  const TextReading reading = ReadText(nullptr, "The file is too large.", "en", {});
  const AnswerExpectations expected = AnswerExpectations::Of(reading, nullptr, "de");
  EXPECT_TRUE(expected.empty());
  EXPECT_THAT(CheckAnswer(reading, expected, "Die Datei ist zu groß."), IsEmpty());
  const TextReading counted = ReadText(nullptr, "Copy 2 files.", "en", {});
  EXPECT_FALSE(AnswerExpectations::Of(counted, nullptr, "de").empty());
  // Nothing read, nothing to check.
  const TextReading none = ReadText(nullptr, "", "en", {});
  EXPECT_THAT(CheckAnswer(none, AnswerExpectations::Of(none, nullptr, "de"), "?"), IsEmpty());
}

}  // namespace
}  // namespace translating::native_app::mergeddict
