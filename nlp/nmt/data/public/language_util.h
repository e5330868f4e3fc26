// The short language codes that translation models and their rule files are
// named by ("zh" and "zh-Hant", "pt" and "pt-PT", "iw"), made from whatever
// tag a caller has ("zh-TW", "zh-Hans-CN", "pt-BR", "he", "en-US"): the tag
// is canonicalised, expanded with its likely subtags, and cut back to the
// least that expands to the same.

#ifndef NLP_NMT_DATA_PUBLIC_LANGUAGE_UTIL_H_
#define NLP_NMT_DATA_PUBLIC_LANGUAGE_UTIL_H_

#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/nmt/data/public/language_pair.pb.h"

namespace nlp {
namespace nmt {
namespace data {

enum EmptyStringMode {
  // The empty text is the root code.
  ACCEPT_EMPTY = 0,
  // The empty text is an error.
  REJECT_EMPTY = 1,
};

// The normalised code text: "zh-TW" -> "zh-Hant", "en-US" -> "en", "he" ->
// "iw", "es-419" -> "es-419". "und" for tags translation cannot use: a
// transform extension, or private use other than the few known dialects
// ("ar-x-gulf" -> "afb"). The empty text stays empty.
std::string NormalizeLanguageCode(i18n_identifiers::LanguageCode code);
// The same for a tag text (an unreadable one gives "und").
std::string NormalizeLanguageCode(absl::string_view text);
// The same for the enumeration's code, with PORTUGUESE as "pt".
std::string NormalizeLanguageCode(i18n::languages::Language language);

// Whether normalising changes nothing (byte for byte).
bool IsNormalized(const i18n_identifiers::LanguageCode& code);
bool IsNormalized(absl::string_view text);

// A text starting with a capital letter that names a language ("German")
// gives that language's normalised code; any other text is normalised as a
// tag.
std::string LanguageCodeFromNameOrCode(absl::string_view text);
// The enumeration's code of the tag's language ("he" -> "iw", "zh-TW" ->
// "zh").
std::string GetLegacyLanguageString(absl::string_view text);
// The tag's language subtag, canonicalised ("he" -> "iw").
std::string GetBaseLanguage(absl::string_view text);

// OK for "und" in any case and for tags that normalise to something else;
// otherwise INVALID_ARGUMENT "Invalid language code [<text>]".
absl::Status ValidateLanguage(absl::string_view text);
// The normalised code, or INVALID_ARGUMENT saying why there is none.
absl::StatusOr<i18n_identifiers::LanguageCode> ParseAndNormalizeLanguageCode(
    absl::string_view text, EmptyStringMode mode);

// Orders pairs by source code, then target code, bytewise; an absent code
// counts as the empty text.
struct LanguagePairLess {
  bool operator()(const LanguagePair& a, const LanguagePair& b) const;
};

}  // namespace data
}  // namespace nmt
}  // namespace nlp

#endif  // NLP_NMT_DATA_PUBLIC_LANGUAGE_UTIL_H_
