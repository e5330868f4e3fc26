// Finds every occurrence of a fixed pattern, skipping ahead by the byte just
// past the current window (Sunday's variant of Boyer-Moore-Horspool).
#ifndef STRINGS_FASTSTRINGMATCHER_H_
#define STRINGS_FASTSTRINGMATCHER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace VANTRx_strings {

class FastStringMatcher {
 public:
  // The pattern must not be empty.
  explicit FastStringMatcher(absl::string_view pattern);

  // Starts of every occurrence in `text`, overlapping ones included, in
  // increasing order.
  std::vector<const char*> MatchAll(absl::string_view text) const;

 private:
  void InitSkipTable();

  std::string pattern_;
  // Shift that lines the byte after the window up with its last occurrence
  // in the pattern; capped at 255.
  uint8_t skip_[256];
};

}  // namespace VANTRx_strings

#endif  // STRINGS_FASTSTRINGMATCHER_H_
