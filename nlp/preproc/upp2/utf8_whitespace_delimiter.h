// A delimiter for absl::StrSplit that cuts UTF-8 text at single Unicode
// white-space characters. With absl::SkipEmpty() it yields the words of a
// text:
//
//   std::vector<absl::string_view> words =
//       absl::StrSplit(text, UTF8WhitespaceDelimiter(), absl::SkipEmpty());
#ifndef NLP_PREPROC_UPP2_UTF8_WHITESPACE_DELIMITER_H_
#define NLP_PREPROC_UPP2_UTF8_WHITESPACE_DELIMITER_H_

#include <cstddef>

#include "absl/strings/string_view.h"

class UTF8WhitespaceDelimiter {
 public:
  UTF8WhitespaceDelimiter() = default;
  ~UTF8WhitespaceDelimiter() = default;

  // The first white-space character at or after `position` (after the run of
  // other characters that starts there), or the empty piece at the end of
  // `text` when there is none.
  absl::string_view Find(absl::string_view text, size_t position) const;
};

#endif  // NLP_PREPROC_UPP2_UTF8_WHITESPACE_DELIMITER_H_
