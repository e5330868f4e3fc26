// Process-wide maps from ASCII punctuation to the punctuation of a target
// script. Each map is built on first use and never freed.
#ifndef NLP_POSTPROC_LEGACY_ASCII_UTF8_UTILS_H_
#define NLP_POSTPROC_LEGACY_ASCII_UTF8_UTILS_H_

#include <string>

#include "absl/container/flat_hash_map.h"

namespace nlp {

class ASCIIUTF8Utils {
 public:
  using Map = absl::flat_hash_map<std::string, std::string>;

  ASCIIUTF8Utils() = delete;

  static const Map* ArabicAsciiToUTF8Map();
  static const Map* ChineseAsciiToUTF8Map();
  static const Map* JapaneseAsciiToUTF8Map();
  static const Map* BurmeseAsciiToUTF8Map();
  static const Map* KhmerAsciiToUTF8Map();
  static const Map* DandaAsciiToUTF8Map();
};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_ASCII_UTF8_UTILS_H_
