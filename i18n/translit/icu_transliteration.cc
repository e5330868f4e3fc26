#include "i18n/translit/icu_transliteration.h"

#include <cstdint>

#include "absl/base/call_once.h"
#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "i18n/translit/icu_translit_rule_loader.h"
#include "i18n/utils/internal/icu_error_space.h"
#include "i18n/utils/internal/unicodestring.h"
#include "unicode/errorcode.h"
#include "unicode/translit.h"
#include "util/hash/fingerprint2011.h"

namespace i18n_translit {

const char* const kLoadedRuleSets[27] = {
    "Arabic_Latin_UNGEGN", "Belarusian-Latin", "Burmese-Latin",
    "Han-JyutpingBase", "Hanja-Hangul", "Italian-Katakana", "Kazakh-Latin",
    "Khmer-Latin_vatrinel", "Kyrgyz-Latin", "Lao-Latin",
    "Malayalam-Latin_additional", "Mongolian-Latin", "Persian-Latin",
    "PolyphoneHan-Latin", "PostprocessArabic", "PostprocessHan",
    "PostprocessHindi", "PreprocessArabic", "PreprocessHan", "PreprocessHindi",
    "Russian-Latin_BGNpelmofix", "Sinhalese-Latin", "Tajik-Latin",
    "Tibetan-Latin", "Uyghur-UyghurPhonemic", "Uzbek-Latin",
    "VietnameseUnaccent",
};

ICUTransliteration::ICUTransliteration(const char* id) {
  icu::ErrorCode err;
  UParseError parse_error = {};
  delegate_.reset(icu::Transliterator::createInstance(
      icu::UnicodeString(id, -1, US_INV), UTRANS_FORWARD, parse_error, err));
  CHECK(err.isSuccess()) << ": " << err.errorName() << " "
                         << parse_error.offset << " " << id;
}

ICUTransliteration::ICUTransliteration(absl::string_view rules,
                                       absl::Status* status) {
  const std::string id =
      absl::StrCat("i18n/translit/icu_transliteration#",
                   Fingerprint2011(rules.data(), rules.size()));
  icu::ErrorCode err;
  UParseError parse_error = {};
  std::unique_ptr<icu::Transliterator> transliterator(
      icu::Transliterator::createFromRules(
          i18n_utils::UnicodeStringFromStringPiece(id),
          i18n_utils::UnicodeStringFromStringPiece(rules), UTRANS_FORWARD,
          parse_error, err));
  if (err.isSuccess()) {
    delegate_ = std::move(transliterator);
    return;
  }
  CHECK(status != nullptr) << "'status' Must be non NULL";
  absl::Status error = i18n_utils::MoveIcuErrorIntoStatus(
      &err, absl::StrCat("Error parsing rule at offset ", parse_error.offset));
  if (status->ok()) *status = error;
}

ICUTransliteration::~ICUTransliteration() = default;

std::string ICUTransliteration::Transliterate(absl::string_view text) const {
  icu::UnicodeString unicode = i18n_utils::UnicodeStringFromStringPiece(text);
  CHECK(delegate_ != nullptr) << "'delegate_' Must be non NULL";
  delegate_->transliterate(unicode);
  return i18n_utils::StringFromUnicodeString(unicode);
}

void ICUTransliteration::Init() {
  static absl::once_flag once;
  absl::call_once(once, [] {
    for (const char* name :
         {"Belarusian-Latin", "PolyphoneHan-Latin", "PreprocessHan",
          "PostprocessHan", "Hanja-Hangul", "VietnameseUnaccent",
          "Han-JyutpingBase", "Italian-Katakana", "Arabic_Latin_UNGEGN",
          "Russian-Latin_BGNpelmofix", "Khmer-Latin_vatrinel", "Lao-Latin",
          "Burmese-Latin", "Kyrgyz-Latin", "Kazakh-Latin", "Uzbek-Latin",
          "Mongolian-Latin", "Tajik-Latin", "Sinhalese-Latin",
          "Malayalam-Latin_additional", "Tibetan-Latin", "PostprocessArabic",
          "PreprocessArabic", "PostprocessHindi", "PreprocessHindi",
          "Persian-Latin", "Uyghur-UyghurPhonemic"}) {
      ICUTranslitRuleLoader::load(name);
    }
  });
}

std::unique_ptr<ICUTransliteration> CreateICUInstance(const char* id) {
  return std::make_unique<ICUTransliteration>(id);
}

}  // namespace i18n_translit
