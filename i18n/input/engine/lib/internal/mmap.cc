#include "i18n/input/engine/lib/internal/mmap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>

namespace i18n_input {
namespace engine {

const int32_t kPageSize = static_cast<int32_t>(sysconf(_SC_PAGESIZE));

namespace {

void SetMMapStatus(FileMMapFactory::Status* status,
                   FileMMapFactory::Status value) {
  if (status != nullptr) *status = value;
}

// One mapping of `length` bytes of `fd` at `offset`, with the protection and
// sharing that `access` asks for.
bool CreateMMapWithFileDescriptor(int fd, int64_t offset, uint64_t length,
                                  MMap::AccessAttribute access,
                                  void** address) {
  int protection = PROT_READ;
  int sharing = MAP_SHARED;
  switch (access) {
    case MMap::kReadOnly:
      break;
    case MMap::kReadWrite:
      protection |= PROT_WRITE;
      break;
    case MMap::kPrivateReadWrite:
      protection |= PROT_WRITE;
      sharing = MAP_PRIVATE;
      break;
    default:
      return false;
  }
  void* mapping = mmap(nullptr, length, protection, sharing, fd, offset);
  if (mapping == MAP_FAILED) return false;
  *address = mapping;
  return true;
}

// Makes a new file of `size` zero bytes; removes it again when that fails.
bool CreateZeroFilledFile(const std::string& path, uint64_t size) {
  // O_EXCL: never write through a file (or link) that appeared meanwhile.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  const uint64_t last = size - 1;
  bool ok = last <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()) &&
            lseek(fd, static_cast<off_t>(last), SEEK_SET) ==
                static_cast<off_t>(last);
  if (ok) {
    const char zero = 0;
    ok = write(fd, &zero, 1) == 1;
  }
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

}  // namespace

FileMMap* FileMMapFactory::Create(const std::string& path,
                                  MMap::AccessAttribute access,
                                  bool create_if_missing, uint64_t size,
                                  Status* status) {
  if (path.empty()) {
    SetMMapStatus(status, kEmptyFileName);
    return nullptr;
  }
  auto map = std::make_unique<FileMMap>(path);
  bool created = false;
  if (::access(path.c_str(), F_OK) != 0) {
    if (!create_if_missing) {
      SetMMapStatus(status, kFileNotFound);
      return nullptr;
    }
    if (size == 0) {
      SetMMapStatus(status, kZeroSizeForNewFile);
      return nullptr;
    }
    if (!CreateZeroFilledFile(path, size)) {
      SetMMapStatus(status, kFileCreationFailed);
      return nullptr;
    }
    created = true;
  }
  if (!map->Initialize(access, status)) return nullptr;
  SetMMapStatus(status, created ? kNewFileCreated : kSuccess);
  return map.release();
}

FileMMapByFileDescriptor* FileMMapFactory::CreateByFileDescriptor(
    int32_t fd, int32_t offset, int32_t length, MMap::AccessAttribute access,
    Status* status) {
  if (offset < 0) {
    SetMMapStatus(status, kInvalidOffset);
    return nullptr;
  }
  if (length < 0) {
    SetMMapStatus(status, kInvalidLength);
    return nullptr;
  }
  auto map = std::make_unique<FileMMapByFileDescriptor>(fd, offset, length);
  if (!map->Initialize(access, status)) return nullptr;
  SetMMapStatus(status, kSuccess);
  return map.release();
}

// ------------------------------------------------------------- FileMMap ----

FileMMap::FileMMap(absl::string_view path) : path_(path) {}

FileMMap::~FileMMap() { Reset(); }

bool FileMMap::Initialize(AccessAttribute access,
                          FileMMapFactory::Status* status) {
  Reset();
  access_ = access;
  const int flags = (access == kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  fd_ = open(path_.c_str(), flags);
  if (fd_ < 0) {
    fd_ = -1;
    SetMMapStatus(status, FileMMapFactory::kOpenFailed);
    return false;
  }
  struct stat file_status;
  if (fstat(fd_, &file_status) != 0 || file_status.st_size <= 0) {
    SetMMapStatus(status, FileMMapFactory::kFileEmptyOrUnreadable);
    Reset();
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(file_status.st_size);
  void* address = nullptr;
  if (!CreateMMapWithFileDescriptor(fd_, 0, size, access, &address)) {
    SetMMapStatus(status, FileMMapFactory::kMMapFailed);
    Reset();
    return false;
  }
  base_pointer_ = static_cast<char*>(address);
  size_ = size;
  return true;
}

void FileMMap::Reset() {
  if (base_pointer_ != nullptr) munmap(base_pointer_, size_);
  base_pointer_ = nullptr;
  size_ = 0;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// --------------------------------------------- FileMMapByFileDescriptor ----

FileMMapByFileDescriptor::FileMMapByFileDescriptor(int32_t fd, int32_t offset,
                                                   int32_t length)
    : fd_(fd), offset_(offset), length_(length) {}

FileMMapByFileDescriptor::~FileMMapByFileDescriptor() { Reset(); }

bool FileMMapByFileDescriptor::Initialize(AccessAttribute access,
                                          FileMMapFactory::Status* status) {
  Reset();
  access_ = access;
  if (offset_ < 0 || length_ < 0) {
    SetMMapStatus(status, offset_ < 0 ? FileMMapFactory::kInvalidOffset
                                      : FileMMapFactory::kInvalidLength);
    return false;
  }
  const int64_t offset = offset_;
  const int64_t length = length_;
  struct stat file_status;
  if (fstat(fd_, &file_status) != 0 ||
      offset + length > static_cast<int64_t>(file_status.st_size)) {
    SetMMapStatus(status, FileMMapFactory::kMMapFailed);
    return false;
  }
  const int64_t delta = offset % kPageSize;
  const uint64_t mapped_length = static_cast<uint64_t>(length + delta);
  void* address = nullptr;
  if (!CreateMMapWithFileDescriptor(fd_, offset - delta, mapped_length, access,
                                    &address)) {
    SetMMapStatus(status, FileMMapFactory::kMMapFailed);
    return false;
  }
  mapping_address_ = address;
  mapped_length_ = mapped_length;
  base_pointer_ = static_cast<char*>(address) + delta;
  size_ = static_cast<uint64_t>(length);
  return true;
}

void FileMMapByFileDescriptor::Reset() {
  if (mapping_address_ != nullptr) munmap(mapping_address_, mapped_length_);
  mapping_address_ = nullptr;
  mapped_length_ = 0;
  base_pointer_ = nullptr;
  size_ = 0;
}

}  // namespace engine
}  // namespace i18n_input
