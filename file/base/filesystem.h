// Operations on a file or directory named by path, without opening it:
// each finds the path's file system and calls it with the caller's path.
#ifndef FILE_BASE_FILESYSTEM_H_
#define FILE_BASE_FILESYSTEM_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "file/base/filestat.h"

namespace tech {
namespace file {
enum StatMask : int;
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

}  // namespace file

#endif  // FILE_BASE_FILESYSTEM_H_
