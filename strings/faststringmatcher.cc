#include "strings/faststringmatcher.h"

#include <algorithm>
#include <cstring>

#include "absl/log/check.h"

namespace VANTRx_strings {

FastStringMatcher::FastStringMatcher(absl::string_view pattern)
    : pattern_(pattern) {
  CHECK_GE(pattern_.length(), 1u);
  InitSkipTable();
}

void FastStringMatcher::InitSkipTable() {
  const size_t m = pattern_.size();
  const size_t d = std::min<size_t>(m + 1, 255);
  std::fill(std::begin(skip_), std::end(skip_), static_cast<uint8_t>(d));
  for (size_t i = 0; i < m; ++i) {
    skip_[static_cast<unsigned char>(pattern_[i])] =
        static_cast<uint8_t>(std::min(m - i, d));
  }
}

std::vector<const char*> FastStringMatcher::MatchAll(
    absl::string_view text) const {
  std::vector<const char*> matches;
  const size_t m = pattern_.size();
  if (text.size() < m) return matches;
  const char* const t = text.data();
  const size_t last = text.size() - m;  // last possible window start
  size_t p = 0;
  while (p <= last) {
    if (t[p] == pattern_[0] &&
        (m == 1 || (t[p + 1] == pattern_[1] &&
                    memcmp(t + p + 2, pattern_.data() + 2, m - 2) == 0))) {
      matches.push_back(t + p);
      ++p;
      continue;
    }
    if (p == last) break;
    // p < last, so the byte after the window lies inside the text.
    p += skip_[static_cast<unsigned char>(t[p + m])];
  }
  return matches;
}

}  // namespace VANTRx_strings
