// Graph containers of the phrase-decoder library.
//
// `Graph<N, E>` is a directed multigraph whose edges run from one tail node
// to one head node; the decoder's chart and the word lattices derive from
// it. `Hypergraph<N, E>` has hyperedges from an ordered tail of any number
// of nodes to one head. Nodes and edges own a polymorphic payload (a copy
// of the one given at creation) and are referred to by handle (`Node*`,
// `Edge*`) until deleted.
//
// Every node and edge gets a sequence number at creation. That number is
// its identity: walks over the nodes or edges, ties in the topological
// order and ordered node sets all follow creation order, so results and
// saved graphs are the same from run to run.
#ifndef NLP_CORVIN_BASE_GRAPH_H_
#define NLP_CORVIN_BASE_GRAPH_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/status/status.h"
#include "nlp/corvin/base/graph.pb.h"

namespace corvin_base {

// Orders node or edge handles by identity (creation order).
struct ByCreation {
  template <typename Record>
  bool operator()(const Record* a, const Record* b) const {
    return a->Sequence() < b->Sequence();
  }
};

namespace graph_internal {

// The links that chain the records of one graph in creation order.
template <typename Record>
class ListLinks {
 private:
  template <typename>
  friend class RecordList;
  Record* prev_ = nullptr;
  Record* next_ = nullptr;
};

// The records of one graph: they live in chunks the list owns (a sentence's
// chart makes and drops thousands of them, so one allocation each would
// dominate), chained in creation order. A record is made in place in
// `Allocate`'s room, then `insert`ed; `erase` takes it out and `Destroy`
// ends it and keeps its room for reuse. Membership is decided by the
// address and a flag beside the record inside the chunks, so asking about
// a handle already deleted never reads the record. As with a linked list,
// deleting a record leaves iterators to the others valid.
template <typename Record>
class RecordList {
  struct Cell {
    alignas(Record) unsigned char room[sizeof(Record)];
    bool live;
  };
  struct Chunk {
    std::unique_ptr<Cell[]> cells;
    size_t count;
  };

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Record*;
    using difference_type = std::ptrdiff_t;
    using pointer = Record* const*;
    using reference = Record* const&;

    const_iterator() = default;
    reference operator*() const { return record_; }
    pointer operator->() const { return &record_; }
    const_iterator& operator++() {
      record_ = record_->ListLinks<Record>::next_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const {
      return record_ == other.record_;
    }
    bool operator!=(const const_iterator& other) const {
      return record_ != other.record_;
    }

   private:
    friend class RecordList;
    explicit const_iterator(Record* record) : record_(record) {}
    Record* record_ = nullptr;
  };
  using value_type = Record*;
  using iterator = const_iterator;

  RecordList() = default;
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;
  ~RecordList() { DestroyAll(); }

