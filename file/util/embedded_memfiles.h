// Mounting embedded data tables (file/util/filetoc.h) into the in-memory
// file system, so that path-based file code reaches each entry at
// "/memfile/..." + its name. The bytes are registered, never copied.
//
//   Singleton<EmbeddedMemfiles>::get()->Import(my_table_create(), "/memfile");
//
// Imports run from module initializers declared to run after "mem".
#ifndef FILE_UTIL_EMBEDDED_MEMFILES_H_
#define FILE_UTIL_EMBEDDED_MEMFILES_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "file/memfile/memfile.h"

struct FileToc;

// One path registered by an import; unregistered when destroyed.
class RegisteredMemFile {
 public:
  RegisteredMemFile(absl::string_view path, absl::string_view contents,
                    AllowMMap allow_mmap);
  RegisteredMemFile(const RegisteredMemFile&) = delete;
  RegisteredMemFile& operator=(const RegisteredMemFile&) = delete;
  ~RegisteredMemFile();

  const std::string& path() const { return path_; }

 private:
  bool registered_;
  const std::string path_;
};

class EmbeddedMemfiles {
 public:
  EmbeddedMemfiles() = default;
  EmbeddedMemfiles(const EmbeddedMemfiles&) = delete;
  EmbeddedMemfiles& operator=(const EmbeddedMemfiles&) = delete;
  // Unregisters every path it registered.
  ~EmbeddedMemfiles();

  // Registers every entry of `toc` at file::JoinPath(mount, name). False,
  // with nothing registered, when the mount is not under "/memfile" or the
  // table is null. Not for concurrent use.
  bool Import(const FileToc* toc, absl::string_view mount,
              AllowMMap allow_mmap = kDisallowMMap);

 private:
  std::vector<RegisteredMemFile*> memfiles_;  // owned, in import order
};

namespace file {
namespace memfile {

// Registers every entry of `toc` for the life of the process under
// "/memfile/" + prefix + name, with memory mapping allowed. A null prefix
// is empty; a null table is fatal.
void RegisterBuiltInFile(const char* prefix, const FileToc* toc);

}  // namespace memfile
}  // namespace file

#endif  // FILE_UTIL_EMBEDDED_MEMFILES_H_
