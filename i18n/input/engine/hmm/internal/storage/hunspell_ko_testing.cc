#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"

#include <fstream>
#include <map>
#include <utility>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "unicode/normalizer2.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace hunspell_ko_testing {

namespace {

bool IsHangulSyllablesOnly(const std::string& text) {
  if (text.empty()) return false;
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0xAC00 || c > 0xD7A3) return false;
  }
  return true;
}

}  // namespace

std::string HunspellKoDicPath() { return LW_HUNSPELL_KO_DIC; }

absl::StatusOr<std::vector<HunspellKoWord>> ReadHunspellKoWords(
    const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    return absl::NotFoundError(
        absl::StrCat("cannot read ", path, ": install Debian's hunspell-ko"));
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) {
    return absl::InternalError(absl::StrCat("no NFC: ", u_errorName(status)));
  }
  std::map<std::string, std::string> stored_by_composed;
  std::string line;
  std::getline(file, line);  // the entry count
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string stored = line.substr(0, line.find('/'));
    std::string composed;
    nfc->normalize(icu::UnicodeString::fromUTF8(stored), status)
        .toUTF8String(composed);
    if (U_FAILURE(status)) {
      return absl::InternalError(
          absl::StrCat("cannot compose a line of ", path));
    }
    if (IsHangulSyllablesOnly(composed)) {
      stored_by_composed.emplace(std::move(composed), stored);
    }
  }
  std::vector<HunspellKoWord> words;
  words.reserve(stored_by_composed.size());
  for (auto& entry : stored_by_composed) {
    words.push_back({std::move(entry.second), entry.first});
  }
  return words;
}

}  // namespace hunspell_ko_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