  const_iterator begin() const { return const_iterator(first_); }
  const_iterator end() const { return const_iterator(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool contains(const Record* record) const {
    return LiveCell(record) != nullptr;
  }

  // Room for one record, to be constructed there and then inserted.
  void* Allocate() {
    if (!free_.empty()) {
      Cell* cell = free_.back();
      free_.pop_back();
      return cell->room;
    }
    if (current_ < chunks_.size() && used_ == chunks_[current_].count) {
      ++current_;
      used_ = 0;
    }
    if (current_ == chunks_.size()) {
      const size_t count = chunks_.empty() ? 16 : 2 * chunks_.back().count;
      chunks_.push_back(Chunk{std::make_unique<Cell[]>(count), count});
    }
    return chunks_[current_].cells[used_++].room;
  }

  // `record` was made in `Allocate`'s room. Records are added in creation
  // order, so appending keeps the list in identity order.
  std::pair<const_iterator, bool> insert(Record* record) {
    Cell* cell = CellOf(record);
    if (cell->live) return {const_iterator(record), false};
    cell->live = true;
    ListLinks<Record>& links = *record;
    links.prev_ = last_;
    links.next_ = nullptr;
    if (last_ != nullptr) {
      static_cast<ListLinks<Record>&>(*last_).next_ = record;
    } else {
      first_ = record;
    }
    last_ = record;
    ++size_;
    return {const_iterator(record), true};
  }

  // Takes a member out of the list without ending it; 0 for anything else.
  size_t erase(const Record* record) {
    Cell* cell = LiveCell(record);
    if (cell == nullptr) return 0;
    cell->live = false;
    ListLinks<Record>& links = *const_cast<Record*>(record);
    if (links.prev_ != nullptr) {
      static_cast<ListLinks<Record>&>(*links.prev_).next_ = links.next_;
    } else {
      first_ = links.next_;
    }
    if (links.next_ != nullptr) {
      static_cast<ListLinks<Record>&>(*links.next_).prev_ = links.prev_;
    } else {
      last_ = links.prev_;
    }
    links.prev_ = links.next_ = nullptr;
    --size_;
    return 1;
  }

  // Ends a record that was erased (or never inserted) and reuses its room.
  void Destroy(Record* record) {
    record->~Record();
    free_.push_back(CellOf(record));
  }

  // Ends every member. The chunks stay, to be filled again from the
  // first: a graph cleared for the next sentence makes as many records.
  void DestroyAll() {
    for (Record* record = first_; record != nullptr;) {
      Record* next = static_cast<ListLinks<Record>&>(*record).next_;
      CellOf(record)->live = false;
      record->~Record();
      record = next;
    }
    first_ = last_ = nullptr;
    size_ = 0;
    free_.clear();
    current_ = 0;
    used_ = 0;
  }

 private:
  static Cell* CellOf(Record* record) {
    return reinterpret_cast<Cell*>(reinterpret_cast<unsigned char*>(record) -
                                   offsetof(Cell, room));
  }

  // The cell of a member, found by address alone; null for anything else.
  Cell* LiveCell(const Record* record) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(record);
    // The last chunk is the largest.
    for (auto chunk = chunks_.rbegin(); chunk != chunks_.rend(); ++chunk) {
      const uintptr_t base = reinterpret_cast<uintptr_t>(chunk->cells.get());
      if (address < base) continue;
      const uintptr_t offset = address - base - offsetof(Cell, room);
      if (address - base >= chunk->count * sizeof(Cell)) continue;
      if (offset % sizeof(Cell) != 0) return nullptr;
      Cell* cell = &chunk->cells[offset / sizeof(Cell)];
      return cell->live ? cell : nullptr;
    }
    return nullptr;
  }

  std::vector<Chunk> chunks_;
  // The chunk handing out cells and the cells of it handed out.
  size_t current_ = 0;
  size_t used_ = 0;
  std::vector<Cell*> free_;
  Record* first_ = nullptr;
  Record* last_ = nullptr;
  size_t size_ = 0;
};

// The payload of a record: a copy of the one given at creation, of the
// declared type or one derived from it, kept in the record when it fits.
template <typename T>
class ItemHolder {
 public:
  ItemHolder() = default;
  ItemHolder(const ItemHolder&) = delete;
  ItemHolder& operator=(const ItemHolder&) = delete;
  ~ItemHolder() {
    if (item_ != nullptr) end_(item_);
  }

  template <typename T2>
  void Emplace(const T2& value) {
    static_assert(std::is_base_of<T, T2>::value || std::is_same<T, T2>::value,
                  "a payload derives from the declared type");
    if constexpr (sizeof(T2) <= sizeof(T) && alignof(T2) <= alignof(T)) {
      item_ = new (&room_) T2(value);
      end_ = [](T* item) { static_cast<T2*>(item)->~T2(); };
    } else {
      item_ = new T2(value);
      end_ = [](T* item) { delete static_cast<T2*>(item); };
    }
  }

  T* get() const { return item_; }
  T& operator*() const { return *item_; }

 private:
  std::aligned_storage_t<sizeof(T), alignof(T)> room_;
  T* item_ = nullptr;
  void (*end_)(T*) = nullptr;
};

template <typename N, typename E, typename EdgeT>
class GraphCore;

// A node: its payload, the edges it is the head of (`InEdges`) and those
// that leave it (`OutEdges`), each list in creation order, with their
// lengths. Only the graph `Owner` changes it.
template <typename N, typename EdgeT, typename Owner>
class NodeRecord : public ListLinks<NodeRecord<N, EdgeT, Owner>> {
 public:
  NodeRecord(const NodeRecord&) = delete;
  NodeRecord& operator=(const NodeRecord&) = delete;

  const N& GetItem() const { return *item_; }
  N* MutableItem() { return item_.get(); }
  const std::vector<EdgeT*>& InEdges() const { return in_edges_; }
  const std::vector<EdgeT*>& OutEdges() const { return out_edges_; }
  int Indegree() const { return indegree_; }
  int Outdegree() const { return outdegree_; }
  uint64_t Sequence() const { return sequence_; }
  // A small number no other live node of the graph has (numbers of
  // deleted nodes are given again): an index into scratch arrays.
  uint32_t Slot() const { return slot_; }

