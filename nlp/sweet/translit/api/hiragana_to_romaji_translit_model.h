// Romanisation of Japanese readings by a fixed table: the longest table
// key at each position gives its Latin letters; some entries give back the
// last kana they matched so that it is read again (っき → k, then ki).
// Characters without an entry are copied.
#ifndef NLP_SWEET_TRANSLIT_API_HIRAGANA_TO_ROMAJI_TRANSLIT_MODEL_H_
#define NLP_SWEET_TRANSLIT_API_HIRAGANA_TO_ROMAJI_TRANSLIT_MODEL_H_

#include <string>

#include "absl/strings/string_view.h"

namespace translit {
namespace api {

class HiraganaToRomajiTranslitModel {
 public:
  // out := the romanisation of `text`.
  void GetTransliteration(absl::string_view text, std::string* out) const;

  // The byte length of the longest table key that starts `bytes` (0 when
  // none); `*result` is its entry, or -1.
  int LookupLongestMatch(const char* bytes, int length, int* result) const;
  // The length of a UTF-8 character by its first byte.
  static int OneCharLen(const char* bytes);
};

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_HIRAGANA_TO_ROMAJI_TRANSLIT_MODEL_H_
