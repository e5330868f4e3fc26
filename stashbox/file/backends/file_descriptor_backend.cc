#include "stashbox/file/backends/file_descriptor_backend.h"

#include <errno.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "stashbox/file/backends/io_error.h"
#include "stashbox/file/backends/posix_streams.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace backends {
namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

// Owns one descriptor and closes it, unless released.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {
    if (fd < 0) LOG(ERROR) << "ScopedFd ctor with invalid descriptor: " << fd;
  }
  ~ScopedFd() {
    if (fd_ != kEmpty) close(fd_);
  }
  ScopedFd(ScopedFd&& other) : fd_(std::exchange(other.fd_, kEmpty)) {}
  ScopedFd& operator=(ScopedFd&&) = delete;

  int get() const {
    if (fd_ == kEmpty) LOG(ERROR) << "get after release()";
    return fd_;
  }
  int release() {
    if (fd_ == kEmpty) LOG(ERROR) << "repeated release()";
    return std::exchange(fd_, kEmpty);
  }

 private:
  static constexpr int kEmpty = -2;
  int fd_;
};

absl::StatusOr<int> GetFd(const Uri& uri) {
  if (uri.scheme() != "fd") {
    return util::InvalidArgumentErrorBuilder() << "Expected fd URI";
  }
  int fd;
  if (!absl::SimpleAtoi(uri.opaque_part(), &fd)) {
    return util::InvalidArgumentErrorBuilder() << "Bad fd URI";
  }
  return fd;
}

absl::StatusOr<ScopedFd> DupFd(const Uri& uri) {
  ASSIGN_OR_RETURN(const int fd, GetFd(uri));
  const int duplicate = dup(fd);
  if (duplicate == -1) return IOError("Failed to dup", errno);
  return ScopedFd(duplicate);
}

absl::StatusOr<FILE*> GetFile(const Uri& uri, const char* mode) {
  ASSIGN_OR_RETURN(ScopedFd duplicate, DupFd(uri));
  FILE* file = fdopen(duplicate.get(), mode);
  if (file == nullptr) return IOError("Failed to fdopen", errno);
  duplicate.release();
  return file;
}

absl::StatusOr<struct stat> FStat(const Uri& uri) {
  ASSIGN_OR_RETURN(const int fd, GetFd(uri));
  struct stat st;
  if (fstat(fd, &st) != 0) return IOError("Failed to fstat", errno);
  return st;
}

}  // namespace

absl::StatusOr<std::unique_ptr<InputStream>> FileDescriptorBackend::OpenForRead(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(FILE* file, GetFile(uri, "r"));
  return std::make_unique<PosixInputStream>(file);
}

absl::StatusOr<std::unique_ptr<RandomAccessFile>>
FileDescriptorBackend::OpenForRandomRead(const Uri& uri) const {
  ASSIGN_OR_RETURN(ScopedFd duplicate, DupFd(uri));
  ASSIGN_OR_RETURN(const uint64_t size, GetFileSize(uri));
  return std::make_unique<PosixRandomAccessFile>(duplicate.release(), size);
}

absl::StatusOr<std::unique_ptr<OutputStream>>
FileDescriptorBackend::OpenForWrite(const Uri& uri) const {
  ASSIGN_OR_RETURN(FILE* file, GetFile(uri, "w"));
  return std::make_unique<PosixOutputStream>(uri, file);
}

absl::StatusOr<std::unique_ptr<OutputStream>>
FileDescriptorBackend::OpenForAppend(const Uri& uri) const {
  ASSIGN_OR_RETURN(FILE* file, GetFile(uri, "a"));
  return std::make_unique<PosixOutputStream>(uri, file);
}

absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
FileDescriptorBackend::OpenForReadOnlyMemoryMap(const Uri& uri) const {
  ASSIGN_OR_RETURN(const int fd, GetFd(uri));
  struct stat st;
  if (fstat(fd, &st) != 0) return IOError("Failed to fstat", errno);
  // The system refuses a zero-length mapping; an empty file is still a file.
  if (S_ISREG(st.st_mode) && st.st_size == 0) {
    return std::make_unique<PosixReadOnlyMemoryRegion>(nullptr, 0);
  }
  const uint64_t size = st.st_size;
  void* address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (address == MAP_FAILED) return IOError("Failed to mmap", errno);
  return std::make_unique<PosixReadOnlyMemoryRegion>(address, size);
}

absl::StatusOr<FileStatistics> FileDescriptorBackend::Stat(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(const struct stat st, FStat(uri));
  FileStatistics stats;
  stats.size = st.st_size;
  stats.mtime_nanos = static_cast<int64_t>(st.st_mtime) * kNanosPerSecond;
  stats.is_directory = S_ISDIR(st.st_mode);
  return stats;
}

absl::StatusOr<uint64_t> FileDescriptorBackend::GetFileSize(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(const FileStatistics stats, Stat(uri));
  return stats.size;
}

}  // namespace backends
}  // namespace stashbox
