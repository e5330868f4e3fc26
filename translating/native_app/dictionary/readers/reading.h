// The readers of each family, each defined in the file of its family, and
// the helpers more than one family calls. The runner (sentencereaders.h)
// runs them; what they share is in sentencereading.h.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READING_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict {

// The sense of a past participle in lower case ("saved": "gespeichert"),
// as the package's entries give it: the catalogues' passives ("_pas_")
// first, then their labels, then the dictionaries' participles ("_ptc_":
// "synced": "synchronisiert"), these only where `dictionaries` is true.
// Empty where no entry knows it.
std::vector<std::string> ParticipleSense(const MergedDictState& state,
                                         absl::string_view participle,
                                         absl::string_view source_language,
                                         bool dictionaries);

namespace readers {

// The candidates of the verb that the particle makes of a form, joined
// into one word as the dictionary keys it ("logge" and "ein":
// "einloggen": "log in", "gib" and "acht": "achtgeben": "pay attention");
// none where it keys no such verb.
std::set<DecoderTargetAndCost, CompareTandC> JoinedVerbCandidates(
    const MergedDictState& state, absl::string_view form, absl::string_view particle);

// The readers, one signature for all: each reads the sentence and writes
// through its pointers (SentenceReading); readers.cc runs them in their
// order.

// titles_and_kept_tokens.cc
void KeepTitleSenses(const SentenceReading& s);
void SpellKeptTokensApart(const SentenceReading& s);
void KeepAcronymsOfKeys(const SentenceReading& s);

// states_and_particles.cc
void ReadStatesTogether(const SentenceReading& s);
void ReadStatesAfterNames(const SentenceReading& s);
void ReadStatesAfterBe(const SentenceReading& s);
void ReadSplitPhrasalVerbs(const SentenceReading& s);
void ReadSeparableVerbs(const SentenceReading& s);

// kinds_and_negations.cc
void ReadGermanPoliteImperatives(const SentenceReading& s);

void ReadGermanFamiliarImperatives(const SentenceReading& s);

// tense_and_word_class.cc
void ReadGermanWerdenAcrossKeptSubjects(const SentenceReading& s);
void ReadGermanWerden(const SentenceReading& s);
void ReadParticiples(const SentenceReading& s);
void ReadEnglishPerfects(const SentenceReading& s);
void ReadEnglishSinceTimes(const SentenceReading& s);
void ReadEnglishFiniteVerbs(const SentenceReading& s);

// times_and_counts.cc
void ReadTimesAndCounts(const SentenceReading& s);
void ReadNumbersInWords(const SentenceReading& s);
void ReadNumberSigns(const SentenceReading& s);
// The tokens that numbers in words take (ReadNumbersInWords reads them).
std::vector<bool> NumberTokens(const std::vector<std::string>& sentence,
                               absl::string_view language);
void ReadGermanNumbers(const SentenceReading& s);
void ReadGermanThereIs(const SentenceReading& s);

// names_and_emphasis.cc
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
// A word written in capitals for weight (TextToken::emphasis) is said in
// its own senses: a phrase with its neighbours that says none of them
// would bury its weight ("SEHR genau": "VERY closely", not "narrowly").
void ReadEmphasisApart(const SentenceReading& s);

// Whether an English word stands where a count of more than one
// counts it: right after the count ("2 pictures", "all pictures") or after
// the count and an adjective ("2 new pictures").
bool IsCountedPlural(const MergedDictState& state,
                     const std::vector<std::string>& tokens,
                     const std::vector<uint32_t>& numbers, size_t i);

// The decoder's own steps of names and emphasis (names_and_emphasis.cc):
// on the preprocessor's tokens before the readers, and on the decoded
// entries after them.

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

}  // namespace readers
}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READING_H_
