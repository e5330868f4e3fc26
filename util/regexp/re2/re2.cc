#include "util/regexp/re2/re2.h"

#include <vector>

#include "absl/log/log.h"

namespace re2 {

int GlobalReplaceUnless(std::string* str, const RE2& pattern,
                        const RE2& unless, absl::string_view rewrite) {
  const StringPiece rewrite_piece(rewrite.data(), rewrite.size());
  const int groups = pattern.NumberOfCapturingGroups();
  const int max_group = RE2::MaxSubmatch(rewrite_piece);
  if (max_group > 16 || max_group > groups || groups < 0) return 0;

  const int nvec = 1 + max_group;
  std::vector<StringPiece> vec(nvec);
  const StringPiece text(*str);
  std::string out;
  size_t pos = 0;
  int count = 0;
  while (pos <= text.size() &&
         pattern.Match(text, pos, text.size(), RE2::UNANCHORED, vec.data(),
                       nvec)) {
    const size_t match_begin = vec[0].data() - text.data();
    const size_t match_end = match_begin + vec[0].size();
    if (vec[0].empty()) {
      LOG(ERROR) << "Zero length match is disallowed";
      return 0;
    }
    out.append(text.data() + pos, match_begin - pos);
    if (unless.Match(text, match_begin, match_end, RE2::ANCHOR_START, nullptr,
                     0)) {
      out.append(vec[0].data(), vec[0].size());
    } else {
      pattern.Rewrite(&out, rewrite_piece, vec.data(), nvec);
      ++count;
    }
    pos = match_end;
  }
  out.append(text.data() + pos, text.size() - pos);
  *str = std::move(out);
  return count;
}

}  // namespace re2
