// File systems for the file library's tests, registered by the test
// environment once process initialisation has run:
//  - a writable in-memory file system with directories under "/mmemfile/"
//    (factory name "mutable-mem-file"), with failure injection;
//  - a recording factory under the prefix "/rec/", which records every call
//    and answers with scripted statuses.
// Tests call Reset() on the ones they use before they start.
#ifndef FILE_BASE_TEST_FILE_SYSTEMS_H_
#define FILE_BASE_TEST_FILE_SYSTEMS_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "file/base/file.h"
#include "file/base/readonlyfile.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/options.pb.h"

namespace file_testing {

// An open file over a string shared with its file system. Positioned and
// sequential Cord reads and writes, Seek, Tell and Truncate; a read-only
// handle refuses writes.
class StringTestFile : public File {
 public:
  StringTestFile(absl::string_view name, std::shared_ptr<std::string> data,
                 bool writable, int64_t position = 0);

  using File::PRead;
  using File::PWrite;
  using File::Read;
  using File::Stat;
  using File::Truncate;
  using File::Write;

  absl::Status Close(const file::Options& options) override;
  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override;
  absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                     const file::Options& options) override;
  absl::Status Flush(const file::Options& options) override;
  absl::Status Seek(int64_t position, const file::Options& options) override;
  absl::Status Tell(int64_t* position, const file::Options& options) override;
  bool eof() override;
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override;
  absl::Status PWrite(int64_t offset, const absl::Cord& data,
                      int64_t* bytes_written,
                      const file::Options& options) override;
  absl::Status Truncate(int64_t length, const file::Options& options) override;
  bool Open() override { return true; }

  // What Close returns (after deleting the handle, as always).
  void set_close_status(absl::Status status) {
    close_status_ = std::move(status);
  }

 private:
  std::shared_ptr<std::string> data_;
  const bool writable_;
  int64_t position_;
  absl::Status close_status_;
};

// Paths are cleaned; "/mmemfile" is the root directory and always exists.
// Symbolic links are followed inside paths and by Match (a link to a
// directory shows its target's entries under its own name), never at the
// end of a path: Stat reports the link itself and Delete removes it.
class MutableMemFileSystem : public FileFactory {
 public:
  static constexpr char kRoot[] = "/mmemfile";

  MutableMemFileSystem() = default;

  using FileFactory::Match;
  using FileFactory::Stat;

  // Test set-up. Missing parent directories are created.
  void Reset();
  void AddFile(absl::string_view path, absl::string_view contents);
  void AddDirectory(absl::string_view path);
  void AddSymlink(absl::string_view path, absl::string_view target);
  // Calls of `method` ("Open", "Stat", "Delete", "Match", "SetStat",
  // "Rename", "CreateDir") on exactly `path` (or pattern) fail with
  // `status`; with "Close", closing the handles opened afterwards on
  // `path` does.
  void InjectFailure(absl::string_view method, absl::string_view path,
                     absl::Status status);

  bool Exists(absl::string_view path) const;
  std::string Contents(absl::string_view path) const;
  FileStat StatOf(absl::string_view path) const;
  // Every path deleted, in order.
  std::vector<std::string> deleted() const;

  absl::Status Open(absl::string_view filename, absl::string_view mode,
                    File** f, const file::Options& options) override;
  File* Create(const char* filename, const char* mode) override;
  absl::Status Rename(absl::string_view from, absl::string_view to,
                      const file::Options& options) override;
  absl::Status CreateDir(absl::string_view path,
                         const file::Options& options) override;
  // Globs with fnmatch, then the dot and recovery-file filters.
  bool Match(const char* pattern, std::vector<std::string>* results,
             file::MatchType type) override;
  absl::Status Stat(absl::string_view path, tech::file::StatProto* stat,
                    const file::Options& options) override;
  absl::Status FSStat(absl::string_view path, tech::file::FSStat* stat,
                      const file::Options& options) override;
  // Files and empty directories.
  absl::Status Delete(absl::string_view path,
                      const file::Options& options) override;
  // Owner, group, mode, attributes and modification time.
  absl::Status SetStat(absl::string_view path, tech::file::StatMask mask,
                       const tech::file::StatProto& stat,
                       const file::Options& options) override;

