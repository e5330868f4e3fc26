// How both programs word what a translation did not keep of its source,
// so that lingoweave-translate's report of a line and lingoweave-localize's
// note on an entry say it alike: "no translation for \"flurbish\"",
// "kept as written, as names: \"Paper Moon\"".
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_REPORTWORDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_REPORTWORDS_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

// The text with each byte that is not valid UTF-8 shown as \xE4, so that
// a report is text whatever it quotes.
std::string AsReportText(absl::string_view text);

// Each word in double quotes, separated by commas, as AsReportText shows it.
std::string QuotedWords(const std::vector<std::string>& words);

// "no translation for \"X\", \"Y\"": the words copied through.
std::string NoTranslationNote(const std::vector<std::string>& words);

// "kept as written, as names: \"X\"": words kept only because nothing
// showed whether they are a name or words to translate.
std::string KeptAsNamesNote(const std::vector<std::string>& words);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_REPORTWORDS_H_
