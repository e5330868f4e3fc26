// The sentence readers: rules that read one sentence before the decoder
// decodes it and rewrite its phrase table, so that a word reads as what its
// place in the sentence makes it (a state, a verb's particle, a participle,
// a counted noun, a command) and not as another sense of its spelling. The
// readers of each word class are its room's; ReadSentence runs them all in
// their one order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_SENTENCEREADERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_SENTENCEREADERS_H_

#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

// Runs the readers in their order; word by word, only those that read a
// word apart from the sentence (titles before names, kept tokens).
void ReadSentence(const SentenceReading& sentence, bool word_by_word);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_SENTENCEREADERS_H_
