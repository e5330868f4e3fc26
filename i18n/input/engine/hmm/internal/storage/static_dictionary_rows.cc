#include "i18n/input/engine/hmm/internal/storage/static_dictionary_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace static_dictionary_internal {

KeyValueTable::KeyValueTable() = default;
KeyValueTable::~KeyValueTable() = default;
KeyValueTable::KeyValueTable(KeyValueTable&&) = default;
KeyValueTable& KeyValueTable::operator=(KeyValueTable&&) = default;

bool KeyValueTable::SetBasic(uint64_t rows, const MemoryChunk& node_ids,
                             const MemoryChunk& payloads) {
  if (node_ids.GetSize() / sizeof(uint32_t) < rows ||
      payloads.GetSize() < rows) {
    return false;
  }
  rows_ = rows;
  node_id_chunk_ = node_ids;
  node_ids_ = node_id_chunk_.GetConstBasePointer();
  node_id_vector_.reset();
  payload_chunk_ = payloads;
  payloads_ = payload_chunk_.GetConstBasePointer();
  return true;
}

bool KeyValueTable::SetCompact(uint64_t rows, uint64_t stored_rows,
                               std::unique_ptr<FlatVector<32>> node_ids,
                               const MemoryChunk& payloads) {
  if (node_ids == nullptr || node_ids->size() < stored_rows ||
      payloads.GetSize() < rows) {
    return false;
  }
  rows_ = rows;
  node_id_chunk_ = MemoryChunk();
  node_ids_ = nullptr;
  node_id_vector_ = std::move(node_ids);
  payload_chunk_ = payloads;
  payloads_ = payload_chunk_.GetConstBasePointer();
  return true;
}

void KeyValueTable::Clear() {
  rows_ = 0;
  node_id_chunk_ = MemoryChunk();
  node_ids_ = nullptr;
  node_id_vector_.reset();
  payload_chunk_ = MemoryChunk();
  payloads_ = nullptr;
}

bool KeyValueTable::ValueNodeOfRow(uint64_t row, uint32_t* node) const {
  if (row >= rows_) return false;
  if (node_id_vector_ != nullptr) {
    // The compact single-trie form stores no node for its last row.
    if (row >= node_id_vector_->size()) return false;
    *node = node_id_vector_->at(row);
    return true;
  }
  if (node_ids_ == nullptr) return false;
  std::memcpy(node, node_ids_ + row * sizeof(uint32_t), sizeof(*node));
  return true;
}

bool KeyValueTable::PayloadOfRow(uint64_t row, uint8_t* payload) const {
  if (row >= rows_ || payloads_ == nullptr) return false;
  *payload = static_cast<uint8_t>(payloads_[row]);
  return true;
}

void MetaDataFlags::FromBytes(const uint8_t (&bytes)[kBytes]) {
  has_value_fingerprint = bytes[0] != 0;
  has_key_value_index = bytes[1] != 0;
  build_value_only = bytes[2] != 0;
  reserved_flag = bytes[3] != 0;
  values_are_full_words = bytes[4] != 0;
}

void MetaDataFlags::ToBytes(uint8_t (&bytes)[kBytes]) const {
  bytes[0] = has_value_fingerprint;
  bytes[1] = has_key_value_index;
  bytes[2] = build_value_only;
  bytes[3] = reserved_flag;
  bytes[4] = values_are_full_words;
}

bool IsSelfPosition(const KeyValueRowsInterface& rows,
                    const RowPosition& position) {
  return position.offset == DictionaryInterface::kStandsForItself &&
         position.range.count == 0 && rows.KeysWithoutRowsStandForThemselves();
}

bool RowOfPosition(const KeyValueRowsInterface& rows,
                   const RowPosition& position, uint64_t* row) {
  if (position.offset >= position.range.count) return false;
  const uint64_t candidate = uint64_t{position.range.start} + position.offset;
  if (candidate >= rows.key_value_table().rows()) return false;
  *row = candidate;
  return true;
}

bool ValueNodeAt(const KeyValueRowsInterface& rows, const RowPosition& position,
                 uint32_t* value_node) {
  if (IsSelfPosition(rows, position)) {
    *value_node = position.key_node;
    return true;
  }
  uint64_t row = 0;
  return RowOfPosition(rows, position, &row) &&
         rows.key_value_table().ValueNodeOfRow(row, value_node);
}

