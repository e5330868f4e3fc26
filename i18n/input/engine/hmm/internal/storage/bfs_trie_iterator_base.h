// The breadth-first search of dictionary keys along the paths of an input
// lattice, shared by every trie's breadth-first iterator.
//
// The caller feeds the input edges vertex by vertex in increasing end-vertex
// order; each vertex keeps its best partial matches (statuses): the trie
// position reached by the query texts of a chain of edges ending there, the
// summed weight and a link back to the status it extends. Entries of a
// vertex are the keys its statuses reach exactly or, with prefix lookups,
// every key starting with a status's query text.
//
// A trie supplies the payload type T (its position record) and the hooks
// that push query text and enumerate entries. Statuses are fixed-size
// records with 16-bit links, and query texts are kept once per edge and
// rebuilt on demand. Vertices and status indexes stay below 32,767, so
// status ids (vertex in the low 16 bits, index in the high 16) never wrap;
// every status links to a status at a lower vertex, so path walks end.
//
// One thread at a time; the trie, the pruner and the arbiter must outlive
// the iterator.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_TRIE_ITERATOR_BASE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_TRIE_ITERATOR_BASE_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/log.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/lattice.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/top_n_vector.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// A set of trie positions, one held on its own until a second arrives, then
// a list in insertion order. Positions may repeat. Copies are deep.
template <typename T>
class TrieSearchStatusHolder {
 public:
  // False, nothing added, once it holds TrieInterface::kMaxWildcardPositions.
  bool Add(const T& position) {
    if (size() >= TrieInterface::kMaxWildcardPositions) {
      LOG_FIRST_N(WARNING, 1)
          << "A wildcard search keeps " << TrieInterface::kMaxWildcardPositions
          << " trie positions at most; the rest are dropped.";
      return false;
    }
    if (single_ && !one_.has_value()) {
      one_ = position;
      return true;
    }
    if (single_) {
      list_.push_back(*one_);
      one_.reset();
      single_ = false;
    }
    list_.push_back(position);
    return true;
  }

  size_t size() const {
    return single_ ? (one_.has_value() ? 1 : 0) : list_.size();
  }
  bool empty() const { return size() == 0; }
  // 0 <= i < size().
  const T& operator[](size_t i) const { return single_ ? *one_ : list_[i]; }

  // Releases the held position or list.
  void CleanUp() {
    one_.reset();
    list_.clear();
    single_ = true;
  }

 private:
  bool single_ = true;
  absl::optional<T> one_;
  std::vector<T> list_;
};

template <typename T>
class BFSTrieIteratorBase : public TrieInterface::BFSIterator {
 public:
  // Vertices are below this; stores keep at most this many statuses, and
  // query and input lengths of a path stay within 16 bits.
  static constexpr int kVertexLimit = 32767;
  static constexpr int kMaxNumStatus = 32767;
  static constexpr int kMaxPathLength = 32767;
  static constexpr int kMinPathLength = -32768;

  // An input edge by the vertex it ends at and its place in that vertex's
  // edge list; names no edge when the index is -1 or the vertex 0.
  struct EdgeInfoStub {
    int32_t vertex;
    int32_t edge_index;
  };

  struct LatticeEdgeInfo {
    std::string query;
    int16_t input_edge_index;
  };

  // One partial match.
  struct BFSStatus {
    T payload;
    float score;
    uint32_t tag;
    int16_t start_vertex;
    int16_t prev_vertex;  // -1 for a path that began here
    int16_t prev_status_index;
    int16_t edge_index;  // in this vertex's edge list
    int16_t query_length;
    int16_t input_length;
    uint8_t input_edge_count;
    bool can_continue;
    uint8_t property_bits;
    EdgeInfoStub last_pushed_edge;  // {0, -1} when the last step pushed none
    EdgeInfoStub last_edge;
  };

  struct CompareBFSStatus {
    bool operator()(const BFSStatus& a, const BFSStatus& b) const {
      return a.score > b.score;
    }
  };

  explicit BFSTrieIteratorBase(const TrieInterface::BFSIteratorOptions& options)
      : options_(options) {}
  ~BFSTrieIteratorBase() override = default;

