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
// commands, ends noun labels), whether the opener's verb is one the labels
// command with, and whether they hold the two words' compound.
TEST(LabelReadingTest, CatalogueCountsTellCommandLabelsFromNounLabels) {
  const std::map<std::string, LabelUses> kUses = {
      {"paint", {40, 0, 2, 0}},   // opens commands only
      {"plant", {30, 3, 10, 2}},  // a command's mostly
      {"hoe", {13, 7, 0, 0}},     // noun labels too
      {"sow", {3, 0, 0, 0}},      // a few commands
      {"rake", {0, 1, 0, 0}},     // noun labels only
      {"hedge", {0, 0, 5, 0}},    // the object of commands only
      {"growth", {0, 7, 1, 2}},   // the head of more noun labels
      {"yield", {0, 1, 1, 1}},    // as often
      {"depth", {3, 4, 0, 7}},    // of noun labels only
      {"harvest", {2, 2, 3, 25}}, // of noun labels mostly
  };
  const auto uses = [&](const char* word) -> absl::optional<LabelUses> {
    const auto found = kUses.find(word);
    if (found == kUses.end()) return absl::nullopt;
    return found->second;
  };
  const struct {
    const char* opener;
    const char* head;
    bool opener_commands;
    bool compound_held;
    LabelReading reading;
  } kCases[] = {
      // An opener of commands before an object of commands.
      {"paint", "hedge", true, false, LabelReading::kCommand},
      {"hoe", "hedge", true, false, LabelReading::kCommand},
      {"plant", "yield", true, false, LabelReading::kCommand},
      // A head the catalogues never use: the opener's counts alone.
      {"paint", "unknown", true, false, LabelReading::kCommand},
      {"plant", "unknown", true, false, LabelReading::kCommand},
      {"hoe", "unknown", true, false, LabelReading::kCommandUnsure},
      // The head of noun labels outweighs an opener of noun labels too.
      {"hoe", "depth", true, false, LabelReading::kNounLabel},
      {"rake", "growth", true, false, LabelReading::kNounLabel},
      {"unknown", "depth", true, false, LabelReading::kNounLabel},
      // A head that says nothing either way: a command close below the
      // bound, unsure.
      {"hoe", "yield", true, false, LabelReading::kCommandUnsure},
      {"hoe", "yield", false, false, LabelReading::kCommandUnsure},
      // A few commands and a head of noun labels: a noun label where the
      // labels command with no verb of the opener, else unsure.
      {"sow", "harvest", false, false, LabelReading::kNounLabel},
      {"sow", "harvest", true, false, LabelReading::kCommandUnsure},
      // A compound the catalogues hold makes a noun label whatever the
      // counts say.
      {"paint", "hedge", true, true, LabelReading::kNounLabel},
      {"unknown", "other", false, true, LabelReading::kNounLabel},
      // Neither word used, no compound: unknown.
      {"unknown", "other", false, false, LabelReading::kUnknown},
  };
  for (const auto& c : kCases) {
    LabelPairUses pair;
    pair.opener_commands = c.opener_commands;
    pair.compound_held = c.compound_held;
    EXPECT_EQ(static_cast<int>(ReadLabelByUses(uses(c.opener), uses(c.head), pair)),
              static_cast<int>(c.reading))
        << c.opener << " " << c.head << " " << c.opener_commands << c.compound_held;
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