bool KeyValuePayloadAt(const KeyValueRowsInterface& rows,
                       const RowPosition& position, uint8_t* payload) {
  const KeyValueTable& table = rows.key_value_table();
  if (IsSelfPosition(rows, position)) {
    return table.rows() > 0 && table.PayloadOfRow(table.rows() - 1, payload);
  }
  uint64_t row = 0;
  return RowOfPosition(rows, position, &row) &&
         table.PayloadOfRow(row, payload);
}

bool KeyValuePayloadChunkAt(const KeyValueRowsInterface& rows,
                            const RowPosition& position, MemoryChunk* payload) {
  uint8_t byte = 0;
  if (!KeyValuePayloadAt(rows, position, &byte)) return false;
  return payload == nullptr ||
         memory_chunk_utils::ResizeAndCopy<uint8_t>(byte, payload);
}

bool PositionOfEntryId(const KeyValueRowsInterface& rows, uint64_t entry_id,
                       RowPosition* position) {
  if (!DictionaryInterface::IsKeyEntryId(entry_id)) return false;
  RowPosition found;
  found.key_node = DictionaryInterface::NodeOfEntryId(entry_id);
  found.range = rows.RangeOfKeyNode(found.key_node);
  found.offset = DictionaryInterface::OffsetOfEntryId(entry_id);
  uint64_t row = 0;
  if (!IsSelfPosition(rows, found) &&
      (found.offset > DictionaryInterface::kMaxEntryIdOffset ||
       !RowOfPosition(rows, found, &row))) {
    return false;
  }
  *position = found;
  return true;
}

bool EntryIdOfPosition(const RowPosition& position, uint64_t* entry_id) {
  const bool self = position.offset == DictionaryInterface::kStandsForItself &&
                    position.range.count == 0;
  if (!self && position.offset > DictionaryInterface::kMaxEntryIdOffset) {
    return false;
  }
  *entry_id =
      DictionaryInterface::KeyEntryId(position.key_node, position.offset);
  return true;
}

bool FirstPositionOfKey(const KeyValueRowsInterface& rows, uint32_t key_node,
                        RowPosition* position) {
  RowPosition first;
  first.key_node = key_node;
  first.range = rows.RangeOfKeyNode(key_node);
  if (first.range.count == 0) {
    if (!rows.KeysWithoutRowsStandForThemselves()) return false;
    first.offset = DictionaryInterface::kStandsForItself;
  } else if (uint64_t{first.range.start} + first.range.count >
             rows.key_value_table().rows()) {
    return false;
  }
  *position = first;
  return true;
}

bool ValueNodeOfEntryId(const KeyValueRowsInterface& rows, uint64_t entry_id,
                        uint32_t* value_node) {
  if (!DictionaryInterface::IsKeyEntryId(entry_id)) {
    *value_node = DictionaryInterface::NodeOfEntryId(entry_id);
    return true;
  }
  RowPosition position;
  return PositionOfEntryId(rows, entry_id, &position) &&
         ValueNodeAt(rows, position, value_node);
}

bool KeyOfEntryId(const KeyValueRowsInterface& rows,
                  const TrieInterface& key_trie, uint64_t entry_id,
                  std::string* key) {
  RowPosition position;
  std::string ignored;
  return PositionOfEntryId(rows, entry_id, &position) &&
         key_trie.GetKey(position.key_node, key != nullptr ? key : &ignored);
}

bool KeyValuePayloadOfEntryId(const KeyValueRowsInterface& rows,
                              uint64_t entry_id, MemoryChunk* payload) {
  RowPosition position;
  return PositionOfEntryId(rows, entry_id, &position) &&
         KeyValuePayloadChunkAt(rows, position, payload);
}

bool RangeFromPackedTrieValue(const TrieInterface& key_trie, uint32_t node,
                              uint32_t* start, uint32_t* count) {
  MemoryChunk value;
  if (!key_trie.GetValue(node, 0, &value) ||
      value.GetSize() < sizeof(uint32_t)) {
    return false;
  }
  uint32_t packed = 0;
  std::memcpy(&packed, value.GetConstBasePointer(), sizeof(packed));
  *start = packed >> 9;
  if (count != nullptr) *count = packed & 0x1FF;
  return true;
}

