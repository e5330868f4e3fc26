// msgfmt as the oracle of the format strings' check: pairs of a source and
// a translation are written as one catalogue, `msgfmt --check-format
// --check-header` (the format check of `msgfmt -c`) reads it, and each
// pair gets msgfmt's verdict. Tests only.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_TESTING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_TESTING_H_

#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings.h"

namespace translating::native_app::mergeddict::testing {

// A source and its translation; with `plural_source` the entry is a
// plural one, `translation` its msgstr[0] (the form for one: msgfmt checks
// it loosely) and `plural_translation` its msgstr[1] (checked strictly),
// both against `plural_source`.
struct FormatPair {
  std::string source;
  std::string translation;
  absl::optional<std::string> plural_source;
  std::string plural_translation;
};

// Whether msgfmt is installed, as an assertion: a test that compares with
// it fails where it is missing (scripts/install-deps.sh installs it).
::testing::AssertionResult MsgfmtInstalled();

// msgfmt's verdict on each pair under `language`'s flag: true where it
// reports an error. Every string must be free of NUL and valid UTF-8.
std::vector<bool> MsgfmtRejects(const std::vector<FormatPair>& pairs,
                                FormatLanguage language);

// Our verdict on each pair, as msgfmt's check would give it: true where
// FormatStringMismatch finds a fault (for a plural pair, in either form).
std::vector<bool> OurRejects(const std::vector<FormatPair>& pairs,
                             FormatLanguage language);

// Each pair on which the two verdicts differ, shown with both, one per
// line; empty when they agree on all.
std::string VerdictDifferences(const std::vector<FormatPair>& pairs,
                               FormatLanguage language);

}  // namespace translating::native_app::mergeddict::testing

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_TESTING_H_
