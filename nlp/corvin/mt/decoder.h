// The phrase-based beam search. `DynPro` owns the feature functions of a
// decoder specification and implements the steps of a stack-based search
// over a source chart: scoring one step, recombination, expansion under the
// reordering limits, re-scoring, pruning and finalisation. `Decoder` runs
// those steps over one sentence and reads the result back as the single
// best path or as a translation graph of every surviving path.
//
// A stack holds the hypotheses that cover the same number of source
// positions; inside it they are grouped by coverage, then by a key over the
// feature states the functions expose. One such group (`BackPtr`) keeps its
// best hypothesis at the front and serves as the shared back-pointer of
// every hypothesis expanded from it.
#ifndef NLP_CORVIN_MT_DECODER_H_
#define NLP_CORVIN_MT_DECODER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nlp/corvin/base/block_pool.h"
#include "nlp/corvin/base/timer.h"
#include "nlp/corvin/mt/decoder_spec.pb.h"
#include "nlp/corvin/mt/restcost.h"
#include "nlp/corvin/mt/rift.h"
#include "nlp/corvin/nlp/config.h"

namespace corvin_nlp {
class Census;
}  // namespace corvin_nlp

namespace corvin_mt {

class BackPtr;
class Chart;
class FeatureFunction;
class MT_Graph;
struct ChartEdge;

// One hypothesis: its last step, the group it was expanded from, its score
// and, in the same block, the feature values and states of its last step
// (V floats, then S words; both counts fixed per sentence).
class TransHyp {
 public:
  // The lowest finite float.
  static constexpr float kLowestScore = -3.4028235e38f;

  // One block of `pool` for the header, V values (0) and S states (0).
  static std::shared_ptr<TransHyp> New(int num_values, int num_states,
                                       corvin_base::BlockPool* pool);

  TransHyp(const TransHyp&) = delete;
  TransHyp& operator=(const TransHyp&) = delete;

  float* GetValues() { return reinterpret_cast<float*>(this + 1); }
  const float* GetValues() const {
    return reinterpret_cast<const float*>(this + 1);
  }
  // The states begin after `num_values` values.
  uint64_t* GetStates(int num_values) {
    return reinterpret_cast<uint64_t*>(reinterpret_cast<char*>(this + 1) +
                                       ValueBytes(num_values));
  }
  const uint64_t* GetStates(int num_values) const {
    return reinterpret_cast<const uint64_t*>(
        reinterpret_cast<const char*>(this + 1) + ValueBytes(num_values));
  }

  // Not owned: a chart edge, or the chart's begin or end edge.
  const ChartEdge* edge = nullptr;
  // Empty for the initial hypothesis.
  std::shared_ptr<BackPtr> back;
  // Weighted model score; while the hypothesis waits in a stack that is not
  // the next to expand, it includes the rest-cost estimate of its coverage.
  float score = kLowestScore;
  // The lowest source position that may still be open.
  int first_open = 0;

 private:
  TransHyp() = default;
  // Values padded so that the states are word-aligned.
  static size_t ValueBytes(int num_values) {
    return (static_cast<size_t>(num_values) * sizeof(float) + 7) & ~size_t{7};
  }
};

// A recombination group: its best hypothesis at the front.
class BackPtr {
 public:
  using Hyps = std::vector<std::shared_ptr<TransHyp>,
                           corvin_base::PoolAllocator<std::shared_ptr<TransHyp>>>;

  // The list of hypotheses grows in `pool` when given.
  BackPtr(std::vector<bool> coverage, int cardinality,
          corvin_base::BlockPool* pool = nullptr)
      : hyps(Hyps::allocator_type(pool)),
        coverage(std::move(coverage)),
        cardinality(cardinality) {}

  bool empty() const { return hyps.empty(); }
  const TransHyp& front() const { return *hyps.front(); }

  Hyps hyps;
  std::vector<bool> coverage;
  int cardinality = 0;
};

using Group = std::shared_ptr<BackPtr>;
// Recombination key → group.
using KeyMap = std::unordered_map<uint64_t, Group>;
// Coverage → groups.
using CoverageMap = std::unordered_map<std::vector<bool>, KeyMap>;
// Cardinality → coverages.
using Stacks = std::map<int, CoverageMap>;
using ThresholdHeap =
    std::priority_queue<float, std::vector<float>, std::greater<float>>;
// One min-heap per cardinality 0..N.
using Thresholds = std::vector<ThresholdHeap>;

// The recombination hash over n words.
uint64_t HashWords(const uint64_t* words, int n);

class DynPro {
 public:
  // One active feature function of the current configuration.
  struct FFPair {
    FeatureFunction* ptr = nullptr;
    std::vector<float> weights;
    int num_states = 0;
    int value_size = 0;
    int category = 0;
    bool batch = false;
  };
  // First state index and count of state words entering the key.
  using StateRun = std::pair<int, int>;

  // Creates every feature function of the spec. Bad configurations (a
  // negative jump width, a beam of 0, two of one label) and unknown feature
  // names are fatal.
  explicit DynPro(const DecoderSpec& spec);
  // Hypotheses and groups still held elsewhere keep their memory until
  // they go.
  virtual ~DynPro();

  DynPro(const DynPro&) = delete;
  DynPro& operator=(const DynPro&) = delete;

  // Prepares the current sentence (chart and N set by the caller) and
  // makes its initial hypothesis.
  void Reset(std::shared_ptr<TransHyp>* hyp);

  // Scores one step from `prev` into `hyp`: in modes other than NORMAL only
  // the functions with batch lookup take part.
  void ApplyFeatures(FFSpec_Mode mode, const TransHyp& prev,
                     TransHyp* hyp) const;

