// Where every file of the flat-file flag store lives. The shared root,
// "FQWFlagwell/flat_file" in the default directory, holds registration,
// uncommitted snapshots, sync metadata, cross tokens and the sync lock; the
// local root, "FQWFlagwell/flat_file_local" in the caches directory, holds
// this app's committed copies and log-source mapping. Every store file
// ends in ".pb"; names never carry it.
//
// Names that become path components (packages, accounts, files) must each
// be one entry: empty names, ".", ".." and names with "/" or NUL are
// refused with the file error and nothing is touched.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_URL_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_URL_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

namespace experiments {
namespace flagwell {
namespace ios {
class RegistrationData;
}  // namespace ios
}  // namespace flagwell
}  // namespace experiments

// Store directory names.
inline constexpr char kFQWRegistrationDirectory[] = "registration";
inline constexpr char kFQWCommittedDirectory[] = "committed";
inline constexpr char kFQWUncommittedDirectory[] = "uncommitted";
inline constexpr char kFQWCrossDirectory[] = "cross";
inline constexpr char kFQWGlobalDirectory[] = "global";
inline constexpr char kFQWLogSourcesDirectory[] = "log_sources";

class VANTRx_FQWURL {
 public:
  // Created if missing: code -9 without a default directory or container,
  // -10 when it cannot be made.
  static absl::optional<std::string> sharedDirectoryWithError(
      platform::ErrorPtr* error);
  static absl::optional<std::string> sharedSubDirectoryWithName(
      absl::string_view name, platform::ErrorPtr* error);
  static absl::optional<std::string> sharedSubDirectoryWithName(
      absl::string_view name, absl::string_view fileName,
      platform::ErrorPtr* error);
  // Not created here.
  static absl::optional<std::string> localDirectoryWithError(
      platform::ErrorPtr* error);
  static absl::optional<std::string> localSubDirectory(
      absl::string_view name, platform::ErrorPtr* error);
  static absl::optional<std::string> localSubDirectory(
      absl::string_view name, absl::string_view fileName,
      platform::ErrorPtr* error);
  // uncommitted/<account id, or "logged_out" for the empty one>/<package>.pb;
  // the account directory is created.
  static absl::optional<std::string> uncommittedURLForPackage(
      absl::string_view package, absl::string_view obfuscatedVessaID,
      platform::ErrorPtr* error);
  // The package for single-commit packages, "<package>-<account>" for
  // multi-commit ones.
  static std::string commitNameForPackage(absl::string_view package,
                                          absl::string_view obfuscatedVessaID);

  static absl::optional<std::vector<std::string>> registrationURLsWithError(
      platform::ErrorPtr* error);
  static absl::optional<std::vector<std::string>> crossExperimentTokenURLsWithError(
      platform::ErrorPtr* error);
  static absl::optional<std::vector<std::string>> committedURLsWithError(
      platform::ErrorPtr* error);
  static absl::optional<std::vector<std::string>> localCommittedURLsWithError(
      platform::ErrorPtr* error);
  // The entries ending exactly in ".pb", hidden ones skipped; an empty list
  // and the file error when the directory cannot be listed.
  static std::vector<std::string> protoFilesAtURL(const std::string& directory,
                                                  platform::ErrorPtr* error);

  // Atomic writes of <directory>/<fileName>.pb under either root.
  static bool writeDataSharedDirectory(absl::string_view data,
                                       absl::string_view sharedDirectory,
                                       absl::string_view fileName,
                                       platform::ErrorPtr* error);
  static bool writeDataLocalDirectory(absl::string_view data,
                                      absl::string_view localDirectory,
                                      absl::string_view fileName,
                                      platform::ErrorPtr* error);

  // The records of the files that parse; a corrupt file is skipped, and
  // logged with its parse error left in `error` when one is given.
  static std::vector<experiments::flagwell::ios::RegistrationData>
  registrationDataWithURLs(const std::vector<std::string>& urls,
                           platform::ErrorPtr* error);

  // global/lock.pb of the shared root.
  static absl::optional<std::string> syncerLockFile(platform::ErrorPtr* error);
};

// The error of a record that does not parse.
platform::ErrorPtr FQWParseError(absl::string_view what);

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_URL_H_
