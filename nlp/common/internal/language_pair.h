// Language pairs from and to text: (source, target) pairs of the language
// enumeration or of code texts, read from two names or codes or from one
// string with a separator ("en:de"), and printed back.
//
//   ASSIGN_OR_RETURN(const nlp::LanguagePair pair,
//                    nlp::GetLanguagePairFromString("en:de", ":"));
//   nlp::PrintLanguagePair(pair, "-", /*use_codes=*/true);  // "en-de"
#ifndef NLP_COMMON_INTERNAL_LANGUAGE_PAIR_H_
#define NLP_COMMON_INTERNAL_LANGUAGE_PAIR_H_

#include <string>
#include <utility>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"

namespace nlp {

// Source first.
using LanguagePair =
    std::pair<i18n::languages::Language, i18n::languages::Language>;
using LanguageCodePair = std::pair<std::string, std::string>;

// Each text read as a code, then as a name, of the language table.
// INVALID_ARGUMENT "Could not parse language <text>" when one names no
// language.
absl::StatusOr<LanguagePair> GetLanguagePairFromNames(absl::string_view source,
                                                      absl::string_view target);
// The text must split at the whole separator into exactly two pieces;
// otherwise INVALID_ARGUMENT "Expected two languages separated by '<sep>'
// but got '<text>'". An empty separator does not split.
absl::StatusOr<LanguagePair> GetLanguagePairFromString(
    absl::string_view text, const std::string& separator);

// The two language names joined by one blank.
std::string PrintLanguagePair(const LanguagePair& pair);
// Names, or codes with `use_codes`, joined by the separator (null: none).
std::string PrintLanguagePair(const LanguagePair& pair, const char* separator,
                              bool use_codes);

// Normalised codes; an empty text gives "und". With `backwards_compatible`
// each code goes through GetBackwardsCompatibleLanguageCode.
LanguageCodePair GetLanguageCodePairFromNames(absl::string_view source,
                                              absl::string_view target,
                                              bool backwards_compatible);
// The first two pieces of the text split at the whole separator (a missing
// second piece is the empty text; later pieces are ignored).
LanguageCodePair GetLanguageCodePairFromString(absl::string_view text,
                                               absl::string_view separator,
                                               bool backwards_compatible);
// Separator null: none.
std::string PrintLanguageCodePair(const LanguageCodePair& pair,
                                  const char* separator);

// The normalised code, with "fil" written "tl" and "jv" written "jw" as
// older models expect.
std::string GetBackwardsCompatibleLanguageCode(absl::string_view name_or_code);

}  // namespace nlp

#endif  // NLP_COMMON_INTERNAL_LANGUAGE_PAIR_H_
