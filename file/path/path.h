// Pure text helpers for slash-separated paths: joining, splitting and
// canonicalising. Nothing here touches a file system; ".." is resolved as
// text and only "/" separates components.
#ifndef FILE_PATH_PATH_H_
#define FILE_PATH_PATH_H_

#include <initializer_list>
#include <string>
#include <utility>

#include "absl/strings/string_view.h"

namespace file {
namespace internal {

// Joins `paths` with single slashes, skipping empty components. With
// `honor_abs`, a component starting with "/" discards everything joined
// before it.
std::string JoinPathImpl(bool honor_abs,
                         std::initializer_list<absl::string_view> paths);

// (stem, extension) of the base name; the dot belongs to neither.
std::pair<absl::string_view, absl::string_view> SplitBasename(
    absl::string_view path);

}  // namespace internal

// a and b with exactly one slash between them; an empty side gives the other.
std::string JoinPath(absl::string_view a, absl::string_view b);

// The plain join of three or more components.
template <typename... T>
std::string JoinPath(absl::string_view a, absl::string_view b,
                     absl::string_view c, const T&... rest) {
  return internal::JoinPathImpl(false, {a, b, c, rest...});
}

// Like JoinPath, but an absolute component stands on its own:
// JoinPathRespectAbsolute("dir", "/abs/model") is "/abs/model".
template <typename... T>
std::string JoinPathRespectAbsolute(const T&... paths) {
  return internal::JoinPathImpl(true, {paths...});
}

// (directory part, base name); only the last slash is removed, and a
// directory part of the root keeps its slash. The views point into `path`.
std::pair<absl::string_view, absl::string_view> SplitPath(
    absl::string_view path);

inline absl::string_view Dirname(absl::string_view path) {
  return SplitPath(path).first;
}
inline absl::string_view Basename(absl::string_view path) {
  return SplitPath(path).second;
}
inline absl::string_view Stem(absl::string_view path) {
  return internal::SplitBasename(path).first;
}
// Without the dot.
inline absl::string_view Extension(absl::string_view path) {
  return internal::SplitBasename(path).second;
}

inline bool IsAbsolutePath(absl::string_view path) {
  return !path.empty() && path[0] == '/';
}

// Whether a name from outside can be joined under a directory as exactly one
// component of it: not empty, not "." or "..", without "/" or NUL.
bool IsSafePathComponent(absl::string_view name);

// Whether a relative path from outside, joined under a directory, names
// something inside it: not absolute, no NUL, and no ".." climbing above its
// start ("a/../b" stays inside, "../b" and "a/../../b" leave).
bool IsRelativePathWithin(absl::string_view path);

// The path with a trailing "/" unless it is empty or already has one.
std::string AddSlash(absl::string_view path);

// Every run of slashes replaced by one slash.
std::string CollapseSlashes(absl::string_view path);

// The canonical form: single slashes, no "." components, ".." resolved as
// text (never above the root of an absolute path), no trailing slash except
// for "/", and "." for an empty result. The input ends at its first NUL.
std::string CleanPath(absl::string_view path);

}  // namespace file

#endif  // FILE_PATH_PATH_H_
