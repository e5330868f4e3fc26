#include "examples/translate/line_report.h"

#include <vector>

#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/reportwords.h"

namespace lingoweave::examples {
namespace {

using ::translating::native_app::mergeddict::AsReportText;
using ::translating::native_app::mergeddict::KeptAsNamesNote;
using ::translating::native_app::mergeddict::LineTranslator;
using ::translating::native_app::mergeddict::NoTranslationNote;
using ::translating::native_app::mergeddict::QuotedWords;

}  // namespace

std::string LineReport(absl::string_view where, const LineTranslator::Result& result) {
  if (!result.reported()) return std::string();
  if (result.copied == LineTranslator::Copied::kAll) {
    return absl::StrCat(where, !result.not_utf8.empty() ? ": not valid UTF-8; copied through"
                                                        : ": no translation; copied through");
  }
  // The rest of the line is translated: name what is not, and what the
  // translation did not keep of its source.
  const bool all_kept = result.unchecked.empty() && result.not_utf8.empty();
  std::string report = absl::StrCat(where, result.copied != LineTranslator::Copied::kNothing
                                               ? ": partly translated"
                                           : all_kept ? ": translated"
                                                      : ": translated, not all kept");
  if (!result.untranslated.empty()) {
    absl::StrAppend(&report, "; ", NoTranslationNote(result.untranslated));
  }
  if (!result.not_utf8.empty()) {
    absl::StrAppend(&report,
                    "; not valid UTF-8 in part, copied through: ", QuotedWords(result.not_utf8));
  }
  for (const std::string& note : result.unchecked) {
    absl::StrAppend(&report, "; ", AsReportText(note));
  }
  // Kept only because nothing showed whether they are names: a reader
  // decides.
  if (!result.kept_undecided.empty()) {
    absl::StrAppend(&report, "; ", KeptAsNamesNote(result.kept_undecided));
  }
  return report;
}

}  // namespace lingoweave::examples
