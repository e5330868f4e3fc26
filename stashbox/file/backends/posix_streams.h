// Streams, random-access files and read-only mappings over POSIX files and
// descriptors. Back ends hand them out as the storage's interface types.
#ifndef STASHBOX_FILE_BACKENDS_POSIX_STREAMS_H_
#define STASHBOX_FILE_BACKENDS_POSIX_STREAMS_H_

#include <stdio.h>

#include <cstdint>
#include <utility>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "search/common/quillon_uri/uri.h"
#include "stashbox/file/backend.h"

namespace stashbox {
namespace backends {

// Reads through a buffered handle, which it owns and closes.
class PosixInputStream : public InputStream {
 public:
  explicit PosixInputStream(FILE* file) : file_(file) {}
  ~PosixInputStream() override;
  PosixInputStream(const PosixInputStream&) = delete;
  PosixInputStream& operator=(const PosixInputStream&) = delete;

  absl::Status Read(uint64_t n, absl::string_view* result,
                    char* scratch) override;
  // INVALID_ARGUMENT, and back at the start of the file, when fewer than
  // `n` bytes were read.
  absl::Status Backup(int64_t n) override;

 private:
  FILE* file_;
};

// Positioned reads of a descriptor, which it owns and closes. The size is
// the one the file had when it was opened.
class PosixRandomAccessFile : public RandomAccessFile {
 public:
  PosixRandomAccessFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixRandomAccessFile() override;
  PosixRandomAccessFile(const PosixRandomAccessFile&) = delete;
  PosixRandomAccessFile& operator=(const PosixRandomAccessFile&) = delete;

  absl::Status Read(uint64_t offset, uint64_t n, absl::string_view* result,
                    char* scratch) const override;
  absl::StatusOr<uint64_t> size() const override { return size_; }

 private:
  const int fd_;
  const uint64_t size_;
};

// Writes through a buffered handle, which it owns. Errors name the URI.
// Close releases the handle even when the final flush fails.
class PosixOutputStream : public OutputStream {
 public:
  PosixOutputStream(search_common::quillon_uri::Uri uri, FILE* file)
      : uri_(std::move(uri)), file_(file) {}
  // Closes the stream if still open; its status is lost.
  ~PosixOutputStream() override;
  PosixOutputStream(const PosixOutputStream&) = delete;
  PosixOutputStream& operator=(const PosixOutputStream&) = delete;

  absl::Status Append(absl::string_view data) override;
  absl::Status Close() override;
  absl::Status Flush() override;
  absl::Status Sync() override;

 private:
  // FAILED_PRECONDITION once the stream is closed.
  absl::Status CheckOpen() const;

  const search_common::quillon_uri::Uri uri_;
  FILE* file_;  // null once closed
};

// A read-only private mapping, removed on destruction. An empty region
// (null, 0) stands for an empty file and has no mapping.
class PosixReadOnlyMemoryRegion : public ReadOnlyMemoryRegion {
 public:
  PosixReadOnlyMemoryRegion(const void* address, uint64_t length)
      : address_(address), length_(length) {}
  ~PosixReadOnlyMemoryRegion() override;
  PosixReadOnlyMemoryRegion(const PosixReadOnlyMemoryRegion&) = delete;
  PosixReadOnlyMemoryRegion& operator=(const PosixReadOnlyMemoryRegion&) =
      delete;

  const void* data() const override { return address_; }
  uint64_t length() const override { return length_; }

 private:
  const void* const address_;
  const uint64_t length_;
};

}  // namespace backends
}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKENDS_POSIX_STREAMS_H_
