#include "file/base/filesystem.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "file/base/bulk.h"
#include "file/base/errorcode.h"
#include "file/base/file.h"
#include "file/base/file_properties.pb.h"
#include "file/base/filecloser.h"
#include "file/base/filefactory.h"
#include "file/base/filename.h"
#include "file/base/helpers.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/walk.h"
#include "file/path/path.h"
#include "proto2/bridge/message_set.pb.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/status.h"
#include "util/task/status_conversions.h"

namespace file {
namespace {

absl::Status NoFactoryForFile(absl::string_view path) {
  return absl::InvalidArgumentError(
      absl::StrCat("FileFactory not found for file: ", path));
}

absl::Status NoFactoryForPattern(absl::string_view pattern) {
  return absl::InvalidArgumentError(
      absl::StrCat("FileFactory not found for pattern: ", pattern));
}

// The options with the stat mask of the status queries set to `mask`.
Options WithStatMask(const Options& options, tech::file::StatMask mask) {
  Options masked = options;
  masked.mutable_stat()->set_stat_mask(mask);
  return masked;
}

bool IsFileTypeDirectory(const FileStat& stat) {
  return (stat.mode & 0xF000) == 0x4000;
}

// The root directory of a file system, judged by name alone.
bool IsRootDirectory(absl::string_view slashed_path) {
  return FileName(slashed_path).is_root_directory();
}

// One directory of a recursive creation; creates the missing ancestors
// first when the file system says one is missing.
absl::Status RecursivelyCreateDirStep(FileFactory* factory,
                                      absl::string_view path,
                                      const Options& options) {
  const auto try_create = [&]() {
    absl::Status status = factory->CreateDir(path, options);
    if (absl::IsAlreadyExists(status)) status = IsDirectory(path, options);
    return status;
  };
  absl::Status status = try_create();
  if (status.ok()) return status;
  proto2::bridge::MessageSet payloads = util::MakePayloadsSet(status);
  if (payloads.HasExtension(CreateDirRecursed::message_set_extension)) {
    payloads.ClearExtension(CreateDirRecursed::message_set_extension);
    return internal::RebuildWithPayloads(status, payloads);
  }
  if (!absl::IsNotFound(status) || path.empty()) return status;
  // The parent of a root is the root again: stop there instead of
  // recursing without end.
  const absl::string_view parent = Dirname(path);
  if (parent == path || IsRootDirectory(AddSlash(parent))) return status;
  const absl::Status parent_status =
      RecursivelyCreateDirStep(factory, parent, options);
  if (!parent_status.ok()) return parent_status;
  return try_create();
}

}  // namespace

absl::Status Exists(absl::string_view path, const Options& options) {
  FileStat stat;
  return Stat(path, &stat, WithStatMask(options, tech::file::STAT_NONE));
}

absl::Status GetSize(absl::string_view path, int64_t* size,
                     const Options& options) {
  *size = -1;
  FileStat stat;
  const absl::Status status = Stat(
      path, &stat,
      WithStatMask(options, static_cast<tech::file::StatMask>(
                                tech::file::STAT_LENGTH |
                                tech::file::STAT_FILE_TYPE)));
  if (!status.ok()) return status;
  if (IsFileTypeDirectory(stat)) {
    return absl::FailedPreconditionError(
        absl::StrCat(path, " is a directory."));
  }
  *size = stat.length;
  return absl::OkStatus();
}

absl::StatusOr<int64_t> GetSize(absl::string_view path,
                                const Options& options) {
  int64_t size = -1;
  absl::Status status = GetSize(path, &size, options);
  if (!status.ok()) return status;
  return size;
}

absl::Status Readable(absl::string_view path, const Options& options) {
  File* file = nullptr;
  const absl::Status status = Open(path, "r", &file, options);
  FileCloser closer(file);
  if (status.ok()) return status;
  // A failure in the file error space counts by its file code.
  if (CanonicalStatusToFileError(status) == NOT_FOUND) return status;
  return absl::FailedPreconditionError(
      absl::StrCat("File is not readable: ", status.message()));
}

absl::Status IsDirectory(absl::string_view path, const Options& options) {
  if (FileName(path).is_root_directory()) return absl::OkStatus();
  FileStat stat;
  const absl::Status status =
      Stat(path, &stat, WithStatMask(options, tech::file::STAT_FILE_TYPE));
  if (!status.ok()) return status;
  if (IsFileTypeDirectory(stat)) return absl::OkStatus();
  return absl::FailedPreconditionError(
      absl::StrCat(path, " exists, but is not a directory"));
}

absl::Status Rename(absl::string_view from, absl::string_view to,
                    const Options& options) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(from);
  if (factory == nullptr) return NoFactoryForFile(from);
  return factory->Rename(from, to, options);
}

