// Dictionary words over the token lattice found breadth-first: one
// breadth-first iterator of the decoding generation model lives across
// vertices; each vertex feeds it the token edges ending there and turns the
// entries that now end there into states.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BFS_DICTIONARY_STATE_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BFS_DICTIONARY_STATE_DECODER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/token_path.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_factory_interface.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/hmm/proto/sub_state_decoder_setting.pb.h"
#include "i18n/input/engine/lib/internal/lattice.h"
#include "i18n/input/engine/lib/internal/top_n_vector.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LatticeBestPathFromStartRecorder;
class LatticeBestPathToEndRecorder;
class TokenSelectionManager;

class BFSDictionaryStateDecoder : public StateDecoderBase,
                                  public BFSPrunerFactoryInterface {
 public:
  // One dictionary path as the decoder sees it.
  struct TokenPathInfo {
    std::vector<lib::lattice::EdgeStub> edges;  // last edge first
    int32_t start_vertex = 0;
    float weight = 0;
    bool has_initial = false;
    bool has_corrected = false;
    bool has_unselected = false;
    int32_t correction_count = 0;
    int32_t input_unit_count = 0;
    bool pruned = false;
  };

  // Drops dictionary paths by their shape.
  class PathBasedStatePruner {
   public:
    virtual ~PathBasedStatePruner() = default;
    virtual bool ShouldPrune(const TokenPathInfo& info) const = 0;
  };

  // The scalars the two settings give the decoder.
  struct Params {
    int32_t completion_top_n = 0;
    float initial_penalty = 0;
    float score_offset = 0;
    float prune_threshold = 0;
    float completion_penalty = 0;
    int32_t iterator_type = 0;
    bool accept_expanded = true;
    bool start_at_separator = false;
    bool token_boundary_rule = false;
    bool skip_token_boundary_rule = true;
    bool use_lazy_arbiter = false;
    bool lazy_arbiter_shift = false;
    int32_t pinyin_initial_level = 0;
    int32_t max_entries = 0;

    static Params FromSettings(const proto::SubStateDecoderSetting& setting,
                               const proto::DecoderSetting& decoder_setting);
  };

  BFSDictionaryStateDecoder(const TokenLattice& token_lattice,
                            GenerationModelInterface* model,
                            const SeparatorManager& separators,
                            const TokenSelectionManager& token_selection,
                            const StateSelectionManager& state_selection,
                            LatticeBestPathFromStartRecorder* from_start,
                            LatticeBestPathToEndRecorder* to_end,
                            TokenPathBuckets* buckets,
                            DecodingStateLattice* state_lattice,
                            const proto::SubStateDecoderSetting& setting,
                            const proto::DecoderSetting& decoder_setting);
  // The same with the derived values given.
  BFSDictionaryStateDecoder(const TokenLattice& token_lattice,
                            GenerationModelInterface* model,
                            const SeparatorManager& separators,
                            const TokenSelectionManager& token_selection,
                            const StateSelectionManager& state_selection,
                            LatticeBestPathFromStartRecorder* from_start,
                            LatticeBestPathToEndRecorder* to_end,
                            TokenPathBuckets* buckets,
                            DecodingStateLattice* state_lattice,
                            const proto::SubStateDecoderSetting& setting,
                            const Params& params);
  BFSDictionaryStateDecoder(const BFSDictionaryStateDecoder&) = delete;
  BFSDictionaryStateDecoder& operator=(const BFSDictionaryStateDecoder&) =
      delete;
  ~BFSDictionaryStateDecoder() override;

  // The model's word without the removed strings.
  bool GetWord(const DecodingState& state, std::string* word) override;
  bool GetWordFingerprint(const DecodingState& state,
                          uint16_t* fingerprint) override;
  int GetPrimaryDataSource(const DecodingState& state) override;
  // STATE for exact matches, AUTO_COMPLETION otherwise.
  proto::CandidateStatus_Type GetCandidateType(
      const DecodingState& state) override;
  void DecodeVertexPreViterbi(int vertex) override;
  // Changes nothing after the Viterbi pass.
  void DecodeFromPostViterbi(int vertex, int* changed_vertex) override;
  void ResetFrom(int vertex) override;
  void SetGenerationModel(GenerationModelInterface* model) override;
  void SetTokenDictionary(TokenDictionaryInterface* dictionary) override {
    token_dictionary_ = dictionary;
  }
  // A score pruner per dictionary iterator; null when pruning is off.
  BFSPrunerInterface* CreatePruner() override;

  const GenerationModelInterface::BFSIteratorOptions& options() const {
    return options_;
  }

 private:
  using StateList =
      TopNVector<DecodingState, DecodingStateScoreComparator, false>;

  void Enumerate(int vertex);
  void AddNewStates(int vertex);
  bool BuildTokenPathInfo(uint64_t path_id, TokenPathInfo* info) const;
  void AddState(const GenerationModelInterface::EntryData& entry,
                const TokenPathInfo& path, int32_t offset, int vertex,
                float best_from_start);

  const TokenLattice& token_lattice_;
  GenerationModelInterface* model_ = nullptr;
  const SeparatorManager& separators_;
  const TokenSelectionManager& token_selection_;
  const StateSelectionManager& state_selection_;
  LatticeBestPathFromStartRecorder* const from_start_;
  LatticeBestPathToEndRecorder* const to_end_;
  TokenPathBuckets* const buckets_;
  DecodingStateLattice* const state_lattice_;
  const Params params_;
  const bool prefix_mode_;
  bool start_at_separator_;
  const bool strict_initial_mode_;
  const bool initial_mode_;
  TokenDictionaryInterface* token_dictionary_ = nullptr;
  std::set<int32_t> allowed_languages_;
  const int32_t prefix_length_type_;
  std::unique_ptr<BFSPathArbiterInterface> arbiter_;
  std::unique_ptr<PathBasedStatePruner> state_pruner_;
  GenerationModelInterface::BFSIteratorOptions options_;
  GenerationModelInterface::BFSIteratorPtr iterator_;
  StateList completion_states_;
  std::map<int32_t, StateList> span_states_;
  std::vector<std::string> removed_strings_;
  const proto::SubStateDecoderSetting setting_;
  const int32_t span_top_n_;
};

// Prunes paths with many corrections for their number of input units.
class LatinPathBasedStatePruner
    : public BFSDictionaryStateDecoder::PathBasedStatePruner {
 public:
  bool ShouldPrune(
      const BFSDictionaryStateDecoder::TokenPathInfo& info) const override;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BFS_DICTIONARY_STATE_DECODER_H_
