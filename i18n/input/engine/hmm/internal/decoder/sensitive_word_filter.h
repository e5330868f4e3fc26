// Decides, around next-word prediction, whether prediction may run at all
// and which predicted words must be dropped: each word is looked up in a
// sensitive-word blacklist, alone and joined to the typed text before it,
// and sensitivity is carried along the best Viterbi paths of the input.
//
// Blacklist flags: 2 a text is sensitive by itself; 1 sensitive when it
// starts at a vertex marked sensitive; 4 on the text ending at the last
// input vertex: no prediction at all. Without a blacklist nothing is
// filtered.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SENSITIVE_WORD_FILTER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SENSITIVE_WORD_FILTER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class BloomFilterBlacklist;
class SeparatorManager;

class SensitiveWordFilter {
 public:
  using StateViterbiDecoder = lib::viterbi::ViterbiDecoder<DecodingState>;

  // None is owned; all must outlive the filter. The generation model is the
  // prediction dictionaries' one.
  SensitiveWordFilter(const InputLattice* input_lattice,
                      const StateViterbiDecoder* viterbi_decoder,
                      const GenerationModelInterface* generation_model,
                      const SeparatorManager* separator_manager);
  SensitiveWordFilter(const SensitiveWordFilter&) = delete;
  SensitiveWordFilter& operator=(const SensitiveWordFilter&) = delete;
  ~SensitiveWordFilter();

  // Null turns the filter off. Not owned.
  void set_blacklist(const BloomFilterBlacklist* blacklist) {
    blacklist_ = blacklist;
  }

  // Caches the input up to the lattice's last vertex and marks the
  // sensitive vertices; once per prediction pass.
  void Prepare();
  bool ShouldPerformPrediction() const;
  // Whether a predicted word must not be offered; any number of words may
  // be asked after one Prepare.
  bool ShouldFilter(absl::string_view word);
  // The last hard separator after vertex 0 up to the last prepared vertex;
  // 0 when there is none.
  int FindPreviousSegmentBoundary() const;
  // The cached input between two vertices; empty outside them.
  absl::string_view GetInputString(int from, int to) const;

 private:
  void PrepareInternal(int last);
  void CacheInputString(int last);
  // The best-ranked in-edge of the vertex, or null.
  const InputEdge* BestInEdge(int vertex) const;
  // The first path ending at the vertex whose last state is no
  // auto-completion; null when there is none.
  const std::vector<const DecodingState*>* FirstNonCompletionPath(
      int vertex) const;
  // Blacklist flags of the text, 0 without a blacklist.
  int FlagsOf(absl::string_view text) const;
  bool IsVertexSensitive(int vertex) const;
  // Whether the dictionary word starting at `start` joined to the input
  // before it is sensitive.
  bool IsJoinedWordSensitive(int start, absl::string_view word) const;

  const InputLattice* input_lattice_;
  const StateViterbiDecoder* viterbi_decoder_;
  const GenerationModelInterface* generation_model_;
  const SeparatorManager* separator_manager_;
  const BloomFilterBlacklist* blacklist_ = nullptr;
  int32_t last_vertex_ = -1;
  GenerationModelInterface::BFSIteratorPtr word_iterator_;
  std::vector<std::vector<lib::viterbi::Path<DecodingState>>> best_paths_;
  std::vector<bool> sensitive_vertices_;
  bool suppress_prediction_ = false;
  std::string input_string_;
  std::vector<int32_t> input_offsets_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SENSITIVE_WORD_FILTER_H_
