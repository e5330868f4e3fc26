#include "file/base/filefactory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/const_init.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/strings/substitute.h"
#include "absl/synchronization/mutex.h"
#include "base/init_quillon.h"
#include "file/base/bulk.h"
#include "file/base/compatibility.h"
#include "file/base/file.h"
#include "file/base/fileopenoptions.h"
#include "file/base/filesystem.h"
#include "file/base/filestat.h"
#include "file/base/options.pb.h"
#include "file/base/path_operations.h"
#include "file/base/set_stat_options.pb.h"
#include "file/path/path.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/stat.pb.h"
#include "util/regexp/re2/glob.h"
#include "util/task/status.h"
#include "util/ztl/compacttrie.h"

const char FileFactory::local_file[] = "local-file";
const char FileFactory::mem_file[] = "mem-file";
const char FileFactory::mutable_mem_file[] = "mutable-mem-file";
const char FileFactory::inline_file[] = "inline-file";
const char FileFactory::ferrow_remote_file[] = "ferrow-remote-file";

namespace {

// First components of absolute paths and the factories that own them. The
// rows of file systems this program does not have are left out: their
// paths fall to the default factory.
struct ComponentRow {
  absl::string_view component;
  const char* factory_name;
};
const ComponentRow kComponentTable[] = {
    {"memfile", FileFactory::mem_file},
    {"mmemfile", FileFactory::mutable_mem_file},
    {"inline", FileFactory::inline_file},
    {"remote", FileFactory::ferrow_remote_file},
};

// The library that provides a factory, for the missing-factory message.
const char* LibraryOfFactory(absl::string_view name) {
  if (name == FileFactory::mem_file) return "file/memfile";
  if (name == FileFactory::mutable_mem_file) {
    return "file/memfile:mutable_memfile";
  }
  if (name == FileFactory::inline_file) return "file/memfile:inlinefile";
  return "file/localfile";
}

absl::Status MissingFactoryError(absl::string_view name, absl::string_view path,
                                 absl::string_view library) {
  return absl::FailedPreconditionError(absl::Substitute(
      "FileFactory '$0' not found while resolving path '$1'. The application "
      "has not been linked against the '$2' library or InitQuillon() has not "
      "been called yet.",
      name, path, library));
}

}  // namespace

// The registry's state: created on first registration, never freed.
class FactoryRegistry {
 public:
  using NamedFactories = std::map<std::string, FileFactory*, std::less<>>;
  using PrefixTrie = ztl::CompactTrie<FileFactory*, false>;

  static void MarkUsed(FileFactory* factory) {
    factory->used_.store(true, std::memory_order_relaxed);
  }

  static absl::Mutex factory_mutex;
  static NamedFactories* named ABSL_GUARDED_BY(factory_mutex);
  static absl::Mutex prefix_mutex;
  static PrefixTrie* prefixes ABSL_GUARDED_BY(prefix_mutex);
  static std::atomic<FileFactory::LookupShortCircuit> short_circuit;
};

ABSL_CONST_INIT absl::Mutex FactoryRegistry::factory_mutex(absl::kConstInit);
FactoryRegistry::NamedFactories* FactoryRegistry::named = nullptr;
ABSL_CONST_INIT absl::Mutex FactoryRegistry::prefix_mutex(absl::kConstInit);
FactoryRegistry::PrefixTrie* FactoryRegistry::prefixes = nullptr;
std::atomic<FileFactory::LookupShortCircuit> FactoryRegistry::short_circuit{
    nullptr};

const char* FindFileFactoryName(absl::string_view path,
                                bool accept_last_component,
                                size_t* prefix_length) {
  if (!path.empty() && path[0] == '/') {
    const absl::string_view rest = path.substr(1);
    const size_t slash = rest.find('/');
    if (slash != absl::string_view::npos || accept_last_component) {
      const absl::string_view component = rest.substr(0, slash);
      for (const ComponentRow& row : kComponentTable) {
        if (row.component == component) {
          if (prefix_length != nullptr) *prefix_length = component.size() + 1;
          return row.factory_name;
        }
      }
    }
  }
  if (prefix_length != nullptr) *prefix_length = 0;
  return FileFactory::local_file;
}

