// The numbers' acceptance: each number of the source comes back with its
// value, in digits or in words, and a count of more than one with no
// singular of the noun it counts.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_CHECK_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_CHECK_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// Whether a number of the record is checked: a number in words that is a
// unit of time too ("a second"), one ("one of them": "einer davon", "First
// name": "Vorname") or zero ("NULL", "ungleich null": "non-zero") is as
// much a word as a number.
bool IsCheckedNumber(const TextReading& reading, size_t i);

// What the numbers' check expects of the target language: the number's
// token and the target singulars of the noun it counts, where their
// plural differs. For a record of English into German or German into
// English.
struct NumberExpectations {
  static NumberExpectations Of(const TextReading& reading, const MergedDictState& state,
                               absl::string_view target_language);
  bool empty() const { return counted_singulars.empty(); }

  std::vector<std::pair<size_t, std::vector<std::string>>> counted_singulars;
};

// Each checked number of the source lost or changed in the answer (`read`,
// its reading), and each counted noun the answer writes in the singular.
void CheckNumbersAndCounts(const TextReading& reading, const TextReading& read,
                           const NumberExpectations& expected,
                           std::vector<AnswerFinding>* findings);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_NUMBER_CHECK_H_
