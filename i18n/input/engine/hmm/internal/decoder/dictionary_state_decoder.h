// The depth-first dictionary sub state decoder: for every vertex it walks
// the token paths ending there backwards, feeds their tokens, last first,
// into the generation model, and turns every word stored under a key the
// tokens form into a state from the path's start to the vertex.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DICTIONARY_STATE_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DICTIONARY_STATE_DECODER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/lattice_path_matcher.h"
#include "i18n/input/engine/hmm/internal/decoder/state_arbiter.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/token_path.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class DictionaryStateDecoder;
class LatticeBestPathFromStartRecorder;
class LatticeBestPathToEndRecorder;
class SeparatorManager;
class TokenSelectionManager;

using TokenPathMatcher =
    LatticePathMatcher<TokenLattice, GenerationModelInterface::TokenIterator*>;

// Turns the matched paths of one decoder's walks into states.
class TokenLatticeMatcherDelegate : public TokenPathMatcher::Delegate {
 public:
  // What the previous matched path gave per depth, so that a match
  // recomputes only the part of its path that changed.
  struct CachedPathInfo {
    void resize(size_t n);
    void clear() { resize(0); }
    size_t size() const { return stubs.size(); }

    std::vector<lib::lattice::EdgeStub> stubs;
    // The sum of the token edge scores from the first edge to this depth.
    std::vector<float> cumulative_scores;
    // Some edge so far was expanded from an initial token.
    std::vector<bool> has_initial;
    // Some edge so far carries the corrected mark.
    std::vector<bool> has_corrected;
    // The in-edge indices: the token path a state stores.
    std::vector<short> edge_indices;
  };

  explicit TokenLatticeMatcherDelegate(DictionaryStateDecoder* decoder)
      : decoder_(decoder) {}

  void OnEnumerateStart() override;
  // Always true: every path is tried.
  bool OnPathMatched(GenerationModelInterface::TokenIterator* match,
                     const TokenPathMatcher::Path& path) override;

  const CachedPathInfo& cache() const { return cache_; }

 private:
  // False when a stub names no edge of the lattice or an in-edge index
  // beyond 16 bits.
  bool CachePath(const TokenPathMatcher::Path& path);

  CachedPathInfo cache_;
  DictionaryStateDecoder* decoder_;  // not owned
};

class DictionaryStateDecoder : public StateDecoderBase {
 public:
  // Nothing is owned; everything must outlive the decoder. The generation
  // model may be null (no states then).
  DictionaryStateDecoder(const TokenLattice& token_lattice,
                         const GenerationModelInterface* generation_model,
                         const SeparatorManager& separators,
                         const TokenSelectionManager& token_selections,
                         LatticeBestPathFromStartRecorder* from_start_recorder,
                         LatticeBestPathToEndRecorder* to_end_recorder,
                         int32_t max_expanded_tokens, float initial_penalty,
                         float score_offset, float prune_threshold,
                         bool start_at_separator,
                         TokenPathBuckets* token_path_buckets,
                         DecodingStateLattice* state_lattice);
  DictionaryStateDecoder(const DictionaryStateDecoder&) = delete;
  DictionaryStateDecoder& operator=(const DictionaryStateDecoder&) = delete;
  ~DictionaryStateDecoder() override;

  bool GetWord(const DecodingState& state, std::string* word) override;
  bool GetWordFingerprint(const DecodingState& state,
                          uint16_t* fingerprint) override;
  int GetPrimaryDataSource(const DecodingState& state) override;
  // Always STATE.
  proto::CandidateStatus_Type GetCandidateType(
      const DecodingState& state) override;
  void DecodeVertexPreViterbi(int vertex) override;
  // Changes nothing: reports 32767.
  void DecodeFromPostViterbi(int vertex, int* changed_vertex) override;
  // All per-vertex results live in the shared lattice and buckets.
  void ResetFrom(int vertex) override {}
  // Rebuilds the arbiter, whose token iterator belongs to the model.
  void SetGenerationModel(GenerationModelInterface* model) override;
  void SetTokenDictionary(TokenDictionaryInterface* dictionary) override {
    token_dictionary_ = dictionary;
  }

  const GenerationModelInterface* generation_model() const {
    return generation_model_;
  }
  const TokenDictionaryInterface* token_dictionary() const {
    return token_dictionary_;
  }

 private:
  friend class TokenLatticeMatcherDelegate;

  // Adds the states of the matched path ending at `end_vertex`.
  void AddStates(GenerationModelInterface::TokenIterator* match,
                 const TokenLatticeMatcherDelegate::CachedPathInfo& cache,
                 int start_vertex, int end_vertex);

  const TokenLattice& token_lattice_;
  const GenerationModelInterface* generation_model_;
  const SeparatorManager& separators_;
  const TokenSelectionManager& token_selections_;
  LatticeBestPathFromStartRecorder* from_start_recorder_;
  LatticeBestPathToEndRecorder* to_end_recorder_;
  DecodingStateLattice* state_lattice_;
  TokenPathBuckets* token_path_buckets_;
  int32_t max_expanded_tokens_;
  float initial_penalty_;
  float score_offset_;
  float prune_threshold_;
  bool start_at_separator_;
  TokenDictionaryInterface* token_dictionary_ = nullptr;
  std::unique_ptr<StateArbiter> arbiter_;
  std::unique_ptr<TokenLatticeMatcherDelegate> delegate_;
  std::unique_ptr<TokenPathMatcher> matcher_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DICTIONARY_STATE_DECODER_H_
