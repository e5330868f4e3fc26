// The legacy path-level operations of File: name canonicalisation, the
// forwarding of single-path operations to the path's factory, matching and
// the list operations.
#include "file/base/path_operations.h"

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "file/base/bulk.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/set_stat_options.pb.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"

namespace file {
namespace internal {
namespace {

// This machine's name, read once.
const std::string& LocalHostName() {
  static const std::string* const name = [] {
    char buffer[256];
    if (gethostname(buffer, sizeof(buffer)) != 0) {
      LOG(ERROR) << "Could not get local host name";
      return new std::string("localhost");
    }
    buffer[sizeof(buffer) - 1] = '\0';
    return new std::string(buffer);
  }();
  return *name;
}

}  // namespace

FileFactory* StatPrepare(const char* name, std::string* canonical_name) {
  if (name == nullptr) {
    LOG(ERROR) << "Null filename passed to File::StatAsync or Stat";
    return nullptr;
  }
  CHECK(canonical_name != nullptr) << "canonical_name";
  *canonical_name = File::CanonicalizeFileName(name);
  FileFactory* factory = FindFactoryOrNull(*canonical_name);
  if (factory == nullptr) LogUnsupportedFile(*canonical_name);
  return factory;
}

FileFactory* ExtendedMatchPrepare(const char* pattern,
                                  std::string* canonical_pattern) {
  if (pattern == nullptr) {
    LOG(ERROR) << "Null pattern passed to ExtendedMatch, ExtendedMatchAsync, "
                  "or MatchStat";
    return nullptr;
  }
  CHECK(canonical_pattern != nullptr) << "pattern";
  *canonical_pattern = File::CanonicalizeFileName(pattern);
  return FindFactoryOrNull(*canonical_pattern);
}

absl::Status UnknownFileFactoryError(absl::string_view path) {
  return absl::UnknownError(
      absl::StrCat(path, " does not map to a valid FileFactory"));
}

bool StatWithOpInternal(const char* path, FileStat* stat, Operation* op,
                        const Options& options) {
  if (stat != nullptr) stat->Clear();
  std::string canonical;
  FileFactory* factory = StatPrepare(path, &canonical);
  if (factory == nullptr) {
    SetOpStatus(UnknownFileFactoryError(canonical), op);
    return false;
  }
  if (op != nullptr) return factory->StatWithOp(canonical.c_str(), stat, op);
  return factory->Stat(canonical, stat, options).ok();
}

const Options& StatModeOptions() {
  static const Options* const options =
      new Options(StatMask(tech::file::STAT_MODE));
  return *options;
}

bool RunForEachName(
    const std::vector<std::string>& names, std::vector<bool>* results,
    Operation* op,
    absl::FunctionRef<bool(const std::string&, size_t, Operation*)> work) {
  Operation local;
  if (op != nullptr) local.CopyFrom(*op);
  if (results != nullptr) results->clear();
  bool all = true;
  for (size_t i = 0; i < names.size(); ++i) {
    local.ClearError();
    const bool ok = work(names[i], i, &local);
    if (op != nullptr && op->status().ok() && !local.status().ok()) {
      op->CopyFrom(local);
    }
    if (results != nullptr) results->push_back(ok);
    all = all && ok;
  }
  return all;
}

bool RunForEachName(const std::vector<std::string>& names,
                    std::vector<bool>* results,
                    absl::FunctionRef<bool(const std::string&)> work) {
  if (results != nullptr) results->clear();
  bool all = true;
  for (const std::string& name : names) {
    const bool ok = work(name);
    if (results != nullptr) results->push_back(ok);
    all = all && ok;
  }
  return all;
}

}  // namespace internal

void LogUnsupportedFile(absl::string_view name) {
  LOG(ERROR) << "File '" << name
             << "' is unsupported.  Either InitQuillon() has not yet been "
                "called (or we are in the midst of it and your module "
                "initializer is not correctly sequenced), or that filename "
                "requires libraries not linked into this binary.";
}

}  // namespace file

using file::internal::RunForEachName;

