// The units and currencies whose names CLDR writes alike after one and
// after more ("5 Meter", "10 Euro"; "5 percent"), by language, as the build
// generates them from Debian's CLDR data (tools/gen_measure_nouns.py): the
// nouns a count leaves in the singular, besides the counters of
// closedwords.h.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_MEASURE_NOUNS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_MEASURE_NOUNS_H_

#include <vector>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

// Sorted, each once, as CLDR writes them.
const std::vector<absl::string_view>& CldrDeMeasureNouns();
const std::vector<absl::string_view>& CldrEnMeasureNouns();

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERS_MEASURE_NOUNS_H_
