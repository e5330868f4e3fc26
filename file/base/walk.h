// Walking directory trees through the factory interface: one glob step that
// sorts matches into files and directories, and recursive deletion. They
// use only the factory operations, so they work on any file system. The
// depth-first listing is File::DFListFileAndDir and the legacy recursive
// deletion FileFactory::DeleteRecursivelyWithOp.
#ifndef FILE_BASE_WALK_H_
#define FILE_BASE_WALK_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"

class FileFactory;

namespace proto2 {
namespace bridge {
class MessageSet;
}  // namespace bridge
}  // namespace proto2

namespace file {
class Operation;
class Options;
}  // namespace file

// True when the base name of `path` is "." or "..".
bool IsDotOrDotDot(absl::string_view path);

// Matches `pattern` (dot files included) and appends the non-directories to
// `files` and the directories other than "." and ".." to `directories`.
bool MatchFileAndDirs(FileFactory* factory, const std::string& pattern,
                      std::vector<std::string>* files,
                      std::vector<std::string>* directories,
                      file::Operation* op);

namespace file {

// Deletes `path` and everything below it: the factory's recursive Delete,
// else file by file (RecursivelyDeleteSlow). The outputs (each may be
// null) get how many directories and files could not be deleted.
absl::Status RecursivelyDeleteWithFactory(FileFactory* factory,
                                          absl::string_view path,
                                          int* dirs_not_deleted,
                                          int* files_not_deleted,
                                          const Options& options);
// Level by level: the files of each level in one bulk delete, then the
// directories, deepest first. A missing path is NOT_FOUND.
absl::Status RecursivelyDeleteSlow(FileFactory* factory, absl::string_view path,
                                   int* dirs_not_deleted,
                                   int* files_not_deleted,
                                   const Options& options);

namespace internal {

// The same error space, code and message, with `payloads` as the
// message-set payload (none when it is empty); other payloads are dropped.
absl::Status RebuildWithPayloads(const absl::Status& status,
                                 const proto2::bridge::MessageSet& payloads);

}  // namespace internal
}  // namespace file

#endif  // FILE_BASE_WALK_H_
