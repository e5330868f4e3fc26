// The supported two-letter language codes of the translator interface, the
// normalisation every incoming code passes through, and the one code the
// engine spells differently.
#ifndef TRANSLATE_VNR_TRANSLATE_LANGUAGE_H_
#define TRANSLATE_VNR_TRANSLATE_LANGUAGE_H_

#include <set>
#include <string>

#include "absl/types/optional.h"

// A two-letter code; absent (nullopt) where a code is not supported.
using VNRTranslateLanguage = std::string;

// The supported languages, one constant each.
inline constexpr char VNRTranslateLanguageAfrikaans[] = "af";
inline constexpr char VNRTranslateLanguageArabic[] = "ar";
inline constexpr char VNRTranslateLanguageBelarusian[] = "be";
inline constexpr char VNRTranslateLanguageBulgarian[] = "bg";
inline constexpr char VNRTranslateLanguageBengali[] = "bn";
inline constexpr char VNRTranslateLanguageCatalan[] = "ca";
inline constexpr char VNRTranslateLanguageCzech[] = "cs";
inline constexpr char VNRTranslateLanguageWelsh[] = "cy";
inline constexpr char VNRTranslateLanguageDanish[] = "da";
inline constexpr char VNRTranslateLanguageGerman[] = "de";
inline constexpr char VNRTranslateLanguageGreek[] = "el";
inline constexpr char VNRTranslateLanguageEnglish[] = "en";
inline constexpr char VNRTranslateLanguageEsperanto[] = "eo";
inline constexpr char VNRTranslateLanguageSpanish[] = "es";
inline constexpr char VNRTranslateLanguageEstonian[] = "et";
inline constexpr char VNRTranslateLanguagePersian[] = "fa";
inline constexpr char VNRTranslateLanguageFinnish[] = "fi";
inline constexpr char VNRTranslateLanguageFrench[] = "fr";
inline constexpr char VNRTranslateLanguageIrish[] = "ga";
inline constexpr char VNRTranslateLanguageGalician[] = "gl";
inline constexpr char VNRTranslateLanguageGujarati[] = "gu";
inline constexpr char VNRTranslateLanguageHebrew[] = "he";
inline constexpr char VNRTranslateLanguageHindi[] = "hi";
inline constexpr char VNRTranslateLanguageCroatian[] = "hr";
inline constexpr char VNRTranslateLanguageHaitianCreole[] = "ht";
inline constexpr char VNRTranslateLanguageHungarian[] = "hu";
inline constexpr char VNRTranslateLanguageIndonesian[] = "id";
inline constexpr char VNRTranslateLanguageIcelandic[] = "is";
inline constexpr char VNRTranslateLanguageItalian[] = "it";
inline constexpr char VNRTranslateLanguageJapanese[] = "ja";
inline constexpr char VNRTranslateLanguageGeorgian[] = "ka";
inline constexpr char VNRTranslateLanguageKannada[] = "kn";
inline constexpr char VNRTranslateLanguageKorean[] = "ko";
inline constexpr char VNRTranslateLanguageLithuanian[] = "lt";
inline constexpr char VNRTranslateLanguageLatvian[] = "lv";
inline constexpr char VNRTranslateLanguageMacedonian[] = "mk";
inline constexpr char VNRTranslateLanguageMarathi[] = "mr";
inline constexpr char VNRTranslateLanguageMalay[] = "ms";
inline constexpr char VNRTranslateLanguageMaltese[] = "mt";
inline constexpr char VNRTranslateLanguageDutch[] = "nl";
inline constexpr char VNRTranslateLanguageNorwegian[] = "no";
inline constexpr char VNRTranslateLanguagePolish[] = "pl";
inline constexpr char VNRTranslateLanguagePortuguese[] = "pt";
inline constexpr char VNRTranslateLanguageRomanian[] = "ro";
inline constexpr char VNRTranslateLanguageRussian[] = "ru";
inline constexpr char VNRTranslateLanguageSlovak[] = "sk";
inline constexpr char VNRTranslateLanguageSlovenian[] = "sl";
inline constexpr char VNRTranslateLanguageAlbanian[] = "sq";
inline constexpr char VNRTranslateLanguageSwedish[] = "sv";
inline constexpr char VNRTranslateLanguageSwahili[] = "sw";
inline constexpr char VNRTranslateLanguageTamil[] = "ta";
inline constexpr char VNRTranslateLanguageTelugu[] = "te";
inline constexpr char VNRTranslateLanguageThai[] = "th";
inline constexpr char VNRTranslateLanguageTagalog[] = "tl";
inline constexpr char VNRTranslateLanguageTurkish[] = "tr";
inline constexpr char VNRTranslateLanguageUkrainian[] = "uk";
inline constexpr char VNRTranslateLanguageUrdu[] = "ur";
inline constexpr char VNRTranslateLanguageVietnamese[] = "vi";
inline constexpr char VNRTranslateLanguageChinese[] = "zh";

// The text an absent code prints as in descriptions and derived names.
inline constexpr char VNRTranslateAbsentLanguageText[] = "(null)";

// A new set holding the 59 supported codes.
std::set<VNRTranslateLanguage> VNRTranslateAllLanguages();
// "iw" → "he", "in" → "id", "nb" → "no"; a supported code → itself; anything
// else (also none) → none. Exact and case-sensitive.
absl::optional<VNRTranslateLanguage> VNRTranslateNormalizeLanguageTag(
    const absl::optional<std::string>& code);
// "he" → "iw"; anything else unchanged.
absl::optional<VNRTranslateLanguage> VNRTranslateInternalLanguageCodeForLanguage(
    const absl::optional<VNRTranslateLanguage>& language);

#endif  // TRANSLATE_VNR_TRANSLATE_LANGUAGE_H_
