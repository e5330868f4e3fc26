#include "base/auxiliary/task_status.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "absl/debugging/internal/examine_stack.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "base/stack_dump.h"

namespace base {
namespace {

class ErrnoSaver {
 public:
  ErrnoSaver() : saved_(errno) {}
  ~ErrnoSaver() { errno = saved_; }

 private:
  const int saved_;
};

}  // namespace

bool TaskStatus::CreateStatusFile(absl::string_view text,
                                  bool add_stack_link) {
  ErrnoSaver errno_saver;
  const char* dir = getenv("QUILLON_STATUS_DIR");
  if (dir == nullptr) return true;
  const std::string status_path = absl::StrFormat("%s/STATUS", dir);
  const std::string temp_path = absl::StrFormat("%s.new", status_path);
  const int fd =
      open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const ssize_t written = write(fd, text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size())) {
    // A short write would leave a cut text behind a successful rename.
    LOG(ERROR) << "Failed to write status: "
               << (written < 0 ? strerror(errno) : "short write");
    close(fd);
    return false;
  }
  if (add_stack_link) RunSymbolizeUrlEmitter(fd);
  close(fd);
  return rename(temp_path.c_str(), status_path.c_str()) == 0;
}

void TaskStatus::RunSymbolizeUrlEmitter(int fd) {
  const absl::debugging_internal::SymbolizeUrlEmitter hook =
      absl::debugging_internal::GetDebugStackTraceHook();
  if (hook == nullptr) return;
  ErrnoSaver errno_saver;
  static constexpr char kHeader[] = " <a href=\"";
  static constexpr char kFooter[] = "\"><b>stack trace</b></a>";
  if (write(fd, kHeader, sizeof(kHeader) - 1) < 0) {
    LOG(ERROR) << "Failed to write symbolize header: " << strerror(errno);
  }
  SavedStackTrace trace;
  trace.CreateCurrent(1);
  hook(trace.frames, trace.depth, DebugWriteToFD,
       reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  if (write(fd, kFooter, sizeof(kFooter) - 1) < 0) {
    LOG(ERROR) << "Failed to write symbolize footer: " << strerror(errno);
  }
}

}  // namespace base
