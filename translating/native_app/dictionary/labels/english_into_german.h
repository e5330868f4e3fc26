// What the labels written from English into German give an English noun:
// its German plural and the gender of its German noun, as the readers of
// counts and times decline them.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_ENGLISH_INTO_GERMAN_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_ENGLISH_INTO_GERMAN_H_

#include <string>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// The German plural the package's labels give an English noun written as a
// plural ("spaces": "Leerzeichen"), from its noun entry; empty where the
// entry is no plural's or there is none.
std::string LabelGermanPlural(const MergedDictState& state, absl::string_view english);

// The gender of the German noun the package's labels give an English
// noun ("visitor": "Besucher", 'm'): 'm', 'f', 'n', or 'p' for a plural;
// 0 where they give none.
char LabelGermanGender(const MergedDictState& state, absl::string_view english);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_ENGLISH_INTO_GERMAN_H_
