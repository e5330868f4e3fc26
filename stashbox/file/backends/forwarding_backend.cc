#include "stashbox/file/backends/forwarding_backend.h"

#include <utility>

#include "util/task/status_macros.h"

namespace stashbox {
namespace backends {

absl::StatusOr<std::unique_ptr<InputStream>> ForwardingBackend::OpenForRead(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->OpenForRead(rewritten);
}

absl::StatusOr<std::unique_ptr<RandomAccessFile>>
ForwardingBackend::OpenForRandomRead(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->OpenForRandomRead(rewritten);
}

absl::StatusOr<std::unique_ptr<OutputStream>> ForwardingBackend::OpenForWrite(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->OpenForWrite(rewritten);
}

absl::StatusOr<std::unique_ptr<OutputStream>> ForwardingBackend::OpenForAppend(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->OpenForAppend(rewritten);
}

absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
ForwardingBackend::OpenForReadOnlyMemoryMap(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->OpenForReadOnlyMemoryMap(rewritten);
}

absl::Status ForwardingBackend::FileExists(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->FileExists(rewritten);
}

absl::StatusOr<std::vector<Uri>> ForwardingBackend::GetChildren(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  ASSIGN_OR_RETURN(std::vector<Uri> children, wrapped_->GetChildren(rewritten));
  std::vector<Uri> mapped;
  mapped.reserve(children.size());
  for (const Uri& child : children) {
    ASSIGN_OR_RETURN(Uri back, ReverseRewriteUri(child));
    mapped.push_back(std::move(back));
  }
  return mapped;
}

absl::StatusOr<FileStatistics> ForwardingBackend::Stat(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->Stat(rewritten);
}

absl::Status ForwardingBackend::DeleteFile(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->DeleteFile(rewritten);
}

absl::Status ForwardingBackend::CreateDirectory(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->CreateDirectory(rewritten);
}

absl::Status ForwardingBackend::DeleteDirectory(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->DeleteDirectory(rewritten);
}

absl::StatusOr<uint64_t> ForwardingBackend::GetFileSize(const Uri& uri) const {
  ASSIGN_OR_RETURN(Uri rewritten, RewriteUri(uri));
  return wrapped_->GetFileSize(rewritten);
}

absl::Status ForwardingBackend::RenameFile(const Uri& from,
                                           const Uri& to) const {
  ASSIGN_OR_RETURN(Uri rewritten_from, RewriteUri(from));
  ASSIGN_OR_RETURN(Uri rewritten_to, RewriteUri(to));
  return wrapped_->RenameFile(rewritten_from, rewritten_to);
}

}  // namespace backends
}  // namespace stashbox
