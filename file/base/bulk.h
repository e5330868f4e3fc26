// One file-system operation over many paths: the paths are grouped by the
// file system that serves them, each file system is asked once for all of
// its paths, and per-path statuses come back in the caller's order. The
// call's own result is the first failure in that order.
#ifndef FILE_BASE_BULK_H_
#define FILE_BASE_BULK_H_

#include <functional>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"

namespace file {

class Options;

namespace bulk {

// Stores f(i) in (*statuses)[i] for every index of the (already sized)
// vector, in order; returns OK or the first failure.
absl::Status BulkRunN(std::vector<absl::Status>* statuses,
                      const std::function<absl::Status(int)>& f);

// Deletes every path, one BulkDelete per file system; a path that no file
// system serves goes to file::Delete alone. `statuses` may be null.
absl::Status Delete(const std::vector<absl::string_view>& names,
                    std::vector<absl::Status>* statuses,
                    const Options& options);

}  // namespace bulk
}  // namespace file

#endif  // FILE_BASE_BULK_H_
