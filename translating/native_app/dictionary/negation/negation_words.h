// The words of negation that other rooms ask, with none of the frames:
// whether a text holds a negation word, the adverbs of frequency that open
// a command in either language, and the words around a passive status that
// running text reads by the same rules (an adverb between auxiliary and
// participle, a German word of time ahead or opening a phrase of time, an
// English plural object). The frames in which catalogues word a failed
// action and the passive statuses are in negation_frames.h.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_NEGATION_WORDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_NEGATION_WORDS_H_

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

// Whether the text ("en" or "de"; other languages hold none) holds a
// negation word: English not, no, none, never, cannot, unable, failed,
// without and words ending in "n't"; German nicht, kein-, nie, niemals,
// ohne, fehlgeschlagen, gescheitert, nein. Letter case is ignored.
bool IsNegated(absl::string_view text, absl::string_view language);

// Whether the word in lower case is an adverb of frequency that opens a
// command in either language and stays a word of its own there: English
// never, always; German nie, niemals, immer ("Never ask": "Nie
// nachfragen", not a compound of "Nie").
bool IsFrequencyAdverb(absl::string_view lower_word,
                       absl::string_view language);

// Whether an English word is an adverb that may stand between a status's
// auxiliary and its participle: one of manner ending in "-ly"
// ("externally") or of time ("already"). Running text reads its
// passives by the same rule (ReadEnglishPerfects).
bool IsStatusAdverb(absl::string_view word);

// Whether a German word names a time ahead ("morgen", "bald", "nächste"):
// with one, "wird" and a participle are the future ("will be deleted"),
// else the present passive ("is deleted").
bool IsGermanWordOfTimeAhead(absl::string_view word);

// Whether a German word, in any letter case, opens a phrase of time
// ("täglich", "jede Nacht", "morgen"): a clause it opens has its subject
// after the verb ("Täglich wird %s gesichert"), and a status no subject.
bool OpensGermanTimePhrase(absl::string_view word);

// Whether an English object is plural: the last word before its first
// preposition is an English plural ("%d barns", "files on %s"), not
// "process" or "status".
bool IsPluralObject(absl::string_view object);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_NEGATION_WORDS_H_
