// The tenses room's readers: German participles against their finite
// forms and "werden", English perfects and "since" times, which the runner
// (sentencereaders.h) runs in its order; and the sense of a past
// participle that the package gives, which the counts' readers and the
// manager ask too.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TENSES_TENSE_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TENSES_TENSE_READERS_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/sentencereading.h"
#include "translating/native_app/dictionary/tenses/modal_clauses.h"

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

// The English verbs of a modal clause's infinitive (modal_clauses.h), as
// the package gives them: the labels' verb, else the dictionaries' verb
// senses; a passive's "be" and its participle.
std::vector<std::string> EnglishVerbsOfModalClause(const MergedDictState& state,
                                                   const TextReading& record,
                                                   const ModalClause& clause);

void ReadGermanModalClauses(const SentenceReading& s);
void ReadGermanWerdenAcrossKeptSubjects(const SentenceReading& s);
void ReadGermanWerden(const SentenceReading& s);
void ReadParticiples(const SentenceReading& s);
void ReadEnglishPerfects(const SentenceReading& s);
void ReadEnglishSinceTimes(const SentenceReading& s);

}  // namespace readers
}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TENSES_TENSE_READERS_H_
