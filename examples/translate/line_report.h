// What lingoweave-translate says on standard error of a line it reports:
// a line copied through, a line translated but for some words, and a line
// whose translation did not keep something of its source.
#ifndef EXAMPLES_TRANSLATE_LINE_REPORT_H_
#define EXAMPLES_TRANSLATE_LINE_REPORT_H_

#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/linetranslator.h"

namespace lingoweave::examples {

// The report of the line at `where` ("line 3", "text"), without the
// program's name and the line break: "line 2: no translation; copied
// through", "line 1: partly translated; no translation for \"Hund.\"",
// "line 3: translated, not all kept; the statement came out as a command".
// Empty where the result has nothing to report.
std::string LineReport(absl::string_view where,
                       const translating::native_app::mergeddict::LineTranslator::Result& result);

}  // namespace lingoweave::examples

#endif  // EXAMPLES_TRANSLATE_LINE_REPORT_H_
