// What the sentence readers share, inside this folder: the readers
// themselves, each defined in the file of its family, and the helpers more
// than one family calls. The decoder runs the readers through readers.h.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READING_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/readers/readers.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict::readers {

// Gives token k of the decoder's input a spelling of its own, returned: the
// unit separator and the position, a spelling no token of text takes.
// `respelt` records each spelling with the one it replaced.
const std::string& SpellApart(
    size_t k, std::vector<std::pair<int, std::string>>* input,
    std::vector<std::pair<std::string, std::string>>* respelt);

// Gives token k a spelling of its own with the given readings, so that the
// same word elsewhere in the sentence keeps its own senses.
void Respell(size_t k, std::set<DecoderTargetAndCost, CompareTandC> readings,
             std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
             std::vector<std::pair<std::string, std::string>>* respelt);

// Whether a token ends a clause even between words: a hyphen joins them
// ("Wi-Fi").
bool EndsClauseInsideWords(absl::string_view token);

// Whether tokens [begin, end) may name a thing, a subject or an object:
// none of them a verb only unless a determiner or quantifier comes right
// before it ("the lights", "all files"), which makes it a noun.
bool NamesNoVerb(const MergedDictState& state,
                 const std::vector<std::string>& tokens,
                 const std::vector<uint32_t>& numbers, size_t begin,
                 size_t end);

// Gives token i the readings: in place where the token stands in the
// sentence once, so that it keeps the keys it opens or closes ("drei
// Kinder"), else under a spelling of its own.
void SetReadings(size_t i, const std::vector<std::string>& tokens, size_t n,
                 std::set<DecoderTargetAndCost, CompareTandC> readings,
                 std::vector<std::pair<int, std::string>>* input,
                 PhraseTable* table,
                 std::vector<std::pair<std::string, std::string>>* respelt);

// The first token of the record's sentence that holds letters or digits.
size_t FirstWordOf(const TextReading& reading, const TextSentence& sentence);

// Words after which a new clause opens.
bool OpensEnglishClause(absl::string_view token);

// Words that open an object or another noun phrase after a verb ("the",
// "this", "several", "them").
bool OpensEnglishObject(absl::string_view token);

// The senses of source word `number` that the package files under `part`
// ("verb", "participle"; LexiconOfSourceWord).
std::set<std::string> SensesOfPart(const MergedDictState& state,
                                   uint32_t number, absl::string_view part);

// Keeps the readings of token i that `keep` accepts, where it accepts some
// and not all of the table's candidates (SetReadings).
template <typename Keep>
void KeepReadings(size_t i, const std::vector<std::string>& tokens, size_t n,
                  Keep keep, std::vector<std::pair<int, std::string>>* input,
                  PhraseTable* table,
                  std::vector<std::pair<std::string, std::string>>* respelt) {
  const auto found = table->find(tokens[i]);
  if (found == table->end()) return;
  std::set<DecoderTargetAndCost, CompareTandC> readings;
  for (const DecoderTargetAndCost& candidate : found->second) {
    if (candidate.cost != kWholeInputCost && keep(candidate.target)) {
      readings.insert(candidate);
    }
  }
  if (readings.empty() || readings.size() == found->second.size()) return;
  SetReadings(i, tokens, n, std::move(readings), input, table, respelt);
}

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
void ReadCorrelativeNegations(const SentenceReading& s);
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

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READING_H_
