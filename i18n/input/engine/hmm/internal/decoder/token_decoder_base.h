// The token decoder turns the input lattice into the token lattice. Its
// implementations register under their class name and are made by the name
// the token decoder setting gives.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_DECODER_BASE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_DECODER_BASE_H_

#include <memory>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/lattice_path_iterator.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/proto/correction_setting.pb.h"
#include "i18n/input/engine/lib/internal/lattice.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LanguageModelReaderBase;
class LatticeBestPathToEndRecorder;
class SeparatorManager;
class TokenDictionaryInterface;
class TokenExpanderManager;
class TokenSelectionManager;

// Also hands out the walk over the input edges each of its token edges
// spans, for the tokens built from them.
class TokenDecoderBase
    : public LatticePathIteratorFactory<TokenEdge, InputLattice> {
 public:
  ~TokenDecoderBase() override = default;

  // Decodes from the input vertex on; the first token vertex that changed.
  virtual int DecodeFrom(int vertex) = 0;
  virtual void ResetFrom(int vertex) = 0;
  virtual void ResetDecoderSetting(const proto::TokenDecoderSetting& setting) = 0;
  virtual void SetTokenDictionary(
      const TokenDictionaryInterface* token_dictionary) = 0;
  virtual void SetForwardOrderTokenDictionary(
      const TokenDictionaryInterface* token_dictionary) = 0;
  virtual void SetTokenLanguageModel(
      const LanguageModelReaderBase* language_model) = 0;
  virtual void SetTokenExpanderManager(TokenExpanderManager* manager) = 0;
  virtual void SetTokenSelectionManager(
      const TokenSelectionManager* manager) = 0;
  virtual bool Compact(const lib::lattice::Range& range) = 0;
  virtual const TokenLattice& token_lattice() const = 0;
};

struct TokenDecoderBaseRegisterer {
  // Returns a new decoder the caller owns, over the input lattice and with
  // the two best-path-to-end recorders it fills.
  using Creator =
      ResultCallback5<TokenDecoderBase*, const InputLattice*,
                      const SeparatorManager*, LatticeBestPathToEndRecorder*,
                      LatticeBestPathToEndRecorder*,
                      const proto::TokenDecoderSetting&>;
};

// Registers `creator` under `name` from `file` (__FILE__).
inline util_registration::internal::StaticRegistrationToken
RegisterTokenDecoder(absl::string_view name, absl::string_view file,
                     TokenDecoderBaseRegisterer::Creator* creator) {
  return util_registration::internal::RegisterStatically<
      TokenDecoderBaseRegisterer>(name, file, creator);
}

// A new decoder of the class the setting names; NOT_FOUND when no decoder
// of that name is registered.
absl::StatusOr<std::unique_ptr<TokenDecoderBase>> CreateTokenDecoder(
    const InputLattice* input_lattice,
    const SeparatorManager* separator_manager,
    LatticeBestPathToEndRecorder* best_path_recorder,
    LatticeBestPathToEndRecorder* second_best_path_recorder,
    const proto::TokenDecoderSetting& setting);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_DECODER_BASE_H_
