// The kept tokens' reader, which the runner (sentencereaders.h) runs in
// its order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KEPTTOKENS_KEPT_TOKEN_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KEPTTOKENS_KEPT_TOKEN_READERS_H_

#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

// A token read as no word (number 0: a unit after its number, a name, a
// number) takes a spelling of its own with no candidates where a word of
// the sentence shares its spelling, so that no key of the word reads it.
void SpellKeptTokensApart(const SentenceReading& s);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KEPTTOKENS_KEPT_TOKEN_READERS_H_
