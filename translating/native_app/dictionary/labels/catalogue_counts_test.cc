#include "translating/native_app/dictionary/labels/catalogue_counts.h"

#include <map>
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "absl/types/optional.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/labelreading.h"

namespace translating::native_app::mergeddict {
namespace {

// A label of a verb-like opener and a head, read by how a small set of
// catalogues uses each word: (opens commands, opens noun labels, ends
// commands, ends noun labels, modifies the head noun of two-word noun
// labels).
TEST(LabelReadingTest, CatalogueCountsTellCommandLabelsFromNounLabels) {
  const std::map<std::string, LabelUses> kUses = {
      {"paint", {40, 0, 2, 0}},   // opens no noun label
      {"water", {50, 2, 0, 0}},   // under 1 in 20 of its labels
      {"plant", {30, 3, 10, 2, 1}},  // a command's mostly, some noun labels
      {"seed", {8, 2, 0, 0}},
      {"sow", {17, 15, 0, 0, 12}},   // nearly as many noun labels, most
                                     // of them its head noun's modifier
      {"hoe", {13, 7, 0, 0, 0}},     // noun labels none of which it modifies
      {"till", {12, 7, 0, 0, 6}},    // modifies half as often as it commands
      {"weed", {11, 7, 0, 0, 6}},    // and just over half
      {"prune", {20, 2, 0, 0}},
      {"rake", {0, 1, 0, 0}},
      {"growth", {0, 7, 1, 2}},   // ends more noun labels
      {"hedge", {0, 0, 5, 0}},    // ends commands only
      {"yield", {0, 1, 1, 1}},    // as often
      {"depth", {3, 4, 0, 7}},
  };
  const auto uses = [&](const char* word) -> absl::optional<LabelUses> {
    const auto found = kUses.find(word);
    if (found == kUses.end()) return absl::nullopt;
    return found->second;
  };
  const struct {
    const char* opener;
    const char* head;
    LabelReading reading;
  } kCases[] = {
      // Commands: an opener of (almost) no noun label, whatever its head.
      {"paint", "growth", LabelReading::kCommand},
      {"water", "depth", LabelReading::kCommand},
      {"plant", "growth", LabelReading::kCommand},
      {"prune", "depth", LabelReading::kCommand},
      // Else the odds of both: a noun label from e on.
      {"rake", "growth", LabelReading::kNounLabel},
      {"sow", "growth", LabelReading::kNounLabel},
      // Below it by less than one, with an opener of noun labels too: a
      // command the counts do not decide.
      {"seed", "growth", LabelReading::kCommandUnsure},
      {"rake", "yield", LabelReading::kNounLabel},
      {"rake", "hedge", LabelReading::kCommand},
      {"unknown", "depth", LabelReading::kNounLabel},
      {"unknown", "yield", LabelReading::kCommand},
      // A head the catalogues do not use: a noun label after an opener
      // that modifies head nouns more than half as often as it commands,
      // else the opener's odds alone.
      {"sow", "unknown", LabelReading::kNounLabel},
      {"weed", "unknown", LabelReading::kNounLabel},
      {"till", "unknown", LabelReading::kCommandUnsure},
      {"hoe", "unknown", LabelReading::kCommandUnsure},
      {"rake", "unknown", LabelReading::kCommandUnsure},
      {"plant", "unknown", LabelReading::kCommand},
      // A head they use outweighs the modifier count: an object of
      // commands only.
      {"sow", "hedge", LabelReading::kCommand},
      // Neither word used: unknown.
      {"unknown", "other", LabelReading::kUnknown},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(static_cast<int>(ReadLabelByUses(uses(c.opener), uses(c.head))),
              static_cast<int>(c.reading))
        << c.opener << " " << c.head;
  }
}

// A package's "_uses_" answer words: four counts (an older package's, no
// modifier count) or five, each of one to nine decimal digits; any other
// shape is no entry.
TEST(LabelReadingTest, UsesEntriesOfTheirShapeOnly) {
  const absl::optional<LabelUses> four = ReadLabelUses({"17", "15", "4", "8"});
  ASSERT_TRUE(four.has_value());
  EXPECT_EQ(four->opens_commands, 17u);
  EXPECT_EQ(four->opens_noun_labels, 15u);
  EXPECT_EQ(four->ends_commands, 4u);
  EXPECT_EQ(four->ends_noun_labels, 8u);
  EXPECT_EQ(four->modifies_head_nouns, 0u);
  const absl::optional<LabelUses> five = ReadLabelUses({"0", "7", "1", "2", "999999999"});
  ASSERT_TRUE(five.has_value());
  EXPECT_EQ(five->opens_noun_labels, 7u);
  EXPECT_EQ(five->modifies_head_nouns, 999999999u);
  const std::vector<std::vector<std::string>> kNoEntries = {
      {},
      {"1", "2", "3"},
      {"1", "2", "3", "4", "5", "6"},
      {"1", "2", "3", "4", "1000000000"},
      {"1", "2", "3", "4", ""},
      {"1", "2", "-3", "4"},
      {"1", "+2", "3", "4", "5"},
      {"1", "2", "3", "4", "5x"},
      {"1", "2", "3", "4", "_m_"},
  };
  for (const std::vector<std::string>& words : kNoEntries) {
    EXPECT_FALSE(ReadLabelUses(words).has_value()) << absl::StrJoin(words, " ");
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
