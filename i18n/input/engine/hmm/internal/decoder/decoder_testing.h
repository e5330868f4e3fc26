// Hand-made states for decoder tests: a provider that answers from tables
// and a Viterbi delegate that scores a state as its path plus word score;
// a Viterbi decoder that answers best paths set by the test; a blacklist of
// given words; the parts of a language model tests do not look at.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DECODER_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DECODER_TESTING_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/lattice_path_iterator.h"
#include "i18n/input/engine/hmm/internal/decoder/state_info_provider_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"
#include "i18n/input/engine/lib/internal/existence_filter.h"
#include "i18n/input/engine/lib/viterbi/node.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_delegate.h"
#include "util/hash/fingerprint2011.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace decoder_testing {

// Words and candidate types by state; other states are type STATE without
// a word.
class TableStateProvider : public StateInfoProviderInterface {
 public:
  bool GetWord(const DecodingState& state, std::string* word) override {
    const auto it = words.find(&state);
    if (it == words.end()) return false;
    *word = it->second;
    return true;
  }
  bool GetWordFingerprint(const DecodingState& state,
                          uint16_t* fingerprint) override {
    std::string word;
    if (!GetWord(state, &word)) return false;
    *fingerprint = static_cast<uint16_t>(word.size());
    return true;
  }
  int GetPrimaryDataSource(const DecodingState& state) override {
    const auto it = sources.find(&state);
    return it == sources.end() ? -1 : it->second;
  }
  proto::CandidateStatus_Type GetCandidateType(
      const DecodingState& state) override {
    const auto it = types.find(&state);
    return it == types.end() ? proto::CandidateStatus::STATE : it->second;
  }

  std::map<const DecodingState*, std::string> words;
  std::map<const DecodingState*, proto::CandidateStatus_Type> types;
  std::map<const DecodingState*, int> sources;
};

// A blacklist that answers `flags` for each word: level 2 or 1 and mark 4.
inline std::unique_ptr<BloomFilterBlacklist> BlacklistOf(
    const std::map<std::string, int>& flags) {
  std::unique_ptr<ExistenceFilter> filters[4];
  for (auto& filter : filters) {
    filter = std::make_unique<ExistenceFilter>();
    filter->Initialize(3, 61);
  }
  for (const auto& [word, flag] : flags) {
    const uint64_t key = Fingerprint2011(word.data(), word.size());
    filters[0]->Insert(key);
    if (flag & 2) filters[2]->Insert(key);
    if (flag & 1) filters[1]->Insert(key);
    if (flag & 4) filters[3]->Insert(key);
  }
  auto blacklist = std::make_unique<BloomFilterBlacklist>();
  blacklist->InitializeWithFilters(std::move(filters[0]), std::move(filters[1]),
                                   std::move(filters[2]), std::move(filters[3]));
  return blacklist;
}

// What a language model must answer that decoder tests do not look at:
// no histories to find, 100 word ids, the order kept in `order`. Tests
// derive their models from it.
class LanguageModelStub : public LanguageModelReaderBase {
 public:
  std::string LMType() const override { return "stub"; }
  int VocSize() const override { return 100; }
  uint32_t MaxTermID() const override { return 99; }
  uint32_t UnkNotInTestvocID() const override { return UnkID(); }
  uint64_t NullHistory() const override { return 0; }
  bool FindHistory(const uint64_t&, uint32_t*, int*) const override {
    return false;
  }
  uint64_t GetHistoryFromNGram(const uint32_t*, int) override { return 0; }
  int StoredMaxOrder() const override { return order; }
  int UsedMaxOrder() const override { return order; }
  void SetMaxOrder(int max_order) override { order = max_order; }

  int order = 3;
};

// Best paths set by the test per end vertex, with no search behind them.
class ScriptedViterbiDecoder : public ViterbiDecoder {
 public:
  void AppendBestPaths(
      int vertex,
      std::vector<lib::viterbi::Path<DecodingState>>* out) const override {
    const auto it = paths.find(vertex);
    if (it != paths.end()) out->insert(out->end(), it->second.begin(),
                                       it->second.end());
  }
  bool HasBestPathEndAt(int vertex) const override {
    return paths.count(vertex) != 0;
  }
  // Appends a path of the states to the vertex's best paths.
  void AddPath(int vertex, std::vector<const DecodingState*> states) {
    lib::viterbi::Path<DecodingState> path;
    path.states = std::move(states);
    paths[vertex].push_back(std::move(path));
  }

  std::map<int, std::vector<lib::viterbi::Path<DecodingState>>> paths;
};

// Paths by the (start, end) span of their source: the in-edge indices to
// walk back from the end vertex of `lattice`.
template <typename Source, typename LatticeT>
class TablePathFactory : public LatticePathIteratorFactory<Source, LatticeT> {
 public:
  using typename LatticePathIteratorFactory<Source, LatticeT>::Iterator;

  explicit TablePathFactory(const LatticeT* lattice) : lattice_(lattice) {}

  typename LatticePathIteratorFactory<Source, LatticeT>::Iterator GetIterator(
      const Source& source) const override {
    const auto it = paths.find({source.start_vertex, source.end_vertex});
    if (it == paths.end()) return {};
    return {source.end_vertex, it->second.data(),
            it->second.data() + it->second.size(), lattice_};
  }

  std::map<std::pair<int, int>, std::vector<short>> paths;

 private:
  const LatticeT* lattice_;
};

inline DecodingState MakeTestState(int start, int end, float path_score,
                                   float word_score,
                                   StateInfoProviderInterface* provider,
                                   int32_t lm_word_id = 10,
                                   uint16_t flags = 0) {
  DecodingState state;
  state.provider = provider;
  state.start_vertex = static_cast<int16_t>(start);
  state.end_vertex = static_cast<int16_t>(end);
  state.path_score = path_score;
  state.word_score = word_score;
  state.score = path_score + word_score;
  state.lm_word_id = lm_word_id;
  state.flags = flags;
  return state;
}

// Order 1, no history: the transition score of a state is its path score
// plus its word score. Records the states it prepares in order.
class PathWordDelegate
    : public lib::viterbi::ViterbiDecoderDelegate<DecodingState> {
 public:
  float GetHmmScore(const lib::viterbi::NGram<DecodingState>& ngram,
                    uint64_t* history, uint64_t* context) override {
    ++score_calls;
    const DecodingState* state =
        lib::viterbi::NodeState<DecodingState>(ngram.node);
    return state->path_score + state->word_score;
  }
  int GetBeamWidth(int vertex) override { return 10; }
  bool PrecheckNGram(const lib::viterbi::NGram<DecodingState>&) override {
    return true;
  }
  uint64_t SentenceStartHistory() override { return 0; }
  bool IsHistorySupported() override { return false; }
  int GetNgramOrder() override { return 1; }
  bool IsFinalState(const DecodingState* state) override { return false; }
  void PrepareContext(const DecodingState* state, uint64_t* context) override {
    prepared.push_back(state);
  }

  int score_calls = 0;
  std::vector<const DecodingState*> prepared;
};

}  // namespace decoder_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DECODER_TESTING_H_
