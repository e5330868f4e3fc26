#include "i18n/input/engine/hmm/public/data_model_interface.h"

#include <cstddef>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"

namespace i18n_input {
namespace engine {
namespace hmm {

absl::StatusOr<size_t> DataModelInterface::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  return absl::UnimplementedError(
      "LoadFromMemoryChunk is not implemented for this data model.");
}

absl::Status DataModelInterface::LoadFromFile(const std::string& path,
                                              const std::string& load_option) {
  return absl::UnimplementedError(
      "LoadFromFile is not implemented for this data model.");
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
