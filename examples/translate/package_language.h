// Language codes as a user types them, turned into the codes packages are
// named and loaded by.
#ifndef EXAMPLES_TRANSLATE_PACKAGE_LANGUAGE_H_
#define EXAMPLES_TRANSLATE_PACKAGE_LANGUAGE_H_

#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace lingoweave::examples {

struct PackageLanguage {
  std::string code;  // the engine's code: "en", "de", "zh-Hans", "zh-Hant"
  std::string name;  // in English: "German", "Chinese (Traditional)"
};

// Canonicalises a language code with the project's converter: letter case
// does not matter, a region or script reduces to the language ("en-GB" ->
// "en"), except for Chinese, whose script (given or likely: "zh-TW" ->
// "zh-Hant", "zh" -> "zh-Hans") the engine distinguishes. INVALID_ARGUMENT
// "unknown language 'X'" for a code that is no language the engine knows.
absl::StatusOr<PackageLanguage> ToPackageLanguage(absl::string_view text);

}  // namespace lingoweave::examples

#endif  // EXAMPLES_TRANSLATE_PACKAGE_LANGUAGE_H_
