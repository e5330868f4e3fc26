// States for tokens no dictionary knows: each unknown token edge since the
// last hard separator becomes a state whose word is the token's text.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_UNKNOWN_STATE_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_UNKNOWN_STATE_DECODER_H_

#include <cstdint>
#include <set>
#include <string>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/token_path.h"
#include "i18n/input/engine/hmm/proto/sub_state_decoder_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LatticeBestPathFromStartRecorder;
class LatticeBestPathToEndRecorder;
class TokenBuilder;
class TokenSelectionManager;

class UnknownStateDecoder : public StateDecoderBase {
 public:
  UnknownStateDecoder(const TokenLattice& token_lattice,
                      const SeparatorManager& separators,
                      const TokenSelectionManager& token_selection,
                      const TokenBuilder* token_builder,
                      LatticeBestPathFromStartRecorder* from_start,
                      LatticeBestPathToEndRecorder* to_end,
                      TokenPathBuckets* buckets,
                      DecodingStateLattice* state_lattice,
                      const proto::SubStateDecoderSetting& setting);
  UnknownStateDecoder(const UnknownStateDecoder&) = delete;
  UnknownStateDecoder& operator=(const UnknownStateDecoder&) = delete;
  ~UnknownStateDecoder() override = default;

  // The token strings of the state's path in input order.
  bool GetWord(const DecodingState& state, std::string* word) override;
  bool GetWordFingerprint(const DecodingState& state,
                          uint16_t* fingerprint) override {
    return false;
  }
  int GetPrimaryDataSource(const DecodingState& state) override { return -1; }
  proto::CandidateStatus_Type GetCandidateType(
      const DecodingState& state) override;
  void DecodeVertexPreViterbi(int vertex) override;
  void DecodeFromPostViterbi(int vertex, int* changed_vertex) override;
  void ResetFrom(int vertex) override {}
  void SetTokenDictionary(TokenDictionaryInterface* dictionary) override {
    token_dictionary_ = dictionary;
  }

  // The word of the `length` token edges stored at `offset` in the pool of
  // `end_vertex`; false when they cannot be read.
  bool GetWord(int32_t offset, int length, int end_vertex,
               std::string* word) const;

 private:
  const TokenLattice& token_lattice_;
  const SeparatorManager& separators_;
  TokenDictionaryInterface* token_dictionary_ = nullptr;
  const TokenSelectionManager& token_selection_;
  const TokenBuilder* const token_builder_;
  LatticeBestPathFromStartRecorder* const from_start_;
  LatticeBestPathToEndRecorder* const to_end_;
  DecodingStateLattice* const state_lattice_;
  TokenPathBuckets* const buckets_;
  const proto::SubStateDecoderSetting setting_;
  std::set<int32_t> allowed_languages_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_UNKNOWN_STATE_DECODER_H_
