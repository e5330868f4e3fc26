#include "examples/translate/package_install.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/log/log_entry.h"
#include "absl/log/log_sink.h"
#include "absl/log/log_sink_registry.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/translate/package_check.h"
#include "re2/re2.h"
#include "service_messages/dict_spec.pb.h"
#include "translating/native_app/dictionary/mergeddict.h"

namespace lingoweave::examples {
namespace {

namespace fs = std::filesystem;
using ::translating::native_app::mergeddict::ExtractDictionaryZipFile;
using ::translating::native_app::mergeddict::ExtractedDictionaryInfo;

constexpr char kNoPackage[] =
    "the archive holds no package directory dict.<l1>_<l2>_<variant>/ with "
    "merged_dict_<l1>_<l2>_<variant>_both.bin";

absl::Status Refused(absl::string_view why) {
  return absl::FailedPreconditionError(why);
}

// "cannot write to PATH (permission denied)" from an errno value.
absl::Status CannotDo(absl::string_view what, const std::string& path,
                      int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty()) reason[0] = absl::ascii_tolower(reason[0]);
  return Refused(absl::StrCat(what, " ", path, " (", reason, ")"));
}

absl::Status CannotWrite(const std::string& path, int error) {
  return CannotDo("cannot write to", path, error);
}

struct ArchiveEntry {
  std::string name;
  uint64_t size;
  bool directory;
};

struct ArchivedPackage {
  std::string directory;  // "dict.de_en_25"
  std::string lang1, lang2, variant;
  std::vector<ArchiveEntry> entries;
  uint64_t total_size = 0;
};

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

// Whether unpacking the name could leave the directory it is unpacked in,
// or name something other than a plain relative path.
bool UnsafeName(absl::string_view name) {
  if (name.empty() || name.front() == '/' || absl::StrContains(name, '\\') ||
      name.find('\0') != absl::string_view::npos) {
    return true;
  }
  absl::string_view path = name;
  if (absl::EndsWith(path, "/")) path.remove_suffix(1);
  for (absl::string_view part : absl::StrSplit(path, '/')) {
    if (part.empty() || part == "." || part == "..") return true;
  }
  return false;
}

// Reads the archive's directory and every entry's bytes (which checks each
// entry's CRC-32), and finds the one package directory it must hold.
absl::StatusOr<ArchivedPackage> ReadArchive(const std::string& zip) {
  std::unique_ptr<void, ZipCloser> archive(unzOpen64(zip.c_str()));
  if (archive == nullptr) {
    // minizip does not open an archive of no entries: only its end record.
    char end[4] = {};
    FILE* file = std::fopen(zip.c_str(), "rb");
    const bool empty = file != nullptr && std::fread(end, 1, 4, file) == 4 &&
                       std::memcmp(end, "PK\x05\x06", 4) == 0;
    if (file != nullptr) std::fclose(file);
    return Refused(empty ? kNoPackage : "not a zip archive");
  }
  ArchivedPackage package;
  static const LazyRE2 kPackageDirectory = {R"(dict\.([^_/]+)_([^_/]+)_([^_/]+))"};
  std::vector<char> buffer(1 << 16);
  for (int next = unzGoToFirstFile(archive.get()); next != UNZ_END_OF_LIST_OF_FILE;
       next = unzGoToNextFile(archive.get())) {
    if (next != UNZ_OK) return Refused("the archive's directory is damaged");
    unz_file_info64 info;
    char name_buffer[1024];
    if (unzGetCurrentFileInfo64(archive.get(), &info, name_buffer,
                                sizeof(name_buffer), nullptr, 0, nullptr,
                                0) != UNZ_OK ||
        info.size_filename >= sizeof(name_buffer)) {
      return Refused("the archive's directory is damaged");
    }
    const std::string name(name_buffer, info.size_filename);
    if (UnsafeName(name)) {
      return Refused(absl::StrCat("unsafe entry name '", name, "'"));
    }
    // Unix archivers keep the file type in the high half of the external
    // attributes.
    const mode_t mode = static_cast<mode_t>(info.external_fa >> 16);
    if ((info.version >> 8) == 3 && S_ISLNK(mode)) {
      return Refused(absl::StrCat("unsafe entry name '", name,
                                  "' (a symbolic link)"));
    }
    if (info.flag & 1) {
      return Refused(absl::StrCat("entry '", name, "' is encrypted"));
    }
    const std::string top = name.substr(0, name.find('/'));
    if (package.directory.empty()) {
      if (!RE2::FullMatch(top, *kPackageDirectory, &package.lang1,
                          &package.lang2, &package.variant) ||
          top == name) {
        return Refused(absl::StrCat(
            "entry '", name,
            "' is not inside a package directory dict.<l1>_<l2>_<variant>/"));
      }
      package.directory = top;
    } else if (top != package.directory || top == name) {
      return Refused(absl::StrCat("entry '", name,
                                  "' is outside the package directory ",
                                  package.directory, "/"));
    }
    const bool directory = absl::EndsWith(name, "/");
    if (!directory) {
      if (unzOpenCurrentFile(archive.get()) != UNZ_OK) {
        return Refused(absl::StrCat("entry '", name, "' cannot be read"));
      }
      int count;
      while ((count = unzReadCurrentFile(archive.get(), buffer.data(),
                                         buffer.size())) > 0) {
      }
      if (unzCloseCurrentFile(archive.get()) != UNZ_OK || count < 0) {
        return Refused(absl::StrCat("entry '", name,
                                    "' is damaged (its data or CRC-32 is "
                                    "wrong)"));
      }
    }
    package.entries.push_back({name, info.uncompressed_size, directory});
    package.total_size += info.uncompressed_size;
  }
  const std::string both = absl::StrCat(package.directory, "/merged_dict_",
                                        package.lang1, "_", package.lang2, "_",
                                        package.variant, "_both.bin");
  bool has_both = false;
  for (const ArchiveEntry& entry : package.entries) {
    has_both |= entry.name == both;
  }
  if (!has_both) return Refused(kNoPackage);
  if (!(package.lang1 < package.lang2)) {
    return Refused(absl::StrCat("the package directory ", package.directory,
                                " must name its languages in byte order"));
  }
  return package;
}

// Keeps the engine's error lines while it lives.
class EngineErrors : public absl::LogSink {
 public:
  EngineErrors() { absl::AddLogSink(this); }
  ~EngineErrors() override { absl::RemoveLogSink(this); }
  void Send(const absl::LogEntry& entry) override {
    if (entry.log_severity() >= absl::LogSeverity::kError && text_.empty()) {
      text_ = std::string(entry.text_message());
    }
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Checks what was unpacked into `staged` (the package directory in the
// staging directory) against the archive, then loads both directions.
absl::Status CheckStaged(const ArchivedPackage& package,
                         const std::string& staging) {
  for (const ArchiveEntry& entry : package.entries) {
    if (entry.directory) continue;
    const std::string path = absl::StrCat(staging, "/", entry.name);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != entry.size) {
      return Refused(absl::StrCat("entry '", entry.name,
                                  "' was not unpacked whole"));
    }
  }
  const std::string prefix =
      absl::StrCat("merged_dict_", package.lang1, "_", package.lang2, "_",
                   package.variant, "_");
  for (const std::string& suffix :
       {std::string("both.bin"), absl::StrCat("from_", package.lang1, ".bin"),
        absl::StrCat("from_", package.lang2, ".bin"),
        std::string("update.bin")}) {
    const std::string name =
        absl::StrCat(package.directory, "/", prefix, suffix);
    bool present = false;
    for (const ArchiveEntry& entry : package.entries) present |= entry.name == name;
    if (!present) {
      return Refused(absl::StrCat("package file ", name, " is missing"));
    }
  }
  for (const auto& [from, to] : {std::pair(package.lang1, package.lang2),
                                 std::pair(package.lang2, package.lang1)}) {
    translating::offline::service::DictSpec spec;
    spec.set_source_language(from);
    spec.set_target_language(to);
    spec.set_variant(package.variant);
    spec.set_dictionary_path(absl::StrCat(staging, "/", package.directory));
    if (absl::Status loaded = CheckPackageDirection(spec); !loaded.ok()) {
      // Name the files as the archive does, not by their staging path.
      return Refused(absl::StrReplaceAll(loaded.message(),
                                         {{staging + "/", ""}}));
    }
  }
  return absl::OkStatus();
}

// 0 or the errno value of exchanging the two directories in one step.
int Exchange(const std::string& from, const std::string& to,
             const InstallHooks& hooks) {
  if (hooks.exchange) return hooks.exchange(from, to);
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                   RENAME_EXCHANGE) == 0
             ? 0
             : errno;
}

// Where the package goes: the directory `place` names in the root, or,
// where that is a symbolic link, the package directory it leads to (which
// is replaced in its own directory, the link staying as it is).
struct InstallPlace {
  std::string directory;  // replaced or made
  bool linked = false;
};

// The place of the package `name` at `target` in the root. A link must
// lead to a directory of the package's own name: a link to anything else
// ("/home/me", a file, nothing) is refused, never replaced.
absl::StatusOr<InstallPlace> PlaceOf(const std::string& target,
                                     const std::string& name) {
  struct stat st;
  if (lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return InstallPlace{target, false};
    return CannotDo("cannot read", target, errno);
  }
  if (S_ISDIR(st.st_mode)) return InstallPlace{target, false};
  if (!S_ISLNK(st.st_mode)) {
    return Refused(absl::StrCat(target, " exists and is not a directory"));
  }
  char* resolved = realpath(target.c_str(), nullptr);
  if (resolved == nullptr) {
    return Refused(absl::StrCat(target, " is a symbolic link that leads to no "
                                        "directory (",
                                std::strerror(errno), ")"));
  }
  const std::string directory = resolved;
  free(resolved);
  if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      fs::path(directory).filename() != name) {
    return Refused(absl::StrCat(target, " is a symbolic link to ", directory,
                                ", which is no package directory ", name));
  }
  return InstallPlace{directory, true};
}

// Whether `path` lies inside `directory` (both resolved).
bool LiesInside(const std::string& path, const std::string& directory) {
  return absl::StartsWith(path, absl::StrCat(directory, "/"));
}

// Puts `staged` in place at `target`. A package there is exchanged with it
// in one step, so that the root always holds one of them, and goes with
// the staging directory; where the file system cannot exchange, it is
// renamed to `aside` first and removed once the new one is in place, which
// only a package in the root may be: start-up looks for asides there.
absl::Status SwapIn(const std::string& staged, const InstallPlace& place,
                    const std::string& aside, const InstallHooks& hooks) {
  const std::string& target = place.directory;
  struct stat st;
  const bool replacing = lstat(target.c_str(), &st) == 0;
  if (replacing && !S_ISDIR(st.st_mode)) {
    return Refused(absl::StrCat(target, " exists and is not a directory"));
  }
  if (replacing) {
    const int exchanged = Exchange(staged, target, hooks);
    if (exchanged == 0) return absl::OkStatus();
    if (exchanged != EINVAL && exchanged != ENOSYS) {
      return CannotWrite(target, exchanged);
    }
    if (place.linked) {
      return Refused(absl::StrCat("cannot replace ", target,
                                  " in one step on its file system"));
    }
  }
  if (replacing && rename(target.c_str(), aside.c_str()) != 0) {
    return CannotWrite(target, errno);
  }
  absl::Status between = hooks.between_renames ? hooks.between_renames()
                                               : absl::OkStatus();
  if (between.ok() && rename(staged.c_str(), target.c_str()) != 0) {
    between = CannotWrite(target, errno);
  }
  if (!between.ok()) {
    if (replacing) rename(aside.c_str(), target.c_str());
    return between;
  }
  if (replacing) {
    std::error_code ignored;
    fs::remove_all(aside, ignored);
  }
  return absl::OkStatus();
}

// The aside name of an install's staging directory: its name and ".old".
constexpr char kAsideSuffix[] = ".old";

// The package directory name that the files of the directory belong to
// ("dict.de_en_25" for merged_dict_de_en_25_both.bin), or empty when it
// holds no such file or more than one.
std::string PackageNameOfFiles(const std::string& directory) {
  static const LazyRE2 kBothFile = {
      R"(merged_dict_([^_/]+)_([^_/]+)_([^_/]+)_both\.bin)"};
  std::string name;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    std::string lang1, lang2, variant;
    if (!RE2::FullMatch(it->path().filename().string(), *kBothFile, &lang1,
                        &lang2, &variant)) {
      continue;
    }
    if (!name.empty()) return "";
    name = absl::StrCat("dict.", lang1, "_", lang2, "_", variant);
  }
  return error ? "" : name;
}

}  // namespace

