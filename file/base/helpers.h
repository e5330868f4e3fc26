// Whole-file helpers that return statuses and never log.
#ifndef FILE_BASE_HELPERS_H_
#define FILE_BASE_HELPERS_H_

#include <cstdint>

#include "absl/status/status.h"
#include "absl/status/statusor.h"

class File;

namespace file {

class Options;

// The length of an open file through its status query; *size is -1 on
// failure.
absl::Status GetSize(File* file, int64_t* size, const Options& options);
absl::StatusOr<int64_t> GetSize(File* file, const Options& options);

}  // namespace file

#endif  // FILE_BASE_HELPERS_H_
