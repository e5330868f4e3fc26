#include "file/base/filename.h"

#include <cstddef>
#include <string>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "file/base/deprecated.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"

void FileName::Parse(absl::string_view path) {
  *this = FileName();
  const std::string canonical = File::CanonicalizeFileName(path);
  absl::string_view rest = canonical;
  factory_name = FindFileFactoryName(rest, false, nullptr);

  if (factory_name == FileFactory::ferrow_remote_file) {
    rest = ParseFerrowRemoteName(rest, -1, &remote_host, nullptr);
    is_remote = true;
    factory_name = FindFileFactoryName(rest, false, nullptr);
  }

  if (factory_name != FileFactory::local_file) {
    const size_t slash = rest.empty() ? absl::string_view::npos
                                      : rest.find('/', 1);
    if (slash != absl::string_view::npos) {
      prefix = std::string(rest.substr(0, slash + 1));
      rest.remove_prefix(slash + 1);
    }
  }

  is_local = factory_name == FileFactory::local_file && !is_remote;

  const size_t last_slash = rest.rfind('/');
  if (last_slash != absl::string_view::npos) {
    dirname = last_slash == 0 ? "/" : std::string(rest.substr(0, last_slash));
    rest.remove_prefix(last_slash + 1);
  }
  basename = std::string(rest);

  if (is_local) {
    size_t prefix_length = 0;
    if (FindPrefixFactory(canonical, &prefix_length) != nullptr) {
      prefix = absl::StrCat(canonical.substr(0, prefix_length), "/");
      prefix_registered = true;
      is_local = false;
      if (dirname.size() < prefix_length + 1) {
        dirname.clear();
      } else {
        dirname.erase(0, prefix_length + 1);
      }
    }
  }
}

bool FileName::is_root_directory() const {
  if (!basename.empty()) return false;
  if (dirname == "/") return true;
  if (is_local) return false;
  return dirname.empty();
}

std::string FileName::strip_basename() const {
  std::string stripped;
  if (is_remote) absl::StrAppend(&stripped, "/remote/", remote_host);
  absl::StrAppend(&stripped, prefix, cell, dirname);
  return stripped;
}
