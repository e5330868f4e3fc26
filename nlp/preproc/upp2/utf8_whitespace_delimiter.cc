#include "nlp/preproc/upp2/utf8_whitespace_delimiter.h"

#include <algorithm>
#include <cstdint>

#include "absl/log/log.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"

namespace {

// The byte length of the white-space character at `i`, or 0 when the
// character there is not white space. Ill-formed bytes are not white space.
int WhitespaceLength(absl::string_view text, size_t i, size_t* next) {
  // A character is at most 4 bytes; this keeps ICU's int32 offsets small
  // whatever the text's length.
  const int32_t length =
      static_cast<int32_t>(std::min<size_t>(text.size() - i, 4));
  int32_t offset = 0;
  UChar32 c;
  U8_NEXT(text.data() + i, offset, length, c);
  *next = i + offset;
  // U+0020 has the White_Space property.
  return c >= 0 && u_isUWhiteSpace(c) ? offset : 0;
}

}  // namespace

absl::string_view UTF8WhitespaceDelimiter::Find(absl::string_view text,
                                                size_t position) const {
  size_t i = position;
  while (i < text.size()) {
    size_t next;
    if (const int length = WhitespaceLength(text, i, &next)) {
      VLOG(10) << "Word '" << text.substr(position, i - position) << "'";
      return text.substr(i, length);
    }
    i = next;
  }
  VLOG(10) << "Word '" << text.substr(std::min(position, text.size())) << "'";
  return text.substr(text.size());
}
