#include "nlp/preproc/upp2/utf8_whitespace_delimiter.h"

#include <algorithm>
#include <cstdint>

#include "absl/log/log.h"
#include "util/utf8/internal/rune.h"
#include "util/utf8/internal/unicodeprops.h"

namespace {

// The byte length of the white-space character at `i`, or 0 when the
// character there is not white space. Ill-formed bytes are not white space
// and count as one byte each.
int WhitespaceLength(absl::string_view text, size_t i, size_t* next) {
  // A character is at most 4 bytes.
  const int length = static_cast<int>(std::min<size_t>(text.size() - i, 4));
  Rune rune;
  int consumed = 0;
  if (!isvalidcharntorune(text.data() + i, length, &rune, &consumed) ||
      consumed == 0) {
    *next = i + 1;
    return 0;
  }
  *next = i + consumed;
  return UnicodeProps::IsWhitespace(rune) ? consumed : 0;
}

// Which ASCII bytes are white space, as UnicodeProps judges them: most
// text is ASCII, and a table beats decoding each byte.
struct AsciiWhitespace {
  AsciiWhitespace() {
    for (int c = 0; c < 128; ++c) is_space[c] = UnicodeProps::IsWhitespace(c);
  }
  bool is_space[128];
};

const AsciiWhitespace& AsciiWhitespaceTable() {
  static const AsciiWhitespace* const table = new AsciiWhitespace();
  return *table;
}

}  // namespace

absl::string_view UTF8WhitespaceDelimiter::Find(absl::string_view text,
                                                size_t position) const {
  const AsciiWhitespace& ascii = AsciiWhitespaceTable();
  size_t i = position;
  while (i < text.size()) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      if (ascii.is_space[byte]) {
        VLOG(10) << "Word '" << text.substr(position, i - position) << "'";
        return text.substr(i, 1);
      }
      ++i;
      continue;
    }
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
