#include "stashbox/file/backends/posix_backend.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "absl/strings/str_cat.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/backends/io_error.h"
#include "stashbox/file/backends/posix_streams.h"
#include "stashbox/file/path.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace backends {
namespace {

using ::search_common::quillon_uri::UriBuilder;

constexpr int64_t kNanosPerSecond = 1000000000;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

absl::StatusOr<std::unique_ptr<OutputStream>> OpenOutput(const Uri& uri,
                                                         const char* mode) {
  FILE* file = fopen(PosixBackend::TranslateName(uri).c_str(), mode);
  if (file == nullptr) return IOError(uri.ToString(), errno);
  return std::make_unique<PosixOutputStream>(uri, file);
}

}  // namespace

std::string PosixBackend::TranslateName(const Uri& uri) {
  return io::CleanPath(uri.Path());
}

absl::StatusOr<std::unique_ptr<InputStream>> PosixBackend::OpenForRead(
    const Uri& uri) const {
  const std::string path = TranslateName(uri);
  FILE* file = fopen(path.c_str(), "r");
  if (file == nullptr) return IOError(path, errno);
  return std::make_unique<PosixInputStream>(file);
}

absl::StatusOr<std::unique_ptr<RandomAccessFile>>
PosixBackend::OpenForRandomRead(const Uri& uri) const {
  const std::string path = TranslateName(uri);
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return IOError(path, errno);
  absl::StatusOr<uint64_t> size = GetFileSize(uri);
  if (!size.ok()) {
    close(fd);
    return util::StatusBuilder(size.status());
  }
  return std::make_unique<PosixRandomAccessFile>(fd, *size);
}

absl::StatusOr<std::unique_ptr<OutputStream>> PosixBackend::OpenForWrite(
    const Uri& uri) const {
  return OpenOutput(uri, "w");
}

absl::StatusOr<std::unique_ptr<OutputStream>> PosixBackend::OpenForAppend(
    const Uri& uri) const {
  return OpenOutput(uri, "a");
}

absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
PosixBackend::OpenForReadOnlyMemoryMap(const Uri& uri) const {
  const int fd = open(TranslateName(uri).c_str(), O_RDONLY);
  if (fd < 0) return IOError(uri.ToString(), errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int error_number = errno;
    close(fd);
    return IOError(uri.ToString(), error_number);
  }
  // The system refuses a zero-length mapping; an empty file is still a file.
  if (S_ISREG(st.st_mode) && st.st_size == 0) {
    close(fd);
    return std::make_unique<PosixReadOnlyMemoryRegion>(nullptr, 0);
  }
  const uint64_t size = st.st_size;
  void* address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  const int error_number = errno;
  // The mapping outlives the descriptor.
  close(fd);
  if (address == MAP_FAILED) return IOError(uri.ToString(), error_number);
  return std::make_unique<PosixReadOnlyMemoryRegion>(address, size);
}

absl::Status PosixBackend::FileExists(const Uri& uri) const {
  if (access(TranslateName(uri).c_str(), F_OK) == 0) return absl::OkStatus();
  return util::NotFoundErrorBuilder() << uri.ToString() << " not found";
}

absl::StatusOr<std::vector<Uri>> PosixBackend::GetChildren(
    const Uri& uri) const {
  std::unique_ptr<DIR, DirCloser> dir(opendir(TranslateName(uri).c_str()));
  if (dir == nullptr) return IOError(uri.ToString(), errno);
  std::vector<Uri> children;
  while (true) {
    errno = 0;
    const struct dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      // A failed listing is not passed off as a complete one.
      if (errno != 0) return IOError(uri.ToString(), errno);
      break;
    }
    const absl::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    ASSIGN_OR_RETURN(Uri child, UriBuilder(uri).AddPathSegment(name).Build());
    children.push_back(std::move(child));
  }
  return children;
}

absl::StatusOr<FileStatistics> PosixBackend::Stat(const Uri& uri) const {
  struct stat st;
  if (stat(TranslateName(uri).c_str(), &st) != 0) {
    return IOError(uri.ToString(), errno);
  }
  FileStatistics stats;
  stats.size = st.st_size;
  stats.mtime_nanos = static_cast<int64_t>(st.st_mtime) * kNanosPerSecond;
  stats.is_directory = S_ISDIR(st.st_mode);
  return stats;
}

absl::Status PosixBackend::DeleteFile(const Uri& uri) const {
  if (unlink(TranslateName(uri).c_str()) != 0) {
    return IOError(uri.ToString(), errno);
  }
  return absl::OkStatus();
}

absl::Status PosixBackend::CreateDirectory(const Uri& uri) const {
  const std::string path = TranslateName(uri);
  if (mkdir(path.c_str(), 0755) != 0) {
    return IOError(absl::StrCat(uri.ToString(), " ", path), errno);
  }
  return absl::OkStatus();
}

absl::Status PosixBackend::DeleteDirectory(const Uri& uri) const {
  if (rmdir(TranslateName(uri).c_str()) != 0) {
    return IOError(uri.ToString(), errno);
  }
  return absl::OkStatus();
}

absl::StatusOr<uint64_t> PosixBackend::GetFileSize(const Uri& uri) const {
  struct stat st;
  if (stat(TranslateName(uri).c_str(), &st) != 0) {
    return IOError(uri.ToString(), errno);
  }
  return static_cast<uint64_t>(st.st_size);
}

absl::Status PosixBackend::RenameFile(const Uri& from, const Uri& to) const {
  if (rename(TranslateName(from).c_str(), TranslateName(to).c_str()) != 0) {
    return IOError(from.ToString(), errno);
  }
  return absl::OkStatus();
}

absl::Status PosixBackend::IsDirectoryNoFollow(const Uri& uri) const {
  struct stat st;
  if (lstat(TranslateName(uri).c_str(), &st) != 0) {
    return IOError(uri.ToString(), errno);
  }
  if (S_ISDIR(st.st_mode)) return absl::OkStatus();
  return util::FailedPreconditionErrorBuilder() << "Not a directory";
}

}  // namespace backends
}  // namespace stashbox
