// Joining strings with a separator.
#ifndef STRINGS_JOIN_H_
#define STRINGS_JOIN_H_

#include <string>

#include "absl/strings/str_join.h"
#include "absl/strings/string_view.h"

namespace VANTRx_strings {

// Replaces `*result` with the elements of `strings` separated by `separator`.
template <typename Container>
void JoinStrings(const Container& strings, absl::string_view separator,
                 std::string* result) {
  *result = absl::StrJoin(strings, separator);
}

}  // namespace VANTRx_strings

#endif  // STRINGS_JOIN_H_
