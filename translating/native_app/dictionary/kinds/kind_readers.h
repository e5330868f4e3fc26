// The kinds room's readers: German commands and statements that "Sie"
// follows (imperatives.cc), and the verbs of English commands against the
// nouns of their spelling (command_verbs.cc), which the runner
// (sentencereaders.h) runs in its order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_READERS_H_

#include <vector>

#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

void ReadGermanPoliteImperatives(const SentenceReading& s);
void ReadGermanFamiliarImperatives(const SentenceReading& s);
void ReadEnglishFiniteVerbs(const SentenceReading& s);

// On the decoded entries: an English command into German that a sequencing
// adverb opens ("Then open the album.") or whose phrasal verb's sense says
// an object of its own ("Fill in the field") is said to the reader, the
// verb first with "Sie" ("Öffnen Sie dann das Album.", "Füllen Sie das Feld
// aus.").
void SayCommandsToReader(const MergedDictState& state,
                         const OfflineDecoderBase::SourceTokens& source,
                         std::vector<TranslationEntry>* entries);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_READERS_H_
