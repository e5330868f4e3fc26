// The numbers of a text's reading (textreading.h): the number signs before
// them ("no.", "Nr."), which tokens are numbers in digits or in words and
// what each counts, the units of time, and how the noun a count counts is
// written. The maker (ReadText, textreader.h) runs the readings in its
// order; the record asks NounNumberAt through the decisions it installs.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_READING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_READING_H_

#include <cstddef>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// The number signs "no.", "No.", "NO.", "Nr." before a number in digits or
// words, a placeholder or (English) "of" (TextToken::number_sign).
void ReadNumberSigns(const TextReading& reading, std::vector<TextToken>* tokens);

// The numbers of `language` in digits and in words (TextToken::number),
// each with the noun it counts, and a German number word read as the other
// part of speech its slot makes it (NumberWordAs). `state` null reads by
// shape alone.
void ReadNumbers(const MergedDictState* state, absl::string_view language,
                 const TextReading& reading, std::vector<TextToken>* tokens);

// What each token counts (TextToken::counts): CountAt and CountOfToken
// over the record's tokens in its language, read once for every path.
void ReadCounts(const TextReading& reading, std::vector<TextToken>* tokens);

// A unit of time where a number stands or counts it ("second", "3
// minutes"; TextToken::time_unit).
void ReadTimeUnits(const TextReading& reading, std::vector<TextToken>* tokens);

// Whether a noun is written as one or as more than one, by the package's
// senses and the plurals it knows: what a count or a counting placeholder
// before `word` counts (CountStandIns, interfacetext.h). English: a noun,
// one where its spelling takes a plural ("file", not "files"). German
// writes its nouns with a capital: any word the package knows, one where
// none of its senses is an English plural ("Datei", not "Dateien" nor
// "Fenster": "windows") and the package knows a plural of it. A plural
// in "s" counts only after a vowel ("Fotos"): after a consonant it is
// the genitive singular ("Zeichens"). kNone for no noun.
Count NounNumberOf(const MergedDictState& state, absl::string_view word);

// What a count before token i of the record counts by how the noun there
// is written (NounNumberOf); kNone without a package.
Count NounNumberAt(const MergedDictState* state, const TextReading& reading, size_t i);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_READING_H_
