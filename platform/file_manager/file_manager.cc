#include "platform/file_manager/file_manager.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "absl/flags/flag.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"

ABSL_FLAG(std::string, data_root, "",
          "Directory holding the application's data (Application Support, "
          "caches, temporary files); empty: the user's XDG data directory.");
ABSL_FLAG(std::vector<std::string>, app_group_identifiers, {},
          "App-group identifiers whose shared containers this application "
          "may use (under AppGroups/ of the data root).");

namespace platform {
namespace {

namespace fs = std::filesystem;

enum class Access { kRead, kWrite };

int CodeFor(int err, Access access) {
  switch (err) {
    case ENOENT:
      return kFileNoSuchFileError;
    case EEXIST:
      return kFileWriteFileExistsError;
    case ENOSPC:
    case EDQUOT:
      return kFileWriteOutOfSpaceError;
    case EACCES:
    case EPERM:
    case EROFS:
      return access == Access::kRead ? kFileReadNoPermissionError
                                     : kFileWriteNoPermissionError;
    default:
      return access == Access::kRead ? kFileReadUnknownError
                                     : kFileWriteUnknownError;
  }
}

ErrorPtr MakeError(int err, Access access, const std::string& path,
                   const std::string& description) {
  UserInfo info;
  info[kLocalizedDescriptionKey] = description;
  info[kFileErrorNumberKey] = int64_t{err};
  info[kFilePathKey] = path;
  return Error::Make(kFileManagerErrorDomain, CodeFor(err, access),
                     std::move(info));
}

void Fail(ErrorPtr* error, int err, Access access, const std::string& what,
          const std::string& path) {
  if (error == nullptr) return;
  *error = MakeError(err, access, path,
                     absl::StrCat(what, " \"", path, "\": ", strerror(err)));
}

void Clear(ErrorPtr* error) {
  if (error != nullptr) error->reset();
}

absl::Mutex free_space_mutex(absl::kConstInit);
absl::optional<uint64_t>& FreeSpaceOverride() {
  static auto* value = new absl::optional<uint64_t>();
  return *value;
}

}  // namespace

std::string FileManager::DataRoot() {
  std::string root = absl::GetFlag(FLAGS_data_root);
  if (!root.empty()) return root;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return absl::StrCat(xdg, "/lingoweave");
  const char* home = std::getenv("HOME");
  return absl::StrCat(home != nullptr ? home : "", "/.local/share/lingoweave");
}

std::string FileManager::ApplicationSupportDirectory() {
  return absl::StrCat(DataRoot(), "/Application Support");
}

std::string FileManager::CachesDirectory() {
  return absl::StrCat(DataRoot(), "/Caches");
}

bool FileManager::IsSinglePathComponent(absl::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == absl::string_view::npos &&
         name.find('\0') == absl::string_view::npos;
}

absl::optional<std::string> FileManager::ContainerForSecurityApplicationGroup(
    const std::string& identifier) {
  if (!IsSinglePathComponent(identifier)) return absl::nullopt;
  const std::vector<std::string> granted =
      absl::GetFlag(FLAGS_app_group_identifiers);
  if (std::find(granted.begin(), granted.end(), identifier) == granted.end()) {
    return absl::nullopt;
  }
  std::string dir = absl::StrCat(DataRoot(), "/AppGroups/", identifier);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return absl::nullopt;
  return dir;
}

std::string FileManager::TemporaryDirectory() {
  std::string dir = absl::StrCat(DataRoot(), "/tmp");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || chmod(dir.c_str(), 0700) != 0) return "";
  return dir;
}

bool FileManager::FileExists(const std::string& path, bool* is_directory) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (is_directory != nullptr) *is_directory = S_ISDIR(st.st_mode);
  return true;
}

bool FileManager::IsReachable(const std::string& path, ErrorPtr* error) {
  Clear(error);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    Fail(error, errno, Access::kRead, "Cannot reach", path);
    return false;
  }
  return true;
}

bool FileManager::RemoveItem(const std::string& path, ErrorPtr* error) {
  Clear(error);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    Fail(error, errno, Access::kWrite, "Cannot remove", path);
    return false;
  }
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) {
    Fail(error, ec.value(), Access::kWrite, "Cannot remove", path);
    return false;
  }
  return true;
}

bool FileManager::CreateDirectory(const std::string& path, bool intermediates,
                                  ErrorPtr* error) {
  Clear(error);
  std::error_code ec;
  if (intermediates) {
    fs::create_directories(path, ec);
    if (!ec && !fs::is_directory(path, ec)) ec.assign(EEXIST, std::generic_category());
  } else if (mkdir(path.c_str(), 0755) != 0) {
    ec.assign(errno, std::generic_category());
  }
  if (ec) {
    Fail(error, ec.value(), Access::kWrite, "Cannot create directory", path);
    return false;
  }
  return true;
}

