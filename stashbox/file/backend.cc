#include "stashbox/file/backend.h"

#include <fnmatch.h>

#include <deque>
#include <string>
#include <utility>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {

using ::search_common::quillon_uri::UriBuilder;

absl::Status Backend::IsDirectory(const Uri& uri) const {
  RETURN_IF_ERROR(FileExists(uri));
  ASSIGN_OR_RETURN(FileStatistics stats, Stat(uri));
  if (stats.is_directory) return absl::OkStatus();
  return util::FailedPreconditionErrorBuilder() << "Not a directory";
}

absl::Status Backend::IsDirectoryNoFollow(const Uri& uri) const {
  return IsDirectory(uri);
}

bool Backend::FilesExist(const std::vector<Uri>& uris,
                         std::vector<absl::Status>* status) const {
  bool all_exist = true;
  for (const Uri& uri : uris) {
    absl::Status exists = FileExists(uri);
    if (!exists.ok()) {
      all_exist = false;
      if (status == nullptr) return false;
    }
    if (status != nullptr) status->push_back(std::move(exists));
  }
  return all_exist;
}

absl::StatusOr<std::vector<Uri>> Backend::GetMatchingPaths(
    const Uri& uri, absl::string_view pattern) const {
  std::deque<Uri> queue = {uri};
  std::vector<Uri> found;
  absl::Status first_error;
  while (!queue.empty()) {
    const Uri dir = std::move(queue.front());
    queue.pop_front();
    absl::StatusOr<std::vector<Uri>> children = GetChildren(dir);
    if (!children.ok()) {
      if (first_error.ok()) first_error = children.status();
      continue;
    }
    std::vector<absl::Status> is_dir;
    is_dir.reserve(children->size());
    for (const Uri& child : *children) is_dir.push_back(IsDirectory(child));
    for (size_t i = 0; i < children->size(); ++i) {
      if (is_dir[i].code() == absl::StatusCode::kCancelled) continue;
      if (is_dir[i].ok()) queue.push_back((*children)[i]);
      found.push_back(std::move((*children)[i]));
    }
  }
  if (!first_error.ok()) return util::StatusBuilder(std::move(first_error));

  const std::string base = uri.Path();
  const std::string pattern_text(pattern);
  std::vector<Uri> matches;
  for (Uri& candidate : found) {
    std::string path = candidate.Path();
    if (absl::StartsWith(path, base)) path.erase(0, base.size());
    if (fnmatch(pattern_text.c_str(), path.c_str(), FNM_PATHNAME) == 0) {
      matches.push_back(std::move(candidate));
    }
  }
  return matches;
}

absl::Status Backend::RecursivelyCreateDirectory(const Uri& uri) const {
  if (uri.encoded_path().empty()) return absl::OkStatus();
  UriBuilder builder(uri);
  std::vector<Uri> missing;
  while (true) {
    ASSIGN_OR_RETURN(Uri dir, builder.Build());
    absl::Status exists = FileExists(dir);
    if (exists.ok()) break;
    if (exists.code() != absl::StatusCode::kNotFound) {
      return util::StatusBuilder(std::move(exists));
    }
    const bool has_path = !dir.encoded_path().empty();
    missing.push_back(std::move(dir));
    if (!has_path) break;
    builder.RemoveLastPathSegment();
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    absl::Status created = CreateDirectory(*it);
    if (!created.ok() && created.code() != absl::StatusCode::kAlreadyExists) {
      return util::StatusBuilder(std::move(created));
    }
  }
  return absl::OkStatus();
}

absl::Status Backend::DeleteRecursively(const Uri& uri,
                                        int64_t* undeleted_files,
                                        int64_t* undeleted_dirs) const {
  CHECK(undeleted_files != nullptr);
  CHECK(undeleted_dirs != nullptr);
  *undeleted_files = 0;
  *undeleted_dirs = 0;

  absl::Status exists = FileExists(uri);
  if (!exists.ok()) {
    ++*undeleted_dirs;
    return util::StatusBuilder(std::move(exists));
  }
  if (IsDirectoryNoFollow(uri).code() ==
      absl::StatusCode::kFailedPrecondition) {
    return DeleteFile(uri);
  }

  absl::Status first_error;
  auto record = [&first_error](absl::Status status) {
    if (first_error.ok()) first_error = std::move(status);
  };
  std::deque<Uri> queue = {uri};
  std::vector<Uri> visited;
  while (!queue.empty()) {
    visited.push_back(std::move(queue.front()));
    queue.pop_front();
    absl::StatusOr<std::vector<Uri>> children = GetChildren(visited.back());
    if (!children.ok()) {
      ++*undeleted_dirs;
      record(children.status());
      continue;
    }
    for (Uri& child : *children) {
      if (IsDirectoryNoFollow(child).ok()) {
        queue.push_back(std::move(child));
        continue;
      }
      absl::Status deleted = DeleteFile(child);
      if (!deleted.ok()) {
        ++*undeleted_files;
        record(std::move(deleted));
      }
    }
  }
  for (auto it = visited.rbegin(); it != visited.rend(); ++it) {
    absl::Status deleted = DeleteDirectory(*it);
    if (!deleted.ok()) {
      ++*undeleted_dirs;
      record(std::move(deleted));
    }
  }
  if (!first_error.ok()) return util::StatusBuilder(std::move(first_error));
  return absl::OkStatus();
}

}  // namespace stashbox
