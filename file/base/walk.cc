#include "file/base/walk.h"

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/strings/substitute.h"
#include "file/base/compatibility.h"
#include "file/base/file.h"
#include "file/base/file_properties.pb.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/path_operations.h"
#include "file/path/path.h"
#include "proto2/bridge/message_set.pb.h"
#include "tech/file/stat.pb.h"
#include "util/regexp/re2/glob.h"
#include "util/task/status.h"
#include "util/task/status_conversions.h"

bool IsDotOrDotDot(absl::string_view path) {
  const absl::string_view base = file::Basename(path);
  return base == "." || base == "..";
}

namespace {

// Device and inode of the directories a listing of unserved paths has seen.
using VisitedSet = absl::flat_hash_set<std::pair<dev_t, ino_t>>;

// A copy of `op` for a sub-call, so that `op` keeps its first failure.
struct LocalOperation {
  explicit LocalOperation(file::Operation* op) : caller(op) {
    if (op != nullptr) local.CopyFrom(*op);
  }
  file::Operation* get() { return caller != nullptr ? &local : nullptr; }
  // Whether the caller gave an operation that has no failure yet.
  bool CallerOk() const { return caller != nullptr && caller->status().ok(); }

  file::Operation* caller;
  file::Operation local;
};

void ListStep(std::string path, file::MatchType type,
              std::vector<std::string>* files,
              std::vector<std::string>* directories, int* errors,
              VisitedSet* visited, file::Operation* op) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  bool stat_ok = false;
  FileStat stat;
  if (!path.empty()) {
    std::string canonical;
    FileFactory* factory = file::internal::StatPrepare(path.c_str(), &canonical);
    if (factory == nullptr) {
      file::SetOpStatus(file::internal::UnknownFileFactoryError(canonical), op);
    } else if (op != nullptr) {
      LocalOperation local(op);
      stat_ok = factory->StatWithOp(canonical.c_str(), &stat, local.get());
    } else {
      stat_ok = factory
                    ->Stat(canonical, &stat,
                           file::internal::StatModeOptions())
                    .ok();
    }
  }
  if (!stat_ok) {
    if (op != nullptr && op->status().ok()) {
      op->set_status(absl::UnknownError(
          absl::Substitute("Error trying to stat '$0'", path)));
    }
    if (errors != nullptr) ++*errors;
    VLOG(2) << "Listing found bad filename of " << path;
    return;
  }
  if (!stat.IsDirectory()) {
    if (files != nullptr) files->push_back(path);
    return;
  }
  if (visited != nullptr) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      if (errors != nullptr) ++*errors;
      return;
    }
    if (!visited->insert({st.st_dev, st.st_ino}).second) {
      if (directories != nullptr) directories->push_back(path);
      return;
    }
  }
  const std::string pattern = absl::StrCat(util::GlobEscape(path), "/*");
  std::vector<std::string> matches;
  LocalOperation local(op);
  if (File::ExtendedMatchWithOp(pattern.c_str(), &matches, type,
                                local.get())) {
    for (std::string& match : matches) {
      if (IsDotOrDotDot(match)) continue;
      ListStep(std::move(match), type, files, directories, errors, visited,
               op);
    }
  } else if (op != nullptr && op->status().ok()) {
    op->set_status(absl::UnknownError(absl::Substitute(
        "Error in ExtendedMatch '$0' on dir '$1'", pattern, path)));
  }
  // A directory follows its contents.
  if (directories != nullptr) directories->push_back(path);
}

}  // namespace

void File::DFListFileAndDir(const std::string& path, file::MatchType type,
                            std::vector<std::string>* files,
                            std::vector<std::string>* directories,
                            int* errors) {
  DFListFileAndDirWithOp(path, type, files, directories, errors, nullptr);
}

void File::DFListFileAndDirWithOp(const std::string& path,
                                  file::MatchType type,
                                  std::vector<std::string>* files,
                                  std::vector<std::string>* directories,
                                  int* errors, file::Operation* op) {
  // Links can make cycles only on paths of the default (local) file system.
  FileFactory* factory = nullptr;
  VisitedSet visited;
  const bool local = absl::IsNotFound(
      FileFactory::FindFactory(path, &factory, nullptr, file::Defaults()));
  ListStep(path, type, files, directories, errors, local ? &visited : nullptr,
           op);
}