 private:
  friend Owner;
  template <typename, typename, typename>
  friend class GraphCore;
  NodeRecord(uint64_t sequence, uint32_t slot)
      : sequence_(sequence), slot_(slot) {}

  ItemHolder<N> item_;
  std::vector<EdgeT*> in_edges_;
  std::vector<EdgeT*> out_edges_;
  int32_t indegree_ = 0;
  int32_t outdegree_ = 0;
  uint64_t sequence_;
  uint32_t slot_;
};

// The tail of an edge: one node, or an ordered list of nodes.
struct SingleTail {
  template <typename NodeT>
  using Of = NodeT*;
};
struct OrderedTail {
  template <typename NodeT>
  using Of = std::vector<NodeT*>;
};

// An edge: its payload, its tail (`TailKind`) and its head. Only the graph
// `Owner` makes and changes it.
template <typename N, typename E, typename TailKind, typename Owner>
class EdgeRecord
    : public ListLinks<EdgeRecord<N, E, TailKind, Owner>> {
 public:
  using Node = NodeRecord<N, EdgeRecord, Owner>;
  using TailType = typename TailKind::template Of<Node>;

  EdgeRecord(const EdgeRecord&) = delete;
  EdgeRecord& operator=(const EdgeRecord&) = delete;

  const E& GetItem() const { return *item_; }
  E* MutableItem() { return item_.get(); }
  // The tail node, or the tail in order (may be empty and may name a node
  // more than once).
  std::conditional_t<std::is_pointer<TailType>::value, TailType,
                     const TailType&>
  Tail() const {
    return tail_;
  }
  Node* Head() const { return head_; }
  // For single-tail edges.
  bool IsSelfLoop() const { return tail_ == head_; }
  uint64_t Sequence() const { return sequence_; }

 private:
  friend Owner;
  EdgeRecord(uint64_t sequence, const TailType& tail, Node* head)
      : tail_(tail), head_(head), sequence_(sequence) {
    CheckTail(tail_);
    CHECK(head_ != nullptr);
  }

  static void CheckTail(const Node* tail_) { CHECK(tail_ != nullptr); }
  static void CheckTail(const std::vector<Node*>& tail) {
    for (const Node* node : tail) CHECK(node != nullptr);
  }

  ItemHolder<E> item_;
  TailType tail_;
  Node* head_;
  uint64_t sequence_;
};

// What both containers share: nodes and edges in creation order, making
// nodes, clearing, and the payload hooks of a saved form.
template <typename N, typename E, typename EdgeT>
class GraphCore {
 public:
  using Edge = EdgeT;
  using Node = typename EdgeT::Node;
  using NodeList = RecordList<Node>;
  using EdgeList = RecordList<Edge>;

  GraphCore() = default;
  GraphCore(const GraphCore&) = delete;
  GraphCore& operator=(const GraphCore&) = delete;

  // Both in creation order.
  const NodeList& Nodes() const { return nodes_; }
  const EdgeList& Edges() const { return edges_; }

  template <typename N2 = N>
  Node* NewNode(const N2& item) {
    uint32_t slot = slot_count_;
    if (free_slots_.empty()) {
      ++slot_count_;
    } else {
      slot = free_slots_.back();
      free_slots_.pop_back();
    }
    Node* node = new (nodes_.Allocate()) Node(NextSequence(), slot);
    node->item_.Emplace(item);
    CHECK(nodes_.insert(node).second);
    return node;
  }

  // Deletes every node and edge with their payloads.
  void Clear() {
    nodes_.DestroyAll();
    edges_.DestroyAll();
    free_slots_.clear();
    slot_count_ = 0;
  }

  // Payload hooks of the saved form; the base writes and reads nothing.
  virtual void SerializeNode(const N& node, NodePB* pb) const {}
  virtual void SerializeEdge(const E& edge, EdgePB* pb) const {}
  virtual void DeserializeNode(const NodePB& pb, N* node) {}
  virtual void DeserializeEdge(const EdgePB& pb, E* edge) {}
  // After the hooks, so that they keep the first virtual slots.
  virtual ~GraphCore() { Clear(); }

 protected:
  uint64_t NextSequence() { return next_sequence_++; }
  // Bounds the slots of the live nodes.
  uint32_t SlotCount() const { return slot_count_; }
  // Deletes a node already taken out of `nodes_`.
  void DeleteNodeRecord(Node* node) {
    free_slots_.push_back(node->slot_);
    nodes_.Destroy(node);
  }

