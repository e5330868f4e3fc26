// The storage back end of "file" URIs: the URI's decoded, cleaned path is
// used as a local POSIX path. The scheme, authority, query and fragment
// play no part, so a "file" URI naming another host opens the local path.
//
// Errors of system calls carry the code of their error number and a message
// of the form "<subject>: <strerror text>", the subject being the path or
// the URI text depending on the operation.
#ifndef STASHBOX_FILE_BACKENDS_POSIX_BACKEND_H_
#define STASHBOX_FILE_BACKENDS_POSIX_BACKEND_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "stashbox/file/backend.h"

namespace stashbox {
namespace backends {

class PosixBackend : public Backend {
 public:
  static constexpr char kDefaultName[] = "file";

  // The POSIX path of a URI: its cleaned Uri::Path.
  static std::string TranslateName(const Uri& uri);

  absl::StatusOr<std::unique_ptr<InputStream>> OpenForRead(
      const Uri& uri) const override;
  // The size is taken once, through GetFileSize.
  absl::StatusOr<std::unique_ptr<RandomAccessFile>> OpenForRandomRead(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForWrite(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForAppend(
      const Uri& uri) const override;
  // A read-only private mapping of the whole file; an empty regular file
  // gives an empty region without a mapping.
  absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
  OpenForReadOnlyMemoryMap(const Uri& uri) const override;
  // NOT_FOUND "<uri> not found" whatever the reason.
  absl::Status FileExists(const Uri& uri) const override;
  // In the directory's own order, without "." and "..".
  absl::StatusOr<std::vector<Uri>> GetChildren(const Uri& uri) const override;
  // The modification time counts whole seconds.
  absl::StatusOr<FileStatistics> Stat(const Uri& uri) const override;
  absl::Status DeleteFile(const Uri& uri) const override;
  // Mode 0755 before the process's file-creation mask.
  absl::Status CreateDirectory(const Uri& uri) const override;
  absl::Status DeleteDirectory(const Uri& uri) const override;
  absl::StatusOr<uint64_t> GetFileSize(const Uri& uri) const override;
  absl::Status RenameFile(const Uri& from, const Uri& to) const override;
  // Decides with lstat.
  absl::Status IsDirectoryNoFollow(const Uri& uri) const override;
};

}  // namespace backends
}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKENDS_POSIX_BACKEND_H_
