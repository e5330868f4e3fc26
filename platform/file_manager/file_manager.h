// File roots and file operations: Application Support, caches and a private
// temporary directory under one data root, with errors as error objects.
#ifndef PLATFORM_FILE_MANAGER_FILE_MANAGER_H_
#define PLATFORM_FILE_MANAGER_FILE_MANAGER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

ABSL_DECLARE_FLAG(std::string, data_root);
ABSL_DECLARE_FLAG(std::vector<std::string>, app_group_identifiers);

namespace platform {

// Domain and codes of the errors made here. Every error also carries the
// system's error number under kFileErrorNumberKey and the path under
// kFilePathKey.
inline constexpr char kFileManagerErrorDomain[] = "FileManagerErrorDomain";
inline constexpr char kFileErrorNumberKey[] = "ErrorNumber";
inline constexpr char kFilePathKey[] = "FilePath";
enum FileManagerErrorCode {
  kFileNoSuchFileError = 4,
  kFileReadUnknownError = 256,
  kFileReadNoPermissionError = 257,
  kFileWriteUnknownError = 512,
  kFileWriteNoPermissionError = 513,
  kFileWriteFileExistsError = 516,
  kFileWriteOutOfSpaceError = 640,
};

class FileManager {
 public:
  // --data_root, else $XDG_DATA_HOME/lingoweave, else
  // $HOME/.local/share/lingoweave.
  static std::string DataRoot();
  static std::string ApplicationSupportDirectory();
  static std::string CachesDirectory();
  // The shared container of an app group: "AppGroups/<identifier>" under
  // the data root, created on demand. Only the groups listed in
  // --app_group_identifiers are reachable; others, and identifiers that are
  // not a single path component, have none.
  static absl::optional<std::string> ContainerForSecurityApplicationGroup(
      const std::string& identifier);
  // Created on demand with mode 0700 (the mode is enforced on every call).
  // Empty when it cannot be created.
  static std::string TemporaryDirectory();

  // Whether `name` names one entry of a directory: not empty, ".", ".." and
  // without "/" or NUL.
  static bool IsSinglePathComponent(absl::string_view name);
  static bool FileExists(const std::string& path, bool* is_directory = nullptr);
  // Whether the path can be reached; the reason goes to `error`.
  static bool IsReachable(const std::string& path, ErrorPtr* error);
  // Removes a file or a whole directory tree.
  static bool RemoveItem(const std::string& path, ErrorPtr* error);
  static bool CreateDirectory(const std::string& path, bool intermediates,
                              ErrorPtr* error);
  // Entry names, sorted.
  static bool ContentsOfDirectory(const std::string& path,
                                  std::vector<std::string>* names,
                                  ErrorPtr* error);
  // Fails when `to` exists. Across file systems the item is copied, then the
  // source removed.
  static bool MoveItem(const std::string& from, const std::string& to,
                       ErrorPtr* error);
  static bool FileSize(const std::string& path, int64_t* size, ErrorPtr* error);
  // The whole file.
  static bool ReadFile(const std::string& path, std::string* contents,
                       ErrorPtr* error);
  // Writes a uniquely named temporary file in the target's directory and
  // renames it over `path`, so that readers see the old or the new bytes,
  // never a part.
  static bool WriteFileAtomically(const std::string& path,
                                  absl::string_view contents, ErrorPtr* error);
  // Free bytes of the file system holding `path`; the error's description is
  // the system's error text.
  static bool FreeSpace(const std::string& path, uint64_t* bytes,
                        ErrorPtr* error);
  static void SetFreeSpaceForTesting(absl::optional<uint64_t> bytes);

  // The excluded-from-backup mark of a directory: a cache-directory tag
  // file, which Linux backup programs skip.
  static bool IsExcludedFromBackup(const std::string& directory, bool* excluded,
                                   ErrorPtr* error);
  static bool SetExcludedFromBackup(const std::string& directory, bool excluded,
                                    ErrorPtr* error);
};

inline constexpr char kCacheDirectoryTagName[] = "CACHEDIR.TAG";
inline constexpr char kCacheDirectoryTagSignature[] =
    "Signature: 8a477f597d28d172789f06886806bc55";

}  // namespace platform

#endif  // PLATFORM_FILE_MANAGER_FILE_MANAGER_H_