std::string File::CanonicalizeFileName(absl::string_view name) {
  // 1. The host prefix.
  constexpr absl::string_view kLocalhost = "localhost:";
  if (name.size() >= kLocalhost.size() &&
      name.substr(0, kLocalhost.size()) == kLocalhost) {
    name.remove_prefix(kLocalhost.size());
  } else {
    const std::string& host = file::internal::LocalHostName();
    if (!host.empty()) {
      if (name.size() > host.size() && name.substr(0, host.size()) == host &&
          name[host.size()] == ':') {
        name.remove_prefix(host.size() + 1);
      }
    } else if (!name.empty() && name[0] == ':') {
      name.remove_prefix(1);
    }
  }

  // 2. "/remote/<this host>" names a local path.
  if (name.size() >= 2) {
    size_t start = 0;
    while (start + 1 < name.size() && name[start + 1] == '/') ++start;
    constexpr absl::string_view kRemote = "/remote/";
    if (name.substr(start, kRemote.size()) == kRemote) {
      size_t host_start = start + kRemote.size();
      while (host_start < name.size() && name[host_start] == '/') ++host_start;
      const std::string& host = file::internal::LocalHostName();
      const absl::string_view rest = name.substr(host_start);
      if (rest.substr(0, host.size()) == host &&
          (rest.size() == host.size() || rest[host.size()] == '/')) {
        name = rest.substr(host.size());
      }
    }
  }

  // 3. Runs of '/' and "./" after a '/' fold into one '/'.
  size_t first = absl::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '/' && i + 1 < name.size() &&
        (name[i + 1] == '/' ||
         (name[i + 1] == '.' && i + 2 < name.size() && name[i + 2] == '/'))) {
      first = i;
      break;
    }
  }
  if (first == absl::string_view::npos) return std::string(name);
  std::string out(name.substr(0, first));
  size_t i = first;
  while (i < name.size()) {
    if (name[i] != '/') {
      out.push_back(name[i++]);
      continue;
    }
    out.push_back('/');
    ++i;
    for (;;) {
      if (i < name.size() && name[i] == '/') {
        ++i;
      } else if (i + 1 < name.size() && name[i] == '.' && name[i + 1] == '/') {
        i += 2;
      } else {
        break;
      }
    }
  }
  return out;
}

namespace {

// Finds the factory of the canonical path; a failure goes to `op` (logged
// without one) unless `quiet`.
FileFactory* FactoryOrReport(const std::string& canonical, file::Operation* op,
                             bool quiet = false) {
  FileFactory* factory = nullptr;
  const absl::Status status =
      FileFactory::Find(canonical, &factory, file::Defaults());
  if (!status.ok()) {
    if (!quiet) file::SetOpStatus(status, op);
    return nullptr;
  }
  return factory;
}

}  // namespace

bool File::StatWithOp(const char* path, FileStat* stat, file::Operation* op) {
  return file::internal::StatWithOpInternal(path, stat, op, file::Defaults());
}

bool File::StatAsync(const char* path, FileStat* stat, AsyncIO* done) {
  if (stat != nullptr) stat->Clear();
  std::string canonical;
  FileFactory* factory = file::internal::StatPrepare(path, &canonical);
  if (factory == nullptr) return false;
  return factory->StatAsync(canonical.c_str(), stat, done);
}

bool File::ExistsWithOp(const char* path, file::Operation* op) {
  FileFactory* factory = nullptr;
  const absl::Status status = FileFactory::Find(path, &factory, file::Defaults());
  if (!status.ok()) {
    file::SetOpStatus(status, op);
    return false;
  }
  return factory->ExistsWithOp(CanonicalizeFileName(path).c_str(), op);
}

bool File::Statfs(const char* path, int64_t* total, int64_t* used,
                  int64_t* available) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, nullptr, /*quiet=*/true);
  return factory != nullptr &&
         factory->Statfs(canonical.c_str(), total, used, available);
}

bool File::DeleteDirWithOp(const char* path, file::Operation* op) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, op);
  return factory != nullptr && factory->DeleteDirWithOp(canonical, op);
}

void File::DeleteRecursively(const char* path, int* dirs_not_deleted,
                             int* files_not_deleted) {
  DeleteRecursivelyWithOp(path, dirs_not_deleted, files_not_deleted, nullptr);
}

void File::DeleteRecursivelyWithOp(const char* path, int* dirs_not_deleted,
                                   int* files_not_deleted,
                                   file::Operation* op) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, op);
  if (factory == nullptr) {
    // Nothing was deleted: counted as a missing path is.
    if (dirs_not_deleted != nullptr) *dirs_not_deleted = 0;
    if (files_not_deleted != nullptr) *files_not_deleted = 1;
    return;
  }
  factory->DeleteRecursivelyWithOp(canonical, dirs_not_deleted,
                                   files_not_deleted, op);
}

bool File::SnapshotWithOptions(const char* source, const char* destination,
                               const tech::file::SnapshotOptions& options,
                               file::Operation* op) {
  const std::string canonical_source = CanonicalizeFileName(source);
  const std::string canonical_destination = CanonicalizeFileName(destination);
  FileFactory* factory = FactoryOrReport(canonical_source, op);
  return factory != nullptr &&
         factory->SnapshotWithOptions(canonical_source.c_str(),
                                      canonical_destination.c_str(), options,
                                      op);
}

