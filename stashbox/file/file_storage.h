// The URI-addressed file store: back ends registered by URI scheme and
// transforms by name. Every operation resolves the back end from the URI's
// scheme and forwards to it; the open operations also wrap the opened
// stream in the transforms the URI's fragment names ("transform=a+b", the
// first named outermost).
//
//   std::unique_ptr<FileStorage> storage = FileStorage::Create();
//   CHECK_OK(storage->RegisterBackend(PosixBackend::kDefaultName,
//                                     std::make_unique<PosixBackend>()));
//   ASSIGN_OR_RETURN(auto region, storage->OpenForReadOnlyMemoryMap(uri));
//
// Registration must be finished before the storage is shared; afterwards
// every operation only reads it and may run on any thread.
#ifndef STASHBOX_FILE_FILE_STORAGE_H_
#define STASHBOX_FILE_FILE_STORAGE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "stashbox/file/backend.h"
#include "stashbox/file/registry.h"
#include "stashbox/file/transform.h"

namespace stashbox {

// A fragment names transforms only when it begins with this text.
inline constexpr char kXFormFragmentPrefix[] = "transform=";

class FileStorage {
 public:
  static std::unique_ptr<FileStorage> Create();

  FileStorage(const FileStorage&) = delete;
  FileStorage& operator=(const FileStorage&) = delete;

  // ALREADY_EXISTS "Factory for <scheme> already registered" when the
  // scheme is taken; the first registration stays.
  absl::Status RegisterBackend(absl::string_view scheme,
                               const Registry<Backend>::Factory& factory);
  absl::Status RegisterBackend(absl::string_view scheme,
                               std::unique_ptr<Backend> backend);
  absl::Status RegisterTransform(absl::string_view name,
                                 const Registry<Transform>::Factory& factory);
  absl::Status RegisterTransform(absl::string_view name,
                                 std::unique_ptr<Transform> transform);
  absl::StatusOr<std::vector<std::string>> GetRegisteredBackendSchemes() const;
  absl::StatusOr<std::vector<std::string>> GetRegisteredTransformNames() const;

  // UNIMPLEMENTED "Backend scheme <scheme> not implemented" when no back end
  // serves the URI's scheme (compared byte for byte).
  absl::StatusOr<const Backend*> GetBackendForFile(const Uri& uri) const;
  // The transforms of the URI's fragment, in the order it names them.
  absl::StatusOr<std::vector<const Transform*>> GetTransformsForFile(
      const Uri& uri) const;

  absl::StatusOr<std::unique_ptr<InputStream>> OpenForRead(
      const Uri& uri) const;
  absl::StatusOr<std::unique_ptr<RandomAccessFile>> OpenForRandomRead(
      const Uri& uri) const;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForWrite(
      const Uri& uri) const;
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForAppend(
      const Uri& uri) const;
  // Refuses URIs that name transforms.
  absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
  OpenForReadOnlyMemoryMap(const Uri& uri) const;

  // Forwarded to the URI's back end (the fragment plays no part).
  absl::Status FileExists(const Uri& uri) const;
  absl::StatusOr<std::vector<Uri>> GetChildren(const Uri& uri) const;
  absl::StatusOr<std::vector<Uri>> GetMatchingPaths(
      const Uri& uri, absl::string_view pattern) const;
  absl::StatusOr<FileStatistics> Stat(const Uri& uri) const;
  absl::Status DeleteFile(const Uri& uri) const;
  absl::Status CreateDirectory(const Uri& uri) const;
  absl::Status RecursivelyCreateDirectory(const Uri& uri) const;
  absl::Status DeleteDirectory(const Uri& uri) const;
  absl::Status DeleteRecursively(const Uri& uri, int64_t* undeleted_files,
                                 int64_t* undeleted_dirs) const;
  absl::StatusOr<uint64_t> GetFileSize(const Uri& uri) const;
  absl::Status IsDirectory(const Uri& uri) const;

  // URIs of several schemes, each group tested by its back end. With
  // `status`, appends one status per URI in input order.
  bool FilesExist(const std::vector<Uri>& uris,
                  std::vector<absl::Status>* status) const;
  // Only within one back end.
  absl::Status RenameFile(const Uri& from, const Uri& to) const;

  // A "file" URI of the running executable, links resolved.
  Uri GetExecutablePath() const;

 private:
  FileStorage() = default;

  // Destroyed in reverse order: transforms first, then back ends.
  Registry<Backend> backends_;
  Registry<Transform> transforms_;
};

// The transform names of the URI's (encoded) fragment: the leading run of
// ASCII letters, digits and "_" of each "+"-separated spec after
// "transform=". INVALID_ARGUMENT "Invalid fragment spec" for an empty spec.
absl::StatusOr<std::vector<std::string>> ParseTransformNames(const Uri& uri);

// The fragment naming `specs`: "transform=" and the specs joined with "+";
// empty for no specs.
std::string JoinTransformSpecs(const std::vector<std::string>& specs);

// Everything the stream delivers until its end.
absl::StatusOr<std::string> ReadInputStreamToString(
    std::unique_ptr<InputStream> stream);
// The file's content, through its transforms.
absl::StatusOr<std::string> ReadFileToString(const FileStorage& storage,
                                             const Uri& uri);
// Creates or truncates the file and writes `data`.
absl::Status WriteStringToFile(const FileStorage& storage, const Uri& uri,
                               absl::string_view data);

}  // namespace stashbox

#endif  // STASHBOX_FILE_FILE_STORAGE_H_
