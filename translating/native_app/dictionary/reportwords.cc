#include "translating/native_app/dictionary/reportwords.h"

#include <cstdint>

#include "absl/strings/str_cat.h"
#include "util/utf8/internal/unilib.h"

namespace translating::native_app::mergeddict {

std::string AsReportText(absl::string_view text) {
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

std::string QuotedWords(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& word : words) {
    absl::StrAppend(&list, list.empty() ? "\"" : ", \"", AsReportText(word), "\"");
  }
  return list;
}

std::string NoTranslationNote(const std::vector<std::string>& words) {
  return absl::StrCat("no translation for ", QuotedWords(words));
}

std::string KeptAsNamesNote(const std::vector<std::string>& words) {
  return absl::StrCat("kept as written, as names: ", QuotedWords(words));
}

}  // namespace translating::native_app::mergeddict
