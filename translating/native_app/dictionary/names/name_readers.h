// The names room's readers: words joined by hyphens, acronyms, labels
// after headings and words in capitals for weight, which the runner
// (sentencereaders.h) runs in its order; and the decoder's own steps of
// names and emphasis.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAME_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAME_READERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

// The word class an English word joined by hyphens takes from its place
// among the sentence's tokens (their word numbers in `numbers`): an
// adjective before a noun or after a form of "be" ("pop-up menu", "is
// read-only"), a noun after a determiner, alone or before an auxiliary
// ("The add-on is disabled."), a verb opening a command or after "to" or a
// modal ("Right-click the file"); else unknown ("Add tree-house to …").
enum class HyphenedPlace { kAdjective, kNoun, kVerb, kUnknown };
HyphenedPlace HyphenedWordPlace(const MergedDictState& state,
                                const std::vector<std::string>& tokens,
                                const std::vector<uint32_t>& numbers, size_t i);

void AddHyphenedWordsHeldWhole(const SentenceReading& s);
// The parts of a German word joined by hyphens ("DNS-Server",
// "Vollbild-Modus"): a first part that is an acronym is kept as written; one
// the dictionaries know in no sense takes the compound written together
// ("Energiesparmodus") or, without it, its own whole-input answer.
void ReadGermanHyphenCompounds(const SentenceReading& s);
// An English noun after an acronym names a thing of the interface ("VTQ
// settings"): of its senses, the one the interface gives the word leads.
void ReadEnglishNounsAfterAcronyms(const SentenceReading& s);
// A word alone after a heading's colon or between pipes is a label
// ("Menü: Bearbeiten", "Datei | Bearbeiten"): the interface's sense of it
// leads.
void ReadLabelsAfterHeadings(const SentenceReading& s);
// Two capitalised English words that open a text or follow its heading's
// colon and stand before "of", "for", a bracket or the end ("Export
// Settings of 12 files", "Files: Scan Quality") are a noun label: the
// German the label composer gives the two alone leads. So does a
// sentence's subject of two nouns before its finite auxiliary ("Update
// interval is too short."), where the composer makes one compound of them.
void ReadNounLabelsOpeningTexts(const SentenceReading& s);
// A word written in capitals for weight (TextToken::emphasis) is said in
// its own senses: a phrase with its neighbours that says none of them
// would bury its weight ("SEHR genau": "VERY closely", not "narrowly").
void ReadEmphasisApart(const SentenceReading& s);
// An acronym the record keeps that opens a key keeps its letters in the
// key's answers (acronym_keys.cc).
void KeepAcronymsOfKeys(const SentenceReading& s);

// The decoder's own steps of names and emphasis: on the preprocessor's
// tokens before the readers, and on the decoded entries after them.

// An English word of small letters joined by hyphens is one word
// ("built-in", "drag-and-drop"): the preprocessor's parts are joined back
// into one token, so that no key takes one part with a word outside it
// ("in camera" of "built-in camera"). Number words stay parts.
void JoinHyphenedEnglishWords(OfflineDecoderBase::SourceTokens* source);

// A word written in capitals amid small letters is written so for weight
// ("Do NOT touch", "WARNING: ..."; an acronym is a kept name by now): its
// translation is written in capitals too. A word standing alone, that is:
// capitals joined to other text ("Prozess-ID", "kB,KB") are a part of it;
// and an acronym the package translates ("QA", "API") is no emphasis.
void KeepEmphasisInCapitals(const MergedDictState& state,
                            const OfflineDecoderBase::SourceTokens& source,
                            std::vector<TranslationEntry>* entries);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAME_READERS_H_