 private:
  struct Node {
    bool directory = false;
    std::shared_ptr<std::string> data;
    FileStat stat;
    std::string link_target;  // a symbolic link when not empty
  };

  absl::Status Injected(absl::string_view method, absl::string_view path) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  // `path` with the links among its parent components followed.
  std::string ResolveLocked(const std::string& path) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  bool IsDirectoryLocked(const std::string& path) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  bool HasChildrenLocked(const std::string& path) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void AddParentsLocked(const std::string& path)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  absl::Status OpenLocked(absl::string_view filename, absl::string_view mode,
                          File** f) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  mutable absl::Mutex mutex_;
  std::map<std::string, Node> nodes_ ABSL_GUARDED_BY(mutex_);
  std::map<std::pair<std::string, std::string>, absl::Status> failures_
      ABSL_GUARDED_BY(mutex_);
  std::vector<std::string> deleted_ ABSL_GUARDED_BY(mutex_);
};

// Records every call it gets and answers with scripted statuses (OK unless
// set). Open hands out an empty StringTestFile.
class RecordingFileFactory : public FileFactory {
 public:
  static constexpr char kPrefix[] = "/rec/";

  struct Call {
    std::string method;
    std::vector<std::string> paths;
    file::Options options;
  };
  enum class OpenReply {
    kHandleWhenOk,   // the contract
    kNeverHandle,    // OK without a handle
    kAlwaysHandle,   // a handle even with a failure
  };

  RecordingFileFactory() = default;
  ~RecordingFileFactory() override;

  using FileFactory::BulkDelete;
  using FileFactory::Match;
  using FileFactory::Stat;

  void Reset();
  std::vector<Call> calls() const;
  // Methods of the calls, in order.
  std::vector<std::string> methods() const;
  void SetStatus(absl::string_view method, absl::Status status);
  void SetOpenReply(OpenReply reply);
  // The names the legacy Match returns for any pattern.
  void SetMatchNames(std::vector<std::string> names);
  // The record a successful Stat returns.
  void SetStatReply(const FileStat& stat);
  // A handle that Open gave out with a failure, for the test to close.
  File* TakeStrayHandle();

  absl::Status Open(absl::string_view filename, absl::string_view mode,
                    File** f, const file::Options& options) override;
  File* Create(const char* filename, const char* mode) override;
  absl::Status Rename(absl::string_view from, absl::string_view to,
                      const file::Options& options) override;
  absl::Status CreateDir(absl::string_view path,
                         const file::Options& options) override;
  bool Match(const char* pattern, std::vector<std::string>* results,
             file::MatchType type) override;
  absl::Status Stat(absl::string_view path, tech::file::StatProto* stat,
                    const file::Options& options) override;
  absl::Status FSStat(absl::string_view path, tech::file::FSStat* stat,
                      const file::Options& options) override;
  absl::Status Delete(absl::string_view path,
                      const file::Options& options) override;
  absl::Status SetStat(absl::string_view path, tech::file::StatMask mask,
                       const tech::file::StatProto& stat,
                       const file::Options& options) override;
  bool BulkDeleteWithOp(const std::vector<std::string>& names,
                        std::vector<bool>* results,
                        file::Operation* op) override;

 private:
  absl::Status Record(absl::string_view method,
                      std::vector<std::string> paths,
                      const file::Options& options);

  mutable absl::Mutex mutex_;
  std::vector<Call> calls_ ABSL_GUARDED_BY(mutex_);
  std::map<std::string, absl::Status, std::less<>> statuses_
      ABSL_GUARDED_BY(mutex_);
  OpenReply open_reply_ ABSL_GUARDED_BY(mutex_) = OpenReply::kHandleWhenOk;
  std::vector<std::string> match_names_ ABSL_GUARDED_BY(mutex_);
  FileStat stat_reply_ ABSL_GUARDED_BY(mutex_);
  File* stray_ ABSL_GUARDED_BY(mutex_) = nullptr;
};

