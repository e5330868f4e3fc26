// The readers of correlative negations ("weder ... noch", "neither ...
// nor"), which the runner (sentencereaders.h) runs in its order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_CORRELATIVES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_CORRELATIVES_H_

#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

// A correlative negation reads apart: its opening word and each closing
// word get one reading each, the words of the pair's translation, under a
// spelling of their own in the decoder's input, so that the same words
// elsewhere in the sentence keep their senses ("noch" is "still").
void ReadCorrelativeNegations(const SentenceReading& s);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_CORRELATIVES_H_
