// The record of a text: where a re-entry finds itself.
#include "translating/native_app/dictionary/textreading.h"

#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading_testing.h"

namespace translating::native_app::mergeddict {
namespace {

TEST_F(TextReadingTest, ReEntriesFindTheirSliceOfTheRecord) {
  const TextReading reading = ReadText(english_, "Close the window. Save twenty-one copies.", "en", {});
  ASSERT_EQ(reading.sentences().size(), 2u);
  const std::vector<int> aligned =
      reading.Align({"Save", "twenty", "-", "one", "copies", "."});
  ASSERT_EQ(aligned.size(), 6u);
  EXPECT_EQ(reading.TokenText(aligned[0]), "Save");
  EXPECT_EQ(reading.TokenText(aligned[1]), "twenty-one");
  EXPECT_EQ(aligned[2], -1);
  EXPECT_EQ(reading.TokenText(aligned[3]), "twenty-one");
  EXPECT_EQ(&reading.SentenceOf(aligned[0]), &reading.sentences()[1]);
  // Words the record does not hold align nowhere.
  for (int place : reading.Align({"Close", "the", "door"})) EXPECT_EQ(place, -1);

  // A counting placeholder re-enters as the number that stands in for it,
  // a text in capitals in small letters: each still finds its token.
  const TextReading placeholder =
      ReadText(english_, "Open page no. %d first.", "en", {{14, 16, KeptAs::kPlaceholder}});
  const std::vector<int> numbered =
      placeholder.Align({"Open", "page", "no", ".", "2", "first", "."});
  ASSERT_EQ(numbered.size(), 7u);
  EXPECT_EQ(placeholder.TokenText(numbered[4]), "%d");
  EXPECT_EQ(placeholder.TokenText(numbered[5]), "first");
  // A number the record holds right after a hidden placeholder is that
  // number.
  const TextReading hidden =
      ReadText(english_, "Save %s 2 files.", "en", {{5, 7, KeptAs::kPlaceholder}});
  const std::vector<int> after = hidden.Align({"Save", "2", "files", "."});
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(hidden.TokenText(after[0]), "Save");
  EXPECT_EQ(hidden.TokenText(after[1]), "2");
  EXPECT_EQ(hidden.TokenText(after[2]), "files");
  // An article in capitals before a scale word is the count, no acronym.
  const TextReading million = ReadText(nullptr, "EINE MILLION DATEIEN", "de", {});
  ASSERT_TRUE(million.tokens()[0].number.has_value());
  EXPECT_EQ(million.tokens()[0].number->value, 1000000u);
  const TextReading capitals = ReadText(english_, "QZX HAS 8 ROOMS.", "en", {});
  const std::vector<int> lowered = capitals.Align({"qzx", "has", "8", "rooms", "."});
  ASSERT_EQ(lowered.size(), 5u);
  EXPECT_EQ(capitals.TokenText(lowered[0]), "QZX");
  EXPECT_EQ(capitals.TokenText(lowered[3]), "ROOMS");

  // The index that finds where a run opens changes no alignment, also
  // after the record moves (a short text moves its bytes).
  const std::vector<std::pair<const TextReading*, std::vector<std::string>>> re_entries = {
      {&reading, {"Save", "twenty", "-", "one", "copies", "."}},
      {&reading, {"the", "window", "."}},
      {&reading, {"Close", "the", "door"}},
      {&placeholder, {"Open", "page", "no", ".", "2", "first", "."}},
      {&hidden, {"Save", "2", "files", "."}},
      {&capitals, {"qzx", "has", "8", "rooms", "."}},
      {&capitals, {"8", "ROOMS"}},
  };
  for (const auto& [record, words] : re_entries) {
    TextReading indexed = *record;
    indexed.IndexForAlignment();
    EXPECT_EQ(indexed.Align(words), record->Align(words)) << absl::StrJoin(words, " ");
  }
  TextReading short_text = ReadText(english_, "Save 2 files.", "en", {});
  short_text.IndexForAlignment();
  const TextReading moved = std::move(short_text);
  EXPECT_EQ(moved.Align({"2", "files"}), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