  BFSTrieIteratorBase(const BFSTrieIteratorBase&) = delete;
  BFSTrieIteratorBase& operator=(const BFSTrieIteratorBase&) = delete;

  // False, storing nothing, for an edge whose start is negative, whose end
  // is not above its start or is 32,767 or more, or whose end vertex already
  // holds 32,767 edges.
  bool Add(const BFSIteratorInput& input) override;
  void SetSeparator(int vertex) override;
  void ResetFrom(int vertex) override;
  bool PrepareEntries(int vertex) override;
  void Next() override;
  bool Done() const override { return current_vertex_ == -1; }
  bool GetReversedLatticeEdgePath(
      uint32_t status_id,
      std::vector<lib::lattice::EdgeStub>* path) const override;
  bool GetPathRange(uint32_t status_id,
                    lib::lattice::Range* range) const override;
  bool GetPathWeight(uint32_t status_id, float* weight) const override;
  bool GetStatusId(uint32_t* status_id) const override;
  bool GetNodeId(uint32_t* node_id) const override {
    return !Done() && GetEntryNodeId(node_id);
  }
  bool GetValue(MemoryChunk* value) const override {
    return !Done() && GetEntryValue(value);
  }
  bool GetValueIndex(uint64_t* value_index) const override {
    return !Done() && GetEntryValueIndex(value_index);
  }
  bool GetKey(std::string* key) const override {
    return !Done() && GetEntryKey(key);
  }
  bool IsKeyExactMatch() const override {
    return !Done() && IsEntryKeyExactMatch();
  }
  void SetPruner(BFSPrunerInterface* pruner) override { pruner_ = pruner; }
  void Destroy() override { delete this; }
  uint32_t GetBitwiseProperty(uint32_t status_id) const override;
  uint32_t GetInputEdgeCount(uint32_t status_id) const override;

  // The trie's part. Push walks `query` from the position of the status
  // (vertex, status_index) being extended; true when `out` holds a
  // position.
  virtual bool Push(absl::string_view query, const T& from, int vertex,
                    int status_index, T* out) = 0;
  virtual bool PushFromRoot(absl::string_view query, T* out) = 0;
  // Starts enumerating the entries of a status; true when there is one.
  virtual bool PrepareEntry(const T& payload, bool prefix, int vertex,
                            int status_index) = 0;
  virtual void NextEntry() = 0;
  virtual bool EntryDone() const = 0;
  virtual bool GetEntryNodeId(uint32_t* node_id) const = 0;
  virtual bool GetEntryValue(MemoryChunk* value) const = 0;
  virtual bool GetEntryValueIndex(uint64_t* value_index) const = 0;
  virtual bool GetEntryKey(std::string* key) const = 0;
  virtual bool IsEntryKeyExactMatch() const = 0;

  // Capacity of the stores made from now on, at most 32,767.
  virtual void set_max_num_status(int max_num_status) {
    max_num_status_ = std::max(0, std::min(max_num_status, kMaxNumStatus));
  }

 protected:
  // The query text a status has pushed into the trie, or its last n bytes.
  bool GetQuery(int vertex, int status_index, std::string* query) const;
  bool GetQuerySuffix(int vertex, int status_index, int n,
                      std::string* suffix) const;
  bool GetQuerySuffixFromLastPushedString(int vertex, int status_index, int n,
                                          std::string* suffix) const {
    return GetQuerySuffix(vertex, status_index, n, suffix);
  }
  // The stored query of an edge; empty for a stub that names none.
  absl::string_view GetQueryStringByEdgeInfoStub(
      const EdgeInfoStub& stub) const;

  const TrieInterface::BFSIteratorOptions& options() const { return options_; }

 private:
  using StatusStore = TopNVector<BFSStatus, CompareBFSStatus, false>;

  static constexpr size_t kMaxEdgesPerVertex = 32767;

