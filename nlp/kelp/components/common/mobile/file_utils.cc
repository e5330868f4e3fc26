#include "nlp/kelp/components/common/mobile/file_utils.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "absl/log/log.h"

namespace nlp_kelp {
namespace mobile {
namespace {

size_t PageSize() {
  static const size_t page_size = sysconf(_SC_PAGESIZE);
  return page_size;
}

std::string ErrorText() { return std::strerror(errno); }

bool HasFileType(const std::string& path, mode_t type_bit) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && (status.st_mode & type_bit) != 0;
}

}  // namespace

MmapHandle MmapFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    LOG(WARNING) << "Error opening " << path << ": " << ErrorText();
    return MmapHandle();
  }
  const MmapHandle handle = MmapFile(fd);
  if (close(fd) != 0) {
    LOG(WARNING) << "Error closing file descriptor: " << ErrorText();
  }
  return handle;
}

MmapHandle MmapFile(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    LOG(WARNING) << "Unable to stat fd: " << ErrorText();
    return MmapHandle();
  }
  return MmapFile(fd, 0, status.st_size);
}

MmapHandle MmapFile(int fd, size_t offset, size_t size) {
  const size_t offset_in_page = offset % PageSize();
  void* mapping = mmap(nullptr, size + offset_in_page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE, fd, offset - offset_in_page);
  if (mapping == MAP_FAILED) {
    LOG(WARNING) << "Error while mmapping: " << ErrorText();
    return MmapHandle();
  }
  return MmapHandle(static_cast<char*>(mapping) + offset_in_page, size);
}

bool Unmap(MmapHandle handle) {
  if (!handle.ok()) return true;
  const uintptr_t start = reinterpret_cast<uintptr_t>(handle.start());
  const size_t offset_in_page = start % PageSize();
  if (munmap(reinterpret_cast<void*>(start - offset_in_page),
             handle.num_bytes() + offset_in_page) != 0) {
    LOG(WARNING) << "Error during Unmap / munmap: " << ErrorText();
    return false;
  }
  return true;
}

namespace file_utils {

bool GetFileContent(const std::string& path, std::string* content) {
  const MmapHandle handle = MmapFile(path);
  if (!handle.ok()) {
    LOG(WARNING) << "Error opening " << path;
    return false;
  }
  content->assign(static_cast<const char*>(handle.start()),
                  handle.num_bytes());
  Unmap(handle);
  return true;
}

bool FileExists(const std::string& path) { return HasFileType(path, S_IFREG); }

bool DirectoryExists(const std::string& path) {
  return HasFileType(path, S_IFDIR);
}

}  // namespace file_utils
}  // namespace mobile
}  // namespace nlp_kelp
