// The confident reading of the input since the last hard separator: the
// best chain of confident tokens (fewest initials, then best ranking), or
// the best dictionary word over that text, as at most one state per vertex
// that ranks before every other state of its vertex.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CONFIDENT_STATE_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CONFIDENT_STATE_DECODER_H_

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/token_path.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/proto/sub_state_decoder_setting.pb.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LatticeBestPathFromStartRecorder;
class LatticeBestPathToEndRecorder;
class TokenBuilder;
class TokenSelectionManager;

class ConfidentStateDecoder : public StateDecoderBase {
 public:
  static constexpr int32_t kInvalidIndex = -1;
  static constexpr int32_t kMaxInitialCount = 1000;

  // The second to-end recorder and the five values after it are taken for
  // the state decoder's sake and not used.
  ConfidentStateDecoder(const TokenLattice& token_lattice,
                        GenerationModelInterface* model,
                        const SeparatorManager& separators,
                        const TokenSelectionManager& token_selection,
                        const TokenBuilder* token_builder,
                        LatticeBestPathFromStartRecorder* from_start,
                        LatticeBestPathToEndRecorder* to_end,
                        LatticeBestPathToEndRecorder* second_to_end,
                        uint32_t unused_count_1, uint32_t unused_count_2,
                        float unused_score_1, float unused_score_2,
                        float unused_score_3, bool unused_flag,
                        TokenPathBuckets* buckets,
                        DecodingStateLattice* state_lattice,
                        const proto::SubStateDecoderSetting& setting);
  ConfidentStateDecoder(const ConfidentStateDecoder&) = delete;
  ConfidentStateDecoder& operator=(const ConfidentStateDecoder&) = delete;
  ~ConfidentStateDecoder() override = default;

  bool GetWord(const DecodingState& state, std::string* word) override;
  bool GetWordFingerprint(const DecodingState& state,
                          uint16_t* fingerprint) override {
    return false;
  }
  // The low 14 bits of the entry id; 0x3FFF (none) is -1.
  int GetPrimaryDataSource(const DecodingState& state) override;
  proto::CandidateStatus_Type GetCandidateType(
      const DecodingState& state) override;
  void DecodeVertexPreViterbi(int vertex) override {
    DecodeVertex(vertex, false);
  }
  void DecodeFromPostViterbi(int vertex, int* changed_vertex) override;
  // With anchors, re-decodes the vertices after the last anchor before
  // `vertex`, overwriting their confident states.
  void ResetFrom(int vertex) override;
  void SetGenerationModel(GenerationModelInterface* model) override;
  void SetTokenDictionary(TokenDictionaryInterface* dictionary) override {
    token_dictionary_ = dictionary;
  }

 private:
  // A dictionary path as the breadth-first iterator reports it.
  struct PathInfo {
    std::vector<lib::lattice::EdgeStub> edges;  // last edge first
    int32_t start_vertex = 0;
    float weight = 0;
    bool has_initial = false;
    bool lacks_single_target = false;  // some token lacks bit 24
  };

  void DecodeVertex(int vertex, bool redo);
  void ResetDecodedResult(int vertex);
  // Makes the per-vertex arrays cover [0, size).
  void ResizeBestPaths(int size);
  void Enumerate(int vertex, bool redo);
  void UpdateBestConfidentStates(int vertex, bool redo);
  bool UpdateBestStateFromDict(int vertex, DecodingState* state);
  bool UpdateBestStateFromTokenPath(int vertex, DecodingState* state);
  bool BuildPathInfo(uint64_t path_id, PathInfo* info) const;
  // Saves the in-edge indices in the pool of `vertex`; -1 when refused.
  int32_t SaveIndices(int vertex, const std::vector<short>& indices);
  uint64_t NextEntryId(int source);
  // The dictionary word of the token's text alone.
  bool HasWord(const TokenEdge& edge, std::string* word);
  const TokenEdge* TokenEdgeOf(const lib::lattice::EdgeStub& stub) const;
  bool IsEligible(const TokenEdge& edge, int barrier, bool redo) const;

  const TokenLattice& token_lattice_;
  GenerationModelInterface* model_ = nullptr;
  const SeparatorManager& separators_;
  TokenDictionaryInterface* token_dictionary_ = nullptr;
  const TokenSelectionManager& token_selection_;
  const TokenBuilder* const token_builder_;
  LatticeBestPathFromStartRecorder* const from_start_;
  LatticeBestPathToEndRecorder* const to_end_;
  TokenPathBuckets* const buckets_;
  DecodingStateLattice* const state_lattice_;
  const proto::SubStateDecoderSetting setting_;
  bool model_changed_ = true;
  GenerationModelInterface::TokenIteratorPtr word_iterator_;
  std::set<int32_t> allowed_languages_;
  std::vector<int32_t> best_edge_;
  std::vector<float> path_score_;
  std::vector<float> rank_score_;
  std::vector<int32_t> initial_count_;
  uint64_t state_counter_ = 0;
  GenerationModelInterface::BFSIteratorPtr bfs_iterator_;
  const int32_t iterator_type_;
  std::deque<int32_t> anchors_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CONFIDENT_STATE_DECODER_H_
