// One file-system operation over many paths: the paths are grouped by the
// file system that serves them, each file system is asked once for all of
// its paths, and per-path statuses come back in the caller's order. The
// call's own result is the first failure in that order.
#ifndef FILE_BASE_BULK_H_
#define FILE_BASE_BULK_H_

#include <functional>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"

class File;
struct FileStat;

namespace tech {
namespace file {
class StatProto;
enum StatMask : int;
}  // namespace file
}  // namespace tech

namespace file {

class Options;

// Installs a file-library user name on the calling thread for the scope's
// length and puts the previous one back.
class ScopedFileCurrentThreadUserNameOverride {
 public:
  explicit ScopedFileCurrentThreadUserNameOverride(absl::string_view user_name);
  ScopedFileCurrentThreadUserNameOverride(
      const ScopedFileCurrentThreadUserNameOverride&) = delete;
  ScopedFileCurrentThreadUserNameOverride& operator=(
      const ScopedFileCurrentThreadUserNameOverride&) = delete;
  ~ScopedFileCurrentThreadUserNameOverride();

 private:
  const std::string saved_;
};

namespace bulk {

// Stores f(i) in (*statuses)[i] for every index of the (already sized)
// vector and returns OK or the first failure. Up to 100 indices run on one
// fiber each (index 0 on the caller); more are shared by 100 worker fibers
// through a channel of 200 pending indices, and when the caller is
// cancelled or its deadline passes, the indices not yet handed out get
// CANCELLED or DEADLINE_EXCEEDED "BulkRunN". Every fiber runs under the
// caller's file-library user name. f must be safe to run concurrently.
absl::Status BulkRunN(std::vector<absl::Status>* statuses,
                      const std::function<absl::Status(int)>& f);

// The operations below take `statuses` (may be null) and the per-path
// outputs (required), clear them and size them to the names. Each file
// system gets one call of its bulk method with its paths in input order; a
// path that no file system serves goes to the single-path operation alone.
absl::Status Stat(const std::vector<absl::string_view>& names,
                  std::vector<absl::Status>* statuses,
                  std::vector<FileStat>* stats, const Options& options);
// NOT_FOUND (the last one) only when every other path exists; any other
// failure (the first one) wins over NOT_FOUND.
absl::Status Exists(const std::vector<absl::string_view>& names,
                    std::vector<absl::Status>* statuses,
                    const Options& options);
absl::Status Delete(const std::vector<absl::string_view>& names,
                    std::vector<absl::Status>* statuses,
                    const Options& options);
absl::Status Open(const std::vector<absl::string_view>& names,
                  absl::string_view mode, std::vector<absl::Status>* statuses,
                  std::vector<File*>* files, const Options& options);
// Lists of unequal length rename nothing: every status gets the
// INVALID_ARGUMENT that says so.
absl::Status Rename(const std::vector<absl::string_view>& sources,
                    const std::vector<absl::string_view>& destinations,
                    std::vector<absl::Status>* statuses,
                    const Options& options);
absl::Status SetStat(const std::vector<absl::string_view>& names,
                     tech::file::StatMask mask,
                     const tech::file::StatProto& stat,
                     std::vector<absl::Status>* statuses,
                     const Options& options);

// The INVALID_ARGUMENT of a rename whose lists differ in length.
absl::Status RenameCountMismatch(size_t sources, size_t destinations);

}  // namespace bulk
}  // namespace file

#endif  // FILE_BASE_BULK_H_