namespace {

// What both value iterators answer: their entries are the value nodes the
// trie iterator is on, named by value entry ids.
template <typename Base, typename TrieIterator>
class ValueNodeIteratorBase : public Base {
 public:
  ValueNodeIteratorBase(const KeyValueRowsInterface* rows,
                        TrieIterator* trie_iterator)
      : rows_(rows), trie_iterator_(trie_iterator) {}

  bool GetKey(std::string* /*key*/) const override { return false; }
  bool GetValue(std::string* value) const override {
    return !Done() && trie_iterator_->GetKey(value);
  }
  bool GetKeyValuePayload(MemoryChunk* /*payload*/) const override {
    return false;
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    uint32_t node = 0;
    return CurrentNode(&node) && rows_->ValuePayloadOfValueNode(node, payload);
  }
  bool GetEntryId(uint64_t* entry_id) const override {
    uint32_t node = 0;
    if (!CurrentNode(&node)) return false;
    *entry_id = node;
    return true;
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    uint32_t node = 0;
    return CurrentNode(&node) &&
           rows_->FingerprintOfValueNode(node, fingerprint);
  }
  bool Done() const override { return trie_iterator_->Done(); }
  void Next() override {
    if (Done()) return;
    trie_iterator_->Next();
    SkipToValueNode();
  }
  void Destroy() override { delete this; }

 protected:
  ~ValueNodeIteratorBase() override { trie_iterator_->Destroy(); }

  bool CurrentNode(uint32_t* node) const {
    return !Done() && trie_iterator_->GetNodeId(node);
  }
  // Passes over the nodes that are no values.
  void SkipToValueNode() {
    for (; !trie_iterator_->Done(); trie_iterator_->Next()) {
      uint32_t node = 0;
      if (trie_iterator_->GetNodeId(&node) && rows_->IsValueNode(node)) return;
    }
  }

  const KeyValueRowsInterface* const rows_;
  TrieIterator* const trie_iterator_;
};

class DepthFirstValueIterator
    : public ValueNodeIteratorBase<DictionaryInterface::Iterator,
                                   TrieInterface::Iterator> {
 public:
  using ValueNodeIteratorBase::ValueNodeIteratorBase;

  bool Push(absl::string_view segment) override {
    const bool pushed = trie_iterator_->Push(segment);
    if (pushed) SkipToValueNode();
    return pushed;
  }
  bool Pop() override { return trie_iterator_->Pop(); }
  int GetNumQuerySegments() const override {
    return trie_iterator_->GetNumQuerySegments();
  }
  void Reset() override { trie_iterator_->Reset(); }
};

// Matches come in the trie iterator's order; the ranking score is the
// interface's 0.
class BreadthFirstValueIterator
    : public ValueNodeIteratorBase<DictionaryInterface::BFSIterator,
                                   TrieInterface::BFSIterator> {
 public:
  using ValueNodeIteratorBase::ValueNodeIteratorBase;

  bool Add(const BFSIteratorInput& input) override {
    return trie_iterator_->Add(input);
  }
  void PrepareEntries(int vertex) override {
    trie_iterator_->PrepareEntries(vertex);
    SkipToValueNode();
  }
  void ResetFrom(int vertex) override { trie_iterator_->ResetFrom(vertex); }
  bool GetStatusId(uint32_t* status_id) const override {
    return trie_iterator_->GetStatusId(status_id);
  }
  bool GetReversedLatticeEdgePath(
      uint32_t status_id,
      std::vector<lib::lattice::EdgeStub>* path) const override {
    return trie_iterator_->GetReversedLatticeEdgePath(status_id, path);
  }
  bool GetPathRange(uint32_t status_id,
                    lib::lattice::Range* range) const override {
    return trie_iterator_->GetPathRange(status_id, range);
  }
  bool GetPathWeight(uint32_t status_id, float* weight) const override {
    return trie_iterator_->GetPathWeight(status_id, weight);
  }
  bool IsKeyExactMatch() const override {
    return trie_iterator_->IsKeyExactMatch();
  }
  void SetPruner(BFSPrunerInterface* pruner) override {
    trie_iterator_->SetPruner(pruner);
  }
};

// A depth-first dictionary iterator over the trie's iterator of the lookup
// type.
template <typename DictionaryIterator>
DictionaryInterface::Iterator* NewDepthFirstIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& trie,
    DictionaryInterface::LookupType lookup_type) {
  if (lookup_type != DictionaryInterface::kExactMatch &&
      lookup_type != DictionaryInterface::kPrefixMatch) {
    return nullptr;
  }
  TrieInterface::Iterator* trie_iterator = trie.GetKeyIterator(
      static_cast<TrieInterface::LookupType>(lookup_type));
  return trie_iterator == nullptr ? nullptr
                                  : new DictionaryIterator(rows, trie_iterator);
}

}  // namespace

