#include "nlp/common/internal/language_pair.h"

#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/nmt/data/public/language_util.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace nlp {
namespace {

using i18n::languages::Language;

// Every piece, empty ones included; an empty separator gives the whole
// text as one piece.
std::vector<absl::string_view> SplitAtSeparator(absl::string_view text,
                                                absl::string_view separator) {
  if (separator.empty()) return {text};
  return absl::StrSplit(text, absl::ByString(separator));
}

absl::StatusOr<Language> ParseLanguage(absl::string_view text) {
  Language language;
  if (!LanguageFromCodeOrName(text, &language)) {
    return util::InvalidArgumentErrorBuilder()
           << "Could not parse language " << text;
  }
  return language;
}

std::string NameOrCode(Language language, bool use_codes) {
  return use_codes ? LanguageCode(language) : LanguageName(language);
}

std::string CodeOrUnd(absl::string_view text) {
  if (text.empty()) return "und";
  return nmt::data::LanguageCodeFromNameOrCode(text);
}

}  // namespace

absl::StatusOr<LanguagePair> GetLanguagePairFromNames(
    absl::string_view source, absl::string_view target) {
  ASSIGN_OR_RETURN(const Language source_language, ParseLanguage(source));
  ASSIGN_OR_RETURN(const Language target_language, ParseLanguage(target));
  return LanguagePair(source_language, target_language);
}

absl::StatusOr<LanguagePair> GetLanguagePairFromString(
    absl::string_view text, const std::string& separator) {
  const std::vector<absl::string_view> pieces =
      SplitAtSeparator(text, separator);
  if (pieces.size() != 2) {
    return util::InvalidArgumentErrorBuilder()
           << "Expected two languages separated by '" << separator
           << "' but got '" << text << "'";
  }
  return GetLanguagePairFromNames(pieces[0], pieces[1]);
}

std::string PrintLanguagePair(const LanguagePair& pair) {
  return PrintLanguagePair(pair, " ", /*use_codes=*/false);
}

std::string PrintLanguagePair(const LanguagePair& pair, const char* separator,
                              bool use_codes) {
  return absl::StrCat(NameOrCode(pair.first, use_codes),
                      separator == nullptr ? "" : separator,
                      NameOrCode(pair.second, use_codes));
}

LanguageCodePair GetLanguageCodePairFromNames(absl::string_view source,
                                              absl::string_view target,
                                              bool backwards_compatible) {
  LanguageCodePair codes(CodeOrUnd(source), CodeOrUnd(target));
  if (backwards_compatible) {
    codes.first = GetBackwardsCompatibleLanguageCode(codes.first);
    codes.second = GetBackwardsCompatibleLanguageCode(codes.second);
  }
  return codes;
}

LanguageCodePair GetLanguageCodePairFromString(absl::string_view text,
                                               absl::string_view separator,
                                               bool backwards_compatible) {
  const std::vector<absl::string_view> pieces =
      SplitAtSeparator(text, separator);
  return GetLanguageCodePairFromNames(
      pieces[0], pieces.size() > 1 ? pieces[1] : absl::string_view(),
      backwards_compatible);
}

std::string PrintLanguageCodePair(const LanguageCodePair& pair,
                                  const char* separator) {
  return absl::StrCat(pair.first, separator == nullptr ? "" : separator,
                      pair.second);
}

std::string GetBackwardsCompatibleLanguageCode(absl::string_view name_or_code) {
  std::string code = nmt::data::LanguageCodeFromNameOrCode(name_or_code);
  static const auto* const kCompatibilityMap =
      new absl::flat_hash_map<std::string, std::string>{{"fil", "tl"},
                                                        {"jv", "jw"}};
  if (const auto it = kCompatibilityMap->find(code);
      it != kCompatibilityMap->end()) {
    return it->second;
  }
  return code;
}

}  // namespace nlp
