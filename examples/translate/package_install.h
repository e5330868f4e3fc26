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

struct InstallHooks {
  // Runs after the old package was renamed aside and before the new one is
  // renamed into place; an error is handled as a failed rename. For tests.
  std::function<absl::Status()> between_renames;
};

// Installs the package directory "dict.<l1>_<l2>_<variant>/" that the zip
// archive holds into `root` (absolute paths) and returns its installed path.
// The archive must hold that one directory and nothing beside it, no link,
// no absolute or "..", and the package files
// "merged_dict_<l1>_<l2>_<variant>_{both,from_<l1>,from_<l2>,update}.bin",
// which must load. A package of the same name is replaced; a crash leaves
// the old or the new one whole (the old one, while renamed aside, under a
// hidden name in the root). On any error the root is as before and the
// error's message says why: "not a zip archive", "unsafe entry name '…'",
// "package file … is missing", "cannot write to … (permission denied)", ...
absl::StatusOr<std::string> InstallPackage(const std::string& zip,
                                           const std::string& root,
                                           const InstallHooks& hooks = {});

}  // namespace lingoweave::examples

#endif  // EXAMPLES_TRANSLATE_PACKAGE_INSTALL_H_
