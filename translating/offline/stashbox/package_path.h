// Where a file named by a package lies inside its model directory. Package
// files are outside input: a name that is absolute or has a ".." component
// would reach outside the directory and is refused.
//
//   ASSIGN_OR_RETURN(std::string path,
//                    JoinPackageFilePath(model_dir, params.model_file()));
#ifndef TRANSLATING_OFFLINE_STASHBOX_PACKAGE_PATH_H_
#define TRANSLATING_OFFLINE_STASHBOX_PACKAGE_PATH_H_

#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace translating {
namespace offline {
namespace stashbox {

// `model_dir` and `file_name` with one slash between them; INVALID_ARGUMENT
// naming the file for an absolute name or a ".." component.
absl::StatusOr<std::string> JoinPackageFilePath(absl::string_view model_dir,
                                                absl::string_view file_name);

}  // namespace stashbox
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_STASHBOX_PACKAGE_PATH_H_