  // 0 without state runs.
  uint64_t RecombinationKey(const TransHyp& hyp) const;

  // Files `hyp` into the group in `slot`, made when null; `hyp` opens a
  // group without hypotheses, else the better of front and new goes to the
  // front (an equal score keeps the old front). With `reduce` under
  // single-best decoding the group keeps only its best.
  void Recombine(std::shared_ptr<TransHyp> hyp,
                 const std::vector<bool>& coverage, int cardinality,
                 bool reduce, Group* slot) const;

  // Expands one group by the phrase options the reordering limits allow
  // (the rift set for it); returns the number of hypotheses filed.
  int Expand(int cardinality, const std::vector<bool>& coverage,
             const Group& group, Stacks* stacks, Thresholds* thresholds);

  // The re-score pass over `stack` after `expanded` was expanded:
  // completes batch scores of the new hypotheses, drops those below the
  // beam and regroups the rest. `threshold` is the starting threshold in
  // and, from pruning level 2, the threshold for coverage pruning out.
  void Expand(Stacks::iterator expanded, Stacks::iterator stack,
              float* threshold);
  // Removes the groups below `threshold` and keeps the best
  // `beamsize_coverage`; returns the number removed.
  int PruneCoverage(float threshold, KeyMap* groups) const;
  // Keeps the best `beamsize_cardinality` groups of `stack`; on the stack
  // to expand next takes the rest costs off. Returns the number removed.
  int PruneCardinality(Stacks::iterator next, Stacks::iterator stack) const;
  // Cube pruning of the next stack; returns the hypotheses and groups
  // removed. A feature function's exception flag comes back in
  // `exception`.
  int PruneCube(Stacks::iterator next, Thresholds* thresholds,
                bool* exception);
  // Appends the end edge to the best of every group of the complete stack
  // into `final`, emptying `groups`.
  void Finalize(KeyMap* groups, BackPtr* final);

  const std::vector<FFPair>& ffs() const { return ffs_; }
  const std::vector<StateRun>& state_runs() const { return state_runs_; }
  const RestCost& rest_cost() const { return rest_cost_; }
  const Rift& rift() const { return rift_; }
  int num_values() const { return num_values_; }
  int num_states() const { return num_states_; }
  // The effective jump width of the current sentence.
  int jump_width() const { return jump_width_; }
  const DecoderSpec_Config* config() const { return config_; }

 protected:
  // A hypothesis of this sentence's sizes.
  std::shared_ptr<TransHyp> NewHyp() const;
  // An empty group.
  Group NewGroup(const std::vector<bool>& coverage, int cardinality) const {
    return std::allocate_shared<BackPtr>(
        corvin_base::PoolAllocator<BackPtr>(pool_), coverage, cardinality,
        pool_);
  }
  // Calls Flush, then Wait, on every active function.
  void FlushAndWait(bool* exception);
  // `hyp` less its rest-cost estimate.
  void TakeRestCost(const std::vector<bool>& coverage, TransHyp* hyp) const;

  DecoderSpec spec_;
  std::map<corvin_nlp::Config, const DecoderSpec_Config*> config_map_;
  const DecoderSpec_Config* config_ = nullptr;
  corvin_nlp::Census* census_ = nullptr;
  std::unique_ptr<corvin_nlp::Census> own_census_;
  std::map<std::string, std::unique_ptr<FeatureFunction>> functions_;
  std::vector<FFPair> ffs_;
  int num_values_ = 0;
  int num_states_ = 0;
  const Chart* chart_ = nullptr;
  // Source positions of the current sentence.
  int num_positions_ = 0;
  std::vector<StateRun> state_runs_;
  Rift rift_;
  RestCost rest_cost_;
  corvin_base::Timer timer_;
  corvin_base::Timer::Cycle cycle_;
  // Whether the steps are timed: only for a census the caller gave. The
  // decoder's own census is never read, and each reading of the thread's
  // CPU clock is a system call.
  bool timed_ = false;
  int jump_width_ = 0;
  // The memory of the hypotheses and groups: a sentence makes and drops
  // thousands, and the heap takes back blocks freed in bulk slowly.
  corvin_base::BlockPool* pool_ = corvin_base::BlockPool::New();
  // The coverage being extended by `Expand`.
  std::vector<bool> work_;
};

class Decoder : public DynPro {
 public:
  // Target words joined by blanks, number of source words.
  using Phrase = std::pair<std::string, int16_t>;

  explicit Decoder(const DecoderSpec& spec);
  ~Decoder() override;

  // Starts a sentence. The chart must outlive the decode; a null census
  // selects the decoder's own, which gets no times. Stacks left from a `Reset` without `Decode`
  // are fatal.
  void Reset(const Chart& chart, corvin_nlp::Census* census);
  // Runs the search. When no complete hypothesis is reached (every score
  // not a number, or a position without options) the final group stays
  // empty and a warning is logged.
  void Decode();
  // The best path from the begin to the end edge; empty when the search
  // reached no complete hypothesis. Needs `single_best_decoding_only`
  // (fatal).
  std::vector<Phrase> Traceback();
  // Every surviving path, each group keeping at most
  // `max_graph_alternatives` hypotheses (trimmed in place).
  void Traceback(MT_Graph* graph);

  // Lets every feature function repair the states of the stacks in
  // [first, last).
  void Exception(Stacks::iterator first, Stacks::iterator last);
  // Replaces the hypotheses of `stack` by copies without feature states.
  void Release(Stacks::iterator stack);

  const Group& final_group() const { return final_; }

 private:
  Stacks stacks_;
  Group final_;
};

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_DECODER_H_
