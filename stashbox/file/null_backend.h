// A base for back ends that serve no file system tree: every operation
// answers UNIMPLEMENTED ("<Operation> unimplemented"); a subclass overrides
// what it supports. The defaults of Backend stay, so they work through
// whatever the subclass provides.
#ifndef STASHBOX_FILE_NULL_BACKEND_H_
#define STASHBOX_FILE_NULL_BACKEND_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "stashbox/file/backend.h"

namespace stashbox {

class NullBackend : public Backend {
 public:
  absl::StatusOr<std::unique_ptr<InputStream>> OpenForRead(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<RandomAccessFile>> OpenForRandomRead(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForWrite(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForAppend(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
  OpenForReadOnlyMemoryMap(const Uri& uri) const override;
  absl::Status FileExists(const Uri& uri) const override;
  absl::StatusOr<std::vector<Uri>> GetChildren(const Uri& uri) const override;
  absl::StatusOr<FileStatistics> Stat(const Uri& uri) const override;
  absl::Status DeleteFile(const Uri& uri) const override;
  absl::Status CreateDirectory(const Uri& uri) const override;
  absl::Status DeleteDirectory(const Uri& uri) const override;
  absl::StatusOr<uint64_t> GetFileSize(const Uri& uri) const override;
  absl::Status RenameFile(const Uri& from, const Uri& to) const override;
};

}  // namespace stashbox

#endif  // STASHBOX_FILE_NULL_BACKEND_H_
