// Routines shared by the legacy path operations of File and the defaults of
// FileFactory: preparation, failure reporting and the per-name loop of the
// list operations.
#ifndef FILE_BASE_PATH_OPERATIONS_H_
#define FILE_BASE_PATH_OPERATIONS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "absl/functional/function_ref.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "file/base/operation.h"

class FileFactory;
struct FileStat;

namespace file {
namespace internal {

// The factory of a name for a status query: stores the canonical name
// (`canonical_name` must not be null). A null name, or one no factory
// serves, is logged and gives null.
FileFactory* StatPrepare(const char* name, std::string* canonical_name);
// The same for a pattern; an unserved pattern is not logged.
FileFactory* ExtendedMatchPrepare(const char* pattern,
                                  std::string* canonical_pattern);

// UNKNOWN "<path> does not map to a valid FileFactory".
absl::Status UnknownFileFactoryError(absl::string_view path);

// The legacy status query behind File::StatWithOp: with `op` the factory's
// StatWithOp, without it whether the factory's Stat with `options` is OK.
bool StatWithOpInternal(const char* path, FileStat* stat, Operation* op,
                        const Options& options);

// Options that ask status queries for the mode only, built once.
const Options& StatModeOptions();

// Runs `work` (name, its index, a local operation) for every name in
// order. The local operation starts as a copy of `op` and is cleared before
// each name; `op` (when given and still OK) takes the first failure.
// `results` (when given) is cleared and gets one flag per name. True when
// every name succeeded.
bool RunForEachName(
    const std::vector<std::string>& names, std::vector<bool>* results,
    Operation* op,
    absl::FunctionRef<bool(const std::string&, size_t, Operation*)> work);

// The same without operations.
bool RunForEachName(const std::vector<std::string>& names,
                    std::vector<bool>* results,
                    absl::FunctionRef<bool(const std::string&)> work);

}  // namespace internal

// Logs that no linked file system serves `name`.
void LogUnsupportedFile(absl::string_view name);

}  // namespace file

#endif  // FILE_BASE_PATH_OPERATIONS_H_
