// The states' acceptance: each side of a pair of states the package
// translates comes back translated, and each state word as a word of
// that state.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_CHECK_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_CHECK_H_

#include <cstddef>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// What the states' check expects of the target language.
struct StateExpectations {
  static StateExpectations Of(const TextReading& reading, const MergedDictState& state);
  bool empty() const { return translated_states.empty() && state_words.empty(); }

  // State sides the package translates: their spelling must not come back.
  std::vector<size_t> translated_states;
  // Each state word's token and the words of the target language that say
  // that state ("on": "an", "ein", "eingeschaltet", ...).
  std::vector<std::pair<size_t, std::vector<absl::string_view>>> state_words;
};

// Each state side copied untranslated into the answer (`read`, its
// reading), and each state word said by no word of its state.
void CheckStates(const TextReading& reading, const TextReading& read,
                 const StateExpectations& expected, std::vector<AnswerFinding>* findings);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_CHECK_H_