absl::Status RestoreSetAsidePackages(const std::string& root) {
  static const LazyRE2 kAside = {R"(\.install-[A-Za-z0-9]{6}\.old)"};
  std::vector<std::string> asides;
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    if (RE2::FullMatch(it->path().filename().string(), *kAside) &&
        fs::is_directory(it->symlink_status(ignored))) {
      asides.push_back(it->path().string());
    }
  }
  if (error) return CannotDo("cannot read", root, error.value());
  for (const std::string& aside : asides) {
    const std::string package = PackageNameOfFiles(aside);
    if (package.empty()) continue;  // not a package: not ours to touch
    const std::string target = absl::StrCat(root, "/", package);
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) {
      if (errno != ENOENT || rename(aside.c_str(), target.c_str()) != 0) {
        return CannotWrite(target, errno);
      }
    } else if (S_ISDIR(st.st_mode)) {
      fs::remove_all(aside, error);
      if (error) return CannotWrite(aside, error.value());
    } else {
      continue;
    }
    // The staging directory of the same install holds nothing to keep.
    std::error_code ignored;
    fs::remove_all(aside.substr(0, aside.size() - strlen(kAsideSuffix)),
                   ignored);
  }
  return absl::OkStatus();
}

absl::StatusOr<std::string> InstallPackage(const std::string& zip,
                                           const std::string& root,
                                           const InstallHooks& hooks) {
  struct stat st;
  if (stat(root.c_str(), &st) != 0) {
    return Refused(absl::StrCat("the package root ", root, " does not exist"));
  }
  if (!S_ISDIR(st.st_mode)) {
    return Refused(absl::StrCat("the package root ", root,
                                " is not a directory"));
  }
  if (stat(zip.c_str(), &st) != 0) return Refused("no such file");
  if (!S_ISREG(st.st_mode)) return Refused("not a zip archive");
  auto package = ReadArchive(zip);
  if (!package.ok()) return package.status();
  const std::string target = absl::StrCat(root, "/", package->directory);
  const auto place = PlaceOf(target, package->directory);
  if (!place.ok()) return place.status();
  // The staging directory goes beside the package, on its file system.
  const std::string beside =
      place->linked ? fs::path(place->directory).parent_path().string() : root;
  // The archive would go with the package it replaces.
  if (char* archive = realpath(zip.c_str(), nullptr)) {
    const std::string resolved = archive;
    free(archive);
    char* directory = realpath(place->directory.c_str(), nullptr);
    const bool inside = directory != nullptr && LiesInside(resolved, directory);
    free(directory);
    if (inside) {
      return Refused(absl::StrCat("the archive lies inside the package "
                                  "directory it would replace, ",
                                  place->directory));
    }
  }

  struct statvfs space;
  if (statvfs(beside.c_str(), &space) == 0 &&
      static_cast<uint64_t>(space.f_bavail) * space.f_frsize <
          package->total_size) {
    return CannotWrite(beside, ENOSPC);
  }
  std::string staging = absl::StrCat(beside, "/.install-XXXXXX");
  if (mkdtemp(staging.data()) == nullptr) return CannotWrite(beside, errno);
  auto remove_staging = [&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };

  ExtractedDictionaryInfo info;
  EngineErrors errors;
  const int result = ExtractDictionaryZipFile(staging, zip, &info);
  if (result != 0) {
    remove_staging();
    return Refused(absl::StrCat("cannot unpack into ", beside, ": ",
                                errors.text().empty()
                                    ? absl::StrCat("result ", result)
                                    : errors.text()));
  }
  if (absl::Status checked = CheckStaged(*package, staging); !checked.ok()) {
    remove_staging();
    return checked;
  }
  const std::string aside = absl::StrCat(staging, kAsideSuffix);
  absl::Status swapped = SwapIn(absl::StrCat(staging, "/", package->directory),
                                *place, aside, hooks);
  remove_staging();
  if (!swapped.ok()) return swapped;
  return target;
}

}  // namespace lingoweave::examples