FileFactory* FindPrefixFactory(absl::string_view path, size_t* prefix_length) {
  absl::ReaderMutexLock lock(&FactoryRegistry::prefix_mutex);
  if (path.empty() || FactoryRegistry::prefixes == nullptr) return nullptr;
  // The key ends in '/', so that /data matches the prefix /data/.
  char stack_key[256];
  std::string heap_key;
  absl::string_view key = path;
  if (path.back() != '/') {
    if (path.size() < sizeof(stack_key)) {
      std::memcpy(stack_key, path.data(), path.size());
      stack_key[path.size()] = '/';
      key = absl::string_view(stack_key, path.size() + 1);
    } else {
      heap_key = absl::StrCat(path, "/");
      key = heap_key;
    }
  }
  size_t matched = 0;
  FileFactory* const* found =
      FactoryRegistry::prefixes->LongestMatch(key.data(), key.size(), &matched);
  if (found == nullptr) return nullptr;
  FactoryRegistry::MarkUsed(*found);
  if (prefix_length != nullptr) {
    *prefix_length =
        matched > 0 && key[matched - 1] == '/' ? matched - 1 : matched;
  }
  return *found;
}

FileFactory* FindFactoryOrNull(absl::string_view path) {
  FileFactory* factory = nullptr;
  if (!FileFactory::Find(path, &factory, file::Defaults()).ok()) return nullptr;
  return factory;
}

// ---------------------------------------------------------------------------
// Registration.

void FileFactory::RegisterFactory(FileFactory* factory,
                                  absl::string_view name) {
  absl::WriterMutexLock lock(&FactoryRegistry::factory_mutex);
  if (FactoryRegistry::named == nullptr) {
    FactoryRegistry::named = new FactoryRegistry::NamedFactories;
  }
  if (!FactoryRegistry::named->emplace(std::string(name), factory).second) {
    LOG(FATAL) << "There already exists a FileFactory registered with the "
                  "name: "
               << name;
  }
}

namespace {

// The prefix with a '/' appended when it lacks one, logging the call.
std::string TerminatedPrefix(absl::string_view prefix, const char* caller) {
  if (prefix.empty() || prefix.back() == '/') return std::string(prefix);
  LOG(WARNING) << caller << "() invoked with unterminated path = '" << prefix
               << "'";
  return file::AddSlash(prefix);
}

}  // namespace

bool FileFactory::RegisterFactoryPrefixWithoutDeleteOnFail(
    FileFactory* factory, absl::string_view prefix) {
  VLOG(1) << "RegisterFactoryPrefix('" << prefix << "')";
  const std::string key = TerminatedPrefix(prefix, "RegisterFactoryPrefix");
  absl::WriterMutexLock lock(&FactoryRegistry::prefix_mutex);
  if (FactoryRegistry::prefixes == nullptr) {
    FactoryRegistry::prefixes = new FactoryRegistry::PrefixTrie;
  }
  if (FindFileFactoryName(key, true, nullptr) != local_file ||
      FactoryRegistry::prefixes->GetValue(key) != nullptr) {
    LOG(ERROR) << "There already exists a FileFactory registered with the "
                  "name: "
               << key;
    return false;
  }
  FactoryRegistry::prefixes->AddKeyValue(key, factory);
  return true;
}

bool FileFactory::RegisterFactoryPrefix(FileFactory* factory,
                                        absl::string_view prefix) {
  if (RegisterFactoryPrefixWithoutDeleteOnFail(factory, prefix)) return true;
  delete factory;
  return false;
}

FileFactory* FileFactory::UnRegisterFactoryPrefix(absl::string_view prefix) {
  const std::string key = TerminatedPrefix(prefix, "UnRegisterFactoryPrefix");
  absl::WriterMutexLock lock(&FactoryRegistry::prefix_mutex);
  if (FactoryRegistry::prefixes == nullptr) return nullptr;
  FileFactory* const* found = FactoryRegistry::prefixes->GetValue(key);
  if (found == nullptr) return nullptr;
  FileFactory* factory = *found;
  FactoryRegistry::prefixes->Remove(key);
  return factory;
}

