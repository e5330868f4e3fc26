#include "translating/native_app/dictionary/formatstrings_internal.h"

namespace translating::native_app::mergeddict::format_internal {

bool FindPrintfFamilyDirectives(FormatLanguage, absl::string_view, std::vector<FormatDirective>*) { return false; }

}  // namespace translating::native_app::mergeddict::format_internal