  NodeList nodes_;
  EdgeList edges_;

 private:
  uint64_t next_sequence_ = 0;
  uint32_t slot_count_ = 0;
  std::vector<uint32_t> free_slots_;
};

// The core of the container `Owner<N, E>` whose edges have `TailKind`.
template <typename N, typename E, typename TailKind,
          template <typename, typename> class Owner>
using CoreOf = GraphCore<N, E, EdgeRecord<N, E, TailKind, Owner<N, E>>>;

// Removes the first occurrence of `value`.
template <typename T>
void EraseFirst(std::vector<T>* list, const T& value) {
  const auto it = std::find(list->begin(), list->end(), value);
  if (it != list->end()) list->erase(it);
}

// Kahn's algorithm: `pending(node)` is the number of inputs a node waits
// for; `release(node, lower)` calls `lower(next)` once for every input that
// `node` provides to another node `next`. Of the nodes ready at a step the
// one of lowest identity goes first. Node slots are below `slot_count`.
template <typename NodeT, typename Nodes, typename Pending, typename Release,
          typename Order>
void KahnOrder(const Nodes& nodes, uint32_t slot_count, Pending pending,
               Release release, Order* order) {
  std::vector<int> waiting(slot_count);
  // A min-heap by identity. The nodes are walked in identity order, so the
  // initial list is sorted and already a heap.
  std::vector<const NodeT*> ready;
  const auto later = [](const NodeT* a, const NodeT* b) {
    return a->Sequence() > b->Sequence();
  };
  for (const NodeT* node : nodes) {
    const int count = pending(node);
    waiting[node->Slot()] = count;
    if (count == 0) ready.push_back(node);
  }
  order->clear();
  while (!ready.empty()) {
    std::pop_heap(ready.begin(), ready.end(), later);
    const NodeT* node = ready.back();
    ready.pop_back();
    order->push_back(node);
    release(node, [&](const NodeT* next) {
      int& count = waiting[next->Slot()];
      CHECK(0 < count);
      if (--count == 0) {
        ready.push_back(next);
        std::push_heap(ready.begin(), ready.end(), later);
      }
    });
  }
  CHECK(order->size() == nodes.size()) << " this graph is cyclic";
}

// Checks what `Graph::Deserialize` relies on: node and edge ids inside
// their tables and used once, one tail per edge, tails and heads naming
// nodes. INVALID_ARGUMENT names the first fault.
absl::Status ValidateGraphPB(const GraphPB& pb);

}  // namespace graph_internal

template <typename N, typename E>
class Graph
    : public graph_internal::CoreOf<N, E, graph_internal::SingleTail, Graph> {
  using Core =
      graph_internal::CoreOf<N, E, graph_internal::SingleTail, corvin_base::Graph>;

 public:
  using typename Core::Edge;
  using typename Core::Node;
  // A node set in identity order, as `GetSourceNodes` may fill.
  using NodeSet = std::set<Node*, ByCreation>;

  virtual ~Graph() = default;

  // Both ends must be nodes of this graph.
  template <typename E2 = E>
  Edge* NewEdge(Node* tail, Node* head, const E2& item) {
    Edge* edge = new (edges_.Allocate()) Edge(this->NextSequence(), tail, head);
    tail->out_edges_.push_back(edge);
    head->in_edges_.push_back(edge);
    ++tail->outdegree_;
    ++head->indegree_;
    edge->item_.Emplace(item);
    CHECK(edges_.insert(edge).second);
    return edge;
  }

  // False, with nothing changed, for an edge not in the graph.
  bool DeleteEdge(Edge* edge) {
    if (edges_.erase(edge) == 0) return false;
    graph_internal::EraseFirst(&edge->tail_->out_edges_, edge);
    --edge->tail_->outdegree_;
    graph_internal::EraseFirst(&edge->head_->in_edges_, edge);
    --edge->head_->indegree_;
    edges_.Destroy(edge);
    return true;
  }

  // Deletes the node with every edge that touches it; false, with nothing
  // changed, for a node not in the graph.
  bool DeleteNode(Node* node) {
    if (nodes_.erase(node) == 0) return false;
    while (!node->in_edges_.empty()) DeleteEdge(node->in_edges_.front());
    while (!node->out_edges_.empty()) DeleteEdge(node->out_edges_.front());
    this->DeleteNodeRecord(node);
    return true;
  }

  // All nodes, each after the tails of its incoming edges; self-loops
  // neither hold nor release a node. A cycle through two or more nodes is
  // fatal.
  void TopoSort(std::vector<const Node*>* order) const {
    order->reserve(nodes_.size());
    graph_internal::KahnOrder<Node>(
        nodes_, this->SlotCount(),
        [](const Node* node) {
          int count = 0;
          for (const Edge* edge : node->in_edges_) count += !edge->IsSelfLoop();
          return count;
        },
        [](const Node* node, auto lower) {
          for (const Edge* edge : node->out_edges_) {
            if (!edge->IsSelfLoop()) lower(edge->head_);
          }
        },
        order);
  }

  // Nodes whose incoming (outgoing) edges are all self-loops, in creation
  // order. `C` holds `Node*`: a sequence, or a set such as `NodeSet`.
  template <typename C>
  void GetSourceNodes(C* out) const {
    CollectNodes(out, &Node::InEdges);
  }
  template <typename C>
  void GetSinkNodes(C* out) const {
    CollectNodes(out, &Node::OutEdges);
  }

  // Numbers the nodes and edges 0, 1, ... in creation order.
  void Serialize(GraphPB* pb) const {
    pb->Clear();
    absl::flat_hash_map<const Node*, int> node_ids;
    absl::flat_hash_map<const Edge*, int> edge_ids;
    node_ids.reserve(nodes_.size());
    edge_ids.reserve(edges_.size());
    for (const Node* node : nodes_) {
      node_ids.emplace(node, static_cast<int>(node_ids.size()));
    }
    for (const Edge* edge : edges_) {
      edge_ids.emplace(edge, static_cast<int>(edge_ids.size()));
    }
    pb->mutable_node()->Reserve(static_cast<int>(nodes_.size()));
    for (const Node* node : nodes_) {
      NodePB* node_pb = pb->add_node();
      node_pb->set_id(node_ids.at(node));
      this->SerializeNode(*node->item_, node_pb);
      for (const Edge* edge : node->in_edges_) {
        node_pb->add_in_edge(edge_ids.at(edge));
      }
      for (const Edge* edge : node->out_edges_) {
        node_pb->add_out_edge(edge_ids.at(edge));
      }
    }
    pb->mutable_edge()->Reserve(static_cast<int>(edges_.size()));
    for (const Edge* edge : edges_) {
      EdgePB* edge_pb = pb->add_edge();
      edge_pb->set_id(edge_ids.at(edge));
      edge_pb->add_tail(node_ids.at(edge->tail_));
      edge_pb->set_head(node_ids.at(edge->head_));
      this->SerializeEdge(*edge->item_, edge_pb);
    }
  }

  // Replaces the graph by the one saved in `pb`, with payloads of types N2
  // and E2 filled by the hooks. Nodes and edges are created in the order of
  // their elements; the elements' adjacency lists are not read. A message
  // that does not describe a graph gives INVALID_ARGUMENT and leaves the
  // graph empty.
  template <typename N2 = N, typename E2 = E>
  absl::Status Deserialize(const GraphPB& pb) {
    this->Clear();
    absl::Status valid = graph_internal::ValidateGraphPB(pb);
    if (!valid.ok()) return valid;
    std::vector<Node*> node_slots(pb.node_size());
    for (const NodePB& node_pb : pb.node()) {
      Node* node = this->NewNode(N2());
      this->DeserializeNode(node_pb, node->item_.get());
      node_slots[node_pb.id()] = node;
    }
    for (const EdgePB& edge_pb : pb.edge()) {
      Edge* edge =
          NewEdge(node_slots[edge_pb.tail(0)], node_slots[edge_pb.head()], E2());
      this->DeserializeEdge(edge_pb, edge->item_.get());
    }
    return absl::OkStatus();
  }

 private:
  using Core::edges_;
  using Core::nodes_;

  template <typename C>
  void CollectNodes(C* out,
                    const std::vector<Edge*>& (Node::*edges)() const) const {
    out->clear();
    for (Node* node : nodes_) {
      const std::vector<Edge*>& list = (node->*edges)();
      if (std::all_of(list.begin(), list.end(),
                      [](const Edge* edge) { return edge->IsSelfLoop(); })) {
        out->insert(out->end(), node);
      }
    }
  }
};

template <typename N, typename E>
class Hypergraph
    : public graph_internal::CoreOf<N, E, graph_internal::OrderedTail, Hypergraph> {
  using Core =
      graph_internal::CoreOf<N, E, graph_internal::OrderedTail, corvin_base::Hypergraph>;

 public:
  using typename Core::Edge;
  // `OutEdges` holds one entry per tail position naming the node.
  using typename Core::Node;

  virtual ~Hypergraph() = default;

  // The tail and the head must be nodes of this graph.
  template <typename E2 = E>
  Edge* NewEdge(const std::vector<Node*>& tail, Node* head, const E2& item) {
    Edge* edge = new (edges_.Allocate()) Edge(this->NextSequence(), tail, head);
    for (Node* node : edge->tail_) {
      node->out_edges_.push_back(edge);
      ++node->outdegree_;
    }
    head->in_edges_.push_back(edge);
    ++head->indegree_;
    edge->item_.Emplace(item);
    CHECK(edges_.insert(edge).second);
    return edge;
  }

  // False, with nothing changed, for an edge not in the graph.
  bool DeleteEdge(Edge* edge) {
    if (edges_.erase(edge) == 0) return false;
    for (Node* node : edge->tail_) {
      std::vector<Edge*>& out = node->out_edges_;
      out.erase(std::remove(out.begin(), out.end(), edge), out.end());
      --node->outdegree_;
    }
    graph_internal::EraseFirst(&edge->head_->in_edges_, edge);
    --edge->head_->indegree_;
    edges_.Destroy(edge);
    return true;
  }

  // Deletes the node and the hyperedges into it, and takes it out of the
  // tails of the others; a hyperedge whose tail becomes empty goes too.
  // False, with nothing changed, for a node not in the graph.
  bool DeleteNode(Node* node) {
    if (nodes_.erase(node) == 0) return false;
    while (!node->in_edges_.empty()) DeleteEdge(node->in_edges_.front());
    while (!node->out_edges_.empty()) {
      Edge* edge = node->out_edges_.back();
      const auto pos = std::find(edge->tail_.begin(), edge->tail_.end(), node);
      CHECK(pos != edge->tail_.end());
      edge->tail_.erase(pos);
      if (edge->tail_.empty()) DeleteEdge(edge);
      node->out_edges_.pop_back();
    }
    this->DeleteNodeRecord(node);
    return true;
  }

  // The single node in no tail, or null in an empty graph; several such
  // nodes are fatal.
  void GetRootNode(const Node** root) const {
    *root = nullptr;
    for (const Node* node : nodes_) {
      if (!node->out_edges_.empty()) continue;
      CHECK(!*root) << " hypergraph has multiple root nodes";
      *root = node;
    }
  }

  // All nodes, each after every node in the tails of its incoming
  // hyperedges. Cycles and tails naming their own head are fatal. `order`
  // is a sequence such as a vector or a deque.
  template <template <typename, typename> class Sequence, typename Alloc>
  void TopoSort(Sequence<const Node*, Alloc>* order) const {
    graph_internal::KahnOrder<Node>(
        nodes_, this->SlotCount(),
        [](const Node* node) {
          int count = 0;
          for (const Edge* edge : node->in_edges_) {
            for (const Node* n : edge->tail_) {
              CHECK(n != node) << " node has self-loop";
            }
            count += static_cast<int>(edge->tail_.size());
          }
          return count;
        },
        [](const Node* node, auto lower) {
          for (const Edge* edge : node->out_edges_) {
            const Node* next = edge->head_;
            CHECK(next != node) << " hypergraph contains self loop";
            lower(next);
          }
        },
        order);
  }

 private:
  using Core::edges_;
  using Core::nodes_;
};

// Whether every node can be ordered after the tails of its incoming edges,
// self-loops aside: true exactly when TopoSort will not stop on a cycle.
template <typename GraphT>
bool IsAcyclic(const GraphT& graph) {
  using Node = typename GraphT::Node;
  absl::flat_hash_map<const Node*, int> pending;
  std::vector<const Node*> ready;
  for (const Node* node : graph.Nodes()) {
    int count = 0;
    for (const auto* edge : node->InEdges()) count += !edge->IsSelfLoop();
    pending[node] = count;
    if (count == 0) ready.push_back(node);
  }
  size_t done = 0;
  while (!ready.empty()) {
    const Node* node = ready.back();
    ready.pop_back();
    ++done;
    for (const auto* edge : node->OutEdges()) {
      if (!edge->IsSelfLoop() && --pending[edge->Head()] == 0) {
        ready.push_back(edge->Head());
      }
    }
  }
  return done == graph.Nodes().size();
}

}  // namespace corvin_base

#endif  // NLP_CORVIN_BASE_GRAPH_H_
