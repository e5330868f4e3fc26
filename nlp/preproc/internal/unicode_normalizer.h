// The fixed character normaliser of preprocessing and postprocessing: kana
// with a separate voicing mark become the precomposed kana, presentation,
// full-width and half-width forms become their plain letters, native
// decimal digits become ASCII digits, typographic punctuation becomes ASCII
// punctuation, and a set of accents, vowel marks and joiners is deleted.
// It has no configuration; its two tables are built once per process.
#ifndef NLP_PREPROC_INTERNAL_UNICODE_NORMALIZER_H_
#define NLP_PREPROC_INTERNAL_UNICODE_NORMALIZER_H_

#include <string>

#include "absl/container/node_hash_map.h"
#include "absl/strings/string_view.h"

namespace nlp {

class UnicodeNormalizer {
 public:
  UnicodeNormalizer() = delete;

  // Any byte sequence is accepted: each byte that does not start a valid
  // UTF-8 character becomes U+FFFD. First pairs of code points are replaced
  // through the two-character map (greedy, left to right, never
  // overlapping), then every code point of that result through the
  // character map; replacements are not mapped again.
  static std::string NormalizeString(absl::string_view text);

  // Newly built tables; NormalizeString builds each once.
  // Keys are the UTF-8 form of exactly two code points (131 entries).
  static absl::node_hash_map<std::string, std::string> GetTwoCharMap();
  // Code point to its UTF-8 replacement, empty for deletion (1,882 entries).
  static absl::node_hash_map<int, std::string> GetMap();
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_UNICODE_NORMALIZER_H_