DictionaryInterface::Iterator* NewKeyIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& key_trie,
    DictionaryInterface::LookupType lookup_type) {
  return NewDepthFirstIterator<KeyIterator>(rows, key_trie, lookup_type);
}

DictionaryInterface::Iterator* NewValueIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& value_trie,
    DictionaryInterface::LookupType lookup_type) {
  return NewDepthFirstIterator<DepthFirstValueIterator>(rows, value_trie,
                                                        lookup_type);
}

DictionaryInterface::BFSIterator* NewBFSKeyIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& key_trie,
    const DictionaryInterface::BFSIteratorOptions& options,
    bool marks_multi_edge_matches) {
  TrieInterface::BFSIterator* trie_iterator =
      key_trie.GetBFSIterator(ToTrieBFSIteratorOptions(options));
  return trie_iterator == nullptr
             ? nullptr
             : new BFSKeyIterator(rows, trie_iterator, options,
                                  marks_multi_edge_matches);
}

DictionaryInterface::BFSIterator* NewBFSValueIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& value_trie,
    const DictionaryInterface::BFSIteratorOptions& options) {
  TrieInterface::BFSIterator* trie_iterator =
      value_trie.GetBFSIterator(ToTrieBFSIteratorOptions(options));
  return trie_iterator == nullptr
             ? nullptr
             : new BreadthFirstValueIterator(rows, trie_iterator);
}

// KeyIterator.

KeyIterator::KeyIterator(const KeyValueRowsInterface* rows,
                         TrieInterface::Iterator* trie_iterator)
    : rows_(rows), trie_iterator_(trie_iterator) {}

KeyIterator::~KeyIterator() { trie_iterator_->Destroy(); }

void KeyIterator::ToNextValueRange() {
  position_ = RowPosition();
  while (!trie_iterator_->Done()) {
    uint32_t node = 0;
    if (trie_iterator_->GetNodeId(&node) &&
        FirstPositionOfKey(*rows_, node, &position_)) {
      return;
    }
    position_ = RowPosition();
    trie_iterator_->Next();
  }
}

bool KeyIterator::Push(absl::string_view segment) {
  const bool pushed = trie_iterator_->Push(segment);
  if (pushed) ToNextValueRange();
  return pushed;
}

bool KeyIterator::Pop() {
  position_ = RowPosition();
  return trie_iterator_->Pop();
}

int KeyIterator::GetNumQuerySegments() const {
  return trie_iterator_->GetNumQuerySegments();
}

bool KeyIterator::GetKey(std::string* key) const {
  return trie_iterator_->GetKey(key);
}

bool KeyIterator::CurrentValueNode(uint32_t* value_node) const {
  return !Done() && ValueNodeAt(*rows_, position_, value_node);
}

bool KeyIterator::GetValue(std::string* value) const {
  uint32_t node = 0;
  return CurrentValueNode(&node) && rows_->ValueOfValueNode(node, value);
}

bool KeyIterator::GetKeyValuePayload(MemoryChunk* payload) const {
  return !Done() && KeyValuePayloadChunkAt(*rows_, position_, payload);
}

bool KeyIterator::GetValuePayload(MemoryChunk* payload) const {
  uint32_t node = 0;
  return CurrentValueNode(&node) &&
         rows_->ValuePayloadOfValueNode(node, payload);
}

bool KeyIterator::GetEntryId(uint64_t* entry_id) const {
  uint32_t node = 0;
  return !Done() && trie_iterator_->GetNodeId(&node) &&
         EntryIdOfPosition(position_, entry_id);
}

bool KeyIterator::GetValueFingerprint(uint16_t* fingerprint) const {
  uint32_t node = 0;
  return CurrentValueNode(&node) &&
         rows_->FingerprintOfValueNode(node, fingerprint);
}

bool KeyIterator::Done() const { return trie_iterator_->Done(); }