bool File::SnapshotWithOp(const char* source, const char* destination,
                          unsigned short directory_mode,
                          unsigned short file_mode, file::Operation* op) {
  tech::file::SnapshotOptions options;
  options.set_directory_mode(directory_mode);
  options.set_file_mode(file_mode);
  return SnapshotWithOptions(source, destination, options, op);
}

bool File::Snapshot(const char* source, const char* destination,
                    unsigned short directory_mode, unsigned short file_mode) {
  return SnapshotWithOp(source, destination, directory_mode, file_mode,
                        nullptr);
}

bool File::SnapshotFileWithOp(const char* source, const char* destination,
                              unsigned short file_mode, file::Operation* op) {
  FileStat stat;
  if (!file::Stat(source, &stat, file::internal::StatModeOptions()).ok() ||
      stat.IsDirectory()) {
    return false;
  }
  return SnapshotWithOp(source, destination, 146, file_mode, op);
}

bool File::SnapshotFile(const char* source, const char* destination,
                        unsigned short file_mode) {
  return SnapshotFileWithOp(source, destination, file_mode, nullptr);
}

bool File::SetOwner(const char* path, const char* owner) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, nullptr, /*quiet=*/true);
  return factory != nullptr && factory->SetOwner(canonical.c_str(), owner);
}

bool File::SetAttributesWithOp(const char* path, Attr_t attributes,
                               file::Operation* op) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, op);
  return factory != nullptr &&
         factory->SetAttributesWithOp(canonical.c_str(), attributes, op);
}

bool File::SetAttributes(const char* path, Attr_t attributes) {
  file::Operation local;
  return SetAttributesWithOp(path, attributes, &local);
}

bool File::SetModeWithOp(const char* path, unsigned short mode,
                         file::Operation* op) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, op);
  return factory != nullptr &&
         factory->SetModeWithOp(canonical.c_str(), mode, op);
}

bool File::SetMode(const char* path, unsigned short mode) {
  file::Operation local;
  return SetModeWithOp(path, mode, &local);
}

bool File::SetMtime(const char* path, time_t mtime) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, nullptr, /*quiet=*/true);
  return factory != nullptr && factory->SetMtime(canonical.c_str(), mtime);
}

bool File::SetGroupWithOp(const char* path, const char* group,
                          file::Operation* op) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, op);
  return factory != nullptr &&
         factory->SetGroupWithOp(canonical.c_str(), group, op);
}

bool File::SetGroup(const char* path, const char* group) {
  file::Operation local;
  return SetGroupWithOp(path, group, &local);
}

bool File::SetStatWithOp(const char* path, const file::SetStatOptions& options,
                         file::Operation* op) {
  const std::string canonical = CanonicalizeFileName(path);
  FileFactory* factory = FactoryOrReport(canonical, op);
  return factory != nullptr && factory->SetStatWithOp(canonical, options, op);
}

// ---------------------------------------------------------------------------
// Matching.

bool File::Match(const char* pattern, std::vector<std::string>* results) {
  return ExtendedMatchWithOp(pattern, results, 0, nullptr);
}

bool File::ExtendedMatch(const char* pattern,
                         std::vector<std::string>* results,
                         file::MatchType type) {
  return ExtendedMatchWithOp(pattern, results, type, nullptr);
}

bool File::MatchWithOp(const char* pattern, std::vector<std::string>* results,
                       file::Operation* op) {
  return ExtendedMatchWithOp(pattern, results, 0, op);
}

namespace {

// The factory of a pattern; an unserved pattern is logged and reported.
FileFactory* MatchFactoryOrReport(const char* pattern, std::string* canonical,
                                  file::Operation* op) {
  FileFactory* factory =
      file::internal::ExtendedMatchPrepare(pattern, canonical);
  if (factory == nullptr) {
    file::LogUnsupportedFile(*canonical);
    file::SetOpStatus(file::internal::UnknownFileFactoryError(*canonical), op);
  }
  return factory;
}

}  // namespace

bool File::ExtendedMatchWithOp(const char* pattern,
                               std::vector<std::string>* results,
                               file::MatchType type, file::Operation* op) {
  std::string canonical;
  FileFactory* factory = MatchFactoryOrReport(pattern, &canonical, op);
  if (factory == nullptr) return false;
  return factory->MatchWithOp(canonical.c_str(), results, type, op);
}

