// The built-in tables of the language-tag parser: pseudo languages,
// grandfathered tags, language aliases, registered variants,
// macrolanguages, the legacy keywords and types of the "@" syntax, the valid
// language subtags, the character normalisation and the frequent inputs.
//
// The texts are split into sets and maps when the converter is built: a set
// is a text split on "," and " " (empty pieces skipped), a map the same with
// each piece cut at its first ":" into key and value. Keys are lower case.

#ifndef I18N_IDENTIFIERS_LANGUAGETAGTABLES_H_
#define I18N_IDENTIFIERS_LANGUAGETAGTABLES_H_

#include <array>
#include <cstdint>

#include "absl/strings/string_view.h"

namespace i18n_identifiers {
namespace language_tag_tables {

// Set of pseudo languages ("x-bork").
extern const char kPseudoLanguages[];
// Map from a whole grandfathered base text to its replacement base text.
extern const char kGrandfatheredTags[];
// Map from a language subtag to its preferred value. A value of four or more
// characters is a tag whose script and region apply as well ("sh" ->
// "sr-Latn").
extern const char kLanguageAliases[];
// Set of registered variants.
extern const char kRegisteredVariants[];
// Groups separated by ";"; each is a set whose first element is a
// macrolanguage and the rest its extended language subtags.
extern const char kMacrolanguages[];
// Map from the long keywords and types of the "@" syntax to extension keys
// and types ("calendar" -> "ca", "gregorian" -> "gregory").
extern const char kLegacyKeywords[];
// Set of extension types accepted as values in the "@" syntax.
extern const char kExtensionTypes[];
// Frequent inputs, as callers pass them, separated by ",". Their results are
// computed once when the converter is built.
extern const char kCommonLanguageCodes[];

// For each byte of a tag text: its lower-case form, "-" for "_", ";" for
// ",", or 0 for a byte that may not occur in a tag.
extern const std::array<unsigned char, 256> kAsciiToLowerAndNormalize;

// One bit per two- and three-letter lower-case subtag: (c0 - 'a') * 26 +
// (c1 - 'a') for two letters, 676 + (c0 - 'a') * 676 + (c1 - 'a') * 26 +
// (c2 - 'a') for three; "zzo" to "zzz" fall outside. Generated at build time.
constexpr int kLanguageSubtagBits = 18240;
extern const uint64_t language_subtag_bitset[(kLanguageSubtagBits + 63) / 64];

// Whether the subtag is a valid (possibly deprecated) language subtag.
// Needs lower case; only texts of two or three letters can be valid.
bool IsValidLanguageSubtag(absl::string_view subtag);

}  // namespace language_tag_tables
}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LANGUAGETAGTABLES_H_