absl::Status RecursivelyDelete(absl::string_view path, int* files_deleted,
                               int* directories_deleted,
                               const Options& options) {
  FileFactory* factory = nullptr;
  const absl::Status found = FileFactory::Find(path, &factory, options);
  if (!found.ok()) return found;
  return RecursivelyDeleteWithFactory(factory, path, directories_deleted,
                                      files_deleted, options);
}

absl::Status RecursivelyDelete(absl::string_view path,
                               const Options& options) {
  return RecursivelyDelete(path, nullptr, nullptr, options);
}

absl::Status DeleteMatching(absl::string_view pattern,
                            const Options& options) {
  std::vector<std::string> names;
  const absl::Status matched = Match(pattern, &names, options);
  if (!matched.ok()) return matched;
  return bulk::Delete(std::vector<absl::string_view>(names.begin(),
                                                     names.end()),
                      nullptr, options);
}

absl::Status CreateDir(absl::string_view path, const Options& options) {
  if (path.empty()) {
    return absl::AlreadyExistsError("Current directory . already exists");
  }
  const std::string cleaned = CleanPath(path);
  const std::string slashed = AddSlash(cleaned);
  std::shared_ptr<FileFactory> factory = FileFactory::Find(slashed);
  if (factory == nullptr) return NoFactoryForFile(path);
  if (cleaned == "." || IsRootDirectory(slashed)) {
    return absl::AlreadyExistsError(
        absl::StrCat("Path ", path, " is a file factory root directory"));
  }
  return factory->CreateDir(path, options);
}

absl::Status RecursivelyCreateDir(absl::string_view path,
                                  const Options& options) {
  if (path.empty()) return absl::OkStatus();
  const std::string cleaned = CleanPath(path);
  const std::string slashed = AddSlash(cleaned);
  std::shared_ptr<FileFactory> factory = FileFactory::Find(slashed);
  if (factory == nullptr) return NoFactoryForFile(cleaned);
  if (cleaned == "." || IsRootDirectory(slashed)) return absl::OkStatus();
  Options recursive = options;
  recursive.mutable_create_dir()->set_recursive(true);
  return RecursivelyCreateDirStep(factory.get(), cleaned, recursive);
}

absl::Status Match(absl::string_view pattern, std::vector<std::string>* names,
                   const Options& options) {
  const size_t before = names->size();
  const absl::Status status = ForEachMatch(
      pattern, WithStatMask(options, tech::file::STAT_NONE),
      std::function<void(absl::string_view, FileStat*, bool*)>(
          [names](absl::string_view name, FileStat*, bool*) {
            names->emplace_back(name);
          }));
  std::sort(names->begin() + before, names->end());
  return status;
}

absl::StatusOr<std::vector<std::string>> Match(absl::string_view pattern,
                                               const Options& options) {
  std::vector<std::string> names;
  absl::Status status = Match(pattern, &names, options);
  if (!status.ok()) return status;
  return names;
}

absl::Status FSStat(absl::string_view path, tech::file::FSStat* stat,
                    const Options& options) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(path);
  if (factory == nullptr) return NoFactoryForFile(path);
  return factory->FSStat(path, stat, options);
}

absl::StatusOr<tech::file::FSStat> FSStat(absl::string_view path,
                                          const Options& options) {
  tech::file::FSStat stat;
  absl::Status status = FSStat(path, &stat, options);
  if (!status.ok()) return status;
  return stat;
}

