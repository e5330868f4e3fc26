// The states of a text's reading (textreading.h): the state words of a
// pair ("on/off", "Ein / Aus", "enabled or disabled") and a state alone
// after a name ("XQ on"). The maker (ReadText, textreader.h) runs them in
// its order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_READING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_READING_H_

#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// The state words of `language` (TextToken::state, state_pair,
// state_joiner): the sides of a pair of states (IsStatePairOf, with the
// package `state`, which may be null) and a state alone after a name kept
// as written.
void ReadStates(const MergedDictState* state, absl::string_view language,
                const TextReading& reading, std::vector<TextToken>* tokens);

// The state words that stand alone after a name ("XQ on", "QZX aus").
bool IsStateWordAfterName(absl::string_view word, absl::string_view language);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_READING_H_
