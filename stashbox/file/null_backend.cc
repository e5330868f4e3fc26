#include "stashbox/file/null_backend.h"

#include "util/task/status_builder.h"

namespace stashbox {
namespace {

util::StatusBuilder Unimplemented(const char* operation) {
  return util::UnimplementedErrorBuilder() << operation << " unimplemented";
}

}  // namespace

absl::StatusOr<std::unique_ptr<InputStream>> NullBackend::OpenForRead(
    const Uri& uri) const {
  return Unimplemented("OpenForRead");
}

absl::StatusOr<std::unique_ptr<RandomAccessFile>>
NullBackend::OpenForRandomRead(const Uri& uri) const {
  return Unimplemented("OpenForRandomRead");
}

absl::StatusOr<std::unique_ptr<OutputStream>> NullBackend::OpenForWrite(
    const Uri& uri) const {
  return Unimplemented("OpenForWrite");
}

absl::StatusOr<std::unique_ptr<OutputStream>> NullBackend::OpenForAppend(
    const Uri& uri) const {
  return Unimplemented("OpenForAppend");
}

absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
NullBackend::OpenForReadOnlyMemoryMap(const Uri& uri) const {
  return Unimplemented("OpenForReadOnlyMemoryMap");
}

absl::Status NullBackend::FileExists(const Uri& uri) const {
  return Unimplemented("FileExists");
}

absl::StatusOr<std::vector<Uri>> NullBackend::GetChildren(
    const Uri& uri) const {
  return Unimplemented("GetChildren");
}

absl::StatusOr<FileStatistics> NullBackend::Stat(const Uri& uri) const {
  return Unimplemented("Stat");
}

absl::Status NullBackend::DeleteFile(const Uri& uri) const {
  return Unimplemented("DeleteFile");
}

absl::Status NullBackend::CreateDirectory(const Uri& uri) const {
  return Unimplemented("CreateDir");
}

absl::Status NullBackend::DeleteDirectory(const Uri& uri) const {
  return Unimplemented("DeleteDir");
}

absl::StatusOr<uint64_t> NullBackend::GetFileSize(const Uri& uri) const {
  return Unimplemented("GetFileSize");
}

absl::Status NullBackend::RenameFile(const Uri& from, const Uri& to) const {
  return Unimplemented("RenameFile");
}

}  // namespace stashbox
