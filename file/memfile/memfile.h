// The in-memory file system: read-only files whose bytes live in memory,
// registered by path under "/memfile" (embedded data tables, byte ranges,
// Cords), and stand-alone in-memory files that are registered nowhere.
//
// Registered bytes are never copied: a file opened on a path reads straight
// from them and holds a reference on them, so unregistering a path never
// invalidates a file already open on it.
#ifndef FILE_MEMFILE_MEMFILE_H_
#define FILE_MEMFILE_MEMFILE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "file/base/filefactory.h"
#include "file/base/ownership.h"
#include "tech/file/stat.pb.h"

class DataBuffer;
class File;

namespace VANTRx_strings {
class MemBlock;
}  // namespace VANTRx_strings

// Whether TryMMap and GetMemBlock may hand out a block that points straight
// into the bytes.
enum AllowMMap { kDisallowMMap = 0, kAllowMMap = 1 };

// ---- Registry of "/memfile" paths. Registration before the module
// initializer "mem" has run is fatal.

// Registers `contents` (not copied: they must outlive the registration and
// every file opened on it) under the cleaned `path`, replacing an earlier
// registration.
void MemFileRegister(absl::string_view path, absl::string_view contents,
                     AllowMMap allow_mmap);
// Registers a copy of `contents` (sharing its chunks).
void CordMemFileRegister(absl::string_view path, const absl::Cord& contents);
// True when a file was registered under the cleaned path and is now gone;
// files still open on it keep reading it.
bool MemFileUnregister(absl::string_view path);
// Every registered path, in byte order.
std::vector<std::string> ListMemFiles();

// ---- Stand-alone files. Each returns a new open File that the caller ends
// with Close; `name` is what filename() returns.

// Reads `contents`, which are neither copied nor owned.
File* StringFile(absl::string_view name, absl::string_view contents,
                 AllowMMap allow_mmap);
// Reads the block's bytes; deletes the block with TAKE_OWNERSHIP.
File* MemBlockFile(absl::string_view name, VANTRx_strings::MemBlock* block,
                   Ownership ownership, AllowMMap allow_mmap);
// Reads a copy of `contents`.
File* CordFile(absl::string_view name, const absl::Cord& contents);
// Reads `buffer` from its start; it is not owned and must not change while
// the file is in use.
File* DataBufferFile(absl::string_view name, const DataBuffer* buffer);
// Reads and writes `*contents`, growing it; positioned at its end.
File* MutableStringFile(absl::string_view name, std::string* contents,
                        Ownership ownership,
                        AllowMMap allow_mmap = kDisallowMMap);
// Reads and writes the `size` bytes at `buffer` (a negative size counts as
// 0), never beyond them; positioned at 0. TAKE_OWNERSHIP releases the array
// with delete[].
File* MutableMemoryFile(absl::string_view name, char* buffer, int64_t size,
                        Ownership ownership,
                        AllowMMap allow_mmap = kDisallowMMap);

namespace file {
namespace memfile {

// The status of an in-memory file of `size` bytes that nobody changed.
tech::file::StatProto DefaultStatProto(int64_t size);

// Applies a factory-made file's close-time mutability (UNKNOWN, MUTABLE or
// IMMUTABLE of the close options) to the status of `name`.
absl::Status FinalizeClose(const std::string& name, int mutability);

// The memfile path rule: "/memfile" + the cleaned rest; any other path is
// logged and returned unchanged.
std::string CleanMemFilePath(absl::string_view path);

}  // namespace memfile
}  // namespace file

// The common base of the read-only file systems: renaming, creating
// directories and deleting are refused.
class ReadOnlyFileFactory : public FileFactory {
 public:
  using FileFactory::BulkDelete;

  absl::Status Rename(absl::string_view from, absl::string_view to,
                      const file::Options& options) override;
  absl::Status CreateDir(absl::string_view path,
                         const file::Options& options) override;
  absl::Status Delete(absl::string_view path,
                      const file::Options& options) override;
  absl::Status BulkDelete(const std::vector<absl::string_view>& names,
                          std::vector<absl::Status>* statuses,
                          const file::Options& options) override;
  absl::Status BulkRename(const std::vector<absl::string_view>& sources,
                          const std::vector<absl::string_view>& destinations,
                          std::vector<absl::Status>* statuses,
                          const file::Options& options) override;

 protected:
  ReadOnlyFileFactory() = default;
};

namespace file {
namespace memfile {
class FileContents;
}  // namespace memfile
}  // namespace file

// The file system of the "/memfile" paths, factory name "mem-file".
class MemFileFactory : public ReadOnlyFileFactory {
 public:
  using FileContents = file::memfile::FileContents;

  MemFileFactory() = default;
  // Never destroyed in a process; drops the registry's references.
  ~MemFileFactory() override;

  using FileFactory::Match;
  using FileFactory::Stat;

  absl::Status Open(absl::string_view filename, absl::string_view mode,
                    File** f, const file::Options& options) override;
  File* Create(const char* filename, const char* mode) override;
  bool Match(const char* pattern, std::vector<std::string>* results,
             file::MatchType type) override;
  absl::Status Match(absl::string_view pattern,
                     const StatProtoMatchCallback& callback,
                     const file::Options& options) override;
  // Paths are taken as given (not cleaned).
  absl::Status Stat(absl::string_view path, tech::file::StatProto* stat,
                    const file::Options& options) override;
  absl::Status FSStat(absl::string_view path, tech::file::FSStat* stat,
                      const file::Options& options) override;
  // The bytes never change; the status override of the path does.
  absl::Status SetStat(absl::string_view path, tech::file::StatMask mask,
                       const tech::file::StatProto& stat,
                       const file::Options& options) override;
  bool Statfs(const char* path, int64_t* total, int64_t* used,
              int64_t* available) override;
  bool SetMtime(const char* path, time_t mtime) override;
  bool SetStatWithOp(const std::string& path,
                     const file::SetStatOptions& options,
                     file::Operation* op) override;

  // Takes the record (reference count 1) into the table under its path,
  // replacing and releasing an earlier one.
  void RegisterFile(FileContents* file_contents);
  bool UnregisterFile(const std::string& path);
  std::vector<std::string> ListFiles();

  // Reference counts of the records; the Locked forms need mu_.
  void AddRef(FileContents* contents) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  void UnrefLocked(FileContents* contents) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  void Unref(FileContents* contents) ABSL_LOCKS_EXCLUDED(mu_);

 private:
  // A new open file on the record of the cleaned path, or null.
  File* AllocateLocked(const std::string& cleaned)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  // The status override of a registered path, made on first use; null for
  // an unknown path.
  tech::file::StatProto* MutableStatLocked(const std::string& path)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);

  absl::Mutex mu_;
  std::map<std::string, FileContents*> files_ ABSL_GUARDED_BY(mu_);
  std::map<std::string, tech::file::StatProto> stats_ ABSL_GUARDED_BY(mu_);
};

// The one factory, created by the module initializer "mem".
extern MemFileFactory* mem_file_factory;

// Creates the factory and registers it under "mem-file"; a second call is
// fatal.
void RegisterNewMemFileFactory();

#endif  // FILE_MEMFILE_MEMFILE_H_
