// The names of a text's reading (textreading.h): what is kept as written
// by its shape (an acronym, a slash code), a word in capitals amid small
// letters (a name kept as written, or a word written for weight:
// ReadWordInCapitals, kept_names.h) and two capitals that are the whole
// text. The maker (ReadText, textreader.h) runs them in its order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAME_READING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAME_READING_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// What a token of letters is kept as, by its shape: an acronym, a slash
// code (IsSlashCode, kept_names.h). `state` null reads by shape alone.
KeptAs KeptByShape(const MergedDictState* state, absl::string_view token,
                   absl::string_view language);

// Words in capitals amid small letters (ReadWordInCapitals, kept_names.h):
// a name is kept, a word written for weight is translated
// (TextToken::emphasis).
void ReadWordsInCapitals(const MergedDictState& state, const TextReading& reading,
                         std::vector<TextToken>* tokens);

// Two capitals that are the whole text are an abbreviation, where they
// spell no word an interface writes in capitals ("HO", "AM", but "ON").
void ReadTwoCapitalsAlone(const MergedDictState* state, const TextReading& reading,
                          std::vector<TextToken>* tokens);

// An acronym (IsAcronymShaped, wordshapes.h) that no word of the package
// spells in small letters (in German, nor as a noun or an inflected
// adjective: HoldsWordOfCapitals), or longer than a word written for
// weight may be ("QA", "API"; not "NOT", "AND", "WARNING", "SEITE").
bool IsAcronymOfNoWord(const MergedDictState& state, absl::string_view word);

// `label` with each word the record reads as written for weight
// (TextToken::emphasis) in small letters, so that a composer reads it as
// the word it is ("VERY large archive": "very large archive"); the
// capitals go back on its translation after every path. Unchanged without
// a record.
std::string LabelWithEmphasisInSmallLetters(const TextReading* reading,
                                            absl::string_view label);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAME_READING_H_