bool MatchFileAndDirs(FileFactory* factory, const std::string& pattern,
                      std::vector<std::string>* files,
                      std::vector<std::string>* directories,
                      file::Operation* op) {
  std::vector<std::string> list;
  std::vector<FileStat> stats;
  if (!factory->MatchStatWithOp(pattern, &list, &stats, 1,
                                tech::file::STAT_FILE_TYPE, op)) {
    return false;
  }
  CHECK(list.size() == stats.size()) << "list.size() == stats.size()";
  for (size_t i = 0; i < list.size(); ++i) {
    if (!stats[i].IsDirectory()) {
      files->push_back(std::move(list[i]));
    } else if (!IsDotOrDotDot(list[i])) {
      directories->push_back(std::move(list[i]));
    }
  }
  return true;
}

namespace {

// The tallies of one legacy recursive deletion.
struct DeleteCounts {
  int files_deleted = 0;
  int dirs_deleted = 0;
  int malformed = 0;
  int file_failures = 0;
  int dir_failures = 0;
  int other_failures = 0;
};

void FinishDeleteRecursively(const std::string& path, const DeleteCounts& c,
                             int* dirs_not_deleted, int* files_not_deleted,
                             file::Operation* op) {
  if (c.malformed != 0 || c.dir_failures != 0 || c.file_failures != 0 ||
      c.other_failures != 0 || VLOG_IS_ON(1)) {
    LOG(INFO) << "Delete recursively " << path
              << ": #files-deleted=" << c.files_deleted
              << " #dirs-deleted=" << c.dirs_deleted
              << " #bad-filenames=" << c.malformed
              << " #delete-file-failures=" << c.file_failures
              << " #delete-dir-failures=" << c.dir_failures
              << " #other-failures=" << c.other_failures;
  }
  if (op != nullptr) {
    if (c.file_failures != 0 || c.dir_failures != 0) {
      op->set_status(absl::PermissionDeniedError(absl::Substitute(
          "Deletion failed, $0 files could not be deleted (permissions) and "
          "$1 directories could not be deleted (notempty or permissions)",
          c.file_failures, c.dir_failures)));
    } else if (c.malformed != 0) {
      op->set_status(absl::NotFoundError(absl::Substitute(
          "Deletion failed, $0 filenames appear malformed.  (Probably bad "
          "input or something else deleted these after they were identified "
          "as candidates for deletion.",
          c.malformed)));
    } else if (c.other_failures != 0) {
      op->set_status(absl::UnknownError(absl::Substitute(
          "Deletion failed, $0 filenames failed Stat().  Probably bad input.",
          c.other_failures)));
    }
  }
  if (dirs_not_deleted != nullptr) *dirs_not_deleted = c.dir_failures;
  if (files_not_deleted != nullptr) {
    *files_not_deleted = c.file_failures + c.malformed;
  }
}

}  // namespace

