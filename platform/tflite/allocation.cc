#include "platform/tflite/allocation.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/tflite/error_reporter.h"

namespace tflite {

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
