#include "stashbox/file/file_storage.h"

#include <limits.h>
#include <stdlib.h>

#include <map>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/path.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace {

constexpr size_t kReadChunkSize = 4096;

bool IsNameChar(char c) { return absl::ascii_isalnum(c) || c == '_'; }

// Opens `uri` with the back end's `open` and wraps the stream in the URI's
// transforms with `wrap`.
template <typename T>
absl::StatusOr<std::unique_ptr<T>> OpenAndWrap(
    const FileStorage& storage, const Uri& uri,
    absl::StatusOr<std::unique_ptr<T>> (Backend::*open)(const Uri&) const,
    absl::Status (Transform::*wrap)(const Uri&, std::unique_ptr<T>,
                                    std::unique_ptr<T>*) const) {
  ASSIGN_OR_RETURN(const Backend* backend, storage.GetBackendForFile(uri));
  ASSIGN_OR_RETURN(std::vector<const Transform*> transforms,
                   storage.GetTransformsForFile(uri));
  ASSIGN_OR_RETURN(std::unique_ptr<T> base, (backend->*open)(uri));
  std::unique_ptr<T> result;
  RETURN_IF_ERROR(
      internal::ChainTransforms(wrap, transforms, uri, std::move(base), &result)
          .status());
  return result;
}

}  // namespace

std::unique_ptr<FileStorage> FileStorage::Create() {
  return std::unique_ptr<FileStorage>(new FileStorage());
}

absl::Status FileStorage::RegisterBackend(
    absl::string_view scheme, const Registry<Backend>::Factory& factory) {
  return backends_.Register(scheme, factory);
}

absl::Status FileStorage::RegisterBackend(absl::string_view scheme,
                                          std::unique_ptr<Backend> backend) {
  return backends_.Register(scheme, std::move(backend));
}

absl::Status FileStorage::RegisterTransform(
    absl::string_view name, const Registry<Transform>::Factory& factory) {
  return transforms_.Register(name, factory);
}

absl::Status FileStorage::RegisterTransform(
    absl::string_view name, std::unique_ptr<Transform> transform) {
  return transforms_.Register(name, std::move(transform));
}

absl::StatusOr<std::vector<std::string>>
FileStorage::GetRegisteredBackendSchemes() const {
  return backends_.GetNames();
}

absl::StatusOr<std::vector<std::string>>
FileStorage::GetRegisteredTransformNames() const {
  return transforms_.GetNames();
}

absl::StatusOr<const Backend*> FileStorage::GetBackendForFile(
    const Uri& uri) const {
  const Backend* backend = backends_.Get(uri.scheme());
  if (backend == nullptr) {
    return util::UnimplementedErrorBuilder()
           << "Backend scheme " << uri.scheme() << " not implemented";
  }
  return backend;
}

absl::StatusOr<std::vector<const Transform*>> FileStorage::GetTransformsForFile(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(std::vector<std::string> names, ParseTransformNames(uri));
  std::vector<const Transform*> transforms;
  transforms.reserve(names.size());
  for (const std::string& name : names) {
    const Transform* transform = transforms_.Get(name);
    if (transform == nullptr) {
      return util::UnimplementedErrorBuilder()
             << "Transform " << name << " not implemented";
    }
    transforms.push_back(transform);
  }
  return transforms;
}

absl::StatusOr<std::unique_ptr<InputStream>> FileStorage::OpenForRead(
    const Uri& uri) const {
  return OpenAndWrap<InputStream>(*this, uri, &Backend::OpenForRead,
                                  &Transform::WrapForRead);
}

absl::StatusOr<std::unique_ptr<RandomAccessFile>>
FileStorage::OpenForRandomRead(const Uri& uri) const {
  return OpenAndWrap<RandomAccessFile>(*this, uri, &Backend::OpenForRandomRead,
                                       &Transform::WrapForRandomRead);
}

absl::StatusOr<std::unique_ptr<OutputStream>> FileStorage::OpenForWrite(
    const Uri& uri) const {
  return OpenAndWrap<OutputStream>(*this, uri, &Backend::OpenForWrite,
                                   &Transform::WrapForWrite);
}

absl::StatusOr<std::unique_ptr<OutputStream>> FileStorage::OpenForAppend(
    const Uri& uri) const {
  return OpenAndWrap<OutputStream>(*this, uri, &Backend::OpenForAppend,
                                   &Transform::WrapForAppend);
}

absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
FileStorage::OpenForReadOnlyMemoryMap(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  ASSIGN_OR_RETURN(std::vector<const Transform*> transforms,
                   GetTransformsForFile(uri));
  if (!transforms.empty()) {
    return util::UnimplementedErrorBuilder()
           << "OpenForReadOnlyMemoryMap does not support transforms";
  }
  return backend->OpenForReadOnlyMemoryMap(uri);
}

absl::Status FileStorage::FileExists(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->FileExists(uri);
}

absl::StatusOr<std::vector<Uri>> FileStorage::GetChildren(
    const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->GetChildren(uri);
}

absl::StatusOr<std::vector<Uri>> FileStorage::GetMatchingPaths(
    const Uri& uri, absl::string_view pattern) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->GetMatchingPaths(uri, pattern);
}

absl::StatusOr<FileStatistics> FileStorage::Stat(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->Stat(uri);
}

absl::Status FileStorage::DeleteFile(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->DeleteFile(uri);
}

absl::Status FileStorage::CreateDirectory(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->CreateDirectory(uri);
}

absl::Status FileStorage::RecursivelyCreateDirectory(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->RecursivelyCreateDirectory(uri);
}

