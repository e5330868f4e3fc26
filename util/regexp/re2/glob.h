// Shell-style globs: translation into anchored RE2 expressions (with
// options for hidden names and recursive "**"), escaping of the glob
// metacharacters "*", "?", "[" and backslash, and brace expansion.
#ifndef UTIL_REGEXP_RE2_GLOB_H_
#define UTIL_REGEXP_RE2_GLOB_H_

#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace util {

struct GlobOptions {
  bool dot_allowed = false;         // wildcards match a component's leading "."
  bool underscore_allowed = false;  // ... and a leading "_"
  bool recursive = false;           // "**" matches across "/"
};

// The anchored expression that matches what the glob matches, or
// INVALID_ARGUMENT for a glob that has none RE2 accepts (text that is not
// UTF-8, a reversed range such as "[z-a]").
absl::StatusOr<std::string> GlobToRegexp(absl::string_view glob,
                                         const GlobOptions& options);
std::string GlobEscape(absl::string_view text);
// True when the glob is a plain literal (no unescaped metacharacter).
bool GlobUnescape(absl::string_view glob, std::string* out);
// Drops backslashes that escape characters other than metacharacters.
std::string CleanUpGlob(absl::string_view glob);
// Appends every expansion of "{a,b}" groups (nested and repeated groups
// depth first; an unclosed group closes at the end of the text).
void ExpandBraces(absl::string_view text, std::vector<std::string>* out);

}  // namespace util

#endif  // UTIL_REGEXP_RE2_GLOB_H_
