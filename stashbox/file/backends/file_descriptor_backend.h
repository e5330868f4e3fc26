// The storage back end of "fd" URIs: fd:<number> names a descriptor the
// caller has already opened. The back end never opens a file by name and
// never closes the caller's descriptor: streams work on their own
// duplicate, which shares the descriptor's file position, and mappings and
// statistics use the descriptor itself. Everything that needs a file name
// (existence tests, listings, deletions, renames) is UNIMPLEMENTED.
#ifndef STASHBOX_FILE_BACKENDS_FILE_DESCRIPTOR_BACKEND_H_
#define STASHBOX_FILE_BACKENDS_FILE_DESCRIPTOR_BACKEND_H_

#include <cstdint>
#include <memory>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "stashbox/file/backend.h"
#include "stashbox/file/null_backend.h"

namespace stashbox {
namespace backends {

// URIs other than "fd" give INVALID_ARGUMENT "Expected fd URI"; an opaque
// part that is no 32-bit decimal number gives INVALID_ARGUMENT "Bad fd URI".
class FileDescriptorBackend : public NullBackend {
 public:
  static constexpr char kDefaultName[] = "fd";

  // Streams start at the descriptor's current position and move it.
  absl::StatusOr<std::unique_ptr<InputStream>> OpenForRead(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<RandomAccessFile>> OpenForRandomRead(
      const Uri& uri) const override;
  // Does not truncate.
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForWrite(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForAppend(
      const Uri& uri) const override;
  // The whole file from byte 0, whatever the descriptor's position.
  absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
  OpenForReadOnlyMemoryMap(const Uri& uri) const override;
  absl::StatusOr<FileStatistics> Stat(const Uri& uri) const override;
  absl::StatusOr<uint64_t> GetFileSize(const Uri& uri) const override;
};

}  // namespace backends
}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKENDS_FILE_DESCRIPTOR_BACKEND_H_
