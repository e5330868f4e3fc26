#include "i18n/cjk/ja/i18n_yomira/base/mmap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "absl/log/log.h"

namespace i18n_yomira {

Mmap::~Mmap() { Close(); }

bool Mmap::Open(const std::string& path, absl::string_view mode) {
  Close();
  int flags;
  int protection;
  if (mode == "r") {
    flags = O_RDONLY;
    protection = PROT_READ;
  } else if (mode == "r+") {
    flags = O_RDWR;
    protection = PROT_READ | PROT_WRITE;
  } else {
    LOG(WARNING) << "unknown open mode: " << mode;
    return false;
  }
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    LOG(WARNING) << "open failed: " << path;
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    LOG(WARNING) << "failed to get file size: " << path;
    ::close(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void* mapped = ::mmap(nullptr, size, protection, MAP_SHARED, fd, 0);
  ::close(fd);  // the mapping stays valid without the descriptor
  if (mapped == MAP_FAILED) {
    LOG(WARNING) << "mmap() failed: " << path;
    return false;
  }
  text_ = static_cast<char*>(mapped);
  size_ = size;
  return true;
}

void Mmap::Close() {
  if (text_ != nullptr) ::munmap(text_, size_);
  text_ = nullptr;
  size_ = 0;
}

}  // namespace i18n_yomira
