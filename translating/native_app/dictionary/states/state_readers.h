// The states room's readers: states and particles ("on" and "off" after
// "be" and written together, phrasal and separable verbs), which the
// runner (sentencereaders.h) runs in its order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_READERS_H_

#include <set>

#include "absl/strings/string_view.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

// The candidates of the verb that the particle makes of a form, joined
// into one word as the dictionary keys it ("logge" and "ein":
// "einloggen": "log in", "gib" and "acht": "achtgeben": "pay attention");
// none where it keys no such verb.
std::set<DecoderTargetAndCost, CompareTandC> JoinedVerbCandidates(
    const MergedDictState& state, absl::string_view form, absl::string_view particle);

void ReadStatesTogether(const SentenceReading& s);
void ReadStatesAfterNames(const SentenceReading& s);
void ReadStatesAfterBe(const SentenceReading& s);
void ReadSplitPhrasalVerbs(const SentenceReading& s);
void ReadSeparableVerbs(const SentenceReading& s);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_STATES_STATE_READERS_H_
