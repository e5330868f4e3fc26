#include "file/util/embedded_memfiles.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "file/path/path.h"
#include "file/util/filetoc.h"

namespace {

absl::string_view Bytes(const FileToc& entry) {
  return absl::string_view(entry.data, entry.size);
}

}  // namespace

RegisteredMemFile::RegisteredMemFile(absl::string_view path,
                                     absl::string_view contents,
                                     AllowMMap allow_mmap)
    : registered_(true), path_(path) {
  MemFileRegister(path_, contents, allow_mmap);
}

RegisteredMemFile::~RegisteredMemFile() {
  if (registered_) MemFileUnregister(path_);
}

EmbeddedMemfiles::~EmbeddedMemfiles() {
  for (RegisteredMemFile* memfile : memfiles_) delete memfile;
}

bool EmbeddedMemfiles::Import(const FileToc* toc, absl::string_view mount,
                              AllowMMap allow_mmap) {
  if (mount.size() < 8 || !absl::StartsWith(mount, "/memfile")) {
    LOG(ERROR) << "Embedded memfile path not anchored at /memfile:" << mount;
    return false;
  }
  if (toc == nullptr) {
    LOG(ERROR) << "Embedded memfile table is null for " << mount;
    return false;
  }
  for (const FileToc* entry = toc; entry->name != nullptr; ++entry) {
    const std::string path = file::JoinPath(mount, entry->name);
    VLOG(1) << "Registering memfile " << path;
    memfiles_.push_back(new RegisteredMemFile(path, Bytes(*entry), allow_mmap));
  }
  return true;
}

namespace file {
namespace memfile {

void RegisterBuiltInFile(const char* prefix, const FileToc* toc) {
  CHECK(toc != nullptr);
  const absl::string_view prefix_view = prefix == nullptr ? "" : prefix;
  LOG(INFO) << "Registering prefix: " << "/memfile/" << prefix_view;
  for (const FileToc* entry = toc; entry->name != nullptr; ++entry) {
    const std::string path = file::JoinPath("/memfile/", prefix_view, entry->name);
    MemFileRegister(path, Bytes(*entry), kAllowMMap);
    VLOG(1) << path;
  }
}

}  // namespace memfile
}  // namespace file