  // The status, or null for a vertex without a store or an index beyond
  // the kept statuses.
  const BFSStatus* FindStatus(int vertex, int status_index) const;
  const BFSStatus* FindStatusById(uint32_t status_id) const {
    return FindStatus(static_cast<int>(status_id & 0xFFFF),
                      static_cast<int>(status_id >> 16));
  }
  void GrowTo(int vertex);
  bool IsSeparator(int vertex) const {
    return vertex < static_cast<int>(separators_.size()) && separators_[vertex];
  }
  void ClearCurrentEntry() {
    current_vertex_ = -1;
    current_status_index_ = -1;
  }
  bool SearchEntryFrom(int status_index);
  // A path's summed input length, when it fits its field.
  static bool SumInputLength(int64_t a, int64_t b, int16_t* sum) {
    const int64_t total = a + b;
    if (total < kMinPathLength || total > kMaxPathLength) return false;
    *sum = static_cast<int16_t>(total);
    return true;
  }

  // The step kinds; each offers a new status to the end vertex's store.
  bool PushInput(const BFSIteratorInput& input, const BFSStatus& from,
                 int from_index, int edge, uint32_t tag);
  bool MaybePushEpsilon(const BFSIteratorInput& input, const BFSStatus& from,
                        int from_index, int edge, uint32_t tag);
  bool MaybePushDuplicate(const BFSIteratorInput& input, const BFSStatus& from,
                          int from_index, int edge, uint32_t tag);
  bool MaybePushFromRoot(const BFSIteratorInput& input, int edge);
  // A status extending `from` by the edge, its payload `payload`.
  BFSStatus Extended(const BFSIteratorInput& input, const BFSStatus& from,
                     int from_index, int edge, uint32_t tag,
                     const T& payload) const;
  void Offer(int vertex, const BFSStatus& status) {
    stores_[vertex]->push(status);
  }

  int current_vertex_ = -1;
  int current_status_index_ = -1;
  const TrieInterface::BFSIteratorOptions options_;
  std::vector<std::unique_ptr<StatusStore>> stores_;
  std::vector<std::vector<LatticeEdgeInfo>> edges_;
  BFSPrunerInterface* pruner_ = nullptr;
  std::vector<bool> separators_;
  int max_num_status_ = 1000;
};

// ------------------------------------------------------------- adding --

template <typename T>
bool BFSTrieIteratorBase<T>::Add(const BFSIteratorInput& input) {
  const int start = input.start_vertex;
  const int end = input.end_vertex;
  if (start < 0 || end <= start || end >= kVertexLimit) return false;
  // Entries being read at the vertex would see its store change.
  if (current_vertex_ == end) ClearCurrentEntry();
  GrowTo(end);
  if (stores_[end] == nullptr) {
    stores_[end] = std::make_unique<StatusStore>(max_num_status_);
  }
  std::vector<LatticeEdgeInfo>& edges = edges_[end];
  if (edges.size() >= kMaxEdgesPerVertex) return false;
  edges.push_back(
      {std::string(input.query), static_cast<int16_t>(input.edge_index)});
  const int edge = static_cast<int>(edges.size()) - 1;

  bool built = false;
  const bool query_empty = input.query.empty();
  if (!IsSeparator(start) && (query_empty || input.can_append) &&
      start < static_cast<int>(stores_.size()) && stores_[start] != nullptr) {
    const TrieInterface::BFSIteratorOptions& options = options_;
    const StatusStore& from_store = *stores_[start];
    const int kept = static_cast<int>(from_store.size());
    for (int i = 0; i < kept; ++i) {
      const BFSStatus& from = from_store.elements()[i];
      if (!query_empty && !from.can_continue) continue;
      if (pruner_ != nullptr && pruner_->CanPrune(from.start_vertex, end,
                                                  from.score + input.weight)) {
        continue;
      }
      uint32_t tag = 0;
      if (options.arbiter != nullptr) {
        if (!options.arbiter->ShouldAppendInput(from.tag, input)) continue;
        tag = options.arbiter->GetNewTag(from.tag, input);
      }
      // The three step kinds are not exclusive.
      built |= PushInput(input, from, i, edge, tag);
      built |= MaybePushEpsilon(input, from, i, edge, tag);
      built |= MaybePushDuplicate(input, from, i, edge, tag);
    }
  }
  built |= MaybePushFromRoot(input, edge);
  // An edge no status uses leaves no trace.
  if (!built) edges.pop_back();
  return built;
}

