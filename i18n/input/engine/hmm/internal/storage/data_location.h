// Where a data path that a model package supplies may lead: only to a file
// inside the model directory its caller gave.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_LOCATION_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_LOCATION_H_

#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// How a data path that starts with "/" is taken.
enum class AbsoluteDataPaths {
  // It would name a file outside the directory.
  kRefused,
  // It names a file below the directory: "/m.bin" is "<directory>/m.bin".
  kBelowTheDirectory,
};

// `data_path` joined under `model_directory` (the current directory when
// empty). InvalidArgument, naming the path, when it would leave the
// directory: ".." climbing above its start, a NUL, or a leading "/" that
// `absolute_paths` refuses.
absl::StatusOr<std::string> DataPathWithin(
    absl::string_view model_directory, absl::string_view data_path,
    AbsoluteDataPaths absolute_paths = AbsoluteDataPaths::kRefused);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_LOCATION_H_
