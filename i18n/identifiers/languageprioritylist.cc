#include "i18n/identifiers/languageprioritylist.h"

#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "absl/strings/substitute.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "re2/re2.h"
#include "strings/numbers.h"

namespace i18n_identifiers {
namespace {

// Names that browsers have been seen to send in place of codes.
const absl::flat_hash_map<absl::string_view, absl::string_view>&
AcceptLangHeaderHackMap() {
  static const auto* const accept_lang_header_hack_map =
      new absl::flat_hash_map<absl::string_view, absl::string_view>{
          {"french", "fr"},
          {"english", "en"},
          {"deutsch", "de"},
          {"italian", "it"},
      };
  return *accept_lang_header_hack_map;
}

const RE2& AcceptLangPattern() {
  static const RE2* const kAcceptLangPattern =
      new RE2(R"(\s*([^\s;]+)\s*;\s*q\s*=\s*(\S+)\s*)");
  return *kAcceptLangPattern;
}

}  // namespace

std::string LanguageWeightPairList::ToString() const {
  std::string result;
  for (const LanguageWeightPair& pair : *this) {
    if (!result.empty()) result += ", ";
    result += pair.code.ToString();
    if (pair.weight != 1.0) {
      result += absl::Substitute(";q=$0",
                                 VANTRx_strings::RoundTripDtoa(pair.weight));
    }
  }
  return result;
}

LanguagePriorityList& LanguagePriorityList::AddLangAndWeight(
    LanguageCode&& code, double weight) {
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if (it->code == code) {
      list_.erase(it);
      break;
    }
  }
  if (weight > 0 && weight <= 1) {
    list_.push_back(LanguageWeightPair{std::move(code), weight});
  }
  return *this;
}

LanguagePriorityList& LanguagePriorityList::AddLang(LanguageCode&& code) {
  return AddLangAndWeight(std::move(code), 1.0);
}

LanguagePriorityList& LanguagePriorityList::AddLangSet(
    const std::vector<LanguageCode>& codes) {
  for (const LanguageCode& code : codes) AddLangAndWeight(LanguageCode(code), 1.0);
  return *this;
}

LanguagePriorityList& LanguagePriorityList::AddLangPriorityList(
    const LanguagePriorityList& other) {
  // Copy first: `other` may be this list.
  const LanguageWeightPairList pairs = other.list_;
  for (const LanguageWeightPair& pair : pairs) {
    AddLangAndWeight(LanguageCode(pair.code), pair.weight);
  }
  return *this;
}

LanguagePriorityList& LanguagePriorityList::AddLangListString(
    absl::string_view text) {
  return AddLangListStringGeneral(text, true);
}

LanguagePriorityList& LanguagePriorityList::AddLangListStringGeneral(
    absl::string_view text, bool strict) {
  const LanguageCodeConverter* converter =
      LanguageCodeConverter::GetSingleton();
  for (absl::string_view piece : absl::StrSplit(text, ',', absl::SkipEmpty())) {
    std::string language;
    double weight = 1.0;
    if (!RE2::FullMatch(re2::StringPiece(piece.data(), piece.size()),
                        AcceptLangPattern(), &language, &weight)) {
      language = std::string(absl::StripAsciiWhitespace(piece));
      weight = 1.0;
    }
    if (language.empty()) continue;
    absl::AsciiStrToLower(&language);
    const auto hack = AcceptLangHeaderHackMap().find(language);
    if (hack != AcceptLangHeaderHackMap().end()) {
      language = std::string(hack->second);
    }
    LanguageCode code = strict ? converter->FromOther(language)
                               : converter->TryFromOther(language);
    if (code == LanguageCode::UNDEFINED() &&
        !absl::EqualsIgnoreCase(language, "und")) {
      continue;
    }
    AddLangAndWeight(std::move(code), weight);
  }
  return *this;
}

std::ostream& operator<<(std::ostream& os, const LanguagePriorityList& list) {
  return os << list.ToString();
}

}  // namespace i18n_identifiers
