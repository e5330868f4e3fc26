// File: the abstract handle of one open file of the file library, and the
// legacy path-level operations (static members) that find a path's file
// system and forward to it.
//
// A file system (FileFactory, file/base/filefactory.h) creates the handle;
// the caller ends its life with Close, which destroys the object whatever
// status it returns. The current operations take Cords and file::Options and
// return statuses; the legacy ones take raw buffers, return counts (-1 on
// failure) or truth values and report through an optional file::Operation.
// Most legacy operations are implemented on the current ones, so a file
// system implements only the pure operations.
#ifndef FILE_BASE_FILE_H_
#define FILE_BASE_FILE_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"

class AsyncIO;
class IOBuffer;

namespace VANTRx_strings {
class MemBlock;
}  // namespace VANTRx_strings

namespace tech {
namespace file {
class SnapshotOptions;
class StatProto;
}  // namespace file
}  // namespace tech

namespace file {
class SetStatOptions;
}  // namespace file

class File {
 public:
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();

  virtual const std::string& filename() const;

  // Closes the file and destroys this object, whatever the status.
  virtual absl::Status Close(const file::Options& options) = 0;
  // Appends up to `length` bytes from the current position to `out`.
  virtual absl::Status Read(absl::Cord* out, int64_t length,
                            const file::Options& options) = 0;
  virtual absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                             const file::Options& options) = 0;
  virtual absl::Status Flush(const file::Options& options) = 0;
  virtual absl::Status Seek(int64_t position, const file::Options& options) = 0;
  virtual absl::Status Tell(int64_t* position,
                            const file::Options& options) = 0;
  virtual bool eof() = 0;
  virtual absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                             const file::Options& options) = 0;
  virtual absl::Status PWrite(int64_t offset, const absl::Cord& data,
                              int64_t* bytes_written,
                              const file::Options& options) = 0;
  // By default the status of the path: file::Stat(filename(), ...).
  virtual absl::Status Stat(tech::file::StatProto* stat,
                            const file::Options& options);
  virtual absl::Status Truncate(int64_t length,
                                const file::Options& options) = 0;

  // Callers ask these before the asynchronous operations, which are fatal
  // on a file that does not support them.
  virtual bool SupportsAsyncWrite() const;
  virtual bool SupportsAsyncOpen() const;
  virtual bool SupportsAsyncRead() const;
  virtual bool SupportsAsyncStat() const;
  virtual bool PWriteAsync(int64_t offset, IOBuffer* data,
                           int64_t* bytes_written, AsyncIO* done);
  virtual bool PWriteAsyncWithOp(int64_t offset, IOBuffer* data,
                                 int64_t* bytes_written, AsyncIO* done,
                                 file::Operation* op);
  virtual void SyncAsync(AsyncIO* done);

  // The length, or -1 when the status query fails.
  virtual int64_t Size();

  // Legacy reads and writes: counts, -1 on failure. A read that meets the
  // end of the file returns the short count.
  virtual int64_t Read(void* buffer, uint64_t length);
  virtual int64_t ReadWithOp(void* buffer, uint64_t length,
                             file::Operation* op);
  virtual int64_t Write(const void* buffer, uint64_t length);
  virtual int64_t WriteWithOp(const void* buffer, uint64_t length,
                              file::Operation* op);
  virtual int64_t PReadWithOp(int64_t offset, void* buffer, int64_t length,
                              file::Operation* op);
  virtual int64_t PRead(int64_t offset, void* buffer, int64_t length);
  virtual int64_t PWrite(int64_t offset, const void* buffer, int64_t length);
  virtual int64_t PWriteWithOp(int64_t offset, const void* buffer,
                               int64_t length, file::Operation* op);
  virtual bool Truncate(int64_t length);
  virtual bool TruncateWithOp(int64_t length, file::Operation* op);
  virtual bool PReadAsync(int64_t offset, int64_t length, IOBuffer* buffer,
                          int64_t* bytes_read, AsyncIO* done);
  virtual bool PReadAsyncWithOp(int64_t offset, int64_t length,
                                IOBuffer* buffer, int64_t* bytes_read,
                                AsyncIO* done, file::Operation* op);
  virtual bool OpenAsync(AsyncIO* done);
  // By default file::Stat(filename(), ...).
  virtual absl::Status Stat(FileStat* stat, const file::Options& options);
  virtual bool StatWithOp(FileStat* stat, file::Operation* op);
  virtual int64_t SizeHint();
  // `size` bytes from `position`, the first `mlock_bytes` locked in memory;
  // null when they cannot be read. Owned by the caller.
  virtual VANTRx_strings::MemBlock* GetMemBlock(int64_t position, int64_t size,
                                                int64_t mlock_bytes);
  // A mapping of the bytes, or null when the file cannot be mapped.
  virtual VANTRx_strings::MemBlock* TryMMap(int64_t position, int64_t size);
  virtual std::string GetCurrentErrorMessage();
  virtual int GetCurrentErrorCode();
  virtual void ClearError();
  virtual bool IsLocalFile();
  virtual bool Resize(int64_t length, file::Operation* op);
  // Opens a handle that a factory's legacy Create returned unopened.
  virtual bool Open() = 0;
  virtual bool OpenWithOp(file::Operation* op);
  virtual bool DeleteWithOp(file::Operation* op);

  // Applies the static StatAsync to this file's name.
  bool StatAsync(FileStat* stat, AsyncIO* done);

  // For file systems: check a positioned read of `length` bytes at `offset`
  // of a file of `file_size` bytes and store in *bytes_to_read how many the
  // caller copies. A short read gives OUT_OF_RANGE after the caller copied
  // the bytes there are, unless the read options allow partial reads.
  static absl::Status ValidatePReadBounds(int64_t offset, int64_t length,
                                          int64_t file_size,
                                          int64_t* bytes_to_read,
                                          const file::Options& options);
  // Writes may start at the end of the file, not beyond it. Sets
  // *bytes_written (when given) to 0 for empty data, else to -1 for the
  // caller to replace.
  static absl::Status ValidatePWriteBounds(int64_t position, int64_t file_size,
                                           const absl::Cord& data,
                                           int64_t* bytes_written,
                                           const file::Options& options);

  // ---- Legacy path operations. Each canonicalises the path, finds its
  // file system and forwards; failures go to `op` (file::SetOpStatus: into
  // op when given, else logged).

  // Drops "localhost:" or "<this host>:", a leading "/remote/<this host>"
  // and folds runs of '/' and "/./"; ".." is left alone.
  static std::string CanonicalizeFileName(absl::string_view name);

  // file::Open with file::Defaults(); null after a warning on failure.
  static File* Open(absl::string_view path, const char* mode);

  static bool StatWithOp(const char* path, FileStat* stat,
                         file::Operation* op);
  static bool StatAsync(const char* path, FileStat* stat, AsyncIO* done);
  static bool ExistsWithOp(const char* path, file::Operation* op);
  static bool Statfs(const char* path, int64_t* total, int64_t* used,
                     int64_t* available);
  static bool DeleteDirWithOp(const char* path, file::Operation* op);
  // The outcome is in the two counters (and op).
  static void DeleteRecursively(const char* path, int* dirs_not_deleted,
                                int* files_not_deleted);
  static void DeleteRecursivelyWithOp(const char* path, int* dirs_not_deleted,
                                      int* files_not_deleted,
                                      file::Operation* op);
  static bool SnapshotWithOptions(const char* source, const char* destination,
                                  const tech::file::SnapshotOptions& options,
                                  file::Operation* op);
  static bool SnapshotWithOp(const char* source, const char* destination,
                             unsigned short directory_mode,
                             unsigned short file_mode, file::Operation* op);
  static bool Snapshot(const char* source, const char* destination,
                       unsigned short directory_mode,
                       unsigned short file_mode);
  // Snapshots a file (not a directory) with directory permission 146.
  static bool SnapshotFileWithOp(const char* source, const char* destination,
                                 unsigned short file_mode,
                                 file::Operation* op);
  static bool SnapshotFile(const char* source, const char* destination,
                           unsigned short file_mode);
  static bool SetOwner(const char* path, const char* owner);
  static bool SetAttributesWithOp(const char* path, Attr_t attributes,
                                  file::Operation* op);
  static bool SetAttributes(const char* path, Attr_t attributes);
  static bool SetModeWithOp(const char* path, unsigned short mode,
                            file::Operation* op);
  static bool SetMode(const char* path, unsigned short mode);
  static bool SetMtime(const char* path, time_t mtime);
  static bool SetGroupWithOp(const char* path, const char* group,
                             file::Operation* op);
  static bool SetGroup(const char* path, const char* group);
  static bool SetStatWithOp(const char* path,
                            const file::SetStatOptions& options,
                            file::Operation* op);

  // Matching: appends the names that match a glob pattern.
  static bool Match(const char* pattern, std::vector<std::string>* results);
  static bool ExtendedMatch(const char* pattern,
                            std::vector<std::string>* results,
                            file::MatchType type);
  static bool MatchWithOp(const char* pattern,
                          std::vector<std::string>* results,
                          file::Operation* op);
  static bool ExtendedMatchWithOp(const char* pattern,
                                  std::vector<std::string>* results,
                                  file::MatchType type, file::Operation* op);
  static bool MatchStatWithOp(const char* pattern,
                              std::vector<std::string>* names,
                              std::vector<FileStat>* stats,
                              file::MatchType type,
                              tech::file::StatMask mask, file::Operation* op);
  static bool MatchAsync(const char* pattern,
                         std::vector<std::string>* results, AsyncIO* done);

  // Deletes the matches that are not directories.
  static bool DeleteMatchingFiles(const char* pattern);
  static bool DeleteMatchingFilesWithOp(const char* pattern,
                                        file::Operation* op);

  // List operations: `results` (optional) gets one flag per name, in
  // order; true when every name succeeded (an empty list too). Names of one
  // file system go to it in one call.
  static bool BulkDeleteWithOp(const std::vector<std::string>& names,
                               std::vector<bool>* results,
                               file::Operation* op);
  static bool BulkDeleteDir(const std::vector<std::string>& names,
                            std::vector<bool>* results);
  static bool BulkDeleteDirWithOp(const std::vector<std::string>& names,
                                  std::vector<bool>* results,
                                  file::Operation* op);
  static bool BulkSetAttributes(const std::vector<std::string>& names,
                                Attr_t attributes, std::vector<bool>* results);
  static bool BulkSetAttributesWithOp(const std::vector<std::string>& names,
                                      Attr_t attributes,
                                      std::vector<bool>* results,
                                      file::Operation* op);
  static bool BulkSetMode(const std::vector<std::string>& names,
                          unsigned short mode, std::vector<bool>* results);
  static bool BulkSetOwner(const std::vector<std::string>& names,
                           const char* owner, std::vector<bool>* results);
  static bool BulkSetGroup(const std::vector<std::string>& names,
                           const char* group, std::vector<bool>* results);
  static bool BulkSetStatWithOp(const std::vector<std::string>& names,
                                const file::SetStatOptions& options,
                                std::vector<bool>* results,
                                file::Operation* op);

  // Depth-first listing: every file, and every directory after its
  // contents. Each output may be null; every unreadable entry adds one to
  // *errors and the first cause goes to op.
  static void DFListFileAndDir(const std::string& path, file::MatchType type,
                               std::vector<std::string>* files,
                               std::vector<std::string>* directories,
                               int* errors);
  static void DFListFileAndDirWithOp(const std::string& path,
                                     file::MatchType type,
                                     std::vector<std::string>* files,
                                     std::vector<std::string>* directories,
                                     int* errors, file::Operation* op);

 protected:
  // Reports a file made before process initialisation has finished.
  explicit File(absl::string_view name);

  // Reads size bytes at position with legacy PReads of at most 16 MiB.
  VANTRx_strings::MemBlock* StdGetMemBlockFromDisk(int64_t position,
                                                   int64_t size);

 private:
  const std::string filename_;
};

namespace file {

// The calling thread's user name for the file library; "" when this thread
// never stored one.
void SetCurrentThreadUserName(absl::string_view name);
std::string GetCurrentThreadUserName();

// Legacy attribute words compare by their meaningful bits; "not given"
// (0x7FFFFFFF) equals only itself.
bool AttributesEqual(Attr_t a, Attr_t b);

}  // namespace file

#endif  // FILE_BASE_FILE_H_