bool File::MatchStatWithOp(const char* pattern,
                           std::vector<std::string>* names,
                           std::vector<FileStat>* stats, file::MatchType type,
                           tech::file::StatMask mask, file::Operation* op) {
  std::string canonical;
  FileFactory* factory = MatchFactoryOrReport(pattern, &canonical, op);
  if (factory == nullptr) return false;
  return factory->MatchStatWithOp(canonical, names, stats, type, mask, op);
}

bool File::MatchAsync(const char* pattern, std::vector<std::string>* results,
                      AsyncIO* done) {
  std::string canonical;
  FileFactory* factory =
      file::internal::ExtendedMatchPrepare(pattern, &canonical);
  if (factory == nullptr) {
    file::LogUnsupportedFile(canonical);
    return false;
  }
  return factory->MatchAsync(canonical.c_str(), results, 0, done);
}

bool File::DeleteMatchingFiles(const char* pattern) {
  std::vector<std::pair<std::string, FileStat>> matches;
  file::MatchAndStat(pattern, &matches, file::Defaults()).IgnoreError();
  std::vector<absl::string_view> files;
  for (const auto& [name, stat] : matches) {
    if (!stat.IsDirectory()) files.push_back(name);
  }
  return files.empty() ||
         file::bulk::Delete(files, nullptr, file::Defaults()).ok();
}

bool File::DeleteMatchingFilesWithOp(const char* pattern,
                                     file::Operation* op) {
  std::vector<std::string> matches;
  if (!ExtendedMatchWithOp(pattern, &matches, 0, op)) return false;
  return matches.empty() || BulkDeleteWithOp(matches, nullptr, op);
}

// ---------------------------------------------------------------------------
// List operations.

bool File::BulkDeleteWithOp(const std::vector<std::string>& names,
                            std::vector<bool>* results, file::Operation* op) {
  if (results != nullptr) results->assign(names.size(), false);
  if (names.empty()) return true;

  // Partitions by factory (null for unserved names), in order of first
  // appearance, each with its names' positions.
  struct Partition {
    FileFactory* factory;
    std::vector<std::string> names;
    std::vector<size_t> indices;
  };
  std::vector<Partition> partitions;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string canonical = CanonicalizeFileName(names[i]);
    FileFactory* factory = FindFactoryOrNull(canonical);
    Partition* partition = nullptr;
    for (Partition& p : partitions) {
      if (p.factory == factory) partition = &p;
    }
    if (partition == nullptr) {
      partitions.push_back({factory, {}, {}});
      partition = &partitions.back();
    }
    partition->names.push_back(std::move(canonical));
    partition->indices.push_back(i);
  }

  file::Operation local;
  if (op != nullptr) local.CopyFrom(*op);
  local.ClearError();
  bool all = true;
  for (const Partition& partition : partitions) {
    local.ClearError();
    bool ok;
    if (partition.factory != nullptr) {
      std::vector<bool> part_results;
      ok = partition.factory->BulkDeleteWithOp(
          partition.names, results != nullptr ? &part_results : nullptr,
          &local);
      for (size_t j = 0; j < part_results.size() && j < partition.indices.size();
           ++j) {
        (*results)[partition.indices[j]] = part_results[j];
      }
    } else {
      file::LogUnsupportedFile(partition.names.front());
      const std::string message =
          absl::StrCat("BulkDeleteWithOp ignored ", partition.names.size(),
                       " unsupported files.");
      LOG(ERROR) << message;
      local.set_status(absl::InvalidArgumentError(message));
      ok = false;
    }
    if (op != nullptr && op->status().ok() && !local.status().ok()) {
      op->CopyFrom(local);
    }
    all = all && ok;
  }
  return all;
}

namespace {

// Canonicalises the names into `canonical`; returns the one factory that
// serves all of them, or null.
FileFactory* SingleFactory(const std::vector<std::string>& names,
                           std::vector<std::string>* canonical) {
  canonical->clear();
  for (const std::string& name : names) {
    canonical->push_back(File::CanonicalizeFileName(name));
  }
  FileFactory* single = nullptr;
  for (const std::string& name : *canonical) {
    FileFactory* factory = FindFactoryOrNull(name);
    if (factory == nullptr || (single != nullptr && factory != single)) {
      return nullptr;
    }
    single = factory;
  }
  return single;
}

// One-factory forwarding: the whole canonical list goes to the factory that
// serves every name (`whole`); otherwise a warning naming `operation` and
// `serial` over the canonical names.
bool ForwardToOneFactory(
    const std::vector<std::string>& names, absl::string_view operation,
    absl::FunctionRef<bool(FileFactory*, const std::vector<std::string>&)>
        whole,
    absl::FunctionRef<bool(const std::vector<std::string>&)> serial) {
  if (names.empty()) return true;
  std::vector<std::string> canonical;
  if (FileFactory* factory = SingleFactory(names, &canonical)) {
    return whole(factory, canonical);
  }
  LOG(WARNING) << operation
               << "falls back to slow serial operations for files from "
                  "different factories.";
  return serial(canonical);
}

using Names = std::vector<std::string>;

}  // namespace

