// Completions of the word being typed at the end of the input: the text
// since the last word boundary, read from the confident state and from the
// best Viterbi paths, is looked up in the prediction dictionary and the best
// completions become states that span to the last vertex.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_AUTO_COMPLETION_STATE_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_AUTO_COMPLETION_STATE_DECODER_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/token_path.h"
#include "i18n/input/engine/hmm/internal/decoder/word_tags.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LatticeBestPathFromStartRecorder;
class LatticeBestPathToEndRecorder;
class ViterbiDecoder;

class AutoCompletionStateDecoder : public StateDecoderBase {
 public:
  AutoCompletionStateDecoder(const TokenLattice& token_lattice,
                             const GenerationModelInterface* model,
                             const ViterbiDecoder* viterbi_decoder,
                             LatticeBestPathFromStartRecorder* from_start,
                             LatticeBestPathToEndRecorder* to_end,
                             float score_offset, int32_t min_prefix_chars,
                             int32_t max_prefixes, int32_t max_completions,
                             float length_weight, float completion_penalty,
                             TokenPathBuckets* buckets,
                             DecodingStateLattice* state_lattice);
  AutoCompletionStateDecoder(const AutoCompletionStateDecoder&) = delete;
  AutoCompletionStateDecoder& operator=(const AutoCompletionStateDecoder&) =
      delete;
  ~AutoCompletionStateDecoder() override = default;

  bool GetWord(const DecodingState& state, std::string* word) override;
  bool GetWordFingerprint(const DecodingState& state,
                          uint16_t* fingerprint) override;
  int GetPrimaryDataSource(const DecodingState& state) override { return 250; }
  proto::CandidateStatus_Type GetCandidateType(
      const DecodingState& state) override;
  void DecodeVertexPreViterbi(int vertex) override { ResetFrom(vertex); }
  // Adds the completions and reports the last vertex when it found a
  // prefix range, 32767 otherwise.
  void DecodeFromPostViterbi(int vertex, int* changed_vertex) override;
  void ResetFrom(int vertex) override {}
  // The prediction model is fixed at construction.
  void SetGenerationModel(GenerationModelInterface* model) override {}
  // Takes the end-of-word token ids from the dictionary.
  void SetTokenDictionary(TokenDictionaryInterface* dictionary) override;

  // The range of the word being typed; (0, 0) when the lattices disagree.
  lib::lattice::Range GetPrefixRange() const;

 private:
  struct Prefix {
    virtual ~Prefix() = default;
    std::string text;
    float score = 0;
    int32_t start_vertex = 0;
    int32_t token_count = 0;
    int32_t token_offset = -1;
  };
  struct ConfidentPrefix;
  struct ViterbiPrefix;
  struct Suggestion {
    Prefix* prefix;
    GenerationModelInterface::EntryData entry;
    std::string word;
    float prefix_score;
    float score;
  };

  void AddConfidentPrefix(int last_vertex,
                          std::vector<std::unique_ptr<Prefix>>* prefixes);
  void AddViterbiPrefixes(const lib::lattice::Range& range,
                          std::vector<std::unique_ptr<Prefix>>* prefixes);
  // Stores the path of the prefix's trailing states (and an end-of-word
  // token when they end before the last vertex); false when refused.
  bool SaveViterbiPrefixPath(int last_vertex, ViterbiPrefix* prefix);

  const TokenLattice& token_lattice_;
  const GenerationModelInterface* const model_;
  const ViterbiDecoder* const viterbi_decoder_;
  LatticeBestPathFromStartRecorder* const from_start_;
  LatticeBestPathToEndRecorder* const to_end_;
  const float score_offset_;
  const int32_t min_prefix_chars_;
  const int32_t max_prefixes_;
  const int32_t max_completions_;
  const float length_weight_;
  const float completion_penalty_;
  TokenPathBuckets* const buckets_;
  DecodingStateLattice* const state_lattice_;
  GenerationModelInterface::WordIteratorPtr word_iterator_;
  std::set<uint64_t> eos_tokens_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_AUTO_COMPLETION_STATE_DECODER_H_
