// The bridge between the two generations of the file interface: per-call
// options from the legacy inputs (operations, set-stat options), and the
// legacy wrappers (namespace file::compatibility) that call the current
// operations and report through a file::Operation.
#ifndef FILE_BASE_COMPATIBILITY_H_
#define FILE_BASE_COMPATIBILITY_H_

#include <cstdint>

#include "absl/flags/declare.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "file/base/options.pb.h"
#include "file/base/set_stat_options.pb.h"
#include "tech/file/stat.pb.h"

// file::Open refuses a "/../" that leads out of the path's file system.
ABSL_DECLARE_FLAG(bool, file_open_rejects_ambiguous_paths);

class File;
class FileFactory;
struct FileStat;

namespace file {

class Operation;

// Clears `stat`, copies each present field of `options` into it and writes
// the bits of the fields it filled to `mask`. mtime_nsecs wins over mtime
// (seconds, saturated to the int64_t range of nanoseconds); attributes set
// all three attribute fields and bits; expiration_time and
// extended_attributes are not copied. Null outputs do nothing.
void SetStatOptionsToStatProtoAndStatMask(const SetStatOptions& options,
                                          tech::file::StatProto* stat,
                                          tech::file::StatMask* mask);

// The options that carry `op`'s tickets, explicit priority, traffic class,
// explicit data checksum and stat flag; empty for a null operation.
Options OptionsFromOperation(const Operation* op);

namespace compatibility {

// The legacy wrappers: a failure goes to `op` (logged when there is none)
// and gives false.
bool TruncateWithOp(File* file, int64_t length, Operation* op);
bool SetStatWithOp(FileFactory* factory, absl::string_view path,
                   const SetStatOptions& options, Operation* op);

// The file's status as a legacy record (filled whatever the status).
absl::Status Stat(File* file, FileStat* stat, const Options& options);

// Total, used and available space in units of 1024 bytes, rounded up and
// capped at the largest int64_t; nothing is written on failure.
bool Statfs(FileFactory* factory, absl::string_view path, int64_t* total,
            int64_t* used, int64_t* available);

}  // namespace compatibility
}  // namespace file

#endif  // FILE_BASE_COMPATIBILITY_H_
