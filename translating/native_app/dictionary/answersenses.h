// The senses of a source word as the answer checks look them up: by its
// number in small letters, else as written.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERSENSES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERSENSES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// The number of a source word in small letters, else as written; 0 for none.
uint32_t SourceWordNumber(const MergedDictState& state, absl::string_view word);

// The senses of a source word by part of speech; none where it is no word.
void SensesOf(const MergedDictState& state, absl::string_view word, Lexicon* senses);

// The senses of a part of speech, one word each ("Datei"; not "alarm clock").
std::vector<std::string> OneWordSenses(const Lexicon& senses, absl::string_view part);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERSENSES_H_