absl::Status Snapshot(absl::string_view source, absl::string_view destination,
                      const Options& options) {
  FileFactory* factory = nullptr;
  const absl::Status found =
      FileFactory::Find(CleanPath(source), &factory, Defaults());
  if (!found.ok()) return found;
  return factory->Snapshot(source, destination, options);
}

absl::Status SnapshotFile(absl::string_view source,
                          absl::string_view destination,
                          const Options& options) {
  if (IsDirectory(source, options).ok()) {
    return absl::FailedPreconditionError(
        absl::StrCat(source, " is a directory"));
  }
  return file::Snapshot(source, destination, options);
}

namespace legacy {

absl::Status Snapshot(absl::string_view source, absl::string_view destination,
                      const Options& options) {
  const std::string canonical_source = File::CanonicalizeFileName(source);
  const std::string canonical_destination =
      File::CanonicalizeFileName(destination);
  Operation op;
  OperationFromContextAndOptions(&op, options);
  FileFactory* factory = nullptr;
  const absl::Status found =
      FileFactory::Find(CleanPath(canonical_source), &factory, Defaults());
  if (!found.ok()) return found;
  if (factory->SnapshotWithOptions(canonical_source.c_str(),
                                   canonical_destination.c_str(),
                                   options.snapshot(), &op)) {
    return op.status();
  }
  if (!op.status().ok()) return op.status();
  return absl::UnknownError(
      absl::StrCat("Snapshot failed for ", source, " -> ", destination));
}

absl::Status SnapshotFile(absl::string_view source,
                          absl::string_view destination,
                          const Options& options) {
  if (IsDirectory(source, Defaults()).ok()) {
    return absl::FailedPreconditionError(
        absl::StrCat(source, " is a directory"));
  }
  return legacy::Snapshot(source, destination, options);
}

}  // namespace legacy

absl::Status Copy(absl::string_view from, absl::string_view to,
                  BandwidthLimit* limit, const Options& options) {
  const CopyOptions& copy = options.copy();

  Options source_options = options;
  if (copy.has_source_open_file()) {
    *source_options.mutable_open_file() = copy.source_open_file();
  } else {
    source_options.clear_open_file();
  }
  source_options.clear_copy();
  File* source = nullptr;
  absl::Status status = Open(from, "r", &source, source_options);
  if (!status.ok()) return status;

  Options destination_options = options;
  bool must_not_exist = destination_options.open_file().exclusive();
  if (!must_not_exist && !copy.overwrite() && !copy.append()) {
    must_not_exist = true;
    destination_options.mutable_open_file()->set_exclusive(true);
  }
  if (destination_options.open_file().has_stat()) {
    destination_options.mutable_open_file()->mutable_stat()->clear_immutable();
  }
  destination_options.clear_copy();
  if (copy.has_destination_slimseal()) {
    *destination_options.mutable_slimseal() = copy.destination_slimseal();
  } else {
    destination_options.clear_slimseal();
  }

  // The copyable extended attributes travel with the bytes; a source that
  // cannot tell them is copied without.
  Options attribute_options = source_options;
  attribute_options.mutable_stat()->add_extended_attribute_types(
      absl::StrCat(util::status_internal::kTypeUrlPrefix,
                   "tech.file.CopyableExtendedAttributes"));
  tech::file::StatProto source_stat;
  if (source->Stat(&source_stat, attribute_options).ok() &&
      source_stat.extended_attributes_size() > 0) {
    auto* attributes = destination_options.mutable_open_file()
                           ->mutable_stat()
                           ->mutable_extended_attributes();
    for (auto& attribute : *source_stat.mutable_extended_attributes()) {
      *attributes->Add() = std::move(attribute);
    }
  }

  if (must_not_exist) {
    const absl::Status exists = Exists(to, destination_options);
    if (!absl::IsNotFound(exists)) {
      source->Close(source_options).IgnoreError();
      if (!exists.ok()) return exists;
      return absl::AlreadyExistsError(
          absl::StrCat("destination file ", to, " already exists"));
    }
  }

  File* destination = nullptr;
  const char* mode = copy.append() && !copy.overwrite() ? "a" : "w";
  status = Open(to, mode, &destination, destination_options);
  if (!status.ok()) {
    source->Close(source_options).IgnoreError();
    return status;
  }

  bool copy_bytes = true;
  if (copy.append()) {
    int64_t position = 0;
    status = destination->Tell(&position, destination_options);
    if (status.ok() && position > 0) {
      status = source->Seek(position, source_options);
      if (absl::IsOutOfRange(status)) {
        // The destination is at least as long as the source.
        status = absl::OkStatus();
        copy_bytes = false;
      }
    }
    if (!status.ok()) copy_bytes = false;
  }
  if (copy_bytes) status = CopyBytesToEnd(source, destination, limit, options);

  source->Close(source_options).IgnoreError();
  if (options.open_file().stat().immutable()) {
    destination_options.mutable_close()->set_mutability(
        tech::file::CloseOptions::IMMUTABLE);
  }
  const absl::Status closed = destination->Close(destination_options);
  if (!closed.ok()) {
    status = status.ok()
                 ? closed
                 : util::Annotate(status,
                                  absl::StrCat("failed to close destination: ",
                                               util::StatusToString(closed)));
  }
  return status;
}

