#include "i18n/input/engine/hmm/internal/decoder/token_decoder_base.h"

#include <memory>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"

namespace i18n_input {
namespace engine {
namespace hmm {

absl::StatusOr<std::unique_ptr<TokenDecoderBase>> CreateTokenDecoder(
    const InputLattice* input_lattice,
    const SeparatorManager* separator_manager,
    LatticeBestPathToEndRecorder* best_path_recorder,
    LatticeBestPathToEndRecorder* second_best_path_recorder,
    const proto::TokenDecoderSetting& setting) {
  const util_registration::internal::Registry* const registry =
      util_registration::internal::GetRegistry<
          TokenDecoderBaseRegisterer::Creator>();
  const std::string& name = setting.token_decoder_name();
  // Lookup of an unknown name is fatal.
  if (!registry->Contains(name)) {
    return absl::NotFoundError(
        absl::StrCat("No token decoder registered as \"", name, "\""));
  }
  auto* const creator = static_cast<TokenDecoderBaseRegisterer::Creator*>(
      registry->Lookup(name).object);
  std::unique_ptr<TokenDecoderBase> decoder(
      creator->Run(input_lattice, separator_manager, best_path_recorder,
                   second_best_path_recorder, setting));
  if (decoder == nullptr) {
    return absl::InternalError(
        absl::StrCat("Token decoder \"", name, "\" could not be made"));
  }
  return decoder;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