void FileFactory::DeleteRecursivelyWithOp(const std::string& path,
                                          int* dirs_not_deleted,
                                          int* files_not_deleted,
                                          file::Operation* op) {
  file::Operation local;
  if (op != nullptr) local.CopyFrom(*op);
  if (!File::ExistsWithOp(path.c_str(), &local)) {
    if (dirs_not_deleted != nullptr) *dirs_not_deleted = 0;
    if (files_not_deleted != nullptr) *files_not_deleted = 1;
    return;
  }
  // The work-list method; the level method serves cluster file systems,
  // which this program does not have.
  DeleteCounts counts;
  std::vector<std::string> work = {path};
  std::vector<std::string> directories;  // deepest first
  while (!work.empty()) {
    std::vector<bool> results;
    BulkDeleteWithOp(work, &results, &local);
    std::vector<std::string> candidates;
    for (size_t i = 0; i < work.size(); ++i) {
      if (i < results.size() && results[i]) {
        ++counts.files_deleted;
      } else {
        candidates.push_back(std::move(work[i]));
      }
    }
    work.clear();
    for (std::string& candidate : candidates) {
      const std::string pattern =
          absl::StrCat(util::GlobEscape(candidate), "/*");
      std::vector<std::string> matches;
      MatchWithOp(pattern.c_str(), &matches, 3, &local);
      for (std::string& match : matches) {
        if (!IsDotOrDotDot(match)) work.push_back(std::move(match));
      }
      directories.insert(directories.begin(), std::move(candidate));
    }
  }

  std::vector<bool> results;
  const bool all_deleted =
      op != nullptr ? BulkDeleteDirWithOp(directories, &results, &local)
                    : BulkDeleteDir(directories, &results);
  if (all_deleted) {
    counts.dirs_deleted = static_cast<int>(directories.size());
  } else {
    std::vector<absl::string_view> failed;
    for (size_t i = 0; i < directories.size(); ++i) {
      if (i < results.size() && results[i]) {
        ++counts.dirs_deleted;
      } else {
        failed.push_back(directories[i]);
      }
    }
    file::Options options = file::OptionsFromOperation(op);
    options.MergeFrom(file::StatMask(tech::file::STAT_FILE_TYPE));
    std::vector<absl::Status> statuses;
    std::vector<FileStat> stats;
    BulkStat(failed, &statuses, &stats, options).IgnoreError();
    for (size_t i = 0; i < failed.size(); ++i) {
      if (absl::IsNotFound(statuses[i])) continue;  // vanished meanwhile
      if (!statuses[i].ok()) {
        LOG(INFO) << "Failed to stat pathname " << failed[i];
        ++counts.other_failures;
      } else if (stats[i].IsDirectory()) {
        LOG(INFO) << "Failed to delete directory " << failed[i];
        ++counts.dir_failures;
      } else {
        LOG(INFO) << "Failed to delete file " << failed[i];
        ++counts.file_failures;
      }
    }
  }
  FinishDeleteRecursively(path, counts, dirs_not_deleted, files_not_deleted,
                          op);
}