bool FileManager::ContentsOfDirectory(const std::string& path,
                                      std::vector<std::string>* names,
                                      ErrorPtr* error) {
  Clear(error);
  names->clear();
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    names->push_back(it->path().filename().string());
  }
  if (ec) {
    names->clear();
    Fail(error, ec.value(), Access::kRead, "Cannot list directory", path);
    return false;
  }
  std::sort(names->begin(), names->end());
  return true;
}

bool FileManager::MoveItem(const std::string& from, const std::string& to,
                           ErrorPtr* error) {
  Clear(error);
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) {
    Fail(error, errno, Access::kRead, "Cannot move", from);
    return false;
  }
  if (lstat(to.c_str(), &st) == 0) {
    Fail(error, EEXIST, Access::kWrite, "Cannot move to", to);
    return false;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) {
    Fail(error, errno, Access::kWrite, "Cannot move to", to);
    return false;
  }
  // Another file system: copy, then remove the source; a failed copy leaves
  // the source in place and no partial destination.
  std::error_code ec;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    Fail(error, ec.value(), Access::kWrite, "Cannot copy to", to);
    return false;
  }
  fs::remove_all(from, ec);
  if (ec) {
    Fail(error, ec.value(), Access::kWrite, "Cannot remove", from);
    return false;
  }
  return true;
}

bool FileManager::FileSize(const std::string& path, int64_t* size,
                           ErrorPtr* error) {
  Clear(error);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    Fail(error, errno, Access::kRead, "Cannot read attributes of", path);
    return false;
  }
  *size = st.st_size;
  return true;
}

bool FileManager::ReadFile(const std::string& path, std::string* contents,
                           ErrorPtr* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(error, errno, Access::kRead, "Cannot read", path);
    return false;
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      Fail(error, err, Access::kRead, "Cannot read", path);
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  *contents = std::move(bytes);
  Clear(error);
  return true;
}

bool FileManager::WriteFileAtomically(const std::string& path,
                                      absl::string_view contents,
                                      ErrorPtr* error) {
  size_t slash = path.rfind('/');
  std::string directory =
      slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string tmp_path = absl::StrCat(directory, ".tmp-XXXXXX");
  int fd = mkstemp(tmp_path.data());
  if (fd < 0) {
    Fail(error, errno, Access::kWrite, "Cannot write", path);
    return false;
  }
  int err = 0;
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0 && err == 0) {
    ssize_t n = write(fd, data, left);
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  // mkstemp makes the file private; give it the usual mode.
  if (err == 0 && fchmod(fd, 0644) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(tmp_path.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(tmp_path.c_str());
    Fail(error, err, Access::kWrite, "Cannot write", path);
    return false;
  }
  Clear(error);
  return true;
}

bool FileManager::FreeSpace(const std::string& path, uint64_t* bytes,
                            ErrorPtr* error) {
  Clear(error);
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) {
    int err = errno;
    if (error != nullptr) *error = MakeError(err, Access::kRead, path, strerror(err));
    return false;
  }
  {
    absl::MutexLock lock(&free_space_mutex);
    if (FreeSpaceOverride().has_value()) {
      *bytes = *FreeSpaceOverride();
      return true;
    }
  }
  *bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return true;
}

void FileManager::SetFreeSpaceForTesting(absl::optional<uint64_t> bytes) {
  absl::MutexLock lock(&free_space_mutex);
  FreeSpaceOverride() = bytes;
}

bool FileManager::IsExcludedFromBackup(const std::string& directory,
                                       bool* excluded, ErrorPtr* error) {
  Clear(error);
  struct stat st;
  if (stat(directory.c_str(), &st) != 0) {
    Fail(error, errno, Access::kRead, "Cannot read attributes of", directory);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    Fail(error, ENOTDIR, Access::kRead, "Cannot read backup mark of", directory);
    return false;
  }
  std::ifstream tag(absl::StrCat(directory, "/", kCacheDirectoryTagName));
  std::string first_line;
  *excluded = tag && std::getline(tag, first_line) &&
              first_line.compare(0, strlen(kCacheDirectoryTagSignature),
                                 kCacheDirectoryTagSignature) == 0;
  return true;
}

bool FileManager::SetExcludedFromBackup(const std::string& directory,
                                        bool excluded, ErrorPtr* error) {
  bool current = false;
  if (!IsExcludedFromBackup(directory, &current, error)) return false;
  if (current == excluded) return true;
  std::string tag_path = absl::StrCat(directory, "/", kCacheDirectoryTagName);
  if (!excluded) return RemoveItem(tag_path, error);
  // A uniquely named temporary renamed into place: concurrent setters in
  // other threads or processes never share a file.
  return WriteFileAtomically(
      tag_path,
      absl::StrCat(kCacheDirectoryTagSignature,
                   "\n# This directory holds downloaded or cached data that "
                   "can be fetched again.\n"),
      error);
}

}  // namespace platform
