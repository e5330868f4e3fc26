// FileFactory: one file system of the file library, and the process-wide
// registry that picks the file system of a path.
//
// A factory registers under a factory name, chosen for paths whose first
// component the component table maps to that name ("/memfile/..." ->
// "mem-file"), or under a path prefix ("/data/"). file::Open cleans a path,
// asks the registry for its factory and lets the factory open the file.
//
// The pure operations are the current ones that every file system
// implements; the others default to implementations on top of them.
#ifndef FILE_BASE_FILEFACTORY_H_
#define FILE_BASE_FILEFACTORY_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"

class AsyncIO;
class File;
struct FileOpenOptions;

namespace tech {
namespace file {
class FSStat;
class SnapshotOptions;
class StatProto;
}  // namespace file
}  // namespace tech

namespace file {
class SetStatOptions;
}  // namespace file

// Called with the callback forms of Match: the entry's name, its status and
// a flag the callback sets to stop the match.
using FileStatMatchCallback =
    std::function<void(absl::string_view, FileStat*, bool*)>;
using StatProtoMatchCallback = std::function<void(
    absl::string_view, const absl::StatusOr<tech::file::StatProto>&, bool*)>;

class FileFactory {
 public:
  // Factory names.
  static const char local_file[];  // the default factory: "local-file"
  static const char mem_file[];
  static const char mutable_mem_file[];
  static const char inline_file[];
  static const char ferrow_remote_file[];

  struct FactoryUsed {
    std::string name;
    bool used;
  };

  // Overrides every lookup when it returns true (the factory may then be
  // null: not found).
  using LookupShortCircuit = bool (*)(absl::string_view path,
                                      FileFactory** factory,
                                      size_t* prefix_length);

  FileFactory(const FileFactory&) = delete;
  FileFactory& operator=(const FileFactory&) = delete;
  virtual ~FileFactory();

  virtual bool SameAs(absl::string_view path, const FileFactory* other) const;
  virtual absl::Status Open(absl::string_view filename, absl::string_view mode,
                            File** f, const file::Options& options) = 0;
  // Legacy creation of an unopened handle; null on failure.
  virtual File* Create(const char* filename, const char* mode) = 0;
  virtual File* CreateFullySpecified(const char* filename, const char* mode,
                                     Attr_t attributes,
                                     unsigned short permissions,
                                     const char* group);
  virtual File* CreateWithOptions(const char* filename, const char* mode,
                                  const FileOpenOptions& options);
  // The body, for derived factories to call, is UNIMPLEMENTED.
  virtual absl::Status Rename(absl::string_view from, absl::string_view to,
                              const file::Options& options) = 0;
  virtual absl::Status CreateDir(absl::string_view path,
                                 const file::Options& options);
  // Appends the names that match `pattern`.
  virtual bool Match(const char* pattern, std::vector<std::string>* results,
                     file::MatchType type) = 0;
  virtual bool MatchWithOp(const char* pattern,
                           std::vector<std::string>* results,
                           file::MatchType type, file::Operation* op);
  // Appends names and, when `mask` is not 0, their statuses; both outputs
  // are required.
  virtual bool MatchStatWithOp(const absl::string_view& pattern,
                               std::vector<std::string>* names,
                               std::vector<FileStat>* stats,
                               file::MatchType type, tech::file::StatMask mask,
                               file::Operation* op);
  virtual absl::Status Match(absl::string_view pattern,
                             FileStatMatchCallback callback,
                             const file::Options& options);
  virtual absl::Status Match(absl::string_view pattern,
                             const StatProtoMatchCallback& callback,
                             const file::Options& options);
  virtual bool StatWithOp(const char* path, FileStat* stat,
                          file::Operation* op);
  // The two Stat forms are implemented on each other: a factory overrides
  // at least one.
  virtual absl::Status Stat(absl::string_view path,
                            tech::file::StatProto* stat,
                            const file::Options& options);
  virtual absl::Status Stat(absl::string_view path, FileStat* stat,
                            const file::Options& options);
  // Fatal unless overridden.
  virtual bool MatchAsync(const char* pattern,
                          std::vector<std::string>* results,
                          file::MatchType type, AsyncIO* done);
  virtual bool StatAsync(const char* path, FileStat* stat, AsyncIO* done);
  virtual absl::Status FSStat(absl::string_view path,
                              tech::file::FSStat* stat,
                              const file::Options& options) = 0;
  virtual bool DeleteDirWithOp(const std::string& path, file::Operation* op);
  virtual absl::Status Delete(absl::string_view path,
                              const file::Options& options) = 0;
  virtual bool Snapshot(const char* source, const char* destination,
                        unsigned short directory_mode,
                        unsigned short file_mode);
  virtual bool SnapshotWithOp(const char* source, const char* destination,
                              unsigned short directory_mode,
                              unsigned short file_mode, file::Operation* op);
  virtual bool SnapshotWithOptions(const char* source, const char* destination,
                                   const tech::file::SnapshotOptions& options,
                                   file::Operation* op);
  virtual absl::Status Snapshot(absl::string_view source,
                                absl::string_view destination,
                                const file::Options& options);
  virtual absl::Status SetStat(absl::string_view path,
                               tech::file::StatMask mask,
                               const tech::file::StatProto& stat,
                               const file::Options& options);