absl::Status Stat(absl::string_view path, tech::file::StatProto* stat,
                  const Options& options) {
  const std::string cleaned = CleanPath(path);
  std::shared_ptr<FileFactory> factory = FileFactory::Find(cleaned);
  if (factory == nullptr) return NoFactoryForFile(cleaned);
  return factory->Stat(path, stat, options);
}

absl::StatusOr<tech::file::StatProto> Stat(absl::string_view path,
                                           const Options& options) {
  tech::file::StatProto stat;
  absl::Status status = Stat(path, &stat, options);
  if (!status.ok()) return status;
  return stat;
}

absl::Status Stat(absl::string_view path, FileStat* stat,
                  const Options& options) {
  const std::string cleaned = CleanPath(path);
  std::shared_ptr<FileFactory> factory = FileFactory::Find(cleaned);
  if (factory == nullptr) return NoFactoryForFile(cleaned);
  return factory->Stat(path, stat, options);
}

absl::Status SetStat(absl::string_view path, tech::file::StatMask mask,
                     const tech::file::StatProto& stat,
                     const Options& options) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(path);
  if (factory == nullptr) return NoFactoryForFile(path);
  return factory->SetStat(path, mask, stat, options);
}

absl::Status Delete(absl::string_view path, const Options& options) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(path);
  if (factory == nullptr) return NoFactoryForFile(path);
  return factory->Delete(path, options);
}

absl::Status ForEachMatch(
    absl::string_view pattern, const Options& options,
    std::function<void(absl::string_view, FileStat*, bool*)> callback) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(pattern);
  if (factory == nullptr) return NoFactoryForPattern(pattern);
  return factory->Match(pattern, FileStatMatchCallback(callback), options);
}

absl::Status ForEachMatch(
    absl::string_view pattern, const Options& options,
    const std::function<void(absl::string_view,
                             const absl::StatusOr<tech::file::StatProto>&,
                             bool*)>& callback) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(pattern);
  if (factory == nullptr) return NoFactoryForPattern(pattern);
  return factory->Match(pattern, callback, options);
}

absl::Status MatchAndStat(absl::string_view pattern,
                          std::vector<std::pair<std::string, FileStat>>* matches,
                          const Options& options) {
  const size_t before = matches->size();
  const absl::Status status = ForEachMatch(
      pattern, options,
      std::function<void(absl::string_view, FileStat*, bool*)>(
          [matches](absl::string_view name, FileStat* stat, bool*) {
            matches->emplace_back(std::string(name),
                                  stat != nullptr ? *stat : FileStat());
          }));
  std::sort(matches->begin() + before, matches->end(),
            [](const std::pair<std::string, FileStat>& a,
               const std::pair<std::string, FileStat>& b) {
              return a.first < b.first;
            });
  return status;
}

}  // namespace file