template <typename T>
typename BFSTrieIteratorBase<T>::BFSStatus BFSTrieIteratorBase<T>::Extended(
    const BFSIteratorInput& input, const BFSStatus& from, int from_index,
    int edge, uint32_t tag, const T& payload) const {
  BFSStatus status = from;
  status.payload = payload;
  status.score = from.score + input.weight;
  status.tag = tag;
  status.prev_vertex = static_cast<int16_t>(input.start_vertex);
  status.prev_status_index = static_cast<int16_t>(from_index);
  status.edge_index = static_cast<int16_t>(edge);
  status.input_edge_count = static_cast<uint8_t>(from.input_edge_count + 1);
  status.last_pushed_edge = {0, -1};
  status.last_edge = {input.end_vertex, edge};
  return status;
}

template <typename T>
bool BFSTrieIteratorBase<T>::PushInput(const BFSIteratorInput& input,
                                       const BFSStatus& from, int from_index,
                                       int edge, uint32_t tag) {
  if (input.query.empty() ||
      input.query.size() >
          static_cast<size_t>(kMaxPathLength - from.query_length)) {
    return false;
  }
  int16_t input_length;
  if (!SumInputLength(from.input_length, input.input_length, &input_length)) {
    return false;
  }
  T payload;
  if (!Push(input.query, from.payload, input.start_vertex, from_index,
            &payload)) {
    return false;
  }
  BFSStatus status = Extended(input, from, from_index, edge, tag, payload);
  status.query_length =
      static_cast<int16_t>(from.query_length + input.query.size());
  status.input_length = input_length;
  status.can_continue = input.can_continue;
  status.property_bits = from.property_bits | input.property_bits;
  status.last_pushed_edge = {input.end_vertex, edge};
  Offer(input.end_vertex, status);
  VLOG(2) << "end_status_vector[" << input.end_vertex
          << "]'s size = " << stores_[input.end_vertex]->size();
  return true;
}

template <typename T>
bool BFSTrieIteratorBase<T>::MaybePushEpsilon(const BFSIteratorInput& input,
                                              const BFSStatus& from,
                                              int from_index, int edge,
                                              uint32_t tag) {
  int16_t input_length;
  if (!options_.allow_epsilon || !input.query.empty() ||
      !SumInputLength(from.input_length, input.input_length, &input_length)) {
    return false;
  }
  BFSStatus status = Extended(input, from, from_index, edge, tag, from.payload);
  status.input_length = input_length;
  Offer(input.end_vertex, status);
  return true;
}

template <typename T>
bool BFSTrieIteratorBase<T>::MaybePushDuplicate(const BFSIteratorInput& input,
                                                const BFSStatus& from,
                                                int from_index, int edge,
                                                uint32_t tag) {
  int16_t input_length;
  if (!options_.allow_duplicate || input.query.empty() ||
      input.query != GetQueryStringByEdgeInfoStub(from.last_edge) ||
      !SumInputLength(from.input_length, input.input_length, &input_length)) {
    return false;
  }
  BFSStatus status = Extended(input, from, from_index, edge, tag, from.payload);
  status.input_length = input_length;
  status.property_bits = from.property_bits | input.property_bits;
  Offer(input.end_vertex, status);
  return true;
}

template <typename T>
bool BFSTrieIteratorBase<T>::MaybePushFromRoot(const BFSIteratorInput& input,
                                               int edge) {
  const int start = input.start_vertex;
  const int end = input.end_vertex;
  if (!input.can_start_word ||
      (options_.no_restart_on_continuation && start != 0 && input.can_append)) {
    return false;
  }
  // An empty edge begins a path at the root itself, at vertex 0 only.
  if (input.query.empty() && !(start == 0 && options_.allow_epsilon)) {
    return false;
  }
  int16_t input_length;
  if (input.query.size() > static_cast<size_t>(kMaxPathLength) ||
      !SumInputLength(0, input.input_length, &input_length)) {
    return false;
  }
  if (pruner_ != nullptr && pruner_->CanPrune(start, end, input.weight)) {
    return false;
  }
  uint32_t tag = 0;
  if (options_.arbiter != nullptr) {
    if (!options_.arbiter->ShouldAppendInput(0, input)) return false;
    tag = options_.arbiter->GetNewTag(0, input);
  }
  BFSStatus status;
  if (!PushFromRoot(input.query, &status.payload)) return false;
  status.score = input.weight;
  status.tag = tag;
  status.start_vertex = static_cast<int16_t>(start);
  status.prev_vertex = -1;
  status.prev_status_index = -1;
  status.edge_index = static_cast<int16_t>(edge);
  status.query_length = static_cast<int16_t>(input.query.size());
  status.input_length = input_length;
  status.input_edge_count = 1;
  status.can_continue = input.can_continue;
  status.property_bits = input.property_bits;
  status.last_pushed_edge = {end, edge};
  status.last_edge = {end, edge};
  Offer(end, status);
  return true;
}