void FileFactory::RegisterLookupShortCircuit(LookupShortCircuit function) {
  FactoryRegistry::short_circuit.store(function, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Lookup.

absl::Status FileFactory::FindFactory(absl::string_view path,
                                      FileFactory** factory,
                                      size_t* prefix_length,
                                      const file::Options& options) {
  CheckInitQuillonIsDone("File");
  CHECK(factory != nullptr);
  auto not_found = [&]() {
    *factory = nullptr;
    if (prefix_length != nullptr) *prefix_length = 0;
  };
  if (path.empty()) {
    not_found();
    return absl::InvalidArgumentError(
        "Illegal empty path in call to FileFactory::FindFactory()");
  }
  const LookupShortCircuit short_circuit =
      FactoryRegistry::short_circuit.load(std::memory_order_acquire);
  if (short_circuit != nullptr) {
    FileFactory* found = nullptr;
    size_t length = 0;
    if (short_circuit(path, &found, &length)) {
      if (found == nullptr) {
        not_found();
        return absl::NotFoundError("FileFactory global lookup overridden");
      }
      *factory = found;
      if (prefix_length != nullptr) *prefix_length = length;
      return absl::OkStatus();
    }
  }
  const char* name = FindFileFactoryName(path, true, prefix_length);
  if (name == local_file) {
    FileFactory* found = FindPrefixFactory(path, prefix_length);
    if (found != nullptr) {
      *factory = found;
      return absl::OkStatus();
    }
    not_found();
    return absl::NotFoundError(
        absl::Substitute("No file factory found for path '$0'", path));
  }
  {
    absl::ReaderMutexLock lock(&FactoryRegistry::factory_mutex);
    if (FactoryRegistry::named != nullptr) {
      auto it = FactoryRegistry::named->find(absl::string_view(name));
      if (it != FactoryRegistry::named->end() && it->second != nullptr) {
        *factory = it->second;
        FactoryRegistry::MarkUsed(it->second);
        return absl::OkStatus();
      }
    }
  }
  not_found();
  return MissingFactoryError(name, path, LibraryOfFactory(name));
}

absl::Status FileFactory::Find(absl::string_view path, FileFactory** factory,
                               const file::Options& options) {
  if (path.empty() || path[0] != '/') return GetDefaultFactory(factory);
  absl::Status status = FindFactory(path, factory, nullptr, options);
  if (absl::IsNotFound(status)) return GetDefaultFactory(factory);
  return status;
}

std::shared_ptr<FileFactory> FileFactory::Find(absl::string_view path) {
  FileFactory* factory = nullptr;
  const absl::Status status =
      Find(File::CanonicalizeFileName(path), &factory, file::Defaults());
  if (!status.ok()) {
    LOG(ERROR) << "FileFactory::Find failed for file '" << path
               << "': " << util::StatusToString(status);
    return nullptr;
  }
  // Registered factories live as long as the process.
  return std::shared_ptr<FileFactory>(factory, [](FileFactory*) {});
}

FileFactory* FileFactory::GetDefaultFactory() {
  absl::WriterMutexLock lock(&FactoryRegistry::factory_mutex);
  if (FactoryRegistry::named == nullptr) return nullptr;
  auto it = FactoryRegistry::named->find(absl::string_view(local_file));
  if (it == FactoryRegistry::named->end() || it->second == nullptr) {
    return nullptr;
  }
  FactoryRegistry::MarkUsed(it->second);
  return it->second;
}

absl::Status FileFactory::GetDefaultFactory(FileFactory** factory) {
  *factory = GetDefaultFactory();
  if (*factory != nullptr) return absl::OkStatus();
  return absl::FailedPreconditionError(
      "FileFactory 'local_file' not found. The application has not been "
      "linked against the '//file/localfile' library or InitQuillon() has "
      "not been called yet.");
}

// ---------------------------------------------------------------------------
// Usage reports.

std::vector<std::string> FileFactory::UnusedFactories() {
  std::vector<std::string> unused;
  absl::ReaderMutexLock lock(&FactoryRegistry::factory_mutex);
  if (FactoryRegistry::named == nullptr) return unused;
  for (const auto& [name, factory] : *FactoryRegistry::named) {
    if (factory != nullptr && !factory->used()) unused.push_back(name);
  }
  return unused;
}

std::vector<std::string> FileFactory::UnusedPrefixFactories() {
  std::vector<std::string> unused;
  absl::ReaderMutexLock lock(&FactoryRegistry::prefix_mutex);
  if (FactoryRegistry::prefixes == nullptr) return unused;
  for (auto it = FactoryRegistry::prefixes->Traverse(); !it.Done();
       it.Next()) {
    if (!it.key().empty() && !it.value()->used()) unused.push_back(it.key());
  }
  return unused;
}

std::vector<FileFactory::FactoryUsed> FileFactory::FactoryUsage() {
  std::vector<FactoryUsed> usage;
  {
    absl::ReaderMutexLock lock(&FactoryRegistry::factory_mutex);
    if (FactoryRegistry::named != nullptr) {
      for (const auto& [name, factory] : *FactoryRegistry::named) {
        usage.push_back({name, factory != nullptr && factory->used()});
      }
    }
  }
  absl::ReaderMutexLock lock(&FactoryRegistry::prefix_mutex);
  if (FactoryRegistry::prefixes != nullptr) {
    for (auto it = FactoryRegistry::prefixes->Traverse(); !it.Done();
         it.Next()) {
      if (!it.key().empty()) usage.push_back({it.key(), it.value()->used()});
    }
  }
  return usage;
}

std::vector<std::string> FileFactory::AllRegisteredPrefixes() {
  std::vector<std::string> prefixes;
  {
    absl::ReaderMutexLock lock(&FactoryRegistry::factory_mutex);
    if (FactoryRegistry::named != nullptr) {
      for (const ComponentRow& row : kComponentTable) {
        if (FactoryRegistry::named->count(
                absl::string_view(row.factory_name)) > 0) {
          prefixes.push_back(absl::StrCat("/", row.component, "/"));
        }
      }
    }
  }
  absl::ReaderMutexLock lock(&FactoryRegistry::prefix_mutex);
  if (FactoryRegistry::prefixes != nullptr) {
    for (auto it = FactoryRegistry::prefixes->Traverse(); !it.Done();
         it.Next()) {
      if (!it.key().empty()) prefixes.push_back(it.key());
    }
  }
  return prefixes;
}

// ---------------------------------------------------------------------------
// Opening by path.

namespace file {

absl::Status Open(absl::string_view filename, absl::string_view mode, File** f,
                  const Options& options) {
  CHECK(f != nullptr);
  const std::string path = CleanPath(filename);
  *f = nullptr;
  FileFactory* factory = nullptr;
  absl::Status status = FileFactory::Find(path, &factory, options);
  if (!status.ok()) return status;
  if (absl::GetFlag(FLAGS_file_open_rejects_ambiguous_paths)) {
    const size_t up = filename.find("/../");
    if (up != absl::string_view::npos) {
      FileFactory* before = nullptr;
      if (!FileFactory::Find(CleanPath(filename.substr(0, up)), &before,
                             options)
               .ok() ||
          before != factory) {
        return absl::InvalidArgumentError(absl::StrCat(
            "Path \"", filename,
            "\" is indefinite: the /../ in the path escapes a file factory. "
            "(This check can be temporarily disabled with "
            "--nofile_open_rejects_ambiguous_paths.)"));
      }
    }
  }
  status = factory->Open(filename, mode, f, options);
  if (!status.ok() && *f != nullptr) {
    // The factory broke its contract; the handle is not ours to close.
    *f = nullptr;
    const std::string message =
        absl::StrCat("Open not OK but f is not null: ", filename, "; ",
                     util::StatusToString(status));
    LOG(ERROR) << message;
    return absl::InternalError(message);
  }
  if (status.ok() && *f == nullptr) {
    const std::string message = absl::StrCat("Open OK but f is null: ", filename);
    LOG(ERROR) << message;
    return absl::InternalError(message);
  }
  return status;
}

File* OpenOrDie(absl::string_view filename, absl::string_view mode,
                const Options& options) {
  File* f = nullptr;
  CHECK_OK(Open(filename, mode, &f, options))
      << "Open of '" << filename << "' with mode '" << mode << "' failed.";
  return f;
}

}  // namespace file

// ---------------------------------------------------------------------------
// Defaults of the factory operations.

namespace {

using file::internal::RunForEachName;

// Sizes `statuses` (required) to `n` OK entries and runs `f` per index.
absl::Status RunPerIndex(size_t n, std::vector<absl::Status>* statuses,
                         const std::function<absl::Status(int)>& f) {
  CHECK(statuses != nullptr);
  statuses->assign(n, absl::OkStatus());
  return file::bulk::BulkRunN(statuses, f);
}

}  // namespace

FileFactory::~FileFactory() = default;

bool FileFactory::SameAs(absl::string_view path,
                         const FileFactory* other) const {
  return other == this;
}

File* FileFactory::CreateFullySpecified(const char* filename, const char* mode,
                                        Attr_t attributes,
                                        unsigned short permissions,
                                        const char* group) {
  if (attributes == 0x7FFFFFFF && permissions == 0xFFFF &&
      (group == nullptr || group[0] == '\0')) {
    return Create(filename, mode);
  }
  LOG(ERROR) << "Cannot set group or attributes/permissions for file \""
             << filename
             << "\"; this is probably due to a restriction of the file system";
  return nullptr;
}

File* FileFactory::CreateWithOptions(const char* filename, const char* mode,
                                     const FileOpenOptions& options) {
  return CreateFullySpecified(filename, mode, options.attributes,
                              options.permissions, options.group.c_str());
}

absl::Status FileFactory::Rename(absl::string_view from, absl::string_view to,
                                 const file::Options& options) {
  return absl::UnimplementedError("New Rename API unimplemented");
}

absl::Status FileFactory::CreateDir(absl::string_view path,
                                    const file::Options& options) {
  return absl::UnimplementedError(
      absl::StrCat("New CreateDir API unimplemented for: ", path));
}

bool FileFactory::MatchWithOp(const char* pattern,
                              std::vector<std::string>* results,
                              file::MatchType type, file::Operation* op) {
  if (Match(pattern, results, type)) return true;
  file::SetOpStatus(absl::UnknownError(""), op);
  return false;
}

bool FileFactory::MatchStatWithOp(const absl::string_view& pattern,
                                  std::vector<std::string>* names,
                                  std::vector<FileStat>* stats,
                                  file::MatchType type,
                                  tech::file::StatMask mask,
                                  file::Operation* op) {
  CHECK(names != nullptr) << "append_matches != nullptr";
  CHECK(stats != nullptr) << "stats != nullptr";
  const std::string pattern_text(pattern);
  if (mask == tech::file::STAT_NONE) {
    return MatchWithOp(pattern_text.c_str(), names, type, op);
  }
  std::vector<std::string> matches;
  if (!MatchWithOp(pattern_text.c_str(), &matches, type, op)) return false;
  std::vector<bool> results;
  std::vector<FileStat> match_stats;
  if (!BulkStatWithOp(matches, &results, &match_stats, op)) return false;
  names->insert(names->end(), matches.begin(), matches.end());
  stats->insert(stats->end(), match_stats.begin(), match_stats.end());
  return true;
}

absl::Status FileFactory::Match(absl::string_view pattern,
                                FileStatMatchCallback callback,
                                const file::Options& options) {
  std::unique_ptr<file::Operation> op =
      file::NewOperationFromContextAndOptions(options);
  const tech::file::MatchOptions& match = options.match();
  const file::MatchType type = (match.match_dot_files() ? 1 : 0) |
                               (match.flag_2() ? 2 : 0) |
                               (match.flag_3() ? 4 : 0);
  const auto mask =
      static_cast<tech::file::StatMask>(options.stat().stat_mask());
  std::vector<std::string> names;
  std::vector<FileStat> stats;
  if (!MatchStatWithOp(pattern, &names, &stats, type, mask, op.get())) {
    return op->status();
  }
  FileStat empty;
  bool stop = false;
  for (size_t i = 0; i < names.size() && !stop; ++i) {
    callback(names[i], mask != tech::file::STAT_NONE ? &stats[i] : &empty,
             &stop);
  }
  return absl::OkStatus();
}

absl::Status FileFactory::Match(absl::string_view pattern,
                                const StatProtoMatchCallback& callback,
                                const file::Options& options) {
  return absl::UnimplementedError(
      absl::StrCat("StatProto Match() unimplemented for: ", pattern));
}

bool FileFactory::StatWithOp(const char* path, FileStat* stat,
                             file::Operation* op) {
  if (op != nullptr) op->InternalStart("Stat", path);
  const absl::Status status = Stat(path, stat, file::Defaults());
  if (op != nullptr) {
    if (!status.ok()) op->set_status(status);
    op->InternalFinish();
  }
  return status.ok();
}

absl::Status FileFactory::Stat(absl::string_view path,
                               tech::file::StatProto* stat,
                               const file::Options& options) {
  FileStat record;
  const absl::Status status =
      Stat(path, stat != nullptr ? &record : nullptr, options);
  if (status.ok()) file::ConvertFileStatToStatProto(record, stat);
  return status;
}

absl::Status FileFactory::Stat(absl::string_view path, FileStat* stat,
                               const file::Options& options) {
  tech::file::StatProto proto;
  const absl::Status status =
      Stat(path, stat != nullptr ? &proto : nullptr, options);
  if (status.ok()) file::ConvertStatProtoToFileStat(proto, stat);
  return status;
}

bool FileFactory::MatchAsync(const char* pattern,
                             std::vector<std::string>* results,
                             file::MatchType type, AsyncIO* done) {
  LOG(FATAL) << "MatchAsync not supported on files like: " << pattern;
  return false;
}

bool FileFactory::StatAsync(const char* path, FileStat* stat, AsyncIO* done) {
  LOG(FATAL) << "StatAsync not supported on files like: " << path;
  return false;
}

bool FileFactory::DeleteDirWithOp(const std::string& path,
                                  file::Operation* op) {
  if (op != nullptr) op->InternalStart("DeleteDir", path);
  const absl::Status status = Delete(path, file::Defaults());
  if (op != nullptr) {
    if (!status.ok()) op->set_status(status);
    op->InternalFinish();
  }
  return status.ok();
}

bool FileFactory::Snapshot(const char* source, const char* destination,
                           unsigned short directory_mode,
                           unsigned short file_mode) {
  LOG(ERROR) << "Snapshot() not implemented for " << source;
  return false;
}

bool FileFactory::SnapshotWithOp(const char* source, const char* destination,
                                 unsigned short directory_mode,
                                 unsigned short file_mode,
                                 file::Operation* op) {
  if (Snapshot(source, destination, directory_mode, file_mode)) return true;
  file::SetOpStatus(absl::UnknownError(""), op);
  return false;
}

bool FileFactory::SnapshotWithOptions(
    const char* source, const char* destination,
    const tech::file::SnapshotOptions& options, file::Operation* op) {
  const auto directory_mode =
      static_cast<unsigned short>(options.directory_mode());
  const auto file_mode = static_cast<unsigned short>(options.file_mode());
  if (op != nullptr) {
    return SnapshotWithOp(source, destination, directory_mode, file_mode, op);
  }
  return Snapshot(source, destination, directory_mode, file_mode);
}

absl::Status FileFactory::Snapshot(absl::string_view source,
                                   absl::string_view destination,
                                   const file::Options& options) {
  return absl::UnimplementedError(
      absl::StrCat("New-style Snapshot() not implemented for ", source));
}

absl::Status FileFactory::SetStat(absl::string_view path,
                                  tech::file::StatMask mask,
                                  const tech::file::StatProto& stat,
                                  const file::Options& options) {
  return absl::UnimplementedError("SetStat not supported by file type");
}

bool FileFactory::BulkStatWithOp(const std::vector<std::string>& names,
                                 std::vector<bool>* results,
                                 std::vector<FileStat>* stats,
                                 file::Operation* op) {
  CHECK(results != nullptr);
  std::vector<FileStat> local_stats;
  if (stats == nullptr) stats = &local_stats;
  stats->assign(names.size(), FileStat());
  return RunForEachName(names, results, op,
                        [&](const std::string& name, size_t i,
                            file::Operation* local) {
                          return StatWithOp(name.c_str(), &(*stats)[i], local);
                        });
}

bool FileFactory::BulkDelete(const std::vector<std::string>& names,
                             std::vector<bool>* results) {
  return BulkDeleteWithOp(names, results, nullptr);
}

bool FileFactory::BulkDeleteWithOp(const std::vector<std::string>& names,
                                   std::vector<bool>* results,
                                   file::Operation* op) {
  if (results != nullptr) results->clear();
  const file::Options options = file::OptionsFromOperation(op);
  bool all = true;
  for (const std::string& name : names) {
    const absl::Status status = file::Delete(name, options);
    if (results != nullptr) results->push_back(status.ok());
    if (!status.ok()) {
      if (op != nullptr && op->status().ok()) op->set_status(status);
      all = false;
    }
  }
  return all;
}

bool FileFactory::BulkDeleteDir(const std::vector<std::string>& names,
                                std::vector<bool>* results) {
  file::Operation local;
  return BulkDeleteDirWithOp(names, results, &local) && local.status().ok();
}

bool FileFactory::BulkDeleteDirWithOp(const std::vector<std::string>& names,
                                      std::vector<bool>* results,
                                      file::Operation* op) {
  return RunForEachName(
      names, results, op,
      [](const std::string& name, size_t, file::Operation* local) {
        return File::DeleteDirWithOp(name.c_str(), local);
      });
}

bool FileFactory::BulkSetAttributes(const std::vector<std::string>& names,
                                    Attr_t attributes,
                                    std::vector<bool>* results) {
  file::Operation local;
  return BulkSetAttributesWithOp(names, attributes, results, &local);
}

bool FileFactory::BulkSetAttributesWithOp(
    const std::vector<std::string>& names, Attr_t attributes,
    std::vector<bool>* results, file::Operation* op) {
  return RunForEachName(
      names, results, op,
      [attributes](const std::string& name, size_t, file::Operation* local) {
        return File::SetAttributesWithOp(name.c_str(), attributes, local);
      });
}

bool FileFactory::BulkSetMode(const std::vector<std::string>& names,
                              unsigned short mode,
                              std::vector<bool>* results) {
  return RunForEachName(names, results, [mode](const std::string& name) {
    return File::SetMode(name.c_str(), mode);
  });
}

bool FileFactory::BulkSetOwner(const std::vector<std::string>& names,
                               const char* owner, std::vector<bool>* results) {
  return RunForEachName(names, results, [owner](const std::string& name) {
    return File::SetOwner(name.c_str(), owner);
  });
}

bool FileFactory::BulkSetGroup(const std::vector<std::string>& names,
                               const char* group, std::vector<bool>* results) {
  return RunForEachName(names, results, [group](const std::string& name) {
    return File::SetGroup(name.c_str(), group);
  });
}

bool FileFactory::BulkSetStatWithOp(const std::vector<std::string>& names,
                                    const file::SetStatOptions& options,
                                    std::vector<bool>* results,
                                    file::Operation* op) {
  return RunForEachName(
      names, results, op,
      [&options](const std::string& name, size_t, file::Operation* local) {
        return File::SetStatWithOp(name.c_str(), options, local);
      });
}

absl::Status FileFactory::BulkStat(const std::vector<absl::string_view>& names,
                                   std::vector<absl::Status>* statuses,
                                   std::vector<FileStat>* stats,
                                   const file::Options& options) {
  CHECK(stats != nullptr);
  stats->assign(names.size(), FileStat());
  return RunPerIndex(names.size(), statuses, [&](int i) {
    return Stat(names[i], &(*stats)[i], options);
  });
}

absl::Status FileFactory::BulkDelete(
    const std::vector<absl::string_view>& names,
    std::vector<absl::Status>* statuses, const file::Options& options) {
  return RunPerIndex(names.size(), statuses,
                     [&](int i) { return Delete(names[i], options); });
}

absl::Status FileFactory::BulkOpen(const std::vector<absl::string_view>& names,
                                   absl::string_view mode,
                                   std::vector<absl::Status>* statuses,
                                   std::vector<File*>* files,
                                   const file::Options& options) {
  CHECK(files != nullptr);
  files->assign(names.size(), nullptr);
  return RunPerIndex(names.size(), statuses, [&](int i) {
    return Open(names[i], mode, &(*files)[i], options);
  });
}

absl::Status FileFactory::BulkRename(
    const std::vector<absl::string_view>& sources,
    const std::vector<absl::string_view>& destinations,
    std::vector<absl::Status>* statuses, const file::Options& options) {
  CHECK(statuses != nullptr);
  if (sources.size() != destinations.size()) {
    const absl::Status mismatch =
        file::bulk::RenameCountMismatch(sources.size(), destinations.size());
    statuses->assign(sources.size(), mismatch);
    return mismatch;
  }
  return RunPerIndex(sources.size(), statuses, [&](int i) {
    return Rename(sources[i], destinations[i], options);
  });
}

absl::Status FileFactory::BulkSetStat(
    const std::vector<absl::string_view>& names, tech::file::StatMask mask,
    const tech::file::StatProto& stat, std::vector<absl::Status>* statuses,
    const file::Options& options) {
  return RunPerIndex(names.size(), statuses, [&](int i) {
    return SetStat(names[i], mask, stat, options);
  });
}

bool FileFactory::ExistsWithOp(const char* path, file::Operation* op) {
  const std::string pattern = util::GlobEscape(path);
  std::vector<std::string> matches;
  if (!File::MatchWithOp(pattern.c_str(), &matches, op)) return false;
  return std::find(matches.begin(), matches.end(), absl::string_view(path)) !=
         matches.end();
}

bool FileFactory::Statfs(const char* path, int64_t* total, int64_t* used,
                         int64_t* available) {
  return file::compatibility::Statfs(this, path, total, used, available);
}

bool FileFactory::SetOwner(const char* path, const char* owner) {
  return file::compatibility::SetOwner(this, path, owner);
}

bool FileFactory::SetAttributes(const char* path, Attr_t attributes) {
  return file::compatibility::SetAttributes(this, path, attributes);
}

bool FileFactory::SetAttributesWithOp(const char* path, Attr_t attributes,
                                      file::Operation* op) {
  return file::compatibility::SetAttributesWithOp(this, path, attributes, op);
}

bool FileFactory::SetMode(const char* path, unsigned short mode) {
  return file::compatibility::SetMode(this, path, mode);
}

bool FileFactory::SetModeWithOp(const char* path, unsigned short mode,
                                file::Operation* op) {
  return file::compatibility::SetModeWithOp(this, path, mode, op);
}

bool FileFactory::SetMtime(const char* path, time_t mtime) {
  return file::compatibility::SetMtime(this, path, mtime);
}

bool FileFactory::SetGroup(const char* path, const char* group) {
  return file::compatibility::SetGroup(this, path, group);
}

bool FileFactory::SetGroupWithOp(const char* path, const char* group,
                                 file::Operation* op) {
  return file::compatibility::SetGroupWithOp(this, path, group, op);
}

bool FileFactory::SetStatWithOp(const std::string& path,
                                const file::SetStatOptions& options,
                                file::Operation* op) {
  return file::compatibility::SetStatWithOp(this, path, options, op);
}

// ---------------------------------------------------------------------------
// Legacy creation by path.

File* FileFactory::LegacyCreateWithOptions(const char* name, const char* mode,
                                           const FileOpenOptions& options) {
  if (name == nullptr) {
    file::SetOpStatus(absl::InvalidArgumentError(
                          "CreateWithOptions called with nullptr filename"),
                      options.operation);
    return nullptr;
  }
  const std::string canonical = File::CanonicalizeFileName(name);
  VLOG(3) << "LegacyCreateWithOptions(" << canonical << ", " << mode << ")";
  FileFactory* factory = nullptr;
  const absl::Status status = Find(canonical, &factory, file::Defaults());
  if (!status.ok()) {
    file::SetOpStatus(status, options.operation);
    return nullptr;
  }
  return factory->CreateWithOptions(canonical.c_str(), mode, options);
}

File* FileFactory::LegacyCreateFullySpecified(const char* name,
                                              const char* mode,
                                              Attr_t attributes,
                                              unsigned short permissions,
                                              const char* group) {
  FileOpenOptions options;
  options.set_attributes(attributes);
  options.set_permissions(permissions);
  if (group != nullptr) options.set_group(group);
  return LegacyCreateWithOptions(name, mode, options);
}

File* FileFactory::LegacyOpenAsync(const char* name, const char* mode,
                                   AsyncIO* done) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  File* file =
      LegacyCreateFullySpecified(name, mode, 0x7FFFFFFF, 0xFFFF, nullptr);
  if (file == nullptr) return nullptr;
  if (file->OpenAsync(done)) return file;
  file->Close(file::Defaults()).IgnoreError();
  return nullptr;
}
