// The bridge between the two generations of the file interface: per-call
// options from the legacy inputs (operations, set-stat options), and the
// legacy wrappers (namespace file::compatibility) that call the current
// operations and report through a file::Operation.
#ifndef FILE_BASE_COMPATIBILITY_H_
#define FILE_BASE_COMPATIBILITY_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "base/context.h"
#include "file/base/filestat.h"
#include "tech/file/stat.pb.h"

// file::Open refuses a "/../" that leads out of the path's file system.
ABSL_DECLARE_FLAG(bool, file_open_rejects_ambiguous_paths);

class File;
class FileFactory;
struct FileOpenOptions;
class TraceContext;

namespace base {
class RequestPriority;
}  // namespace base

namespace stats_census {
class CID;
}  // namespace stats_census

namespace tech {
namespace file {
class SnapshotOptions;
}  // namespace file
}  // namespace tech

namespace file {

class EncryptionOptions;
class Operation;
class Options;
class SetStatOptions;
typedef int MatchType;

// What a legacy recursive directory creation asks for.
struct RecursiveCreateOptions {
  Attr_t attributes = 0x7FFFFFFF;
  uint16_t mode = 0;
  std::string group;
  Operation* operation = nullptr;
};

// Makes the context of `op` current for the scope's length.
class WithOperation {
 public:
  explicit WithOperation(Operation* op);
  WithOperation(const WithOperation&) = delete;
  WithOperation& operator=(const WithOperation&) = delete;
  ~WithOperation() = default;

  // True for OK; otherwise records `status` in the operation and false.
  bool HandleStatus(const absl::Status& status);

 private:
  Operation* const op_;
  const std::unique_ptr<base::Context> context_;
  base::WithContext scope_;
};

// Lets a FileStat caller use a StatProto call: pass stat() to the call; the
// destructor converts what it filled into the target (when there is one).
class StatProtoConverter {
 public:
  explicit StatProtoConverter(FileStat* target) : target_(target) {}
  StatProtoConverter(const StatProtoConverter&) = delete;
  StatProtoConverter& operator=(const StatProtoConverter&) = delete;
  ~StatProtoConverter();

  tech::file::StatProto* stat() { return &stat_; }

