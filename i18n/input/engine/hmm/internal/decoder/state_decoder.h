// Turns the token lattice into the state lattice by running the sub state
// decoders the decoder setting lists, vertex by vertex, before and after the
// Viterbi pass; also hands out the token paths of the states it holds.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_H_

#include <memory>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/lattice_path_iterator.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/token_path.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/hmm/proto/sub_state_decoder_setting.pb.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class GenerationModelInterface;
class LatticeBestPathFromStartRecorder;
class LatticeBestPathToEndRecorder;
class TokenBuilder;
class TokenDictionaryInterface;
class TokenSelectionManager;
class ViterbiDecoder;

class StateDecoder
    : public LatticePathIteratorFactory<DecodingState, TokenLattice> {
 public:
  // The most states a vertex keeps, whatever the setting asks.
  static constexpr int32_t kMaxStatesPerVertex = 1024;

  // Nothing is owned; everything must outlive the decoder.
  StateDecoder(const TokenLattice& token_lattice,
               GenerationModelInterface* decoding_model,
               GenerationModelInterface* prediction_model,
               const SeparatorManager& separators,
               const ViterbiDecoder* viterbi_decoder,
               const TokenSelectionManager& token_selection,
               LatticeBestPathFromStartRecorder* from_start,
               LatticeBestPathToEndRecorder* to_end,
               LatticeBestPathToEndRecorder* second_to_end);
  StateDecoder(const StateDecoder&) = delete;
  StateDecoder& operator=(const StateDecoder&) = delete;
  ~StateDecoder() override;

  // Set by the engine right after construction, before any setting.
  void set_state_selection_manager(StateSelectionManager* manager) {
    state_selection_ = manager;
  }
  void set_token_builder(TokenBuilder* builder) { token_builder_ = builder; }

  // Drops every state and rebuilds the sub decoders from the setting.
  void ResetDecoderSetting(const proto::DecoderSetting& setting);
  void CreateStateDecoders(const proto::DecoderSetting& setting);
  // Null for a type that makes no sub decoder.
  std::unique_ptr<StateDecoderBase> CreateSubStateDecoder(
      const proto::SubStateDecoderSetting& setting);

  void SetGenerationModel(GenerationModelInterface* model);
  void SetTokenDictionary(TokenDictionaryInterface* dictionary);

  void DecodeFromPreViterbi(int from_vertex);
  // Writes through `changed_from` the first vertex a sub decoder changed,
  // or 32767.
  void DecodeFromPostViterbi(int from_vertex, int* changed_from);
  void ResetFrom(int vertex);
  // Drops states that no longer lead to the last vertex after a commit of
  // the range; only for a range ending at the last vertex.
  bool Compact(const lib::lattice::Range& range);

  Iterator GetIterator(const DecodingState& state) const override;

  const DecodingStateLattice& state_lattice() const { return state_lattice_; }
  DecodingStateLattice* mutable_state_lattice() { return &state_lattice_; }
  const TokenPathBuckets& token_path_buckets() const { return buckets_; }
  const std::vector<std::unique_ptr<StateDecoderBase>>& sub_decoders() const {
    return sub_decoders_;
  }

 private:
  // The depth-first dictionary decoder or its transliteration form.
  template <typename Decoder>
  std::unique_ptr<StateDecoderBase> CreateDictionaryStateDecoder();
  // Moves the best states of each vertex from `from_vertex` on to the front.
  void ReorderStatesFrom(int from_vertex);
  void DestroySubDecoders();

  const TokenLattice& token_lattice_;
  GenerationModelInterface* decoding_model_;
  GenerationModelInterface* const prediction_model_;
  const SeparatorManager& separators_;
  const ViterbiDecoder* const viterbi_decoder_;
  const TokenSelectionManager& token_selection_;
  StateSelectionManager* state_selection_ = nullptr;
  TokenBuilder* token_builder_ = nullptr;
  LatticeBestPathFromStartRecorder* const from_start_;
  LatticeBestPathToEndRecorder* const to_end_;
  LatticeBestPathToEndRecorder* const second_to_end_;
  DecodingStateLattice state_lattice_;
  TokenPathBuckets buckets_;
  TokenDictionaryInterface* token_dictionary_ = nullptr;
  std::vector<std::unique_ptr<StateDecoderBase>> sub_decoders_;
  proto::DecoderSetting setting_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_H_