namespace file {
namespace internal {

absl::Status RebuildWithPayloads(const absl::Status& status,
                                 const proto2::bridge::MessageSet& payloads) {
  const util::status_internal::ErrorSpaceAndCode found =
      util::status_internal::ErrorSpacePayload::Retrieve(status);
  const util::ErrorSpace* space = found.GetErrorSpace();
  const proto2::bridge::MessageSet* rest =
      payloads.ByteSizeLong() > 0 ? &payloads : nullptr;
  if (space == nullptr) {
    // A space known only by name: keep the canonical code.
    return util::MakeStatus(util::CanonicalErrorSpace(),
                            static_cast<int>(status.code()), status.message(),
                            rest);
  }
  return util::MakeStatus(space, found.code(), status.message(), rest);
}

}  // namespace internal

absl::Status RecursivelyDeleteWithFactory(FileFactory* factory,
                                          absl::string_view path,
                                          int* dirs_not_deleted,
                                          int* files_not_deleted,
                                          const Options& options) {
  Options recursive = options;
  recursive.mutable_delete_()->set_recursive(true);
  const absl::Status status = factory->Delete(path, recursive);
  if (status.ok()) {
    if (dirs_not_deleted != nullptr) *dirs_not_deleted = 0;
    if (files_not_deleted != nullptr) *files_not_deleted = 0;
    return status;
  }
  proto2::bridge::MessageSet payloads = util::MakePayloadsSet(status);
  if (!payloads.HasExtension(DeleteRecursed::message_set_extension)) {
    return RecursivelyDeleteSlow(factory, path, dirs_not_deleted,
                                 files_not_deleted, options);
  }
  const DeleteRecursed counts =
      payloads.GetExtension(DeleteRecursed::message_set_extension);
  if (dirs_not_deleted != nullptr) {
    *dirs_not_deleted = counts.dirs_not_deleted();
  }
  if (files_not_deleted != nullptr) {
    *files_not_deleted = counts.files_not_deleted();
  }
  payloads.ClearExtension(DeleteRecursed::message_set_extension);
  return internal::RebuildWithPayloads(status, payloads);
}

namespace {

// One glob step of the slow deletion: directories to `directories`,
// everything else (links to directories of the default file system too)
// to `files`.
absl::Status MatchForRecursivelyDelete(FileFactory* factory,
                                       absl::string_view pattern,
                                       const Options& options,
                                       std::vector<std::string>* files,
                                       std::vector<std::string>* directories) {
  const bool is_default = factory == FileFactory::GetDefaultFactory();
  Options match_options = options;
  match_options.mutable_match()->set_match_dot_files(true);
  match_options.mutable_match()->set_flag_2(is_default);
  match_options.mutable_stat()->set_stat_mask(tech::file::STAT_FILE_TYPE);
  return factory->Match(
      pattern,
      FileStatMatchCallback([&](absl::string_view name, FileStat* stat,
                                bool*) {
        bool directory = stat != nullptr && stat->IsDirectory();
        if (directory && is_default) {
          struct stat st;
          const std::string local(name);
          directory = ::lstat(local.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        (directory ? directories : files)->emplace_back(name);
      }),
      match_options);
}

// Deletes `names` in one bulk call; counts the failures other than
// NOT_FOUND and keeps the first of them in `first_failure`.
void DeleteAll(FileFactory* factory, const std::vector<std::string>& names,
               const Options& options, int* failures,
               absl::Status* first_failure) {
  if (names.empty()) return;
  const std::vector<absl::string_view> views(names.begin(), names.end());
  std::vector<absl::Status> statuses;
  factory->BulkDelete(views, &statuses, options).IgnoreError();
  for (const absl::Status& status : statuses) {
    if (status.ok() || absl::IsNotFound(status)) continue;
    ++*failures;
    if (first_failure->ok()) *first_failure = status;
  }
}

}  // namespace

absl::Status RecursivelyDeleteSlow(FileFactory* factory, absl::string_view path,
                                   int* dirs_not_deleted,
                                   int* files_not_deleted,
                                   const Options& options) {
  auto set_outputs = [&](int dirs, int files) {
    if (dirs_not_deleted != nullptr) *dirs_not_deleted = dirs;
    if (files_not_deleted != nullptr) *files_not_deleted = files;
  };
  std::vector<std::string> files;
  std::vector<std::vector<std::string>> levels(1);
  absl::Status status = MatchForRecursivelyDelete(
      factory, util::GlobEscape(path), options, &files, &levels[0]);
  if (!status.ok()) {
    set_outputs(0, 0);
    return status;
  }
  if (files.empty() && levels[0].empty()) {
    set_outputs(0, 0);
    return absl::NotFoundError(path);
  }
  int file_failures = 0;
  int dir_failures = 0;
  int malformed = 0;
  absl::Status first_failure;
  for (;;) {
    DeleteAll(factory, files, options, &file_failures, &first_failure);
    files.clear();
    std::vector<std::string> next;
    for (const std::string& directory : levels.back()) {
      const absl::Status matched = MatchForRecursivelyDelete(
          factory, JoinPath(util::GlobEscape(directory), "*"), options, &files,
          &next);
      if (!matched.ok() && !absl::IsNotFound(matched)) ++malformed;
    }
    if (files.empty() && next.empty()) break;
    levels.push_back(std::move(next));
  }
  for (size_t level = levels.size(); level-- > 0;) {
    DeleteAll(factory, levels[level], options, &dir_failures, &first_failure);
  }
  set_outputs(dir_failures, file_failures + malformed);
  return first_failure;
}

}  // namespace file

bool FileFactory::MatchDotFiles(absl::string_view pattern,
                                file::MatchType type) {
  if (type & 1) return true;
  const absl::string_view base = file::Basename(pattern);
  return base.empty() || (base[0] != '?' && base[0] != '*');
}

bool FileFactory::MatchRecoveryFiles(absl::string_view pattern,
                                     file::MatchType type) {
  if (type & 2) return true;
  return pattern.empty() || (pattern.back() != '?' && pattern.back() != '*');
}

void FileFactory::FilterMatches(absl::string_view pattern,
                                std::vector<std::string>* results,
                                file::MatchType type, size_t first) {
  const bool dot_files = MatchDotFiles(pattern, type);
  const bool recovery_files = MatchRecoveryFiles(pattern, type);
  size_t kept = first;
  for (size_t i = first; i < results->size(); ++i) {
    const std::string& name = (*results)[i];
    const absl::string_view base = file::Basename(name);
    const bool keep = (!absl::StartsWith(base, ".") || dot_files) &&
                      base != "." && base != ".." &&
                      (!absl::EndsWith(name, "~") || recovery_files);
    if (!keep) continue;
    if (kept != i) (*results)[kept] = std::move((*results)[i]);
    ++kept;
  }
  results->resize(kept);
}