bool File::BulkDeleteDir(const Names& names, std::vector<bool>* results) {
  return ForwardToOneFactory(
      names, "File::BulkDeleteDir ",
      [&](FileFactory* factory, const Names& canonical) {
        return factory->BulkDeleteDir(canonical, results);
      },
      [&](const Names& canonical) {
        return RunForEachName(canonical, results, [](const std::string& name) {
          return file::Delete(name, file::Defaults()).ok();
        });
      });
}

bool File::BulkDeleteDirWithOp(const Names& names, std::vector<bool>* results,
                               file::Operation* op) {
  return ForwardToOneFactory(
      names, "File::BulkDeleteDir ",
      [&](FileFactory* factory, const Names& canonical) {
        return factory->BulkDeleteDirWithOp(canonical, results, op);
      },
      [&](const Names& canonical) {
        return RunForEachName(
            canonical, results, op,
            [](const std::string& name, size_t, file::Operation* local) {
              return DeleteDirWithOp(name.c_str(), local);
            });
      });
}

bool File::BulkSetAttributes(const Names& names, Attr_t attributes,
                             std::vector<bool>* results) {
  file::Operation local;
  return BulkSetAttributesWithOp(names, attributes, results, &local);
}

bool File::BulkSetAttributesWithOp(const Names& names, Attr_t attributes,
                                   std::vector<bool>* results,
                                   file::Operation* op) {
  return ForwardToOneFactory(
      names, "File::BulkSetAttributesWithOp ",
      [&](FileFactory* factory, const Names& canonical) {
        return factory->BulkSetAttributesWithOp(canonical, attributes, results,
                                                op);
      },
      [&](const Names& canonical) {
        return RunForEachName(
            canonical, results, op,
            [&](const std::string& name, size_t, file::Operation* local) {
              return SetAttributesWithOp(name.c_str(), attributes, local);
            });
      });
}

namespace {

// The list operations without an operation: the factory's list form, or
// the static single-path form per name.
template <typename Value>
bool ForwardValueToOneFactory(
    const Names& names, absl::string_view operation, Value value,
    std::vector<bool>* results,
    bool (FileFactory::*bulk)(const Names&, Value, std::vector<bool>*),
    bool (*single)(const char*, Value)) {
  return ForwardToOneFactory(
      names, operation,
      [&](FileFactory* factory, const Names& canonical) {
        return (factory->*bulk)(canonical, value, results);
      },
      [&](const Names& canonical) {
        return RunForEachName(canonical, results, [&](const std::string& name) {
          return single(name.c_str(), value);
        });
      });
}

}  // namespace

bool File::BulkSetMode(const Names& names, unsigned short mode,
                       std::vector<bool>* results) {
  return ForwardValueToOneFactory<unsigned short>(
      names, "File::BulkSetMode ", mode, results, &FileFactory::BulkSetMode,
      &File::SetMode);
}

bool File::BulkSetOwner(const Names& names, const char* owner,
                        std::vector<bool>* results) {
  return ForwardValueToOneFactory<const char*>(
      names, "File::BulkSetOwner ", owner, results, &FileFactory::BulkSetOwner,
      &File::SetOwner);
}

bool File::BulkSetGroup(const Names& names, const char* group,
                        std::vector<bool>* results) {
  return ForwardValueToOneFactory<const char*>(
      names, "File::BulkSetGroup ", group, results, &FileFactory::BulkSetGroup,
      &File::SetGroup);
}

bool File::BulkSetStatWithOp(const Names& names,
                             const file::SetStatOptions& options,
                             std::vector<bool>* results, file::Operation* op) {
  return ForwardToOneFactory(
      names, "File::BulkSetStat ",
      [&](FileFactory* factory, const Names& canonical) {
        return factory->BulkSetStatWithOp(canonical, options, results, op);
      },
      [&](const Names& canonical) {
        return RunForEachName(
            canonical, results, op,
            [&](const std::string& name, size_t, file::Operation* local) {
              return SetStatWithOp(name.c_str(), options, local);
            });
      });
}
