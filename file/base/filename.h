// FileName: a path split into what path-level operations ask about: the
// file system that owns it, that file system's prefix, whether it is local
// or names a remote machine, and the directory part and last component of
// the rest. Parsing never fails.
//
//   FileName name("/memfile/a/b");
//   name.factory_name;  // "mem-file"
//   name.prefix;        // "/memfile/"
//   name.dirname;       // "a"
//   name.basename;      // "b"
#ifndef FILE_BASE_FILENAME_H_
#define FILE_BASE_FILENAME_H_

#include <string>

#include "absl/strings/string_view.h"

class FileName {
 public:
  FileName() = default;
  explicit FileName(absl::string_view path) { Parse(path); }

  // Replaces every field with the parse of the canonical form of `path`.
  void Parse(absl::string_view path);

  // The root directory of its file system: the factory prefix, a registered
  // prefix, "/" or a remote machine with nothing after it.
  bool is_root_directory() const;
  // The path without its last component ("/memfile/a" for "/memfile/a/b",
  // "/memfile/" for "/memfile/b", "" for "b").
  std::string strip_basename() const;

  std::string factory_name;
  // The owning factory's prefix with both slashes ("/memfile/"), or a
  // registered path prefix with a trailing '/'.
  std::string prefix;
  bool is_local = false;
  bool is_remote = false;
  bool prefix_registered = false;
  // Cluster file systems are not part of this program: always false.
  bool cluster_marker_1 = false;
  bool cluster_marker_2 = false;
  bool cluster_marker_3 = false;
  std::string remote_host;
  std::string cell;  // always empty, as the markers
  std::string dirname;
  std::string basename;
};

#endif  // FILE_BASE_FILENAME_H_