template <typename T>
void BFSTrieIteratorBase<T>::GrowTo(int vertex) {
  const size_t size = static_cast<size_t>(vertex) + 1;
  if (stores_.size() < size) stores_.resize(size);
  if (edges_.size() < size) edges_.resize(size);
  if (separators_.size() < size) separators_.resize(size, false);
}

template <typename T>
void BFSTrieIteratorBase<T>::SetSeparator(int vertex) {
  if (vertex < 0 || vertex >= kVertexLimit) return;
  GrowTo(vertex);
  separators_[vertex] = true;
}

template <typename T>
void BFSTrieIteratorBase<T>::ResetFrom(int vertex) {
  vertex = std::max(vertex, 0);
  if (current_vertex_ != -1 && current_vertex_ >= vertex) ClearCurrentEntry();
  const size_t keep = static_cast<size_t>(vertex);
  if (stores_.size() > keep) stores_.resize(keep);
  if (edges_.size() > keep) edges_.resize(keep);
  if (separators_.size() > keep) separators_.resize(keep);
}

// ------------------------------------------------------------ entries --

template <typename T>
bool BFSTrieIteratorBase<T>::PrepareEntries(int vertex) {
  ClearCurrentEntry();
  if (vertex < 0 || vertex >= static_cast<int>(stores_.size()) ||
      stores_[vertex] == nullptr || stores_[vertex]->empty()) {
    return false;
  }
  current_vertex_ = vertex;
  return SearchEntryFrom(0);
}

template <typename T>
bool BFSTrieIteratorBase<T>::SearchEntryFrom(int status_index) {
  const StatusStore& store = *stores_[current_vertex_];
  const int kept = static_cast<int>(store.size());
  for (int i = status_index; i < kept; ++i) {
    current_status_index_ = i;
    const BFSStatus& status = store.elements()[i];
    const bool prefix = options_.lookup_type == TrieInterface::kPrefixMatch &&
                        int64_t{status.input_length} >=
                            int64_t{options_.min_prefix_match_input_count} &&
                        (options_.arbiter == nullptr ||
                         options_.arbiter->ShouldTriggerPrefixMatch(
                             current_vertex_, status.tag));
    if (PrepareEntry(status.payload, prefix, current_vertex_, i)) return true;
  }
  ClearCurrentEntry();
  return false;
}

template <typename T>
void BFSTrieIteratorBase<T>::Next() {
  if (Done()) return;
  NextEntry();
  if (EntryDone()) SearchEntryFrom(current_status_index_ + 1);
}

template <typename T>
bool BFSTrieIteratorBase<T>::GetStatusId(uint32_t* status_id) const {
  if (Done() || status_id == nullptr) return false;
  *status_id = static_cast<uint32_t>(current_vertex_) |
               (static_cast<uint32_t>(current_status_index_) << 16);
  return true;
}

// -------------------------------------------------------------- paths --

template <typename T>
const typename BFSTrieIteratorBase<T>::BFSStatus*
BFSTrieIteratorBase<T>::FindStatus(int vertex, int status_index) const {
  if (vertex < 0 || vertex >= static_cast<int>(stores_.size()) ||
      stores_[vertex] == nullptr || status_index < 0 ||
      static_cast<uint64_t>(status_index) >= stores_[vertex]->size()) {
    return nullptr;
  }
  return &stores_[vertex]->elements()[status_index];
}