// A read-only file over a string: sequential and positioned Cord reads,
// Seek and Tell; every write is ReadOnlyFile's refusal.
class StringReadOnlyFile : public ReadOnlyFile {
 public:
  StringReadOnlyFile(absl::string_view name, std::string contents);

  using File::PRead;
  using File::Read;

  absl::Status Close(const file::Options& options) override;
  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override;
  absl::Status Seek(int64_t position, const file::Options& options) override;
  absl::Status Tell(int64_t* position, const file::Options& options) override;
  bool eof() override;
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override;
  bool Open() override { return true; }

 private:
  const std::string contents_;
  int64_t position_ = 0;
};

// A file with asynchronous writes only, into a string it keeps. How a
// write completes is chosen per file; every write is recorded.
class AsyncWriteTestFile : public File {
 public:
  enum class Completion {
    kInline,       // Finish runs inside PWriteAsync
    kOtherThread,  // a worker thread of the file runs Finish, in order
    kDeferred,     // the test runs it with CompleteNext
    kRefuse,       // PWriteAsync starts nothing and returns false
  };
  struct WriteRecord {
    int64_t offset;
    std::string data;
    std::thread::id thread;
  };

  using File::Stat;

  // Tell reports `tell_position` (where a pipe starts appending) until the
  // file is sought or written.
  AsyncWriteTestFile(absl::string_view name, Completion completion,
                     int64_t tell_position = 0);
  // Joins the worker; completions still queued are dropped.
  ~AsyncWriteTestFile() override;

  void set_completion(Completion completion);
  std::vector<WriteRecord> writes() const;
  std::string contents() const;
  // The deepest nesting of PWriteAsync calls seen.
  int max_call_depth() const;
  // Deferred completions not yet run.
  int pending() const;
  // Runs the oldest deferred completion with (error, length written);
  // false when there is none.
  bool CompleteNext(int error = 0);

  bool SupportsAsyncWrite() const override { return true; }
  // Writes the unread bytes of data at offset (growing the file) without
  // consuming them; `bytes_written` gets their count.
  bool PWriteAsync(int64_t offset, IOBuffer* data, int64_t* bytes_written,
                   AsyncIO* done) override;

  // Closing deletes the file. Sequential writes at the position (which
  // starts at `tell_position`), Seek, Tell and a Stat of the length work as
  // in any file; the rest is unimplemented.
  absl::Status Close(const file::Options& options) override;
  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override;
  absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                     const file::Options& options) override;
  absl::Status Flush(const file::Options& options) override;
  absl::Status Seek(int64_t position, const file::Options& options) override;
  absl::Status Tell(int64_t* position, const file::Options& options) override;
  bool eof() override { return true; }
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override;
  absl::Status PWrite(int64_t offset, const absl::Cord& data,
                      int64_t* bytes_written,
                      const file::Options& options) override;
  absl::Status Truncate(int64_t length, const file::Options& options) override;
  absl::Status Stat(FileStat* stat, const file::Options& options) override;
  bool Open() override { return true; }

 private:
  struct Completing {
    AsyncIO* done;
    int64_t bytes;
  };
  void RunWorker();

  mutable absl::Mutex mutex_;
  Completion completion_ ABSL_GUARDED_BY(mutex_);
  int64_t position_ ABSL_GUARDED_BY(mutex_);
  std::string contents_ ABSL_GUARDED_BY(mutex_);
  std::vector<WriteRecord> writes_ ABSL_GUARDED_BY(mutex_);
  std::deque<Completing> deferred_ ABSL_GUARDED_BY(mutex_);
  std::deque<Completing> to_worker_ ABSL_GUARDED_BY(mutex_);
  bool stopping_ ABSL_GUARDED_BY(mutex_) = false;
  int depth_ ABSL_GUARDED_BY(mutex_) = 0;
  int max_depth_ ABSL_GUARDED_BY(mutex_) = 0;
  std::thread worker_;
};

// The instances the test environment registered.
MutableMemFileSystem& MutableMem();
RecordingFileFactory& Recorder();

}  // namespace file_testing

#endif  // FILE_BASE_TEST_FILE_SYSTEMS_H_
