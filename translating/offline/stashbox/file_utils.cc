#include "translating/offline/stashbox/file_utils.h"

#include <minizip/unzip.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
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

// A name in the entry's directory for writing it before it is whole. It
// holds "..", which CheckEntryName refuses in entry names, so that no entry
// of the archive is written over by a later entry's temporary file.
std::string TemporaryEntryName() {
  static std::atomic<uint64_t> counter{0};
  return absl::StrFormat(".unzip-%d-%d..partial", getpid(), counter++);
}

// Copies the archive's open current entry to `out`; fails unless it yields
// exactly the declared size and CRC (minizip checks neither when a deflate
// stream ends early).
absl::Status CopyCurrentEntry(unzFile archive, const unz_file_info64& info,
                              const std::string& name, absl::string_view zip,
                              OutputStream* out) {
  char buffer[kZipBufferSize];
  uint64_t size = 0;
  uLong crc = crc32(0, Z_NULL, 0);
  while (true) {
    const int count = unzReadCurrentFile(archive, buffer, sizeof(buffer));
    if (count < 0) {
      return util::InternalErrorBuilder() << absl::StrFormat(
                 "Could not extract entry %s in zip file %s.", name, zip);
    }
    if (count == 0) break;
    size += count;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), count);
    absl::Status appended = out->Append(absl::string_view(buffer, count));
    if (!appended.ok()) {
      return util::Annotate(
          appended, absl::StrFormat("Could not extract entry  %s in zip file %s.",
                                    name, zip));
    }
  }
  if (size != info.uncompressed_size || crc != info.crc) {
    return util::InternalErrorBuilder() << absl::StrFormat(
               "Entry %s in zip file %s is damaged: %d of %d bytes, CRC %08x "
               "for %08x.",
               name, zip, size, info.uncompressed_size, crc, info.crc);
  }
  return absl::OkStatus();
}

// Writes the archive's current entry, `name`, below `destination`: into a
// temporary file that replaces the entry's file only once it is whole.
absl::Status ExtractCurrentEntry(const FileStorage& storage, unzFile archive,
                                 const unz_file_info64& info,
                                 const std::string& name, absl::string_view zip,
                                 const Uri& destination) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) {
    return util::InternalErrorBuilder() << absl::StrFormat(
               "Could not open entry %s in zip file %s.", name, zip);
  }
  std::vector<std::string> pieces = absl::StrSplit(name, '/');
  ASSIGN_OR_RETURN(const Uri target,
                   UriBuilder(destination).AddPathSegments(pieces).Build());
  pieces.back() = TemporaryEntryName();
  ASSIGN_OR_RETURN(const Uri temporary,
                   UriBuilder(destination).AddPathSegments(pieces).Build());
  ASSIGN_OR_RETURN(const Uri parent,
                   UriBuilder(target).RemoveLastPathSegment().Build());
  if (!storage.FileExists(parent).ok()) {
    RETURN_IF_ERROR(storage.RecursivelyCreateDirectory(parent));
  }
  ASSIGN_OR_RETURN(std::unique_ptr<OutputStream> out,
                   storage.OpenForWrite(temporary));
  absl::Status status = CopyCurrentEntry(archive, info, name, zip, out.get());
  const absl::Status closed = out->Close();
  if (status.ok()) status = closed;
  if (status.ok() && unzCloseCurrentFile(archive) != UNZ_OK) {
    status = util::InternalErrorBuilder() << absl::StrFormat(
                 "Could not extract entry %s in zip file %s.", name, zip);
  }
  if (status.ok()) status = storage.RenameFile(temporary, target);
  if (!status.ok()) storage.DeleteFile(temporary).IgnoreError();
  return status;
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
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive.get(), &info, name_buffer,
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
      RETURN_IF_ERROR(ExtractCurrentEntry(*file_storage_, archive.get(), info,
                                          name, zip, destination_uri));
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

// Defined last, so that the places of the statuses above stay where logs
// quote them.
absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
FileUtils::ReadIntoLargePages(absl::string_view path, uint64_t largest) const {
  constexpr uint64_t kSmallest = uint64_t{4} << 20;
  ASSIGN_OR_RETURN(const Uri uri, CreateUriFromString(path));
  absl::StatusOr<std::unique_ptr<::stashbox::RandomAccessFile>> file =
      file_storage_->OpenForRandomRead(uri);
  if (!file.ok()) return file_storage_->OpenForReadOnlyMemoryMap(uri);
  ASSIGN_OR_RETURN(const uint64_t length, (*file)->size());
  if (length < kSmallest || length > largest) {
    return file_storage_->OpenForReadOnlyMemoryMap(uri);
  }
  ASSIGN_OR_RETURN(std::unique_ptr<ReadOnlyMemoryRegion> region,
                   ReadFileIntoLargePages(**file, length, path));
  if (region == nullptr) return file_storage_->OpenForReadOnlyMemoryMap(uri);
  return region;
}

}  // namespace stashbox
}  // namespace offline
}  // namespace translating
