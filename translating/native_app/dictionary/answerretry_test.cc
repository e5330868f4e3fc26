#include "translating/native_app/dictionary/answerretry.h"

#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/answercheck_testing.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> TargetsOf(const PhraseTable& table, const std::string& key) {
  std::vector<std::string> targets;
  const auto found = table.find(key);
  if (found == table.end()) return targets;
  for (const DecoderTargetAndCost& candidate : found->second) targets.push_back(candidate.target);
  return targets;
}

// A refused reading is barred from every key over its tokens, the words
// it refuses and those that say none of what it needs; a reader's own
// spelling and candidates there are reversed; other tokens keep theirs.
TEST(BarRefusedReadingsTest, BarsOnlyOverTheRefusedTokens) {
  RefusedReadings refused;
  refused.readings.push_back({0, 1, {"Save"}, {}});
  refused.readings.push_back({3, 4, {}, {"10", "zehn"}});
  const std::vector<std::string> tokens = {"save", "location", "at", "10"};
  // The decoder's tokens are the record's, one for one.
  const std::vector<int> in_record = {0, 1, 2, 3};
  std::vector<std::pair<int, std::string>> input = {{0, "save"}, {1, "location"}, {2, "at"},
                                                    {3, "10"}};
  PhraseTable table;
  table["save"] = {{"speichern", 1}, {"retten", 1.1f}};
  table["location"] = {{"Save", 1}, {"Lage", 1.1f}};
  table["save location"] = {{"Save Lage", 1}, {"Speicherort", 1.2f}};
  table["at 10"] = {{"um 10", 1}, {"bei", 1.1f}};
  const PhraseTable before = CandidatesOverRefused(refused, in_record, input, table);
  EXPECT_EQ(before.size(), 3u);
  // A reader spells the first token apart with a reading of its own.
  input[0].second = "\x1f" "0";
  table["\x1f" "0"] = {{"Save", 1}};
  BarRefusedReadings(refused, in_record, tokens, before, &input, &table);
  EXPECT_EQ(input[0].second, "save");
  EXPECT_THAT(TargetsOf(table, "save"), ElementsAre("retten", "speichern"));
  EXPECT_THAT(TargetsOf(table, "save location"), ElementsAre("Speicherort"));
  // "Save" of another token's key is not this token's reading.
  EXPECT_THAT(TargetsOf(table, "location"), ElementsAre("Lage", "Save"));
  EXPECT_THAT(TargetsOf(table, "at 10"), ElementsAre("um 10"));
}

TEST(BarRefusedReadingsTest, AKeyLeftWithNoCandidateGoes) {
  RefusedReadings refused;
  refused.readings.push_back({0, 1, {"Save"}, {}});
  const std::vector<int> in_record = {0};
  std::vector<std::pair<int, std::string>> input = {{0, "save"}};
  PhraseTable table;
  table["save"] = {{"Save", 1}};
  BarRefusedReadings(refused, in_record, {"save"}, PhraseTable(), &input, &table);
  EXPECT_THAT(table, IsEmpty());
  // Tokens the record does not hold are no refused tokens.
  table["save"] = {{"Save", 1}};
  BarRefusedReadings(refused, {-1}, {"save"}, PhraseTable(), &input, &table);
  EXPECT_THAT(TargetsOf(table, "save"), ElementsAre("Save"));
}

// The findings name what a second answer refuses; one about a word
// written for weight leaves its capitals to the decoder.
TEST(RefusedByTest, FindingsThatRefuseAReading) {
  const TextReading reading = ReadText(nullptr, "Copy 3 files now", "en", {});
  std::vector<AnswerFinding> findings;
  AddFindingAbout(AnswerFault::kWordCopied, "\"Copy\" copied untranslated", 0, 1, {"Copy"},
                  &findings);
  AddFinding(AnswerFault::kKindChanged, "the question came out in a statement's order",
             &findings);
  AddFinding(AnswerFault::kKeptUndecided, "QRT", &findings);
  const RefusedReadings refused = RefusedBy(reading, findings);
  ASSERT_EQ(refused.readings.size(), 1u);
  EXPECT_EQ(refused.readings[0].first_token, 0u);
  EXPECT_THAT(refused.readings[0].refused, ElementsAre("Copy"));
  EXPECT_THAT(refused.emphasis_kept_apart, IsEmpty());
  findings.erase(findings.begin());
  EXPECT_TRUE(RefusedBy(reading, findings).empty());
}

// The better answer keeps more of what must be kept, then has fewer
// findings; a word the decoder copied counts; a tie keeps the first.
TEST(IsBetterAnswerTest, KeepsFirstThenFewerFindings) {
  std::vector<AnswerFinding> number_lost;
  AddFinding(AnswerFault::kNumberChanged, "\"3\" lost", &number_lost);
  std::vector<AnswerFinding> kind_changed;
  AddFinding(AnswerFault::kKindChanged, "the command came out without its verb", &kind_changed);
  AddFinding(AnswerFault::kWordCopied, "\"Copy\" copied untranslated", &kind_changed);
  EXPECT_TRUE(IsBetterAnswer(kind_changed, 0, number_lost, 0));
  EXPECT_FALSE(IsBetterAnswer(number_lost, 0, kind_changed, 0));
  EXPECT_TRUE(IsBetterAnswer({}, 0, kind_changed, 0));
  EXPECT_FALSE(IsBetterAnswer({}, 2, kind_changed, 0));
  EXPECT_FALSE(IsBetterAnswer(kind_changed, 0, kind_changed, 0));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
