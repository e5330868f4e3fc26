#include "i18n/icu/codepoints.h"

#include <cstdint>

#include "unicode/utf8.h"

namespace velkicu {

int FirstCodePoint(absl::string_view text) {
  if (text.empty()) return 0xFFFD;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = text.size();
  int32_t i = 0;
  UChar32 c;
  U8_NEXT_OR_FFFD(s, i, length, c);
  return c;
}

absl::string_view SubstringByCodePoints(absl::string_view text, int start,
                                        int count) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = text.size();
  int32_t begin = 0;
  if (start > 0) U8_FWD_N(s, begin, length, start);
  int32_t end = begin;
  if (count > 0) U8_FWD_N(s, end, length, count);
  return text.substr(begin, end - begin);
}

}  // namespace velkicu
