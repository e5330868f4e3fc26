// The back end of "tarsier" URIs (see tarsier_uri.h): each URI is rewritten
// to a "file" URI under the application's private files directory and
// served by a POSIX back end that this back end holds. Writes, appends,
// directory creation and renames first create the missing parent
// directories. Reads of another package's files go to an optional remote
// back end; every other operation on them is refused.
#ifndef STASHBOX_FILE_BACKENDS_TARSIER_BACKEND_H_
#define STASHBOX_FILE_BACKENDS_TARSIER_BACKEND_H_

#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "stashbox/file/backend.h"
#include "stashbox/file/backends/forwarding_backend.h"
#include "stashbox/file/backends/posix_backend.h"

namespace stashbox {
namespace backends {

class TarsierBackend : public ForwardingBackend {
 public:
  static constexpr char kDefaultName[] = "tarsier";

  // `base_directory` is the package's private files directory.
  TarsierBackend(absl::string_view package_name,
                 absl::string_view base_directory,
                 std::unique_ptr<Backend> remote_backend = nullptr);

  // Another package's file is read through the remote back end when there
  // is one.
  absl::StatusOr<std::unique_ptr<InputStream>> OpenForRead(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForWrite(
      const Uri& uri) const override;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForAppend(
      const Uri& uri) const override;
  absl::Status CreateDirectory(const Uri& uri) const override;
  // Creates the target's parent directories first.
  absl::Status RenameFile(const Uri& from, const Uri& to) const override;

  // UNAVAILABLE for another package's URI, INVALID_ARGUMENT for any other
  // scheme or a URI that TarsierUriAdapter refuses. The fragment is dropped.
  absl::StatusOr<Uri> RewriteUri(const Uri& uri) const override;
  absl::StatusOr<Uri> ReverseRewriteUri(const Uri& uri) const override;

  // Creates every missing directory above the file that `uri` names.
  absl::Status CreateParentDirectories(const Uri& uri) const;

 private:
  bool IsRemoteAuthority(const Uri& uri) const;

  PosixBackend posix_backend_;
  std::string package_name_;
  std::string base_directory_;
  std::unique_ptr<Backend> remote_backend_;
};

}  // namespace backends
}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKENDS_TARSIER_BACKEND_H_
