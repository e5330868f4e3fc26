// The n-best n-gram Viterbi search over a lattice of states. Per end vertex
// a node table holds the best partial paths; vertex 0 holds the start node.
// States are added in increasing vertex order: a state extends the nodes of
// its start vertex, whose table is closed (pruned and sorted) on first use,
// so that nodes sharing their recent history are adjacent and one
// transition score serves them all.
#ifndef I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_IMPL_H_
#define I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_IMPL_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/top_n_vector.h"
#include "i18n/input/engine/lib/viterbi/node.h"
#include "i18n/input/engine/lib/viterbi/node_table.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_delegate.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_options.h"

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {

// Vertices fit in 16 bits; 32767 stands for "the last vertex" elsewhere.
inline constexpr int kViterbiVertexLimit = 32767;
// Tables are reserved in steps of this many vertices.
inline constexpr int kViterbiTableReserveStep = 127;

template <typename State>
class ViterbiDecoderImpl {
 public:
  // Needs a positive n-best size and a delegate that outlives it.
  ViterbiDecoderImpl(const ViterbiDecoderOptions& options,
                     ViterbiDecoderDelegate<State>* delegate)
      : n_best_size_(options.n_best_size),
        transition_offset_(options.transition_offset),
        pruning_beam_(options.pruning_beam),
        prune_floor_(options.prune_floor ? options.n_best_size : 0),
        delegate_(delegate) {
    vertex_tables_.reserve(kViterbiTableReserveStep);
    final_tables_.reserve(kViterbiTableReserveStep);
    vertex_tables_.push_back(std::make_unique<NodeTable>());
    final_tables_.push_back(std::make_unique<NodeTable>());
    vertex_tables_[0]->Initialize(1, 1);
    PutStartNode();
    RefreshData();
  }

  ViterbiDecoderImpl(const ViterbiDecoderImpl&) = delete;
  ViterbiDecoderImpl& operator=(const ViterbiDecoderImpl&) = delete;

  void RefreshData() {
    order_ = delegate_->GetNgramOrder();
    const int history_length = std::max(order_ - 1, 0);
    plain_compare_.set_history_length(history_length);
    history_compare_.set_history_length(history_length);
    SetUseHistory(delegate_->IsHistorySupported());
  }

  // Drops the nodes of `vertex` and later vertices; the start node stays.
  void ResetFrom(int vertex) {
    // Every table from the vertex on, also those past the last vertex: a
    // state starting there may have closed an empty table, which must take
    // nodes again in the next pass.
    for (size_t i = std::max(vertex, 1); i < vertex_tables_.size(); ++i) {
      vertex_tables_[i]->reset();
      final_tables_[i]->reset();
    }
    delegate_->ResetFrom(vertex);
    last_vertex_ = std::min(last_vertex_, std::max(vertex - 1, 0));
  }

  void AddState(int start, int end, const State* state) {
    if (start < 0 || start >= end || end >= kViterbiVertexLimit) {
      LOG(ERROR) << "Invalid vertex range: " << start << ", " << end;
      return;
    }
    if (state == nullptr) return;  // a null state would pose as the start
    EnsureTables(end);
    NodeTable& source = *vertex_tables_[start];
    if (!source.is_sorted()) {
      if (pruning_beam_ > 0) {
        source.DynamicPrune(source.GetLargestNodeScore() - pruning_beam_,
                            prune_floor_);
      }
      source.SortByJointStateIfNotEmpty(plain_compare_);
    }
    if (source.nodes().empty()) return;
    NodeTable& destination = delegate_->IsFinalState(state)
                                 ? *final_tables_[end]
                                 : *vertex_tables_[end];
    if (destination.is_sorted()) return;
    if (use_history_) {
      ExtendWithHistory(source, state, &destination);
    } else {
      ExtendPlain(source, state, &destination);
    }
    last_vertex_ = std::max(last_vertex_, end);
  }

  // Closes the tables of vertices 1 to `vertex` that are still open.
  void FinishAddState(int vertex) {
    const int last = std::min({last_vertex_, vertex,
                               static_cast<int>(vertex_tables_.size()) - 1});
    for (int i = 1; i <= last; ++i) {
      NodeTable& table = *vertex_tables_[i];
      // The final states are pruned against the best node of the whole
      // vertex: the vertex table's best, also when that table was closed
      // earlier, and nothing when it holds no node.
      float threshold = std::numeric_limits<float>::lowest();
      if (pruning_beam_ > 0 && HoldsNodes(table)) {
        threshold = table.GetLargestNodeScore() - pruning_beam_;
      }
      if (!table.is_sorted()) {
        if (pruning_beam_ > 0) table.DynamicPrune(threshold, prune_floor_);
        SortByMode(&table);
      }
      NodeTable& finals = *final_tables_[i];
      if (!finals.is_sorted()) {
        if (pruning_beam_ > 0) {
          finals.DynamicPrune(
              std::max(finals.GetLargestNodeScore() - pruning_beam_,
                       threshold),
              prune_floor_);
        }
        SortByMode(&finals);
      }
    }
  }

  // Appends the best paths ending at `vertex` (closed tables only), best
  // first, at most n-best size of them.
  void AppendBestPaths(int vertex, std::vector<Path<State>>* paths) const {
    if (vertex <= 0 || vertex > last_vertex_) return;
    const NodeTable& table = *vertex_tables_[vertex];
    const NodeTable& finals = *final_tables_[vertex];
    const uint64_t n_best = static_cast<uint64_t>(n_best_size_);
    uint64_t count =
        std::min(n_best, table.is_sorted() ? table.nodes().size() : 0);
    count = std::min(
        n_best, count + (finals.is_sorted() ? finals.nodes().size() : 0));
    if (count == 0) return;
    TopNVector<Node, NodeScoreCompare, true> best(count);
    for (const NodeTable* closed : {&table, &finals}) {
      if (!closed->is_sorted()) continue;
      for (uint64_t i = 0; i < closed->nodes().size(); ++i) {
        best.push(closed->node(i));
      }
    }
    std::vector<Node> kept(best.elements().begin(),
                           best.elements().begin() + best.size());
    std::stable_sort(kept.begin(), kept.end(), NodeScoreCompare());
    for (const Node& node : kept) {
      Path<State> path;
      path.score = node.score;
      path.mark = 0;
      Backtrace(node, &path.states);
      paths->push_back(std::move(path));
    }
  }

  // Whether any node, closed or not, ends at `vertex`.
  bool HasBestPathEndAt(int vertex) const {
    if (vertex <= 0 || vertex > last_vertex_) return false;
    return HoldsNodes(*vertex_tables_[vertex]) ||
           HoldsNodes(*final_tables_[vertex]);
  }

 private:
  static bool HoldsNodes(const NodeTable& table) {
    return !table.nodes().empty() || !table.group().empty();
  }

  // The node's state and its predecessors' states, first word first.
  static void Backtrace(const Node& node, std::vector<const State*>* states) {
    const size_t first = states->size();
    states->push_back(NodeState<State>(&node));
    for (const Node* prev = node.prev;
         prev != nullptr && prev->state != nullptr; prev = prev->prev) {
      states->push_back(NodeState<State>(prev));
    }
    std::reverse(states->begin() + first, states->end());
  }

  void PutStartNode() {
    Node start;
    start.history = use_history_ ? delegate_->SentenceStartHistory() : 0;
    start.context = delegate_->GetDefaultContext();
    NodeTable& table = *vertex_tables_[0];
    table.mutable_group()->push(start);
    table.SortByJointStateIfNotEmpty(plain_compare_);
  }

  void SetUseHistory(bool use_history) {
    if (use_history == use_history_) return;
    use_history_ = use_history;
    vertex_tables_[0]->reset();
    PutStartNode();
  }

  void SortByMode(NodeTable* table) {
    if (use_history_) {
      table->SortByJointStateIfNotEmpty(history_compare_);
    } else {
      table->SortByJointStateIfNotEmpty(plain_compare_);
    }
  }

  void EnsureTables(int end) {
    if (static_cast<size_t>(end) < vertex_tables_.size()) return;
    if (static_cast<size_t>(end) >= vertex_tables_.capacity()) {
      vertex_tables_.reserve(end + kViterbiTableReserveStep);
      final_tables_.reserve(end + kViterbiTableReserveStep);
    }
    for (int i = static_cast<int>(vertex_tables_.size()); i <= end; ++i) {
      vertex_tables_.push_back(std::make_unique<NodeTable>());
      vertex_tables_.back()->Initialize(n_best_size_,
                                        delegate_->GetBeamWidth(i));
      final_tables_.push_back(std::make_unique<NodeTable>());
      final_tables_.back()->Initialize(n_best_size_, n_best_size_);
    }
  }

  // Offers `state` after every stored node of `source`. The sorted sources
  // come in runs of equal recent history: each run is one group of the
  // destination, and within a run whose whole n-gram history is equal the
  // transition score is asked once.
  void ExtendPlain(const NodeTable& source, const State* state,
                   NodeTable* destination) {
    Node node;
    node.state = state;
    node.prev = &source.node(0);
    node.score = node.prev->score;
    delegate_->PrepareContext(state, &node.context);
    const uint64_t initial_context = node.context;
    const NGram<State> ngram = {order_, &node, 0};
    // Each call starts a group; a group's first node flushes the stage
    // before it is pushed, also when the run's first precheck failed.
    bool flush_pending = true;
    const Node* head = node.prev;
    bool scored = delegate_->PrecheckNGram(ngram);
    float transition = 0;
    if (scored) {
      transition = delegate_->GetHmmScore(ngram, nullptr, &node.context);
      node.score = head->score + (transition + transition_offset_);
      PushToGroup(node, &flush_pending, destination);
    }
    for (uint64_t j = 1; j < source.nodes().size(); ++j) {
      const Node& prev = source.node(j);
      node.prev = &prev;
      node.context = initial_context;
      const bool new_group = CompareStateChains(prev, *head, order_ - 2) != 0;
      if (new_group) flush_pending = true;
      if (!new_group && n_best_size_ > 1 &&
          CompareStateChains(prev, *head, order_ - 1) == 0) {
        if (scored) {
          node.score = prev.score + transition + transition_offset_;
          PushToGroup(node, &flush_pending, destination);
        }
        continue;
      }
      head = &prev;
      node.score = prev.score;
      scored = delegate_->PrecheckNGram(ngram);
      if (!scored) continue;
      transition = delegate_->GetHmmScore(ngram, nullptr, &node.context);
      node.score = prev.score + transition + transition_offset_;
      PushToGroup(node, &flush_pending, destination);
    }
  }

  static void PushToGroup(const Node& node, bool* flush_pending,
                          NodeTable* destination) {
    if (*flush_pending) {
      destination->FlushNBestGroup();
      *flush_pending = false;
    }
    destination->mutable_group()->push(node);
  }

  // As ExtendPlain, with the language-model history handles as histories:
  // a predecessor with the history last scored reuses that score and new
  // history, and the stage is flushed whenever the history changes.
  void ExtendWithHistory(const NodeTable& source, const State* state,
                         NodeTable* destination) {
    Node node;
    node.state = state;
    delegate_->PrepareContext(state, &node.context);
    const uint64_t initial_context = node.context;
    NGram<State> ngram = {order_, &node, 0};
    bool scored = false;
    float transition = 0;
    uint64_t scored_history = 0;
    uint64_t new_history = 0;
    for (uint64_t j = 0; j < source.nodes().size(); ++j) {
      const Node& prev = source.node(j);
      node.prev = &prev;
      node.context = initial_context;
      if (j > 0 && n_best_size_ > 1 && prev.history == scored_history) {
        if (!scored) continue;
        node.history = new_history;
        node.score = prev.score + transition + transition_offset_;
      } else {
        ngram.history = prev.history;
        scored_history = prev.history;
        node.score = prev.score;
        scored = delegate_->PrecheckNGram(ngram);
        if (!scored) continue;
        new_history = 0;
        transition = delegate_->GetHmmScore(ngram, &new_history, &node.context);
        node.history = new_history;
        node.score = j == 0 ? prev.score + (transition + transition_offset_)
                            : prev.score + transition + transition_offset_;
      }
      NodeTable::Nodes* group = destination->mutable_group();
      if (!group->empty() && group->elements()[0].history != node.history) {
        destination->FlushNBestGroup();
      }
      group->push(node);
    }
  }

  int32_t order_ = 1;
  int32_t n_best_size_;
  float transition_offset_;
  float pruning_beam_;
  int32_t prune_floor_;
  bool use_history_ = false;
  ViterbiDecoderDelegate<State>* delegate_;
  std::vector<std::unique_ptr<NodeTable>> vertex_tables_;
  std::vector<std::unique_ptr<NodeTable>> final_tables_;
  int32_t last_vertex_ = 0;
  NodeJointStateCompare<false> plain_compare_;
  NodeJointStateCompare<true> history_compare_;
};

}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_IMPL_H_
