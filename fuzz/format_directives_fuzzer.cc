// The directives of a format string against gettext's own checker, for
// every format language msgfmt checks: the first byte picks the language,
// the rest (up to a NUL, which ends gettext's strings) is the text T. The
// directives lie in T in order without overlapping, and a translation made
// of them alone (joined by blanks, or with other words between them) is
// one msgfmt accepts for T: every directive gettext counts is one the
// localiser keeps. A language whose family reads no directives yet (its
// family's finder answers false) is skipped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"

namespace {

using translating::native_app::mergeddict::FormatDirective;
using translating::native_app::mergeddict::FormatDirectives;
using translating::native_app::mergeddict::FormatLanguage;
using translating::native_app::mergeddict::FormatLanguageName;
using translating::native_app::mergeddict::FormatStringMismatch;
using translating::native_app::mergeddict::kFormatLanguageCount;

// The directives of `text`, with `between` before, between and after them.
std::string Joined(absl::string_view text, const std::vector<FormatDirective>& directives,
                   absl::string_view between) {
  std::string joined(between);
  for (const FormatDirective& directive : directives) {
    joined.append(text.data() + directive.begin, directive.end - directive.begin);
    joined.append(between.data(), between.size());
  }
  return joined;
}

// msgfmt wants a line break that begins or ends the source to begin or end
// the translation too.
std::string WithEdgeBreaks(absl::string_view text, std::string kept) {
  if (!text.empty() && text.front() == '\n' && (kept.empty() || kept.front() != '\n')) {
    kept.insert(0, "\n");
  }
  if (!text.empty() && text.back() == '\n' && kept.back() != '\n') kept.push_back('\n');
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const auto language = static_cast<FormatLanguage>(input.Byte() % kFormatLanguageCount);
  absl::string_view rest = input.TakeRest();
  rest = rest.substr(0, rest.find('\0'));
  const lw_fuzz::ExactCopy copy(rest);
  const absl::string_view text = copy.view();

  namespace format_internal = translating::native_app::mergeddict::format_internal;
  std::vector<FormatDirective> found;
  if (!format_internal::FindPrintfFamilyDirectives(language, text, &found) &&
      !format_internal::FindPositionalFamilyDirectives(language, text, &found)) {
    return 0;
  }
  const std::vector<FormatDirective> directives = FormatDirectives(text, language);
  CHECK(directives == found) << FormatLanguageName(language) << ": \"" << text << "\"";
  size_t previous_end = 0;
  for (const FormatDirective& directive : directives) {
    CHECK(directive.begin >= previous_end && directive.begin < directive.end &&
          directive.end <= text.size())
        << FormatLanguageName(language) << ": [" << directive.begin << ", " << directive.end
        << ") in \"" << text << "\"";
    previous_end = directive.end;
  }

  for (const absl::string_view between : {" ", " und dann "}) {
    const std::string kept = WithEdgeBreaks(text, Joined(text, directives, between));
    const auto mismatch = FormatStringMismatch(text, kept, language);
    CHECK(!mismatch.has_value()) << FormatLanguageName(language) << ": \"" << text
                                 << "\" -> \"" << kept << "\": " << *mismatch;
  }
  return 0;
}
