// RE2 helpers: a global replacement that leaves alone the matches of a
// second expression.
#ifndef UTIL_REGEXP_RE2_RE2_H_
#define UTIL_REGEXP_RE2_RE2_H_

#include <string>

#include "absl/strings/string_view.h"
#include "re2/re2.h"

namespace re2 {

// Replaces every match of `pattern` in `*str` by `rewrite` (with "\N" group
// references), except matches in which `unless` matches from the match's
// first character. Returns the number of replacements. A rewrite naming a
// group `pattern` lacks (or above 16), or a pattern with a zero-length
// match, gives 0 and leaves `*str` unchanged.
int GlobalReplaceUnless(std::string* str, const RE2& pattern,
                        const RE2& unless, absl::string_view rewrite);

}  // namespace re2

#endif  // UTIL_REGEXP_RE2_RE2_H_
