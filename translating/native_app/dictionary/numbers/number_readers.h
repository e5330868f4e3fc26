// The numbers room's readers: times and counts, numbers in words and
// signs, which the runner (sentencereaders.h) runs in its order; and the
// counted plural the decoder asks of them.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_READERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

void ReadTimesAndCounts(const SentenceReading& s);
void ReadNumbersInWords(const SentenceReading& s);
void ReadNumberSigns(const SentenceReading& s);
// The tokens that numbers in words take (ReadNumbersInWords reads them).
std::vector<bool> NumberTokens(const std::vector<std::string>& sentence,
                               absl::string_view language);
void ReadGermanNumbers(const SentenceReading& s);
void ReadGermanThereIs(const SentenceReading& s);

// Whether an English word stands where a count of more than one
// counts it: right after the count ("2 pictures", "all pictures") or after
// the count and an adjective ("2 new pictures"). `counts` reads the tokens.
bool IsCountedPlural(const MergedDictState& state, const ReentryCounts& counts,
                     const std::vector<uint32_t>& numbers, size_t i);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_READERS_H_
