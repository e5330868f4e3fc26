#include "translating/native_app/dictionary/states/state_check.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/algorithm/container.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/answersenses.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict {
namespace {

// The words of the target language that say the state a state word of the
// source says; none for a state the check knows no words of.
std::vector<absl::string_view> StateWordsFor(absl::string_view word, absl::string_view source) {
  const std::string lower = InSmallLetters(word);
  if (source == "en") {
    if (lower == "on") return {"an", "ein", "eingeschaltet", "aktiviert", "aktiv"};
    if (lower == "off") return {"aus", "ausgeschaltet", "deaktiviert", "inaktiv"};
    if (lower == "enabled") return {"aktiviert", "eingeschaltet", "aktiv", "an", "ein"};
    if (lower == "disabled") return {"deaktiviert", "ausgeschaltet", "inaktiv", "aus"};
    return {};
  }
  if (lower == "an" || lower == "ein") return {"on", "enabled", "active"};
  if (lower == "aus") return {"off", "disabled", "inactive"};
  if (lower == "aktiviert") return {"enabled", "activated", "active", "on"};
  if (lower == "deaktiviert") return {"disabled", "deactivated", "inactive", "off"};
  return {};
}

}  // namespace

StateExpectations StateExpectations::Of(const TextReading& reading,
                                        const MergedDictState& state) {
  StateExpectations expected;
  const absl::string_view source = reading.language();
  const std::vector<TextToken>& tokens = reading.tokens();
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].state) continue;
    // The particles of a separable verb paired as its two sides ("an oder
    // ab") say the verb's senses, not a state.
    if (tokens[i].state_pair >= 0 &&
        StateWordsFor(reading.TokenText(tokens[i].state_pair), source).empty()) {
      continue;
    }
    std::vector<absl::string_view> words = StateWordsFor(reading.TokenText(i), source);
    if (!words.empty()) expected.state_words.emplace_back(i, std::move(words));
  }
  Lexicon senses;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].state_pair < 0) continue;
    const absl::string_view word = reading.TokenText(i);
    SensesOf(state, word, &senses);
    const bool kept_alike = std::any_of(senses.begin(), senses.end(), [&](const auto& sense) {
      for (absl::string_view part : absl::StrSplit(sense.second, ' ', absl::SkipEmpty())) {
        if (IsSameWord(part, word)) return true;
      }
      return false;
    });
    // A side of states or opposites the package knows no word of is
    // reported where it comes out as written ("Mute/Unmute"); two other
    // words written together may be names ("Firefox/Chrome").
    const absl::string_view other = reading.TokenText(tokens[i].state_pair);
    const bool unknown_side =
        senses.empty() && tokens[i].is_word() &&
        (IsStatePairOf(&state, word, other, source, /*by_word=*/false) || absl::EndsWith(word, "-") ||
         absl::EndsWith(other, "-"));
    if ((!senses.empty() && !kept_alike) || unknown_side) {
      expected.translated_states.push_back(i);
    }
  }
  return expected;
}

void CheckStates(const TextReading& reading, const TextReading& read,
                 const StateExpectations& expected, std::vector<AnswerFinding>* findings) {
  const size_t side_findings = findings->size();
  for (size_t i : expected.translated_states) {
    const absl::string_view word = reading.TokenText(i);
    for (size_t k = 0; k < read.tokens().size(); ++k) {
      // Also as a part of a code the answer's reading keeps whole
      // ("ABONNIEREN/UNSUBSCRIBE").
      const absl::string_view token = read.TokenText(k);
      if (token != word && (token.find_first_of("/|") == absl::string_view::npos ||
                            !absl::c_linear_search(
                                std::vector<absl::string_view>(absl::StrSplit(token, absl::ByAnyChar("/|"))),
                                word))) {
        continue;
      }
      AddFindingAbout(AnswerFault::kStateSideCopied,
                      absl::StrCat("the state \"", word, "\" copied untranslated"), i, i + 1,
                      {std::string(word)}, findings);
      break;
    }
  }

  for (const auto& [i, words] : expected.state_words) {
    bool said = false;
    for (size_t k = 0; k < read.tokens().size() && !said; ++k) {
      const absl::string_view token = read.TokenText(k);
      // A side of a pair copied as written is reported as copied.
      // A side cut short by a hyphen of omission says its state too
      // ("ein- oder ausschalten").
      const absl::string_view side =
          token.size() > 1 && absl::EndsWith(token, "-") ? token.substr(0, token.size() - 1)
                                                          : token;
      said = (reading.tokens()[i].state_pair >= 0 && IsSameWord(token, reading.TokenText(i))) ||
             std::any_of(words.begin(), words.end(),
                         [&](absl::string_view word) { return IsSameWord(side, word); });
    }
    if (!said) {
      // A second answer refuses the readings of the word that say none of
      // its state.
      AnswerFinding& finding = AddFindingAbout(
          AnswerFault::kStateSideCopied,
          absl::StrCat("the state \"", reading.TokenText(i), "\" came out as no state"), i,
          i + 1, {}, findings);
      if (finding.needed.empty()) {
        for (absl::string_view word : words) finding.needed.emplace_back(word);
      }
    }
  }

  // Both sides of each pair: the answer joins as many pairs, by a mark or
  // a word ("an/aus", "ein- oder ausschalten", "an- und abmelden").
  size_t pairs = 0;
  size_t first_pair = 0;
  for (size_t i = 0; i < reading.tokens().size(); ++i) {
    if (reading.tokens()[i].state_pair > static_cast<int>(i) && pairs++ == 0) first_pair = i;
  }
  if (pairs > 0) {
    size_t joined = 0;
    for (size_t k = 0; k < read.tokens().size(); ++k) {
      const absl::string_view token = read.TokenText(k);
      const std::string lower = InSmallLetters(token);
      if (token == "/" || token == "|" || Closed().state_joining_words.Holds(lower) ||
          lower == "und" || lower == "and") {
        ++joined;
      }
    }
    if (joined < pairs && findings->size() == side_findings) {
      const size_t other = static_cast<size_t>(reading.tokens()[first_pair].state_pair);
      const TextToken& left = reading.tokens()[first_pair];
      AddFindingAbout(AnswerFault::kStateSideCopied,
                      absl::StrCat("the states \"",
                                   reading.text().substr(left.begin,
                                                         reading.tokens()[other].end - left.begin),
                                   "\" came out as one"),
                      first_pair, other + 1, {}, findings);
    }
  }
}

}  // namespace translating::native_app::mergeddict
