#include "translating/offline/stashbox/package_path.h"

#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "file/path/path.h"
#include "util/task/status_builder.h"

namespace translating {
namespace offline {
namespace stashbox {

absl::StatusOr<std::string> JoinPackageFilePath(absl::string_view model_dir,
                                                absl::string_view file_name) {
  bool escapes = file::IsAbsolutePath(file_name);
  for (const absl::string_view component : absl::StrSplit(file_name, '/')) {
    if (component == "..") escapes = true;
  }
  if (escapes) {
    return util::InvalidArgumentErrorBuilder()
           << "Package file name leaves the model directory: " << file_name;
  }
  return file::JoinPath(model_dir, file_name);
}

}  // namespace stashbox
}  // namespace offline
}  // namespace translating
