#include "stashbox/file/backends/tarsier_backend.h"

#include <utility>

#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/backends/file_uri.h"
#include "stashbox/file/backends/tarsier_uri.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace backends {

using ::search_common::quillon_uri::UriBuilder;

TarsierBackend::TarsierBackend(absl::string_view package_name,
                               absl::string_view base_directory,
                               std::unique_ptr<Backend> remote_backend)
    : ForwardingBackend(&posix_backend_),
      package_name_(package_name),
      base_directory_(base_directory),
      remote_backend_(std::move(remote_backend)) {}

bool TarsierBackend::IsRemoteAuthority(const Uri& uri) const {
  return !uri.authority().empty() && uri.authority() != package_name_;
}

absl::StatusOr<std::unique_ptr<InputStream>> TarsierBackend::OpenForRead(
    const Uri& uri) const {
  if (IsRemoteAuthority(uri) && remote_backend_ != nullptr) {
    return remote_backend_->OpenForRead(uri);
  }
  return ForwardingBackend::OpenForRead(uri);
}

absl::StatusOr<std::unique_ptr<OutputStream>> TarsierBackend::OpenForWrite(
    const Uri& uri) const {
  RETURN_IF_ERROR(CreateParentDirectories(uri));
  return ForwardingBackend::OpenForWrite(uri);
}

absl::StatusOr<std::unique_ptr<OutputStream>> TarsierBackend::OpenForAppend(
    const Uri& uri) const {
  RETURN_IF_ERROR(CreateParentDirectories(uri));
  return ForwardingBackend::OpenForAppend(uri);
}

absl::Status TarsierBackend::CreateDirectory(const Uri& uri) const {
  RETURN_IF_ERROR(CreateParentDirectories(uri));
  return ForwardingBackend::CreateDirectory(uri);
}

absl::Status TarsierBackend::RenameFile(const Uri& from, const Uri& to) const {
  RETURN_IF_ERROR(CreateParentDirectories(to));
  return ForwardingBackend::RenameFile(from, to);
}

absl::StatusOr<Uri> TarsierBackend::RewriteUri(const Uri& uri) const {
  if (IsRemoteAuthority(uri)) {
    return util::UnavailableErrorBuilder()
           << "Operation across authorities is not allowed.";
  }
  if (uri.scheme() != kDefaultName) {
    return util::InvalidArgumentErrorBuilder() << "Scheme must be 'tarsier'";
  }
  ASSIGN_OR_RETURN(std::string path, TarsierUriAdapter(package_name_,
                                                       base_directory_)
                                         .ToPosixPath(uri));
  return FileUriBuilder().FromPosixPath(path).Build();
}

absl::StatusOr<Uri> TarsierBackend::ReverseRewriteUri(const Uri& uri) const {
  ASSIGN_OR_RETURN(std::string path, FileUriAdapter::ToPosixPath(uri));
  return TarsierUriBuilder(package_name_, base_directory_)
      .FromPosixPath(path)
      .Build();
}

absl::Status TarsierBackend::CreateParentDirectories(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  const std::vector<std::string>& segments = rewritten.path_segments();
  if (!segments.empty() && !segments.back().empty()) {
    ASSIGN_OR_RETURN(rewritten,
                     UriBuilder(rewritten).RemoveLastPathSegment().Build());
  }
  return posix_backend_.RecursivelyCreateDirectory(rewritten);
}

}  // namespace backends
}  // namespace stashbox