absl::Status FileStorage::DeleteDirectory(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->DeleteDirectory(uri);
}

absl::Status FileStorage::DeleteRecursively(const Uri& uri,
                                            int64_t* undeleted_files,
                                            int64_t* undeleted_dirs) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->DeleteRecursively(uri, undeleted_files, undeleted_dirs);
}

absl::StatusOr<uint64_t> FileStorage::GetFileSize(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->GetFileSize(uri);
}

absl::Status FileStorage::IsDirectory(const Uri& uri) const {
  ASSIGN_OR_RETURN(const Backend* backend, GetBackendForFile(uri));
  return backend->IsDirectory(uri);
}

bool FileStorage::FilesExist(const std::vector<Uri>& uris,
                             std::vector<absl::Status>* status) const {
  std::map<std::string, std::vector<Uri>> groups;
  for (const Uri& uri : uris) groups[uri.scheme()].push_back(uri);

  bool all_exist = true;
  absl::flat_hash_map<std::string, absl::Status> by_text;
  for (const auto& group : groups) {
    const std::vector<Uri>& members = group.second;
    std::vector<absl::Status> group_status;
    bool group_exists = false;
    absl::StatusOr<const Backend*> backend = GetBackendForFile(members.front());
    if (backend.ok()) {
      group_exists = (*backend)->FilesExist(
          members, status != nullptr ? &group_status : nullptr);
    } else if (status != nullptr) {
      group_status.assign(members.size(), backend.status());
    }
    if (!group_exists) {
      all_exist = false;
      if (status == nullptr) return false;
    }
    for (size_t i = 0; i < members.size() && i < group_status.size(); ++i) {
      by_text[members[i].ToString()] = std::move(group_status[i]);
    }
  }
  if (status != nullptr) {
    for (const Uri& uri : uris) status->push_back(by_text[uri.ToString()]);
  }
  return all_exist;
}

absl::Status FileStorage::RenameFile(const Uri& from, const Uri& to) const {
  ASSIGN_OR_RETURN(const Backend* from_backend, GetBackendForFile(from));
  ASSIGN_OR_RETURN(const Backend* to_backend, GetBackendForFile(to));
  if (from_backend != to_backend) {
    return util::UnimplementedErrorBuilder()
           << "Renaming " << from.ToString() << " to " << to.ToString()
           << " not implemented";
  }
  return from_backend->RenameFile(from, to);
}

Uri FileStorage::GetExecutablePath() const {
  const std::string unresolved_path = "/proc/self/exe";
  char exe_path[PATH_MAX];
  CHECK(realpath(unresolved_path.c_str(), exe_path));
  absl::StatusOr<Uri> empty =
      search_common::quillon_uri::UriBuilder().set_scheme("file").Build();
  CHECK_OK(empty.status());
  return io::UriJoinPath(*empty, exe_path);
}

absl::StatusOr<std::vector<std::string>> ParseTransformNames(const Uri& uri) {
  absl::string_view fragment = uri.encoded_fragment();
  std::vector<std::string> names;
  if (!absl::ConsumePrefix(&fragment, kXFormFragmentPrefix)) return names;
  for (absl::string_view spec : absl::StrSplit(fragment, '+')) {
    if (spec.empty()) {
      return util::InvalidArgumentErrorBuilder() << "Invalid fragment spec";
    }
    size_t length = 0;
    while (length < spec.size() && IsNameChar(spec[length])) ++length;
    names.emplace_back(spec.substr(0, length));
  }
  return names;
}

std::string JoinTransformSpecs(const std::vector<std::string>& specs) {
  if (specs.empty()) return std::string();
  return absl::StrCat(kXFormFragmentPrefix, absl::StrJoin(specs, "+"));
}

absl::StatusOr<std::string> ReadInputStreamToString(
    std::unique_ptr<InputStream> stream) {
  std::string content;
  char scratch[kReadChunkSize];
  while (true) {
    absl::string_view chunk;
    absl::Status read = stream->Read(kReadChunkSize, &chunk, scratch);
    content.append(chunk.data(), chunk.size());
    if (read.ok()) continue;
    if (read.code() == absl::StatusCode::kOutOfRange) return content;
    return util::StatusBuilder(std::move(read));
  }
}

absl::StatusOr<std::string> ReadFileToString(const FileStorage& storage,
                                             const Uri& uri) {
  ASSIGN_OR_RETURN(uint64_t size, storage.GetFileSize(uri));
  ASSIGN_OR_RETURN(std::unique_ptr<InputStream> stream,
                   storage.OpenForRead(uri));
  std::string content(size, '\0');
  absl::string_view delivered;
  absl::Status read = stream->Read(size, &delivered, &content[0]);
  ASSIGN_OR_RETURN(std::vector<const Transform*> transforms,
                   storage.GetTransformsForFile(uri));
  if (read.code() == absl::StatusCode::kOutOfRange) {
    // The file shrank since its size was taken, or a transform delivers
    // less than the stored bytes.
    content.resize(delivered.size());
    return content;
  }
  RETURN_IF_ERROR(read);
  if (transforms.empty()) return content;
  ASSIGN_OR_RETURN(std::string rest,
                   ReadInputStreamToString(std::move(stream)));
  return content + rest;
}

absl::Status WriteStringToFile(const FileStorage& storage, const Uri& uri,
                               absl::string_view data) {
  ASSIGN_OR_RETURN(std::unique_ptr<OutputStream> stream,
                   storage.OpenForWrite(uri));
  RETURN_IF_ERROR(stream->Append(data));
  return stream->Close();
}

}  // namespace stashbox
