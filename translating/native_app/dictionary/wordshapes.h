// The shapes of words read from their spelling alone, with no dictionary:
// code points and letters, a word in small letters, a first letter in the
// other case, the shapes of past participles and of the package's internal
// words, acronyms. The word lookup, the sentence readers, the labels, the
// negation frames and the kept words and names all read them.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_WORDSHAPES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_WORDSHAPES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/functional/function_ref.h"
#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

// A German word cut short by a hyphen of omission ("ein-" of
// "ein-/ausblenden", "Groß-" of "Groß-/Kleinschreibung") written whole:
// its part joined to the end of its partner after one of the partner's
// heads ("einblenden"), the longest end first that `known` knows (asked
// in small letters); empty for none, and for a word with no such hyphen.
std::string WholeOfCutShortWord(absl::string_view side, absl::string_view partner,
                                absl::FunctionRef<bool(absl::string_view lower_whole)> known);

// The code point at `at` and its length in bytes; a byte that opens no
// well-formed sequence is itself, one byte long.
uint32_t CodePointAt(absl::string_view text, size_t at, size_t* length);

// Letters of the Latin scripts and of every script beyond them; marks,
// quotes and other punctuation of Latin-1 and General Punctuation are none.
bool IsLetter(uint32_t point);

// Whether the word is letters only (IsLetter), not opening with "_".
bool IsWordOfLetters(absl::string_view word);

// Whether the word is letters only, in small letters at its start and end.
bool IsLowerWord(absl::string_view word);

// The text with its first letter in upper or lower case, as Unicode cases
// it ("öffnen": "Öffnen"); the text as it is where it opens with no valid
// character.
std::string WithFirstLetter(absl::string_view text, bool upper);

// Whether a German word in lower case carries the "ge" of a past
// participle, at its start or after a separable prefix ("gespeichert",
// "abgeschlossen"; an infinitive such as "verlassen" has none).
bool HasParticipleGe(absl::string_view lower_word);

// Whether a word in lower case has the shape of a past participle that
// its infinitive does not share: English "-ed", "-en", "-wn" ("saved",
// "written", "shown"; not "set" or "read"), German "-t", or "-en" with
// the participle's "ge" ("gespeichert", "abgeschlossen"; not "verlassen").
bool HasParticipleShape(absl::string_view lower_word,
                        absl::string_view language);

// Whether a word in lower case is a past participle by a rule that the
// irregular ones and adjectives written alike do not follow: English
// "-ed", German "-t" with the participle's "ge" before a stem (after any
// first part) or "-iert" ("gerendert", "stummgeschaltet",
// "deinstalliert"; not "golden", "wooden", "leicht").
bool IsRegularParticiple(absl::string_view lower_word,
                         absl::string_view language);

// Whether a word of the target language reads as a past participle by a
// rule its adjectives and infinitives do not follow: English "-ed", "-en",
// "-wn"; German "-t" or "-en" with the participle's "ge", or "-iert"
// ("gesperrt", "angehalten"; not "erhalt" or "empfangen").
bool IsTargetParticiple(absl::string_view word, absl::string_view target);

// The one acronym shape: two or more ASCII capitals, digits after the first
// ("USB", "MP3", "N6PC"); `digits` false takes capitals only ("USB").
bool IsAcronymShaped(absl::string_view word, bool digits = true);

// The most capitals a word has to be an acronym wherever it stands; a
// longer one amid small letters whose spelling in small letters is a word
// is that word written for weight ("WARNING").
inline constexpr size_t kMaxAcronymLength = 5;

// The English indefinite article before a word, by its first letter: "an"
// before a vowel ("an image"), else "a".
absl::string_view EnglishIndefiniteArticle(absl::string_view word);

// Whether a word has the shape of the package's internal words, the marker
// words of the label entries' keys and the tags of their answers ("_noun_",
// "_pl_"): an underscore, ASCII small letters, digits and underscores, an
// underscore. The engine takes no such word of the package for a word of a
// text, so that no text reaches the entries.
bool IsLabelEntryMarker(absl::string_view word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_WORDSHAPES_H_