  // Legacy list operations: `results` gets one flag per name, in order; true
  // when every name succeeded.
  virtual bool BulkStatWithOp(const std::vector<std::string>& names,
                              std::vector<bool>* results,
                              std::vector<FileStat>* stats,
                              file::Operation* op);
  virtual bool BulkDelete(const std::vector<std::string>& names,
                          std::vector<bool>* results);
  virtual bool BulkDeleteWithOp(const std::vector<std::string>& names,
                                std::vector<bool>* results,
                                file::Operation* op);
  virtual bool BulkDeleteDir(const std::vector<std::string>& names,
                             std::vector<bool>* results);
  virtual bool BulkDeleteDirWithOp(const std::vector<std::string>& names,
                                   std::vector<bool>* results,
                                   file::Operation* op);
  virtual bool BulkSetAttributes(const std::vector<std::string>& names,
                                 Attr_t attributes,
                                 std::vector<bool>* results);
  virtual bool BulkSetAttributesWithOp(const std::vector<std::string>& names,
                                       Attr_t attributes,
                                       std::vector<bool>* results,
                                       file::Operation* op);
  virtual bool BulkSetMode(const std::vector<std::string>& names,
                           unsigned short mode, std::vector<bool>* results);
  virtual bool BulkSetOwner(const std::vector<std::string>& names,
                            const char* owner, std::vector<bool>* results);
  virtual bool BulkSetGroup(const std::vector<std::string>& names,
                            const char* group, std::vector<bool>* results);
  virtual bool BulkSetStatWithOp(const std::vector<std::string>& names,
                                 const file::SetStatOptions& options,
                                 std::vector<bool>* results,
                                 file::Operation* op);
  // Deletes the path and everything below it; the counts of what could not
  // be deleted go to the two outputs, the first cause to op.
  virtual void DeleteRecursivelyWithOp(const std::string& path,
                                       int* dirs_not_deleted,
                                       int* files_not_deleted,
                                       file::Operation* op);

  // Current list operations: every per-name status in `statuses` (sized to
  // the names), the first failure in input order returned.
  virtual absl::Status BulkStat(const std::vector<absl::string_view>& names,
                                std::vector<absl::Status>* statuses,
                                std::vector<FileStat>* stats,
                                const file::Options& options);
  virtual absl::Status BulkDelete(const std::vector<absl::string_view>& names,
                                  std::vector<absl::Status>* statuses,
                                  const file::Options& options);
  virtual absl::Status BulkOpen(const std::vector<absl::string_view>& names,
                                absl::string_view mode,
                                std::vector<absl::Status>* statuses,
                                std::vector<File*>* files,
                                const file::Options& options);
  // Lists of unequal length rename nothing.
  virtual absl::Status BulkRename(
      const std::vector<absl::string_view>& sources,
      const std::vector<absl::string_view>& destinations,
      std::vector<absl::Status>* statuses, const file::Options& options);
  virtual absl::Status BulkSetStat(const std::vector<absl::string_view>& names,
                                   tech::file::StatMask mask,
                                   const tech::file::StatProto& stat,
                                   std::vector<absl::Status>* statuses,
                                   const file::Options& options);

  virtual bool ExistsWithOp(const char* path, file::Operation* op);
  virtual bool Statfs(const char* path, int64_t* total, int64_t* used,
                      int64_t* available);
  virtual bool SetOwner(const char* path, const char* owner);
  virtual bool SetAttributes(const char* path, Attr_t attributes);
  virtual bool SetAttributesWithOp(const char* path, Attr_t attributes,
                                   file::Operation* op);
  virtual bool SetMode(const char* path, unsigned short mode);
  virtual bool SetModeWithOp(const char* path, unsigned short mode,
                             file::Operation* op);
  virtual bool SetMtime(const char* path, time_t mtime);
  virtual bool SetGroup(const char* path, const char* group);
  virtual bool SetGroupWithOp(const char* path, const char* group,
                              file::Operation* op);
  virtual bool SetStatWithOp(const std::string& path,
                             const file::SetStatOptions& options,
                             file::Operation* op);

