// The kinds room's readers: German commands and statements that "Sie"
// follows (imperatives.cc), and the verbs of English commands against the
// nouns of their spelling (command_verbs.cc), which the runner
// (sentencereaders.h) runs in its order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_READERS_H_

#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

void ReadGermanPoliteImperatives(const SentenceReading& s);
void ReadGermanFamiliarImperatives(const SentenceReading& s);
void ReadEnglishFiniteVerbs(const SentenceReading& s);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_READERS_H_
