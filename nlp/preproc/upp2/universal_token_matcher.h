// A list of tokens that the universal preprocessor keeps whole
// (abbreviations with their period, initials, emoticons, composed symbols).
// Lookups compare matching-normalised texts, so case does not count unless
// an entry is case-sensitive.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_MATCHER_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_MATCHER_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalTokenMatcher {
 public:
  struct Entry {
    i18n::languages::Language language;
    std::string token;
    bool is_case_sensitive = false;
  };

  UniversalTokenMatcher() = default;
  explicit UniversalTokenMatcher(absl::string_view list);

  // Replaces the entries by those of `list`: lines of LANGUAGE, TOKEN and
  // optional ':'-separated options ("is_case_sensitive=<bool>") cut at spaces
  // and tabs; empty lines and lines starting with "#" are skipped. A
  // malformed line stops the process: the list is compiled in.
  void LoadFromString(absl::string_view list);

  // Whether `token` is listed, in any language.
  bool HasToken(absl::string_view token) const;
  // Whether `token` is listed for `language` (any language for
  // UNKNOWN_LANGUAGE).
  bool HasLanguageToken(i18n::languages::Language language,
                        absl::string_view token) const;
  bool FindToken(i18n::languages::Language language,
                 absl::string_view token) const;

  // A fingerprint of the entries of `language` (all entries for
  // UNKNOWN_LANGUAGE) that does not depend on their order; 0 when there are
  // none.
  uint64_t GetFingerprint() const;
  uint64_t GetFingerprint(i18n::languages::Language language) const;

 private:
  // Listed forms up to this length let ASCII tokens be turned away by
  // shape before they are looked up.
  static constexpr size_t kMaxShapedFormLength = 64;

  // False when the matching form of `token` (ASCII) is longer than every
  // listed one, or starts or ends with a byte none of them does.
  bool CanBeListedAscii(absl::string_view token) const;
  // False when `token` (not ASCII) starts or ends with a character that
  // stays as it is in the matching form and no listed form starts or ends
  // with its byte there.
  bool CanBeListedByEnds(absl::string_view token) const;

  absl::flat_hash_map<uint64_t, std::vector<Entry>> entries_;
  size_t max_form_length_ = 0;
  std::bitset<256> form_first_bytes_;
  std::bitset<256> form_last_bytes_;
  // When every ASCII character's matching form is one byte: whether that
  // byte is in form_first_bytes_ (form_last_bytes_), by character.
  bool ascii_forms_are_bytes_ = false;
  std::bitset<0x80> ascii_may_start_;
  std::bitset<0x80> ascii_may_end_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_MATCHER_H_