  // Whether a successful lookup has returned this factory.
  bool used() const { return used_.load(std::memory_order_relaxed); }

  // ---- Registration, before any lookup. The registry keeps the factories
  // for the life of the process.

  // A second factory under a taken name is fatal.
  static void RegisterFactory(FileFactory* factory, absl::string_view name);
  // A prefix without a trailing '/' gets one. False when the prefix is
  // taken or lies under a component of the table; the first form then
  // deletes the factory.
  static bool RegisterFactoryPrefix(FileFactory* factory,
                                    absl::string_view prefix);
  static bool RegisterFactoryPrefixWithoutDeleteOnFail(
      FileFactory* factory, absl::string_view prefix);
  // The factory registered under the prefix, no longer registered and not
  // deleted; null when there is none.
  static FileFactory* UnRegisterFactoryPrefix(absl::string_view prefix);
  static void RegisterLookupShortCircuit(LookupShortCircuit function);

  // ---- Lookup.

  // Relative and unserved paths go to the default factory, which this
  // system does not register.
  static absl::Status Find(absl::string_view path, FileFactory** factory,
                           const file::Options& options);
  // NOT_FOUND when no factory serves the path; `prefix_length` may be null.
  static absl::Status FindFactory(absl::string_view path,
                                  FileFactory** factory, size_t* prefix_length,
                                  const file::Options& options);
  // The canonical path's factory (null after logging the failure); the
  // pointer never deletes it.
  static std::shared_ptr<FileFactory> Find(absl::string_view path);
  static FileFactory* GetDefaultFactory();
  static absl::Status GetDefaultFactory(FileFactory** factory);

  // ---- Usage reports.
  static std::vector<std::string> UnusedFactories();
  static std::vector<std::string> UnusedPrefixFactories();
  // Named factories in name order, then prefixes in byte order.
  static std::vector<FactoryUsed> FactoryUsage();
  // "/component/" for each table row whose factory is registered, then the
  // registered prefixes.
  static std::vector<std::string> AllRegisteredPrefixes();

  // ---- Legacy creation by path; failures go to the options' operation.
  static File* LegacyCreateWithOptions(const char* name, const char* mode,
                                       const FileOpenOptions& options);
  static File* LegacyCreateFullySpecified(const char* name, const char* mode,
                                          Attr_t attributes,
                                          unsigned short permissions,
                                          const char* group);
  static File* LegacyOpenAsync(const char* name, const char* mode,
                               AsyncIO* done);

  // ---- Filters for factories that match on raw listings.

  // Whether wildcards may match names that begin with '.'.
  static bool MatchDotFiles(absl::string_view pattern, file::MatchType type);
  // Whether names ending in '~' are kept.
  static bool MatchRecoveryFiles(absl::string_view pattern,
                                 file::MatchType type);
  // Drops, from `first` on, the names the two filters reject and "." and
  // "..", keeping the order.
  static void FilterMatches(absl::string_view pattern,
                            std::vector<std::string>* results,
                            file::MatchType type, size_t first);

 protected:
  FileFactory() = default;

 private:
  friend class FactoryRegistry;

  std::atomic<bool> used_{false};
};

// The factory of `path` (file::Defaults()), null on any failure.
FileFactory* FindFactoryOrNull(absl::string_view path);

// The factory name of an absolute path's first component; local_file when
// the table has no row for it. With `accept_last_component`, a component
// without a following '/' counts. *prefix_length (when given) becomes the
// length of '/' and the component, or 0.
const char* FindFileFactoryName(absl::string_view path,
                                bool accept_last_component,
                                size_t* prefix_length);

// The factory of the longest registered prefix of `path` (with a '/'
// appended); *prefix_length (when given) is the prefix without its
// trailing '/'. Null when none.
FileFactory* FindPrefixFactory(absl::string_view path, size_t* prefix_length);

namespace file {

// Opens `filename` on its file system. The factory gets the caller's name;
// the cleaned path only chooses the factory, and a "/../" that leads into
// another file system is refused (--file_open_rejects_ambiguous_paths).
absl::Status Open(absl::string_view filename, absl::string_view mode, File** f,
                  const Options& options);
// Never null: a failure is fatal.
File* OpenOrDie(absl::string_view filename, absl::string_view mode,
                const Options& options);

}  // namespace file

#endif  // FILE_BASE_FILEFACTORY_H_
