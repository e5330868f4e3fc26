// The structure of an application's interface strings: format placeholders
// (printf conversions, Qt's %1, {name} and ${var} fields), markup tags and
// character references are not words and pass through a translation as
// written; an accelerator mark ("&File", "E&xit", "_Open") is taken out
// before look-up and put back into the translation.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace translating::native_app::mergeddict {

// The placeholders and markup of a text, as written, in order.
std::vector<std::string> FormatPlaceholders(absl::string_view text);

// Why `translation` may not stand for `source`: it loses, adds or changes a
// printf conversion (compared by argument: positional ones by their number,
// others in order), a Qt %N or a brace/${} field (as a multiset), or a tag
// (tags as a sequence, balanced, in the source's order); none when they
// agree. Character references are text and not compared.
absl::optional<std::string> FormatPlaceholderMismatch(
    absl::string_view source, absl::string_view translation);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_
