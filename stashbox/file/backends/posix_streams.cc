#include "stashbox/file/backends/posix_streams.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include "absl/strings/str_format.h"
#include "stashbox/file/backends/io_error.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace backends {
namespace {

// Accounts for one read call that returned `count` (negative on failure,
// with `error_number`). An interrupted or would-block call changes nothing,
// so the caller repeats it.
absl::Status IncrementReadBuffer(int64_t count, int error_number, char** cursor,
                                 uint64_t* remaining) {
  if (count >= 1) {
    *cursor += count;
    *remaining -= count;
    return absl::OkStatus();
  }
  if (count == 0) {
    return util::OutOfRangeErrorBuilder() << "Read fewer bytes than requested";
  }
  if (error_number == EINTR || error_number == EAGAIN) return absl::OkStatus();
  return IOError("Failed read", error_number);
}

}  // namespace

PosixInputStream::~PosixInputStream() { fclose(file_); }

absl::Status PosixInputStream::Read(uint64_t n, absl::string_view* result,
                                    char* scratch) {
  char* cursor = scratch;
  uint64_t remaining = n;
  absl::Status status;
  while (remaining > 0 && status.ok()) {
    const size_t count = fread(cursor, 1, remaining, file_);
    if (count > 0) {
      status = IncrementReadBuffer(count, 0, &cursor, &remaining);
    } else if (ferror(file_)) {
      // A buffered read reports errors as a short count, like the end of
      // the file; the error flag tells them apart.
      const int error_number = errno;
      clearerr(file_);
      status = IncrementReadBuffer(-1, error_number, &cursor, &remaining);
    } else {
      status = IncrementReadBuffer(0, 0, &cursor, &remaining);
    }
  }
  *result = absl::string_view(scratch, cursor - scratch);
  return status;
}

absl::Status PosixInputStream::Backup(int64_t n) {
  const long position = ftell(file_);
  if (position < 0 || position < n) {
    rewind(file_);
    return util::InvalidArgumentErrorBuilder() << absl::StrFormat(
               "Attemped to back up %d bytes after reading only %d bytes", n,
               position);
  }
  if (fseek(file_, position - n, SEEK_SET) != 0) {
    return IOError("Failed backup", errno);
  }
  return absl::OkStatus();
}

PosixRandomAccessFile::~PosixRandomAccessFile() { close(fd_); }

absl::Status PosixRandomAccessFile::Read(uint64_t offset, uint64_t n,
                                         absl::string_view* result,
                                         char* scratch) const {
  char* cursor = scratch;
  uint64_t remaining = n;
  absl::Status status;
  while (remaining > 0 && status.ok()) {
    const ssize_t count = pread(fd_, cursor, remaining, offset);
    if (count > 0) offset += count;
    status = IncrementReadBuffer(count, errno, &cursor, &remaining);
  }
  *result = absl::string_view(scratch, cursor - scratch);
  return status;
}

PosixOutputStream::~PosixOutputStream() {
  if (file_ != nullptr) Close().IgnoreError();
}

absl::Status PosixOutputStream::CheckOpen() const {
  if (file_ != nullptr) return absl::OkStatus();
  return util::FailedPreconditionErrorBuilder()
         << uri_.ToString() << ": stream already closed";
}

absl::Status PosixOutputStream::Append(absl::string_view data) {
  RETURN_IF_ERROR(CheckOpen());
  if (fwrite(data.data(), 1, data.size(), file_) != data.size()) {
    return IOError(uri_.ToString(), errno);
  }
  return absl::OkStatus();
}

absl::Status PosixOutputStream::Flush() {
  RETURN_IF_ERROR(CheckOpen());
  if (fflush(file_) != 0) return IOError(uri_.ToString(), errno);
  return absl::OkStatus();
}

absl::Status PosixOutputStream::Sync() {
  RETURN_IF_ERROR(Flush());
  if (fsync(fileno(file_)) != 0) return IOError(uri_.ToString(), errno);
  return absl::OkStatus();
}

absl::Status PosixOutputStream::Close() {
  RETURN_IF_ERROR(CheckOpen());
  const absl::Status flushed = Flush();
  // The handle is released whatever the flush gave.
  const int closed = fclose(file_);
  const int error_number = errno;
  file_ = nullptr;
  RETURN_IF_ERROR(flushed);
  if (closed != 0) return IOError(uri_.ToString(), error_number);
  return absl::OkStatus();
}

PosixReadOnlyMemoryRegion::~PosixReadOnlyMemoryRegion() {
  if (length_ > 0) munmap(const_cast<void*>(address_), length_);
}

}  // namespace backends
}  // namespace stashbox
