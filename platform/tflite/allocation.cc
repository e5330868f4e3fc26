#include "platform/tflite/allocation.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/tflite/error_reporter.h"

namespace tflite {

CopiedAllocation::CopiedAllocation(const void* ptr, size_t num_bytes,
                                   ErrorReporter* error_reporter) {
  constexpr size_t kAlignment = 16;
  // aligned_alloc takes whole alignment units, and at least one.
  const size_t units = num_bytes / kAlignment + 1;
  copy_ = std::aligned_alloc(kAlignment, units * kAlignment);
  if (copy_ == nullptr) {
    error_reporter->Report("Could not copy %zu model bytes", num_bytes);
    return;
  }
  if (num_bytes > 0) std::memcpy(copy_, ptr, num_bytes);
  bytes_ = num_bytes;
}

CopiedAllocation::~CopiedAllocation() { std::free(copy_); }

MMAPAllocation::MMAPAllocation(const char* filename,
                               ErrorReporter* error_reporter) {
  const int fd = open(filename, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_reporter->Report("Could not open '%s': %s", filename,
                           std::strerror(errno));
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_reporter->Report("'%s' is not a regular file", filename);
    close(fd);
    return;
  }
  if (st.st_size == 0) {
    error_reporter->Report("'%s' is empty", filename);
    close(fd);
    return;
  }
  void* mapped = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                      MAP_PRIVATE, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) {
    error_reporter->Report("Could not map '%s': %s", filename,
                           std::strerror(errno));
    return;
  }
  mapped_ = mapped;
  bytes_ = static_cast<size_t>(st.st_size);
}

MMAPAllocation::~MMAPAllocation() {
  if (mapped_ != nullptr) munmap(mapped_, bytes_);
}

}  // namespace tflite
