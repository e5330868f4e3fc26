#include "translate/vnr_translate_language.h"

std::set<VNRTranslateLanguage> VNRTranslateAllLanguages() {
  return {
      VNRTranslateLanguageAfrikaans,
      VNRTranslateLanguageArabic,
      VNRTranslateLanguageBelarusian,
      VNRTranslateLanguageBulgarian,
      VNRTranslateLanguageBengali,
      VNRTranslateLanguageCatalan,
      VNRTranslateLanguageCzech,
      VNRTranslateLanguageWelsh,
      VNRTranslateLanguageDanish,
      VNRTranslateLanguageGerman,
      VNRTranslateLanguageGreek,
      VNRTranslateLanguageEnglish,
      VNRTranslateLanguageEsperanto,
      VNRTranslateLanguageSpanish,
      VNRTranslateLanguageEstonian,
      VNRTranslateLanguagePersian,
      VNRTranslateLanguageFinnish,
      VNRTranslateLanguageFrench,
      VNRTranslateLanguageIrish,
      VNRTranslateLanguageGalician,
      VNRTranslateLanguageGujarati,
      VNRTranslateLanguageHebrew,
      VNRTranslateLanguageHindi,
      VNRTranslateLanguageCroatian,
      VNRTranslateLanguageHaitianCreole,
      VNRTranslateLanguageHungarian,
      VNRTranslateLanguageIndonesian,
      VNRTranslateLanguageIcelandic,
      VNRTranslateLanguageItalian,
      VNRTranslateLanguageJapanese,
      VNRTranslateLanguageGeorgian,
      VNRTranslateLanguageKannada,
      VNRTranslateLanguageKorean,
      VNRTranslateLanguageLithuanian,
      VNRTranslateLanguageLatvian,
      VNRTranslateLanguageMacedonian,
      VNRTranslateLanguageMarathi,
      VNRTranslateLanguageMalay,
      VNRTranslateLanguageMaltese,
      VNRTranslateLanguageDutch,
      VNRTranslateLanguageNorwegian,
      VNRTranslateLanguagePolish,
      VNRTranslateLanguagePortuguese,
      VNRTranslateLanguageRomanian,
      VNRTranslateLanguageRussian,
      VNRTranslateLanguageSlovak,
      VNRTranslateLanguageSlovenian,
      VNRTranslateLanguageAlbanian,
      VNRTranslateLanguageSwedish,
      VNRTranslateLanguageSwahili,
      VNRTranslateLanguageTamil,
      VNRTranslateLanguageTelugu,
      VNRTranslateLanguageThai,
      VNRTranslateLanguageTagalog,
      VNRTranslateLanguageTurkish,
      VNRTranslateLanguageUkrainian,
      VNRTranslateLanguageUrdu,
      VNRTranslateLanguageVietnamese,
      VNRTranslateLanguageChinese,
  };
}

absl::optional<VNRTranslateLanguage> VNRTranslateNormalizeLanguageTag(
    const absl::optional<std::string>& code) {
  if (!code.has_value()) return absl::nullopt;
  if (*code == "iw") return VNRTranslateLanguage(VNRTranslateLanguageHebrew);
  if (*code == "in") return VNRTranslateLanguage(VNRTranslateLanguageIndonesian);
  if (*code == "nb") return VNRTranslateLanguage(VNRTranslateLanguageNorwegian);
  static const std::set<VNRTranslateLanguage>* const all =
      new std::set<VNRTranslateLanguage>(VNRTranslateAllLanguages());
  if (all->count(*code) == 0) return absl::nullopt;
  return *code;
}

absl::optional<VNRTranslateLanguage> VNRTranslateInternalLanguageCodeForLanguage(
    const absl::optional<VNRTranslateLanguage>& language) {
  if (language.has_value() && *language == VNRTranslateLanguageHebrew) {
    return VNRTranslateLanguage("iw");
  }
  return language;
}
