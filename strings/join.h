// Joining strings with a separator.
#ifndef STRINGS_JOIN_H_
#define STRINGS_JOIN_H_

#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "absl/strings/string_view.h"

namespace VANTRx_strings {

// Replaces `*result` with the elements of `strings` separated by `separator`.
template <typename Container>
void JoinStrings(const Container& strings, absl::string_view separator,
                 std::string* result) {
  *result = absl::StrJoin(strings, separator);
}

// One line of comma-separated (or `delimiter`-separated) values. A column
// is quoted, with '"' doubled, when it is non-empty and holds the delimiter,
// '"' or a NUL byte, or begins or ends with ASCII whitespace; columns are
// written whole. `output` must be non-null and empty.
void JoinCSVLineWithDelimiter(const std::vector<std::string>& cols,
                              char delimiter, std::string* output);
void JoinCSVLine(const std::vector<std::string>& cols, std::string* output);
std::string JoinCSVLine(const std::vector<std::string>& cols);

}  // namespace VANTRx_strings

#endif  // STRINGS_JOIN_H_
