// A file system for tests of the whole-file helpers, copies and file
// owners, under the prefix "/scripted/": directories, and files over
// strings whose reported
// size, reads, writes, flushes and closes a test can script, and a log of
// the calls that change something. Registered on first use.
#ifndef FILE_BASE_SCRIPTED_FILE_SYSTEM_TESTING_H_
#define FILE_BASE_SCRIPTED_FILE_SYSTEM_TESTING_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "file/base/filefactory.h"
#include "file/base/options.pb.h"

namespace file_testing {

class ScriptedFileSystem : public FileFactory {
 public:
  static constexpr char kPrefix[] = "/scripted/";

  struct Script {
    int64_t reported_size = -2;  // -2: the real length; -1: unknown
    bool stalled_reads = false;  // reads return OK without bytes
    absl::Status read_status;    // returned by every read when not OK
    absl::Status write_status;
    absl::Status flush_status;
    absl::Status close_status;
    absl::Status open_status;
  };
  struct Call {
    // "Open", "Write", "Flush", "Close", "Delete", "CreateDir"
    std::string method;
    std::string path;
    std::string mode;    // of an Open
    file::Options options;
  };

  // The instance, registered under kPrefix on the first call.
  static ScriptedFileSystem& Get();

  using FileFactory::Match;
  using FileFactory::Stat;

  void Reset();
  // Creates or replaces a file (its script starts empty).
  void AddFile(absl::string_view path, absl::string_view contents);
  // Missing parents are not created: CreateDir then reports NOT_FOUND.
  void AddDirectory(absl::string_view path);
  Script* MutableScript(absl::string_view path);
  bool Exists(absl::string_view path) const;
  std::string Contents(absl::string_view path) const;
  std::vector<Call> calls() const;
  std::vector<std::string> methods() const;
  void Record(Call call);

  // Modes "r", "r+", "w" and "a"; an exclusive open of an existing file is
  // ALREADY_EXISTS.
  absl::Status Open(absl::string_view filename, absl::string_view mode,
                    File** f, const file::Options& options) override;
  File* Create(const char* filename, const char* mode) override;
  absl::Status Rename(absl::string_view from, absl::string_view to,
                      const file::Options& options) override;
  // NOT_FOUND without the parent directory ("/scripted" always exists).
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

  struct Entry {
    std::shared_ptr<std::string> data;
    std::shared_ptr<Script> script;
  };

 private:
  ScriptedFileSystem() = default;

  mutable absl::Mutex mutex_;
  std::map<std::string, Entry, std::less<>> files_ ABSL_GUARDED_BY(mutex_);
  std::set<std::string, std::less<>> directories_ ABSL_GUARDED_BY(mutex_);
  std::vector<Call> calls_ ABSL_GUARDED_BY(mutex_);
};

inline ScriptedFileSystem& Scripted() { return ScriptedFileSystem::Get(); }

}  // namespace file_testing

#endif  // FILE_BASE_SCRIPTED_FILE_SYSTEM_TESTING_H_
