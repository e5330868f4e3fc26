#include "translating/native_app/dictionary/labels/catalogue_counts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/algorithm/container.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/labels/label_entries_internal.h"

namespace translating::native_app::mergeddict {

namespace {

// The verb of the entry "<marker> <word>" that holds one verb's words and
// no tags ("_textcmd_ end": "beenden"), or "".
std::string PlainVerbEntry(const label_wording_internal::PackageLabelEntries& entries,
                           absl::string_view marker, absl::string_view lower_word) {
  const std::vector<std::string> words = entries.Find(marker, lower_word);
  if (words.empty() || std::any_of(words.begin(), words.end(), [](const std::string& word) {
        return word.empty() || word[0] == '_';
      })) {
    return "";
  }
  return absl::StrJoin(words, " ");
}

// The labels' verb of a word ("_verb_ view": "anzeigen"), whether it
// opens commands or not; none for no entry.
absl::optional<label_wording_internal::VerbEntry> LabelVerbOf(
    const label_wording_internal::PackageLabelEntries& entries, absl::string_view lower_word) {
  namespace internal = label_wording_internal;
  return internal::ReadVerb(entries.Find(internal::kVerb, lower_word));
}

}  // namespace

std::string CommandVerbOf(const MergedDictState& state, absl::string_view lower_word) {
  namespace internal = label_wording_internal;
  const internal::PackageLabelEntries entries(state);
  const absl::optional<internal::VerbEntry> command = LabelVerbOf(entries, lower_word);
  if (command.has_value() && command->opens_commands) return command->verb;
  return PlainVerbEntry(entries, internal::kTextCommand, lower_word);
}

std::string CommandSenseOf(const MergedDictState& state, absl::string_view lower_word) {
  namespace internal = label_wording_internal;
  const internal::PackageLabelEntries entries(state);
  const absl::optional<internal::VerbEntry> labels = LabelVerbOf(entries, lower_word);
  if (labels.has_value() && !labels->verb.empty()) return labels->verb;
  std::string verb = PlainVerbEntry(entries, internal::kTextCommand, lower_word);
  if (verb.empty()) verb = PlainVerbEntry(entries, internal::kVerbSense, lower_word);
  return verb;
}

bool HasKeptVerbSense(const MergedDictState& state, absl::string_view lower_word) {
  namespace internal = label_wording_internal;
  return !PlainVerbEntry(internal::PackageLabelEntries(state), internal::kVerbSense, lower_word)
              .empty();
}

std::string LabelVerbOf(const MergedDictState& state, absl::string_view infinitive) {
  std::vector<std::string> label = FindLabelEntry(state, "_verb_", infinitive);
  label.erase(std::find_if(label.begin(), label.end(),
                           [](const std::string& word) { return absl::StartsWith(word, "_"); }),
              label.end());
  if (label.empty()) return CommandVerbOf(state, infinitive);
  if (label[0].empty() || !absl::ascii_islower(static_cast<unsigned char>(label[0][0]))) {
    return std::string();
  }
  return absl::StrJoin(label, " ");
}

bool OpensCommandLabels(const MergedDictState& state, absl::string_view lower_word) {
  const std::vector<std::string> command =
      FindLabelEntry(state, label_wording_internal::kVerb, lower_word);
  return command.size() == 2 && command[1] == label_wording_internal::kCommand;
}

absl::optional<LabelUses> ReadLabelUses(const std::vector<std::string>& counts) {
  // Five counts, or the first four of an older package, each of at most
  // nine digits: a longer word is no count.
  uint32_t read[5] = {0, 0, 0, 0, 0};
  if (counts.size() != 4 && counts.size() != 5) return absl::nullopt;
  for (size_t k = 0; k < counts.size(); ++k) {
    if (counts[k].empty() || counts[k].size() > 9 ||
        !std::all_of(counts[k].begin(), counts[k].end(), absl::ascii_isdigit) ||
        !absl::SimpleAtoi(counts[k], &read[k])) {
      return absl::nullopt;
    }
  }
  return LabelUses{read[0], read[1], read[2], read[3], read[4]};
}

absl::optional<LabelUses> LabelUsesOf(const MergedDictState& state,
                                      absl::string_view lower_word) {
  return ReadLabelUses(FindLabelEntry(state, label_wording_internal::kUses, lower_word));
}

// The weights of ReadLabelByUses, as tools/tune_label_reading.py chose
// them on the development split of the build catalogues (its accuracy
// there: 87.8 %, the rule before 85.0 %).
constexpr double kOpenerWeight = 0.97;
constexpr double kHeadWeight = 0.88;
constexpr double kNoCommandVerbWeight = 0.91;
constexpr double kBias = -0.69;
// Below 0 by less than this, a command reading is a noun label at least one
// time in four among the development cases (each weighed as fitted on the
// other parts).
constexpr double kUnsureBand = 1.81;

LabelReading ReadLabelByUses(const absl::optional<LabelUses>& opener,
                             const absl::optional<LabelUses>& head, const LabelPairUses& pair) {
  if (pair.compound_held) return LabelReading::kNounLabel;
  if (!opener.has_value() && !head.has_value()) return LabelReading::kUnknown;
  const LabelUses none;
  const LabelUses& o = opener.has_value() ? *opener : none;
  const LabelUses& h = head.has_value() ? *head : none;
  // Counts of at most nine digits: exact in a double.
  const auto log_odds = [](uint32_t yes, uint32_t no) {
    return std::log((yes + 1.0) / (no + 1.0));
  };
  const double score = kOpenerWeight * log_odds(o.opens_noun_labels, o.opens_commands) +
                       kHeadWeight * log_odds(h.ends_noun_labels, h.ends_commands) +
                       (pair.opener_commands ? 0.0 : kNoCommandVerbWeight) + kBias;
  if (score >= 0.0) return LabelReading::kNounLabel;
  return score >= -kUnsureBand ? LabelReading::kCommandUnsure : LabelReading::kCommand;
}

absl::optional<std::string> HeldCompoundFirstPart(const MergedDictState& state,
                                                  absl::string_view lower_opener,
                                                  absl::string_view lower_head) {
  namespace internal = label_wording_internal;
  const std::vector<std::string> first = FindLabelEntry(
      state, internal::kCompound, absl::StrCat(lower_opener, " ", lower_head));
  if (first.size() != 1 || !internal::IsPlainWord(first[0])) return absl::nullopt;
  return first[0];
}

LabelReading ReadLabelByCatalogues(const MergedDictState& state, absl::string_view lower_opener,
                                   absl::string_view lower_head, absl::string_view lower_after) {
  // An opener the labels read as an adjective with endings stays one
  // ("Last Watering"); an uninflected one ("_u_") is a verb's particle.
  const std::vector<std::string> adjective =
      FindLabelEntry(state, label_wording_internal::kAdjective, lower_opener);
  if (!adjective.empty() && adjective[0] != label_wording_internal::kUninflected) {
    return LabelReading::kUnknown;
  }
  // A noun label goes on with "for" or "of" ("Download Speed for QRT");
  // another preposition after the head says where or how a command acts
  // ("Start Sowing on Monday"), as does one the catalogues give the opener's
  // commands ("Sort Seeds by Name").
  if (!lower_after.empty() &&
      (absl::c_linear_search(std::vector<absl::string_view>{"on", "to", "into", "by", "as",
                                                             "with", "from", "in"},
                             lower_after) ||
       !FindLabelEntry(state, label_wording_internal::kPreposition,
                       absl::StrCat(lower_after, " ", lower_opener))
            .empty())) {
    return LabelReading::kCommand;
  }
  namespace internal = label_wording_internal;
  LabelPairUses pair;
  pair.compound_held = HeldCompoundFirstPart(state, lower_opener, lower_head).has_value();
  const absl::optional<internal::VerbEntry> verb =
      internal::ReadVerb(FindLabelEntry(state, internal::kVerb, lower_opener));
  pair.opener_commands = verb.has_value() && verb->opens_commands;
  return ReadLabelByUses(LabelUsesOf(state, lower_opener), LabelUsesOf(state, lower_head), pair);
}

}  // namespace translating::native_app::mergeddict
