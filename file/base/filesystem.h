// Operations on a file or directory named by path, without opening it:
// each finds the path's file system and calls it with the caller's path.
#ifndef FILE_BASE_FILESYSTEM_H_
#define FILE_BASE_FILESYSTEM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "file/base/filestat.h"

class BandwidthLimit;

namespace tech {
namespace file {
enum StatMask : int;
class FSStat;
class StatProto;
}  // namespace file
}  // namespace tech

namespace file {

class Options;

// The status of `path`; the file system is chosen by the cleaned path.
absl::Status Stat(absl::string_view path, tech::file::StatProto* stat,
                  const Options& options);
absl::StatusOr<tech::file::StatProto> Stat(absl::string_view path,
                                           const Options& options);
absl::Status Stat(absl::string_view path, FileStat* stat,
                  const Options& options);

// Sets the fields of `mask` to those of `stat`.
absl::Status SetStat(absl::string_view path, tech::file::StatMask mask,
                     const tech::file::StatProto& stat,
                     const Options& options);

absl::Status Delete(absl::string_view path, const Options& options);

// Calls `callback` for every match of the glob `pattern`, in the file
// system's order, until it sets its stop flag.
absl::Status ForEachMatch(
    absl::string_view pattern, const Options& options,
    std::function<void(absl::string_view, FileStat*, bool*)> callback);
absl::Status ForEachMatch(
    absl::string_view pattern, const Options& options,
    const std::function<void(absl::string_view,
                             const absl::StatusOr<tech::file::StatProto>&,
                             bool*)>& callback);

// Appends the matches with their statuses, sorted by name among themselves.
absl::Status MatchAndStat(absl::string_view pattern,
                          std::vector<std::pair<std::string, FileStat>>* matches,
                          const Options& options);

// Appends the names that match the glob `pattern`, sorted among themselves
// (names already in `names` stay as they are), also when the match failed
// part-way.
absl::Status Match(absl::string_view pattern, std::vector<std::string>* names,
                   const Options& options);
absl::StatusOr<std::vector<std::string>> Match(absl::string_view pattern,
                                               const Options& options);

// OK when the path exists, NOT_FOUND when it does not.
absl::Status Exists(absl::string_view path, const Options& options);
// The length of a file; FAILED_PRECONDITION for a directory. *size is -1
// on failure.
absl::Status GetSize(absl::string_view path, int64_t* size,
                     const Options& options);
absl::StatusOr<int64_t> GetSize(absl::string_view path,
                                const Options& options);
// Whether the file opens for reading: a missing file's NOT_FOUND comes back
// unchanged, any other refusal as FAILED_PRECONDITION.
absl::Status Readable(absl::string_view path, const Options& options);
// OK for a directory; a file system's root is one without asking it.
absl::Status IsDirectory(absl::string_view path, const Options& options);

absl::Status Rename(absl::string_view from, absl::string_view to,
                    const Options& options);
// Deletes `path` and everything below it; the counters (each may be null)
// get how many files and directories could not be deleted.
absl::Status RecursivelyDelete(absl::string_view path, int* files_deleted,
                               int* directories_deleted,
                               const Options& options);
absl::Status RecursivelyDelete(absl::string_view path, const Options& options);
// Deletes every match of the glob `pattern`.
absl::Status DeleteMatching(absl::string_view pattern, const Options& options);

// ALREADY_EXISTS for "" (the current directory) and a file system's root.
absl::Status CreateDir(absl::string_view path, const Options& options);
// Creates the missing ancestors from the top down; an existing directory is
// no error.
absl::Status RecursivelyCreateDir(absl::string_view path,
                                  const Options& options);

absl::Status FSStat(absl::string_view path, tech::file::FSStat* stat,
                    const Options& options);
absl::StatusOr<tech::file::FSStat> FSStat(absl::string_view path,
                                          const Options& options);

absl::Status Snapshot(absl::string_view source, absl::string_view destination,
                      const Options& options);
// FAILED_PRECONDITION when the source is a directory.
absl::Status SnapshotFile(absl::string_view source,
                          absl::string_view destination,
                          const Options& options);

// Copies a whole file. Without `overwrite` or `append` in the copy options
// the destination must not exist; with `append` alone the destination keeps
// its bytes and receives the source's beyond its length. `limit` may be null.
absl::Status Copy(absl::string_view from, absl::string_view to,
                  BandwidthLimit* limit, const Options& options);

namespace legacy {

// Through the factory's SnapshotWithOptions on the canonical names.
absl::Status Snapshot(absl::string_view source, absl::string_view destination,
                      const Options& options);
absl::Status SnapshotFile(absl::string_view source,
                          absl::string_view destination,
                          const Options& options);

}  // namespace legacy

}  // namespace file

#endif  // FILE_BASE_FILESYSTEM_H_
