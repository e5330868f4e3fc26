#include "translating/offline/stashbox/file_utils.h"

#include <minizip/unzip.h>
#include <string.h>

#include <utility>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/backends/file_descriptor_backend.h"
#include "stashbox/file/backends/file_uri.h"
#include "stashbox/file/backends/posix_backend.h"
#include "util/task/status.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace stashbox {
namespace {

using ::search_common::quillon_uri::UriBuilder;
using ::stashbox::FileStorage;
using ::stashbox::OutputStream;
using ::stashbox::ReadOnlyMemoryRegion;
using ::stashbox::Uri;
using ::stashbox::backends::FileDescriptorBackend;
using ::stashbox::backends::FileUriAdapter;
using ::stashbox::backends::FileUriBuilder;
using ::stashbox::backends::PosixBackend;

constexpr size_t kZipNameSize = 1024;
constexpr size_t kZipBufferSize = 16384;

std::unique_ptr<FileStorage> CreateFileStorage() {
  std::unique_ptr<FileStorage> file_storage = FileStorage::Create();
  auto posix_backend = std::make_unique<PosixBackend>();
  CHECK_OK(file_storage->RegisterBackend(PosixBackend::kDefaultName,
                                         std::move(posix_backend)));
  auto file_descriptor_backend = std::make_unique<FileDescriptorBackend>();
  CHECK_OK(file_storage->RegisterBackend(FileDescriptorBackend::kDefaultName,
                                         std::move(file_descriptor_backend)));
  return file_storage;
}

// "fd:..." and "file:/..." are URI texts; anything else is a POSIX path.
absl::StatusOr<Uri> CreateUriFromString(absl::string_view text) {
  if (absl::StartsWith(text, "fd:") || absl::StartsWith(text, "file:/")) {
    return Uri::Parse(text);
  }
  return FileUriBuilder().FromPosixPath(text).Build();
}

// Entry names that could reach outside the destination, file or directory.
absl::Status CheckEntryName(const std::string& name, absl::string_view zip) {
  if (absl::StrContains(name, "..") || absl::StartsWith(name, "/")) {
    return util::InternalErrorBuilder() << absl::StrFormat(
               "Illegal zip path %s in zip file %s. Directory traversal is "
               "not allowed.",
               name, zip);
  }
  return absl::OkStatus();
}

struct ZipCloser {
  void operator()(void* archive) const { unzClose(archive); }
};

// Writes the archive's current entry, `name`, below `destination`.
absl::Status ExtractCurrentEntry(const FileStorage& storage, unzFile archive,
                                 const std::string& name, absl::string_view zip,
                                 const Uri& destination) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) {
    return util::InternalErrorBuilder() << absl::StrFormat(
               "Could not open entry %s in zip file %s.", name, zip);
  }
  const std::vector<std::string> pieces = absl::StrSplit(name, '/');
  ASSIGN_OR_RETURN(const Uri target,
                   UriBuilder(destination).AddPathSegments(pieces).Build());
  ASSIGN_OR_RETURN(const Uri parent,
                   UriBuilder(target).RemoveLastPathSegment().Build());
  if (!storage.FileExists(parent).ok()) {
    RETURN_IF_ERROR(storage.RecursivelyCreateDirectory(parent));
  }
  ASSIGN_OR_RETURN(std::unique_ptr<OutputStream> out,
                   storage.OpenForWrite(target));
  char buffer[kZipBufferSize];
  while (true) {
    const int count = unzReadCurrentFile(archive, buffer, sizeof(buffer));
    if (count > 0) {
      absl::Status appended = out->Append(absl::string_view(buffer, count));
      if (!appended.ok()) {
        out->Close().IgnoreError();
        return util::Annotate(
            appended,
            absl::StrFormat("Could not extract entry  %s in zip file %s.", name,
                            zip));
      }
      continue;
    }
    RETURN_IF_ERROR(out->Close());
    // The entry's checksum is verified when it is closed.
    if (count == 0 && unzCloseCurrentFile(archive) == UNZ_OK) {
      return absl::OkStatus();
    }
    return util::InternalErrorBuilder() << absl::StrFormat(
               "Could not extract entry %s in zip file %s.", name, zip);
  }
}

}  // namespace

FileUtils& FileUtils::GetInstance() {
  static FileUtils* const instance = new FileUtils(CreateFileStorage());
  return *instance;
}

absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>> FileUtils::ReadMemoryMap(
    absl::string_view path) const {
  ASSIGN_OR_RETURN(const Uri uri, CreateUriFromString(path));
  return file_storage_->OpenForReadOnlyMemoryMap(uri);
}

absl::StatusOr<std::vector<uint8_t>> FileUtils::Read(
    absl::string_view path) const {
  ASSIGN_OR_RETURN(std::unique_ptr<ReadOnlyMemoryRegion> region,
                   ReadMemoryMap(path));
  const auto* bytes = static_cast<const uint8_t*>(region->data());
  return std::vector<uint8_t>(bytes, bytes + region->length());
}

absl::Status FileUtils::Exists(absl::string_view path,
                               bool* is_directory) const {
  if (path.empty()) {
    return util::NotFoundErrorBuilder() << "Empty path or uri";
  }
  ASSIGN_OR_RETURN(const Uri uri, CreateUriFromString(path));
  ASSIGN_OR_RETURN(const ::stashbox::FileStatistics stats,
                   file_storage_->Stat(uri));
  if (is_directory != nullptr) *is_directory = stats.is_directory;
  return absl::OkStatus();
}

absl::StatusOr<std::vector<std::string>> FileUtils::Unzip(
    absl::string_view zip, absl::string_view destination) const {
  std::string zip_path;
  if (absl::StartsWith(zip, "file:/")) {
    ASSIGN_OR_RETURN(zip_path, FileUriAdapter::ToPosixPath(zip));
  } else if (absl::StartsWith(zip, "/")) {
    zip_path = std::string(zip);
  } else {
    return util::InternalErrorBuilder()
           << absl::StrFormat("Could not convert %s to posix path", zip);
  }
  ASSIGN_OR_RETURN(const Uri destination_uri, CreateUriFromString(destination));

  std::unique_ptr<void, ZipCloser> archive(unzOpen(zip_path.c_str()));
  if (archive == nullptr) {
    return util::NotFoundErrorBuilder()
           << absl::StrFormat("Could not open zip file %s.", zip);
  }
  std::vector<std::string> names;
  while (true) {
    char name_buffer[kZipNameSize];
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive.get(), &info, name_buffer,
                              sizeof(name_buffer), nullptr, 0, nullptr,
                              0) != UNZ_OK) {
      return util::InternalErrorBuilder() << absl::StrFormat(
                 "Could not read a file entry from the zip file %s.", zip);
    }
    // A name that fills the buffer has no terminating NUL.
    std::string name(name_buffer, strnlen(name_buffer, sizeof(name_buffer)));
    RETURN_IF_ERROR(CheckEntryName(name, zip));
    // Directory entries create nothing: directories come with their files.
    if (!name.empty() && name.back() != '/') {
      RETURN_IF_ERROR(ExtractCurrentEntry(*file_storage_, archive.get(), name,
                                          zip, destination_uri));
    }
    names.push_back(std::move(name));
    const int next = unzGoToNextFile(archive.get());
    if (next == UNZ_END_OF_LIST_OF_FILE) return names;
    if (next != UNZ_OK) {
      return util::InternalErrorBuilder() << absl::StrFormat(
                 "Could not iterate entries of zip file %s.", zip);
    }
  }
}

}  // namespace stashbox
}  // namespace offline
}  // namespace translating
