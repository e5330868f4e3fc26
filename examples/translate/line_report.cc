#include "examples/translate/line_report.h"

#include <cstdint>
#include <vector>

#include "absl/strings/str_cat.h"
#include "util/utf8/internal/unilib.h"

namespace lingoweave::examples {
namespace {

using ::translating::native_app::mergeddict::LineTranslator;

// The text with each byte that is not valid UTF-8 shown as \xE4, so that
// the report is text.
std::string AsText(absl::string_view text) {
  std::string shown;
  for (absl::string_view rest = text; !rest.empty();) {
    const size_t valid = UniLib::SpanStructurallyValid(rest);
    shown.append(rest.data(), valid);
    rest.remove_prefix(valid);
    if (rest.empty()) break;
    constexpr char kHex[] = "0123456789ABCDEF";
    const uint8_t byte = static_cast<uint8_t>(rest[0]);
    absl::StrAppend(&shown, "\\x", absl::string_view(kHex + byte / 16, 1),
                    absl::string_view(kHex + byte % 16, 1));
    rest.remove_prefix(1);
  }
  return shown;
}

// Each word in double quotes, separated by commas.
std::string QuotedList(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& word : words) {
    absl::StrAppend(&list, list.empty() ? "\"" : ", \"", AsText(word), "\"");
  }
  return list;
}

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
    absl::StrAppend(&report, "; no translation for ", QuotedList(result.untranslated));
  }
  if (!result.not_utf8.empty()) {
    absl::StrAppend(&report,
                    "; not valid UTF-8 in part, copied through: ", QuotedList(result.not_utf8));
  }
  for (const std::string& note : result.unchecked) absl::StrAppend(&report, "; ", AsText(note));
  // Kept only because nothing showed whether they are names: a reader
  // decides.
  if (!result.kept_undecided.empty()) {
    absl::StrAppend(&report, "; kept as written, as names: ", QuotedList(result.kept_undecided));
  }
  return report;
}

}  // namespace lingoweave::examples
