#include "file/path/path.h"

#include <cstring>

#include "absl/strings/str_split.h"

namespace file {
namespace internal {

std::string JoinPathImpl(bool honor_abs,
                         std::initializer_list<absl::string_view> paths) {
  if (paths.size() == 0) return std::string();

  // Never more than the components and one separator between each two.
  size_t total = paths.size() - 1;
  for (absl::string_view path : paths) total += path.size();
  std::string result(total, '\0');
  char* const begin = &result[0];
  char* out = begin;
  bool trailing_slash = false;
  for (absl::string_view path : paths) {
    if (path.empty()) continue;
    if (path.front() == '/') {
      if (honor_abs) {
        out = begin;
      } else if (trailing_slash) {
        path.remove_prefix(1);
      }
    } else if (out != begin && !trailing_slash) {
      *out++ = '/';
    }
    if (!path.empty()) {
      memcpy(out, path.data(), path.size());
      out += path.size();
      trailing_slash = out[-1] == '/';
    }
  }
  result.resize(out - result.data());
  return result;
}

std::pair<absl::string_view, absl::string_view> SplitBasename(
    absl::string_view path) {
  const absl::string_view base = file::Basename(path);
  const size_t dot = base.rfind('.');
  if (dot == absl::string_view::npos) {
    return {base, base.substr(base.size())};
  }
  return {base.substr(0, dot), base.substr(dot + 1)};
}

}  // namespace internal

std::string JoinPath(absl::string_view a, absl::string_view b) {
  return internal::JoinPathImpl(false, {a, b});
}

std::pair<absl::string_view, absl::string_view> SplitPath(
    absl::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == absl::string_view::npos) {
    return {path.substr(0, 0), path};
  }
  if (slash == 0) {
    return {path.substr(0, 1), path.substr(1)};
  }
  return {path.substr(0, slash), path.substr(slash + 1)};
}

bool IsSafePathComponent(absl::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(absl::string_view("/\0", 2)) ==
             absl::string_view::npos;
}

bool IsRelativePathWithin(absl::string_view path) {
  if (IsAbsolutePath(path) ||
      path.find('\0') != absl::string_view::npos) {
    return false;
  }
  int depth = 0;
  for (absl::string_view component : absl::StrSplit(path, '/')) {
    if (component.empty() || component == ".") continue;
    if (component != "..") {
      ++depth;
    } else if (--depth < 0) {
      return false;
    }
  }
  return true;
}

std::string AddSlash(absl::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != '/') result.push_back('/');
  return result;
}

std::string CollapseSlashes(absl::string_view path) {
  std::string result;
  result.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !result.empty() && result.back() == '/') continue;
    result.push_back(c);
  }
  return result;
}

std::string CleanPath(absl::string_view unclean) {
  // The copy is NUL-terminated, so the single pass below may look one or
  // two characters ahead and stops at the first NUL of the input.
  std::string path(unclean);
  const char* src = path.c_str();
  char* const begin = &path[0];
  char* dst = begin;

  const bool absolute = *src == '/';
  if (absolute) {
    *dst++ = *src++;
    while (*src == '/') ++src;
  }
  // ".." never removes anything before this point.
  char* base = dst;

  while (*src != '\0') {
    bool parsed = false;
    if (src[0] == '.') {
      if (src[1] == '/' || src[1] == '\0') {  // "."
        ++src;
        parsed = true;
      } else if (src[1] == '.' && (src[2] == '/' || src[2] == '\0')) {  // ".."
        if (dst != base) {
          // Drop the last component and its slash.
          for (--dst; dst != base && dst[-1] != '/'; --dst) {
          }
        } else if (!absolute) {
          *dst++ = '.';
          *dst++ = '.';
          if (src[2] == '/') *dst++ = '/';
          base = dst;
        }
        src += 2;
        parsed = true;
      }
    }
    if (!parsed) {
      while (*src != '\0' && *src != '/') *dst++ = *src++;
      if (*src == '/') *dst++ = *src++;
    }
    while (*src == '/') ++src;
  }

  size_t length = dst - begin;
  if (length == 0) return ".";
  if (length > 1 && path[length - 1] == '/') --length;
  path.resize(length);
  return path;
}

}  // namespace file
