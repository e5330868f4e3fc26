#include "translating/native_app/dictionary/answersenses.h"

#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict {

uint32_t SourceWordNumber(const MergedDictState& state, absl::string_view word) {
  const std::string lower = InSmallLetters(word);
  uint32_t number = LookupSrcTextWord(state, lower);
  if (number == 0 && lower != word) number = LookupSrcTextWord(state, word);
  return number;
}

void SensesOf(const MergedDictState& state, absl::string_view word, Lexicon* senses) {
  senses->clear();
  const uint32_t number = SourceWordNumber(state, word);
  if (number != 0) LexiconOfSourceWord(state, number, senses);
}

std::vector<std::string> OneWordSenses(const Lexicon& senses, absl::string_view part) {
  std::vector<std::string> words;
  const auto [first, last] = senses.equal_range(std::string(part));
  for (auto it = first; it != last; ++it) {
    const absl::string_view sense = absl::StripAsciiWhitespace(it->second);
    if (!sense.empty() && sense.find(' ') == absl::string_view::npos) {
      AddNew(std::string(sense), &words);
    }
  }
  return words;
}

bool SensesHold(const MergedDictState& state, absl::string_view word, absl::string_view written) {
  Lexicon senses;
  // The word, then its stem without an ending of German or English
  // inflection.
  for (absl::string_view ending : {"", "en", "em", "er", "es", "e", "n", "s"}) {
    if (!ending.empty() && (word.size() < ending.size() + 3 || !absl::EndsWith(word, ending))) {
      continue;
    }
    SensesOf(state, word.substr(0, word.size() - ending.size()), &senses);
    // The answer's word may take the same ending ("wikis": "Wikis").
    const absl::string_view written_stem =
        absl::EndsWith(InSmallLetters(written), ending)
            ? written.substr(0, written.size() - ending.size())
            : written;
    for (const auto& [part, sense] : senses) {
      if (HoldsWordOf(sense, written) || HoldsWordOf(sense, written_stem)) return true;
    }
  }
  // The package's whole-input answer and its labels' senses ("code":
  // "Code" in a label), which the label path and single terms write.
  const std::string lower = InSmallLetters(word);
  std::string answer;
  if (GetSTT(state, lower, &answer) && HoldsWordOf(answer, written)) return true;
  for (absl::string_view marker : {"_noun_", "_adj_", "_verb_", "_word_", "_mod_"}) {
    for (const std::string& sense : FindLabelEntry(state, marker, lower)) {
      if (HoldsWordOf(sense, written)) return true;
    }
  }
  return false;
}

absl::string_view WordOfToken(absl::string_view token) {
  const auto [begin, end] = WordCore(token);
  return token.substr(begin, end - begin);
}

struct SourceCandidates::Looked {
  // Each record token's place among the tokens the lookup read.
  std::vector<size_t> place;
  std::vector<std::string> spellings;
  std::vector<uint32_t> numbers;
  std::vector<bool> names;
  absl::optional<PhraseTable> table;
};

SourceCandidates::SourceCandidates(const MergedDictState& state, const TextReading& reading)
    : state_(state), reading_(reading) {}

SourceCandidates::~SourceCandidates() = default;

bool SourceCandidates::IsName(size_t i) {
  if (looked_ == nullptr) {
    // The decoder reads words without the marks around them, and an
    // English possessive apart ("Zorblax's": "Zorblax", "'s").
    std::vector<std::string> tokens;
    looked_ = std::make_unique<Looked>();
    tokens.reserve(reading_.tokens().size());
    for (size_t t = 0; t < reading_.tokens().size(); ++t) {
      const absl::string_view text = reading_.TokenText(t);
      const absl::string_view core = WordOfToken(text);
      looked_->place.push_back(tokens.size());
      tokens.emplace_back(core.empty() ? text : core);
      const size_t after = core.empty() ? 0 : core.data() + core.size() - text.data();
      if (after > 0 && PossessiveEndingAt(text, after, text.size()) > 0) tokens.emplace_back("'s");
    }
    ConvertSourceToInternal(state_, tokens, &looked_->spellings, &looked_->numbers,
                            &looked_->names);
  }
  return i < looked_->place.size() && looked_->names[looked_->place[i]];
}

bool SourceCandidates::Write(absl::string_view word) {
  IsName(0);
  if (!looked_->table.has_value()) {
    looked_->table.emplace();
    TextTranslatePiece(state_, looked_->numbers, &*looked_->table);
  }
  for (const auto& [key, candidates] : *looked_->table) {
    for (const DecoderTargetAndCost& candidate : candidates) {
      if (HoldsWordOf(candidate.target, word)) return true;
    }
  }
  return false;
}

}  // namespace translating::native_app::mergeddict