void KeyIterator::Next() {
  if (Done()) return;
  if (position_.offset < position_.range.count) {
    ++position_.offset;
    if (position_.offset < position_.range.count) return;
  }
  trie_iterator_->Next();
  ToNextValueRange();
}

void KeyIterator::Reset() {
  position_ = RowPosition();
  trie_iterator_->Reset();
}

// BFSKeyIterator.

BFSKeyIterator::BFSKeyIterator(
    const KeyValueRowsInterface* rows,
    TrieInterface::BFSIterator* trie_iterator,
    const DictionaryInterface::BFSIteratorOptions& options,
    bool marks_multi_edge_matches)
    : rows_(rows),
      trie_iterator_(trie_iterator),
      options_(options),
      marks_multi_edge_matches_(marks_multi_edge_matches),
      free_list_(kFreeListCapacity) {}

BFSKeyIterator::~BFSKeyIterator() {
  ReleaseData();
  trie_iterator_->Destroy();
}

void BFSKeyIterator::ReleaseData() {
  for (MatchedNode* node : matched_) free_list_.Delete(node);
  matched_.clear();
  heap_.clear();
}

bool BFSKeyIterator::Add(const BFSIteratorInput& input) {
  return trie_iterator_->Add(input);
}

void BFSKeyIterator::PrepareEntries(int vertex) {
  trie_iterator_->PrepareEntries(vertex);
  PrepareMatchedNodes();
}

void BFSKeyIterator::ResetFrom(int vertex) {
  trie_iterator_->ResetFrom(vertex);
  ReleaseData();
}

void BFSKeyIterator::PrepareMatchedNodes() {
  ReleaseData();
  multi_edge_results_ = 0;
  for (; !trie_iterator_->Done(); trie_iterator_->Next()) {
    uint32_t key_node = 0;
    RowPosition first;
    uint32_t status_id = 0;
    // Keys whose rows cannot be read yield nothing, as in the depth-first
    // iterator.
    if (!trie_iterator_->GetNodeId(&key_node) ||
        !FirstPositionOfKey(*rows_, key_node, &first) ||
        !trie_iterator_->GetStatusId(&status_id)) {
      continue;
    }
    MatchedNode* node = free_list_.New();
    node->start = first.range.start;
    node->count = first.range.count;
    node->offset = first.offset;
    node->key_node_id = key_node;
    node->status_id = status_id;
    node->key.clear();
    trie_iterator_->GetKey(&node->key);
    node->path_weight = 0;
    trie_iterator_->GetPathWeight(status_id, &node->path_weight);
    if (options_.best_path_recorder != nullptr) {
      lib::lattice::Range range;
      if (trie_iterator_->GetPathRange(status_id, &range)) {
        node->path_weight +=
            options_.best_path_recorder->GetBestScoreFromStart(range.start);
      }
    }
    node->exact_match = trie_iterator_->IsKeyExactMatch();
    if (!node->exact_match)
      node->path_weight += options_.non_exact_match_penalty;
    // The trie reports the OR of the path's property bits.
    node->multi_edge = marks_multi_edge_matches_ &&
                       trie_iterator_->GetBitwiseProperty(status_id) != 0 &&
                       trie_iterator_->GetInputEdgeCount(status_id) > 1;
    node->value_node_id = 0;
    heap_.push_back(static_cast<int32_t>(matched_.size()));
    UpdateNode(node);
    matched_.push_back(node);
  }
  MakeHeap();
}

RowPosition BFSKeyIterator::PositionOf(const MatchedNode& node) {
  RowPosition position;
  position.key_node = node.key_node_id;
  position.range.start = node.start;
  position.range.count = node.count;
  position.offset = node.offset;
  return position;
}

void BFSKeyIterator::UpdateNode(MatchedNode* node) {
  const RowPosition position = PositionOf(*node);
  ValueNodeAt(*rows_, position, &node->value_node_id);
  node->ranking_score = node->path_weight;
  if (!options_.payload_scorer) return;
  if (!KeyValuePayloadChunkAt(*rows_, position, &key_value_payload_scratch_)) {
    key_value_payload_scratch_ = MemoryChunk();
  }
  // A value without a payload is scored with an empty one, not with the
  // previous match's.
  if (!rows_->ValuePayloadOfValueNode(node->value_node_id,
                                      &value_payload_scratch_)) {
    value_payload_scratch_ = MemoryChunk();
  }
  node->ranking_score += options_.payload_scorer(key_value_payload_scratch_,
                                                 value_payload_scratch_);
}

