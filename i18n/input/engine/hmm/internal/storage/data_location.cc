#include "i18n/input/engine/hmm/internal/storage/data_location.h"

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/strip.h"
#include "file/path/path.h"

namespace i18n_input {
namespace engine {
namespace hmm {

absl::StatusOr<std::string> DataPathWithin(absl::string_view model_directory,
                                           absl::string_view data_path,
                                           AbsoluteDataPaths absolute_paths) {
  absl::string_view relative = data_path;
  if (absolute_paths == AbsoluteDataPaths::kBelowTheDirectory) {
    while (absl::ConsumePrefix(&relative, "/")) {
    }
  }
  // The check is on the text of the path: a symbolic link inside the
  // directory is still followed, as the caller trusts what its directory
  // holds.
  if (!file::IsRelativePathWithin(relative)) {
    return absl::InvalidArgumentError(absl::StrCat(
        "The data path \"", data_path, "\" leaves the model directory."));
  }
  return file::JoinPath(model_directory, relative);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