template <typename T>
bool BFSTrieIteratorBase<T>::GetReversedLatticeEdgePath(
    uint32_t status_id, std::vector<lib::lattice::EdgeStub>* path) const {
  if (path == nullptr) return false;
  path->clear();
  int vertex = static_cast<int>(status_id & 0xFFFF);
  const BFSStatus* status = FindStatusById(status_id);
  if (status == nullptr) return false;
  // Each status links to one at a lower vertex.
  while (status != nullptr) {
    const std::vector<LatticeEdgeInfo>& edges = edges_[vertex];
    const int input_edge_index =
        (status->edge_index >= 0 &&
         static_cast<size_t>(status->edge_index) < edges.size())
            ? edges[status->edge_index].input_edge_index
            : -1;
    path->push_back({vertex, input_edge_index});
    vertex = status->prev_vertex;
    status = FindStatus(status->prev_vertex, status->prev_status_index);
  }
  return true;
}

template <typename T>
bool BFSTrieIteratorBase<T>::GetPathRange(uint32_t status_id,
                                          lib::lattice::Range* range) const {
  const BFSStatus* status = FindStatusById(status_id);
  if (status == nullptr || range == nullptr) return false;
  range->start = status->start_vertex;
  range->end = static_cast<int32_t>(status_id & 0xFFFF);
  return true;
}

template <typename T>
bool BFSTrieIteratorBase<T>::GetPathWeight(uint32_t status_id,
                                           float* weight) const {
  const BFSStatus* status = FindStatusById(status_id);
  if (status == nullptr || weight == nullptr) return false;
  *weight = status->score;
  return true;
}

template <typename T>
uint32_t BFSTrieIteratorBase<T>::GetBitwiseProperty(uint32_t status_id) const {
  const BFSStatus* status = FindStatusById(status_id);
  return status == nullptr ? 0 : status->property_bits;
}

template <typename T>
uint32_t BFSTrieIteratorBase<T>::GetInputEdgeCount(uint32_t status_id) const {
  const BFSStatus* status = FindStatusById(status_id);
  return status == nullptr ? 0 : status->input_edge_count;
}

// ------------------------------------------------------- query texts --

template <typename T>
absl::string_view BFSTrieIteratorBase<T>::GetQueryStringByEdgeInfoStub(
    const EdgeInfoStub& stub) const {
  if (stub.edge_index == -1 || stub.vertex == 0 || stub.vertex < 0 ||
      stub.vertex >= static_cast<int32_t>(edges_.size()) ||
      stub.edge_index < 0 ||
      static_cast<size_t>(stub.edge_index) >= edges_[stub.vertex].size()) {
    return absl::string_view();
  }
  return edges_[stub.vertex][stub.edge_index].query;
}

template <typename T>
bool BFSTrieIteratorBase<T>::GetQuery(int vertex, int status_index,
                                      std::string* query) const {
  const BFSStatus* status = FindStatus(vertex, status_index);
  if (status == nullptr || query == nullptr) return false;
  return GetQuerySuffix(vertex, status_index, status->query_length, query);
}

// Filled from its end backwards with the texts each status pushed; empty
// and duplicate steps pushed none.
template <typename T>
bool BFSTrieIteratorBase<T>::GetQuerySuffix(int vertex, int status_index, int n,
                                            std::string* suffix) const {
  const BFSStatus* status = FindStatus(vertex, status_index);
  if (status == nullptr || suffix == nullptr || n < 0) return false;
  suffix->assign(static_cast<size_t>(n), '\0');
  size_t missing = static_cast<size_t>(n);
  while (missing > 0 && status != nullptr) {
    const absl::string_view pushed =
        GetQueryStringByEdgeInfoStub(status->last_pushed_edge);
    if (pushed.size() >= missing) {
      pushed.substr(pushed.size() - missing).copy(&(*suffix)[0], missing);
      missing = 0;
      break;
    }
    missing -= pushed.size();
    pushed.copy(&(*suffix)[missing], pushed.size());
    status = FindStatus(status->prev_vertex, status->prev_status_index);
  }
  // A chain shorter than asked gives what it holds.
  suffix->erase(0, missing);
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_TRIE_ITERATOR_BASE_H_
