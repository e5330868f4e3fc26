// The phrase-decoder library's own language table over the language
// enumeration. Its rows hold the texts of the global table
// (i18n/languages/internal/languages.h), but its lookups accept fewer texts:
// lower-cased exact matches only, with "_" and "-" distinct, and the "other"
// code only for languages without a two- or three-letter code.

#ifndef NLP_CORVIN_NLP_LANGUAGES_H_
#define NLP_CORVIN_NLP_LANGUAGES_H_

#include <array>
#include <map>
#include <string>

#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"

namespace corvin_nlp {

class Languages {
 public:
  using Language = i18n::languages::Language;

  static constexpr int kNumEntries = 183;

  // Unknown texts give false and UNKNOWN_LANGUAGE.
  static bool LanguageFromName(absl::string_view name, Language* l);
  static bool LanguageFromCode(absl::string_view code, Language* l);
  static bool LanguageFromCodeOrName(absl::string_view text, Language* l);

  // A value of kNumEntries or more stops the process.
  static const std::string& LanguageName(const Language& l);
  // The two-letter code, else the three-letter code, else the other code.
  static const std::string& LanguageCode(const Language& l);

  // Newly built lookup maps; each fills one of the static maps once.
  static std::map<std::string, Language> GetNameToLang();
  static std::map<std::string, Language> GetCodeToLang();

 private:
  struct Entry {
    Language value;
    std::string name;
    std::string two_letter;    // empty when absent
    std::string three_letter;  // empty when absent
    std::string other;         // empty when absent
  };

  static const std::array<Entry, kNumEntries> kLanguageTable;
  static const std::map<std::string, Language> kCodeToLang;
  static const std::map<std::string, Language> kNameToLang;
};

}  // namespace corvin_nlp

#endif  // NLP_CORVIN_NLP_LANGUAGES_H_
