// The likely-subtags table: CLDR's likely-subtags data as (key, value)
// pairs sorted by key in byte order, generated at build time. Keys are a
// language, "und" or either followed by a script and/or a region; every
// value is language-script-region ("en" -> "en-Latn-US").

#ifndef I18N_IDENTIFIERS_LIKELYSUBTAGS_H_
#define I18N_IDENTIFIERS_LIKELYSUBTAGS_H_

#include <cstddef>

#include "absl/strings/string_view.h"

namespace i18n_identifiers {

struct LikelySubtagsPair {
  absl::string_view key;
  absl::string_view value;
};

// Pairs order by key alone.
inline bool operator<(const LikelySubtagsPair& a, const LikelySubtagsPair& b) {
  return a.key < b.key;
}

extern const LikelySubtagsPair g_likely_subtags[];
extern const size_t g_likely_subtags_size;

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LIKELYSUBTAGS_H_
