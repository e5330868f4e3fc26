// Base of back ends that give another back end's files a URI scheme of
// their own. A subclass maps its URIs to the wrapped back end's and back;
// every storage operation is forwarded after its URIs are rewritten. Only
// GetChildren maps results back: statistics, sizes and error messages speak
// of the wrapped back end's file.
//
// The batch, wildcard, recursive and directory tests are not forwarded:
// their defaults call this back end's own operations, so they work on this
// back end's URIs.
#ifndef STASHBOX_FILE_BACKENDS_FORWARDING_BACKEND_H_
#define STASHBOX_FILE_BACKENDS_FORWARDING_BACKEND_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "stashbox/file/backend.h"

namespace stashbox {
namespace backends {

class ForwardingBackend : public Backend {
 public:
  // `wrapped` is not owned and must outlive this back end.
  explicit ForwardingBackend(const Backend* wrapped) : wrapped_(wrapped) {}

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
  // The wrapped back end's children, each mapped back; the first child that
  // cannot be mapped back fails the whole call.
  absl::StatusOr<std::vector<Uri>> GetChildren(const Uri& uri) const override;
  absl::StatusOr<FileStatistics> Stat(const Uri& uri) const override;
  absl::Status DeleteFile(const Uri& uri) const override;
  absl::Status CreateDirectory(const Uri& uri) const override;
  absl::Status DeleteDirectory(const Uri& uri) const override;
  absl::StatusOr<uint64_t> GetFileSize(const Uri& uri) const override;
  // Rewrites `from` before `to`; the first failure is returned.
  absl::Status RenameFile(const Uri& from, const Uri& to) const override;

  // This back end's URI to the wrapped back end's.
  virtual absl::StatusOr<Uri> RewriteUri(const Uri& uri) const = 0;
  // The wrapped back end's URI to this back end's.
  virtual absl::StatusOr<Uri> ReverseRewriteUri(const Uri& uri) const = 0;

 protected:
  const Backend* wrapped() const { return wrapped_; }

 private:
  const Backend* const wrapped_;
};

}  // namespace backends
}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKENDS_FORWARDING_BACKEND_H_