 private:
  tech::file::StatProto stat_;
  FileStat* const target_;
};

// The current context with `op`'s deadline when earlier, and its census
// id; a copy of the current context for a null operation.
base::Context ContextFromOperation(const Operation* op);
std::unique_ptr<base::Context> NewContextFromOperation(const Operation* op);
std::unique_ptr<base::Context> NewContextFromOperation(const Operation& op);

// Hands a census id to the context being built. There is no census in this
// system: both leave the trace context and the builder as they are.
void CidToContext(const stats_census::CID& cid, TraceContext* trace,
                  base::ContextBuilder* builder);
void CIDToContext(const stats_census::CID& cid, TraceContext* trace,
                  base::ContextBuilder* builder);

// Disk-time priority of a request class: best effort 1, transfer 2,
// user-facing and control 3; any other class is logged and gives 0.
int RequestPriorityToDiskTimePriority(base::RequestPriority priority);

// The options of a legacy open: the operation's, then the open and stat
// wishes of `o`.
Options OptionsFromFileOpenOptions(const FileOpenOptions& o);
// Always creates the encryption properties of the open's stat; copies the
// present fields of `e`.
void EncryptionOptionsToOptions(const EncryptionOptions& e, Options* out);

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

// The legacy wrappers. A ...WithOp wrapper runs under the context of `op`
// (which may be null) with the options made from it; a failure goes to
// `op` (logged when there is none) and gives false, -1 or null. The others
// use the default options.
bool DeleteDirWithOp(FileFactory* factory, absl::string_view path,
                     Operation* op);
bool DeleteRecursivelyWithOp(FileFactory* factory, absl::string_view path,
                             int* files_not_deleted, int* dirs_not_deleted,
                             Operation* op);
// A missing path is an answer (false), not a failure.
bool ExistsWithOp(absl::string_view path, Operation* op);
bool ExistsWithOp(FileFactory* factory, absl::string_view path,
                  Operation* op);
bool StatWithOp(absl::string_view path, FileStat* stat, Operation* op);
bool StatWithOp(FileFactory* factory, absl::string_view path, FileStat* stat,
                Operation* op);
absl::Status Stat(FileFactory* factory, absl::string_view path,
                  FileStat* stat, const Options& options);
bool StatWithOp(File* file, FileStat* stat, Operation* op);
// The file's status as a legacy record (filled whatever the status).
absl::Status Stat(File* file, FileStat* stat, const Options& options);
// FAILED_PRECONDITION is an answer (false), not a failure.
bool ReadableWithOp(absl::string_view path, Operation* op);
bool IsDirectoryWithOp(absl::string_view path, Operation* op);
bool RenameWithOp(absl::string_view from, absl::string_view to,
                  bool overwrite, Operation* op);
bool DeleteWithOp(absl::string_view path, Operation* op);
bool DeleteWithOp(File* file, Operation* op);
bool CreateDirWithOp(absl::string_view path, uint16_t mode, Operation* op);
// A null group creates an empty one.
bool CreateDirFullySpecifiedWithOp(absl::string_view path, Attr_t attributes,
                                   uint16_t mode, const char* group,
                                   Operation* op);
bool RecursivelyCreateDirWithOptions(absl::string_view path,
                                     const RecursiveCreateOptions& options);
// `ok` gets one flag per path.
bool BulkStatWithOp(const std::vector<absl::string_view>& paths,
                    std::vector<bool>* ok, std::vector<FileStat>* stats,
                    Operation* op);
bool SetModeWithOp(absl::string_view path, uint16_t mode, Operation* op);
bool SetMode(FileFactory* factory, absl::string_view path, uint16_t mode);
bool SetModeWithOp(FileFactory* factory, absl::string_view path,
                   uint16_t mode, Operation* op);
// 0x7FFFFFFF changes nothing; only the bits 0x2, 0x8 and 0x20 can be set.
bool SetAttributes(FileFactory* factory, absl::string_view path,
                   Attr_t attributes);
bool SetAttributesWithOp(FileFactory* factory, absl::string_view path,
                         Attr_t attributes, Operation* op);
bool SetMtime(FileFactory* factory, absl::string_view path, time_t mtime);
// A null owner fails without a call.
bool SetOwner(FileFactory* factory, absl::string_view path,
              const char* owner);
// An empty or null group changes nothing.
bool SetGroup(FileFactory* factory, absl::string_view path,
              const char* group);
bool SetGroupWithOp(FileFactory* factory, absl::string_view path,
                    const char* group, Operation* op);
bool SetStatWithOp(FileFactory* factory, absl::string_view path,
                   const SetStatOptions& options, Operation* op);
bool Snapshot(FileFactory* factory, absl::string_view from,
              absl::string_view to, uint16_t directory_mode,
              uint16_t file_mode);
bool SnapshotWithOp(FileFactory* factory, absl::string_view from,
                    absl::string_view to, uint16_t directory_mode,
                    uint16_t file_mode, Operation* op);
bool SnapshotWithOptions(FileFactory* factory, absl::string_view from,
                         absl::string_view to,
                         const tech::file::SnapshotOptions& snapshot,
                         Operation* op);
// Total, used and available space in units of 1024 bytes, rounded up and
// capped at the largest int64_t; nothing is written on failure.
bool Statfs(FileFactory* factory, absl::string_view path, int64_t* total,
            int64_t* used, int64_t* available);
// Appends the names of the entries whose stat succeeded.
bool Match(FileFactory* factory, absl::string_view pattern,
           std::vector<std::string>* names, MatchType type);
bool MatchWithOp(FileFactory* factory, absl::string_view pattern,
                 std::vector<std::string>* names, MatchType type,
                 Operation* op);
// Appends each entry's name and status; the first failed entry stops the
// match, and then both vectors keep only what they held before.
bool MatchStatWithOp(FileFactory* factory, absl::string_view pattern,
                     std::vector<std::string>* names,
                     std::vector<FileStat>* stats, MatchType type,
                     int64_t stat_mask, Operation* op);
// The callback gets each entry's status, or null for an entry whose stat
// failed.
absl::Status Match(
    FileFactory* factory, absl::string_view pattern,
    const std::function<void(absl::string_view, FileStat*, bool*)>& callback,
    const Options& options);
// The status goes to o.operation.
File* OpenWithOptions(absl::string_view path, absl::string_view mode,
                      const FileOpenOptions& o);
// Counts of bytes written or read. A read copies at most `size` bytes.
int64_t WriteWithOp(File* file, const void* buffer, int64_t size,
                    Operation* op);
int64_t PWriteWithOp(File* file, int64_t offset, const void* buffer,
                     int64_t size, Operation* op);
int64_t ReadWithOp(File* file, void* buffer, uint64_t size, Operation* op);
int64_t PReadWithOp(File* file, int64_t offset, void* buffer, uint64_t size,
                    Operation* op);
bool CloseWithOp(File* file, Operation* op);
bool FlushWithOp(File* file, Operation* op);
// Flushes to the machine.
bool SyncWithOp(File* file, Operation* op);
bool TruncateWithOp(File* file, int64_t length, Operation* op);

}  // namespace compatibility
}  // namespace file

#endif  // FILE_BASE_COMPATIBILITY_H_