void BFSKeyIterator::MakeHeap() {
  std::make_heap(heap_.begin(), heap_.end(),
                 [this](int32_t a, int32_t b) { return RanksBelow(a, b); });
}

void BFSKeyIterator::SiftDown(size_t hole) {
  const size_t size = heap_.size();
  while (true) {
    const size_t left = 2 * hole + 1;
    if (left >= size) return;
    size_t best = left;
    if (left + 1 < size && RanksBelow(heap_[left], heap_[left + 1])) {
      best = left + 1;
    }
    if (!RanksBelow(heap_[hole], heap_[best])) return;
    std::swap(heap_[hole], heap_[best]);
    hole = best;
  }
}

void BFSKeyIterator::RemoveRoot() {
  heap_.front() = heap_.back();
  heap_.pop_back();
  SiftDown(0);
}

void BFSKeyIterator::DropMultiEdgeMatches() {
  for (size_t i = 0; i < heap_.size();) {
    if (matched_[heap_[i]]->multi_edge) {
      heap_[i] = heap_.back();
      heap_.pop_back();
    } else {
      ++i;
    }
  }
  MakeHeap();
}

void BFSKeyIterator::Next() {
  if (Done()) return;
  MatchedNode* top = matched_[heap_.front()];
  ++top->offset;
  if (top->multi_edge) {
    ++multi_edge_results_;
    if (options_.max_multi_edge_results >= 1 &&
        multi_edge_results_ >= options_.max_multi_edge_results) {
      DropMultiEdgeMatches();
      return;
    }
  }
  if (top->offset < top->count) {
    UpdateNode(top);
    SiftDown(0);
    return;
  }
  RemoveRoot();
}

bool BFSKeyIterator::GetStatusId(uint32_t* status_id) const {
  if (Done()) return false;
  *status_id = Top().status_id;
  return true;
}

bool BFSKeyIterator::GetReversedLatticeEdgePath(
    uint32_t status_id, std::vector<lib::lattice::EdgeStub>* path) const {
  return trie_iterator_->GetReversedLatticeEdgePath(status_id, path);
}

bool BFSKeyIterator::GetPathRange(uint32_t status_id,
                                  lib::lattice::Range* range) const {
  return trie_iterator_->GetPathRange(status_id, range);
}

bool BFSKeyIterator::GetPathWeight(uint32_t status_id, float* weight) const {
  return trie_iterator_->GetPathWeight(status_id, weight);
}

bool BFSKeyIterator::GetKey(std::string* key) const {
  if (Done()) return false;
  *key = Top().key;
  return true;
}

bool BFSKeyIterator::GetValue(std::string* value) const {
  uint32_t node = 0;
  return !Done() && ValueNodeAt(*rows_, PositionOf(Top()), &node) &&
         rows_->ValueOfValueNode(node, value);
}

bool BFSKeyIterator::GetKeyValuePayload(MemoryChunk* payload) const {
  return !Done() && KeyValuePayloadChunkAt(*rows_, PositionOf(Top()), payload);
}

bool BFSKeyIterator::GetValuePayload(MemoryChunk* payload) const {
  uint32_t node = 0;
  return !Done() && ValueNodeAt(*rows_, PositionOf(Top()), &node) &&
         rows_->ValuePayloadOfValueNode(node, payload);
}

bool BFSKeyIterator::GetEntryId(uint64_t* entry_id) const {
  return !Done() && EntryIdOfPosition(PositionOf(Top()), entry_id);
}

bool BFSKeyIterator::GetValueFingerprint(uint16_t* fingerprint) const {
  uint32_t node = 0;
  return !Done() && ValueNodeAt(*rows_, PositionOf(Top()), &node) &&
         rows_->FingerprintOfValueNode(node, fingerprint);
}

float BFSKeyIterator::GetRankingScore() const {
  return Done() ? 0 : Top().ranking_score;
}

bool BFSKeyIterator::IsKeyExactMatch() const {
  return !Done() && Top().exact_match;
}

void BFSKeyIterator::SetPruner(BFSPrunerInterface* pruner) {
  trie_iterator_->SetPruner(pruner);
}

}  // namespace static_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
