// The contracts of the URI-addressed file storage: streams, memory regions,
// file statistics and the back end that serves one URI scheme.
//
// A back end implements the abstract operations; the defaults (directory
// test, batch existence test, wildcard search, recursive create and delete)
// work only through the back end's own virtual operations, so overriding
// those changes the defaults with them.
#ifndef STASHBOX_FILE_BACKEND_H_
#define STASHBOX_FILE_BACKEND_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "search/common/quillon_uri/uri.h"

namespace stashbox {

using ::search_common::quillon_uri::Uri;

struct FileStatistics {
  uint64_t size = 0;
  int64_t mtime_nanos = 0;  // since the Unix epoch
  bool is_directory = false;
};

// Sequential reading.
class InputStream {
 public:
  virtual ~InputStream() = default;
  // Reads up to `n` bytes into `scratch` (room for at least `n`) and points
  // `result` at the bytes read. OK when all `n` came, OUT_OF_RANGE when the
  // data ended first (`result` still holds what was read).
  virtual absl::Status Read(uint64_t n, absl::string_view* result,
                            char* scratch) = 0;
  // Steps back `n` bytes so that the next Read delivers them again.
  virtual absl::Status Backup(int64_t n) = 0;
};

// Positioned reading; keeps no position, so concurrent reads are fine.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // As InputStream::Read, at byte `offset`.
  virtual absl::Status Read(uint64_t offset, uint64_t n,
                            absl::string_view* result, char* scratch) const = 0;
  virtual absl::StatusOr<uint64_t> size() const = 0;
};

// Sequential writing. Close is the last point at which a write error is
// reported; destroying an unclosed stream releases it silently.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual absl::Status Append(absl::string_view data) = 0;
  virtual absl::Status Close() = 0;
  // Hands buffered bytes to the system.
  virtual absl::Status Flush() = 0;
  // Makes written bytes durable.
  virtual absl::Status Sync() = 0;
};

// A whole file mapped read-only; the bytes stay valid and unchanged until the
// region is destroyed.
class ReadOnlyMemoryRegion {
 public:
  virtual ~ReadOnlyMemoryRegion() = default;
  virtual const void* data() const = 0;
  virtual uint64_t length() const = 0;
};

class Backend {
 public:
  virtual absl::StatusOr<std::unique_ptr<InputStream>> OpenForRead(
      const Uri& uri) const = 0;
  virtual absl::StatusOr<std::unique_ptr<RandomAccessFile>> OpenForRandomRead(
      const Uri& uri) const = 0;
  // Creates or truncates the file.
  virtual absl::StatusOr<std::unique_ptr<OutputStream>> OpenForWrite(
      const Uri& uri) const = 0;
  virtual absl::StatusOr<std::unique_ptr<OutputStream>> OpenForAppend(
      const Uri& uri) const = 0;
  virtual absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
  OpenForReadOnlyMemoryMap(const Uri& uri) const = 0;

  // OK when something exists at `uri`, NOT_FOUND when nothing does.
  virtual absl::Status FileExists(const Uri& uri) const = 0;
  // Whether every URI exists. With `status`, tests them all and appends one
  // status per URI; without, stops at the first missing one.
  virtual bool FilesExist(const std::vector<Uri>& uris,
                          std::vector<absl::Status>* status) const;
  virtual absl::StatusOr<std::vector<Uri>> GetChildren(
      const Uri& uri) const = 0;
  // Every URI below `uri` (breadth-first) whose path relative to `uri`,
  // leading slash kept, matches the shell wildcard `pattern`; "*", "?" and
  // brackets never match a "/". A listing error is returned instead of a
  // partial result.
  virtual absl::StatusOr<std::vector<Uri>> GetMatchingPaths(
      const Uri& uri, absl::string_view pattern) const;
  virtual absl::StatusOr<FileStatistics> Stat(const Uri& uri) const = 0;
  virtual absl::Status DeleteFile(const Uri& uri) const = 0;
  // ALREADY_EXISTS when the directory is there.
  virtual absl::Status CreateDirectory(const Uri& uri) const = 0;
  // Creates the directory and its missing parents.
  virtual absl::Status RecursivelyCreateDirectory(const Uri& uri) const;
  // The directory must be empty.
  virtual absl::Status DeleteDirectory(const Uri& uri) const = 0;
  // Deletes a file, or a directory with everything below it. Sets the
  // counters to the files and directories it could not delete and returns
  // the first error. Symbolic links are deleted, never followed.
  virtual absl::Status DeleteRecursively(const Uri& uri,
                                         int64_t* undeleted_files,
                                         int64_t* undeleted_dirs) const;
  virtual absl::StatusOr<uint64_t> GetFileSize(const Uri& uri) const = 0;
  // Both URIs belong to this back end.
  virtual absl::Status RenameFile(const Uri& from, const Uri& to) const = 0;
  // OK for a directory; FAILED_PRECONDITION "Not a directory" for anything
  // else that exists.
  virtual absl::Status IsDirectory(const Uri& uri) const;
  // IsDirectory without following a symbolic link at `uri`: a link is never
  // a directory. DeleteRecursively decides with it, so that it never
  // descends out of the tree it deletes. Back ends without links keep this
  // default, which is IsDirectory.
  virtual absl::Status IsDirectoryNoFollow(const Uri& uri) const;

  virtual ~Backend() = default;
};

}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKEND_H_
