// Installing a zipped language-pair package into a package root so that a
// working package is never damaged: the archive is checked, unpacked into a
// staging directory inside the root, loaded whole in both directions, and
// only then swapped in by rename.
#ifndef EXAMPLES_TRANSLATE_PACKAGE_INSTALL_H_
#define EXAMPLES_TRANSLATE_PACKAGE_INSTALL_H_

#include <functional>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"

namespace lingoweave::examples {

// For tests.
struct InstallHooks {
  // Stands in for renameat2(from, to, RENAME_EXCHANGE): 0 or an errno value.
  std::function<int(const std::string& from, const std::string& to)> exchange;
  // Runs, where the file system cannot exchange two directories, after the
  // old package was renamed aside and before the new one is renamed into
  // place; an error is handled as a failed rename.
  std::function<absl::Status()> between_renames;
};

// Installs the package directory "dict.<l1>_<l2>_<variant>/" that the zip
// archive holds into `root` (absolute paths) and returns its installed path.
// The archive must hold that one directory and nothing beside it, no link,
// no absolute or "..", and the package files
// "merged_dict_<l1>_<l2>_<variant>_{both,from_<l1>,from_<l2>,update}.bin",
// which must load. A package of the same name is replaced in one exchange
// of the two directories; where the file system cannot exchange them, by
// two renames, between which a crash leaves the old package whole under a
// hidden aside name in the root (RestoreSetAsidePackages puts it back). A
// symbolic link at the package's name is followed: the directory it leads
// to, which must bear the package's name, is replaced in its own directory
// in one exchange, and the link stays. Anything else there (a file, a
// FIFO, a device, a link to anything else) is refused and kept, as is an
// archive inside the directory it would replace. On any error the root is
// as before and the error's message says why: "not a zip archive", "unsafe
// entry name '…'", "package file … is missing", "cannot write to …
// (permission denied)", ...
absl::StatusOr<std::string> InstallPackage(const std::string& zip,
                                           const std::string& root,
                                           const InstallHooks& hooks = {});

// For start-up: a package that an interrupted install left only under its
// aside name is renamed back into place; an aside whose package is in place
// (the install ended but did not clean up) is removed, with its install's
// staging directory. Anything else in the root is left alone. The error
// names the first aside that could not be dealt with.
absl::Status RestoreSetAsidePackages(const std::string& root);

}  // namespace lingoweave::examples

#endif  // EXAMPLES_TRANSLATE_PACKAGE_INSTALL_H_
