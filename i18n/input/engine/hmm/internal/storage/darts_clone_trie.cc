#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie.h"

#include <utility>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr uint64_t kDartsAlignment = 8;

// A walk of the segment's bytes from `node`; false when it leaves the trie.
bool WalkDarts(const Darts::DoubleArray& darts, absl::string_view segment,
               size_t* node) {
  size_t key_pos = 0;
  return darts.traverse(segment.data(), *node, key_pos, segment.size()) !=
         Darts::DoubleArray::kNoPath;
}

// Units are read in place as 32-bit words: a block at an odd address is
// read from a private copy.
const void* UnitsOf(MemoryChunk* block) {
  const char* bytes = block->GetConstBasePointer();
  if (reinterpret_cast<uintptr_t>(bytes) % 4 != 0) bytes = block->GetBasePointer();
  return bytes;
}

}  // namespace

DartsCloneTrie::DartsCloneTrie()
    : loaded_(false), num_keys_(0), value_length_(0) {}

DartsCloneTrie::DartsCloneTrie(uint64_t value_length, uint64_t key_count,
                               const MemoryChunk& double_array,
                               const MemoryChunk& hash,
                               const MemoryChunk& values)
    : loaded_(true),
      num_keys_(key_count),
      value_length_(value_length),
      double_array_chunk_(double_array),
      hash_chunk_(hash),
      value_chunk_(values),
      double_array_(new Darts::DoubleArray),
      hash_(new MinimalPerfectHash) {
  double_array_->set_array(UnitsOf(&double_array_chunk_),
                           double_array_chunk_.GetSize() / 4);
  hash_->Load(hash_chunk_);
}

DartsCloneTrie::~DartsCloneTrie() = default;

std::string DartsCloneTrie::GetClassName() const { return "DartsCloneTrie"; }

uint64_t DartsCloneTrie::Load(const MemoryChunk& chunk) {
  const char* bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  uint64_t counts[3];  // N, V, A
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(counts), &position,
                                 counts)) {
    return 0;
  }
  const uint64_t num_keys = counts[0];
  const uint64_t value_length = counts[1];
  const uint64_t array_bytes = counts[2];
  MemoryChunk double_array_chunk, hash_chunk, value_chunk;
  if (array_bytes == 0 || array_bytes % 4 != 0 ||
      !buffer_utils::GetSubMemoryChunkAligned(chunk, array_bytes,
                                              kDartsAlignment, &position,
                                              &double_array_chunk) ||
      reinterpret_cast<uintptr_t>(double_array_chunk.GetConstBasePointer()) %
              4 !=
          0 ||
      !buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, kDartsAlignment, &position, &hash_chunk)) {
    return 0;
  }
  std::unique_ptr<MinimalPerfectHash> hash(new MinimalPerfectHash);
  if (hash->Load(hash_chunk) == 0 || hash->Size() != num_keys ||
      (value_length != 0 && num_keys > UINT64_MAX / value_length) ||
      !buffer_utils::GetSubMemoryChunkAligned(chunk, num_keys * value_length,
                                              kDartsAlignment, &position,
                                              &value_chunk)) {
    return 0;
  }
  std::unique_ptr<Darts::DoubleArray> double_array(new Darts::DoubleArray);
  double_array->set_array(double_array_chunk.GetConstBasePointer(),
                          array_bytes / 4);

  loaded_ = true;
  num_keys_ = num_keys;
  value_length_ = value_length;
  double_array_chunk_ = double_array_chunk;
  hash_chunk_ = hash_chunk;
  value_chunk_ = value_chunk;
  double_array_ = std::move(double_array);
  hash_ = std::move(hash);
  return position;
}

bool DartsCloneTrie::Persist(StoragePersisterInterface* persister) const {
  if (!loaded_ || persister == nullptr) return false;
  const uint64_t counts[3] = {num_keys_, value_length_,
                              double_array_chunk_.GetSize()};
  return persister->Append(counts, sizeof(counts)) &&
         buffer_utils::PersistMemoryChunkAligned(double_array_chunk_,
                                                 kDartsAlignment, persister) &&
         buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
             hash_chunk_, kDartsAlignment, persister) &&
         buffer_utils::PersistMemoryChunkAligned(value_chunk_, kDartsAlignment,
                                                 persister);
}

uint64_t DartsCloneTrie::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return buffer_utils::PaddedSize(double_array_chunk_.GetSize(), 8) +
         buffer_utils::PaddedSize(hash_chunk_.GetSize(), 8) +
         buffer_utils::PaddedSize(num_keys_ * value_length_, 8) + 32;
}

uint64_t DartsCloneTrie::Size() const { return num_keys_; }

TrieInterface::Iterator* DartsCloneTrie::GetKeyIterator(
    LookupType lookup_type) const {
  if (!loaded_ || lookup_type != kExactMatch) return nullptr;
  return new Iterator(this);
}

TrieInterface::Iterator* DartsCloneTrie::GetKeyIteratorWithOptions(
    const IteratorOptions& options) const {
  if (!loaded_) return nullptr;
  switch (options.lookup_type) {
    case kExactMatch:
      return new Iterator(this);
    case kWildcardMatch:
      return new WildcardIterator(this, options.wildcard, options.expansions);
    default:
      return nullptr;
  }
}

TrieInterface::BFSIterator* DartsCloneTrie::GetBFSIterator(
    const BFSIteratorOptions& options) const {
  if (!loaded_ || options.lookup_type != kExactMatch) return nullptr;
  BFSIterator* iterator = new BFSIterator(this, options);
  iterator->set_max_num_status(1000);
  return iterator;
}

bool DartsCloneTrie::GetKey(uint32_t node_id, std::string* key) const {
  LOG(ERROR) << "GetKey is not supported.";
  return false;
}

bool DartsCloneTrie::GetValue(uint32_t node_id, uint64_t value_index,
                              MemoryChunk* value) const {
  if (!loaded_ || value == nullptr || node_id >= num_keys_) return false;
  *value = value_chunk_.GetSubChunk(node_id * value_length_, value_length_);
  return true;
}

bool DartsCloneTrie::GetNodeId(absl::string_view key,
                               uint32_t* node_id) const {
  if (node_id == nullptr || !ContainsKey(key)) return false;
  *node_id = NodeIdOf(key);
  return true;
}

bool DartsCloneTrie::IsValidKey(absl::string_view key) const {
  return key.find('\0') == absl::string_view::npos;
}

bool DartsCloneTrie::IsValidWildCardKey(absl::string_view key) const {
  return IsValidKey(key);
}

TrieInterface::Editor* DartsCloneTrie::Edit() const { return nullptr; }

bool DartsCloneTrie::ContainsKey(absl::string_view key) const {
  if (!loaded_) return false;
  size_t node = 0;
  size_t key_pos = 0;
  return double_array_->traverse(key.data(), node, key_pos, key.size()) == 0;
}

uint32_t DartsCloneTrie::NodeIdOf(absl::string_view key) const {
  return hash_->GetMinimalPerfectHash(key.data(), key.size());
}

DartsCloneTrie::Iterator::Iterator(const DartsCloneTrie* trie)
    : trie_(trie), result_(Darts::DoubleArray::kNoPath), node_id_(-1) {}

DartsCloneTrie::Iterator::~Iterator() = default;

bool DartsCloneTrie::Iterator::Push(absl::string_view segment) {
  size_t node = nodes_.empty() ? 0 : nodes_.back();
  size_t key_pos = 0;
  const int32_t result = trie_->double_array_->traverse(
      segment.data(), node, key_pos, segment.size());
  node_id_ = -1;
  if (result == Darts::DoubleArray::kNoPath) {
    result_ = Darts::DoubleArray::kNoPath;
    return false;
  }
  result_ = result;
  nodes_.push_back(node);
  text_lengths_.push_back(text_.size());
  text_.append(segment.data(), segment.size());
  return true;
}

bool DartsCloneTrie::Iterator::Pop() {
  result_ = Darts::DoubleArray::kNoPath;
  node_id_ = -1;
  if (nodes_.empty()) return false;
  text_.resize(text_lengths_.back());
  text_lengths_.pop_back();
  nodes_.pop_back();
  return true;
}

int DartsCloneTrie::Iterator::GetNumQuerySegments() const {
  return static_cast<int>(nodes_.size());
}

bool DartsCloneTrie::Iterator::GetKey(std::string* key) const {
  if (key == nullptr) return false;
  *key = text_;
  return true;
}

bool DartsCloneTrie::Iterator::GetValue(MemoryChunk* value) const {
  uint32_t node_id = 0;
  return GetNodeId(&node_id) && trie_->GetValue(node_id, 0, value);
}

bool DartsCloneTrie::Iterator::GetValueIndex(uint64_t* value_index) const {
  if (value_index == nullptr) return false;
  *value_index = 0;
  return true;
}

bool DartsCloneTrie::Iterator::GetNodeId(uint32_t* node_id) const {
  if (node_id == nullptr || result_ != 0) return false;
  if (node_id_ < 0) node_id_ = trie_->NodeIdOf(text_);
  *node_id = static_cast<uint32_t>(node_id_);
  return true;
}

bool DartsCloneTrie::Iterator::Done() const { return result_ != 0; }

void DartsCloneTrie::Iterator::Next() { result_ = Darts::DoubleArray::kNoPath; }

void DartsCloneTrie::Iterator::Reset() {
  text_.clear();
  text_lengths_.clear();
  nodes_.clear();
  result_ = Darts::DoubleArray::kNoPath;
  node_id_ = -1;
}

void DartsCloneTrie::Iterator::Destroy() { delete this; }

DartsCloneTrie::WildcardIterator::WildcardIterator(
    const DartsCloneTrie* trie, const std::string& wildcard,
    const std::vector<std::string>& expansions)
    : trie_(trie), wildcard_(wildcard), expansions_(expansions), state_(-2) {}

DartsCloneTrie::WildcardIterator::~WildcardIterator() = default;

bool DartsCloneTrie::WildcardIterator::Push(absl::string_view segment) {
  static const std::vector<uint64_t> kRootOnly = {0};
  const std::vector<uint64_t>& frontier =
      levels_.empty() ? kRootOnly : levels_.back().nodes;
  std::vector<absl::string_view> pieces;
  if (segment == wildcard_) {
    for (auto it = expansions_.rbegin(); it != expansions_.rend(); ++it) {
      pieces.push_back(*it);
    }
  } else {
    pieces.push_back(segment);
  }
  matched_.clear();
  Level level;
  for (absl::string_view piece : pieces) {
    for (size_t i = 0; i < frontier.size(); ++i) {
      if (level.nodes.size() >= kMaxWildcardPositions) {
        LOG_FIRST_N(WARNING, 1)
            << "A wildcard search keeps " << kMaxWildcardPositions
            << " trie positions at most; the rest are dropped.";
        break;
      }
      size_t node = static_cast<size_t>(frontier[i]);
      if (!WalkDarts(*trie_->double_array_, piece, &node)) continue;
      if (trie_->double_array_->Value(node) == 0) {
        matched_.push_back(static_cast<int32_t>(level.nodes.size()));
      }
      level.nodes.push_back(node);
      level.pieces.emplace_back(piece);
      level.parents.push_back(static_cast<int32_t>(i));
    }
  }
  if (level.nodes.empty()) {
    state_ = -2;
    return false;
  }
  state_ = matched_.empty() ? -1 : 0;
  levels_.push_back(std::move(level));
  return true;
}

bool DartsCloneTrie::WildcardIterator::Pop() {
  state_ = -2;
  matched_.clear();
  if (levels_.empty()) return false;
  levels_.pop_back();
  return true;
}

int DartsCloneTrie::WildcardIterator::GetNumQuerySegments() const {
  return static_cast<int>(levels_.size());
}

bool DartsCloneTrie::WildcardIterator::GetKey(std::string* key) const {
  if (key == nullptr || state_ != 0 || matched_.empty()) return false;
  key->clear();
  int32_t index = matched_.back();
  for (size_t level = levels_.size(); level > 0; --level) {
    const Level& at = levels_[level - 1];
    key->insert(0, at.pieces[index]);
    index = at.parents[index];
  }
  return true;
}

bool DartsCloneTrie::WildcardIterator::GetValue(MemoryChunk* value) const {
  uint32_t node_id = 0;
  return GetNodeId(&node_id) && trie_->GetValue(node_id, 0, value);
}

bool DartsCloneTrie::WildcardIterator::GetValueIndex(
    uint64_t* value_index) const {
  if (value_index == nullptr) return false;
  *value_index = 0;
  return true;
}

bool DartsCloneTrie::WildcardIterator::GetNodeId(uint32_t* node_id) const {
  std::string key;
  if (node_id == nullptr || !GetKey(&key)) return false;
  *node_id = trie_->NodeIdOf(key);
  return true;
}

bool DartsCloneTrie::WildcardIterator::Done() const { return state_ != 0; }

void DartsCloneTrie::WildcardIterator::Next() {
  if (!matched_.empty()) matched_.pop_back();
  if (matched_.empty()) state_ = -2;
}

void DartsCloneTrie::WildcardIterator::Reset() {
  levels_.clear();
  matched_.clear();
  state_ = -2;
}

void DartsCloneTrie::WildcardIterator::Destroy() { delete this; }

DartsCloneTrie::BFSIterator::BFSIterator(const DartsCloneTrie* trie,
                                         const BFSIteratorOptions& options)
    : BFSTrieIteratorBase<Payload>(options), trie_(trie) {}

DartsCloneTrie::BFSIterator::~BFSIterator() = default;

bool DartsCloneTrie::BFSIterator::Push(absl::string_view segment,
                                       const Payload& from, int vertex,
                                       int status_index, Payload* out) {
  PushInternal(segment, from, out);
  return !out->empty();
}

bool DartsCloneTrie::BFSIterator::PushFromRoot(absl::string_view segment,
                                               Payload* out) {
  Payload root;
  root.Add(TrieNode());
  PushInternal(segment, root, out);
  return !out->empty();
}

void DartsCloneTrie::BFSIterator::PushInternal(absl::string_view segment,
                                               const Payload& from,
                                               Payload* out) const {
  const Darts::DoubleArray& darts = *trie_->double_array_;
  if (!WildcardOn()) {
    // Without the wildcard a status holds one node.
    if (from.empty()) return;
    size_t node = static_cast<size_t>(from[0].node_pos);
    if (WalkDarts(darts, segment, &node)) out->Add({node, std::string()});
    return;
  }
  const char wildcard = static_cast<char>(options().wildcard);
  // The segment is cut after each wildcard byte; the nodes one piece
  // reaches are where the next piece starts.
  const Payload* current = &from;
  Payload reached;
  for (;;) {
    const size_t at = segment.find(wildcard);
    const size_t cut = at == absl::string_view::npos ? segment.size() : at + 1;
    const absl::string_view piece = segment.substr(0, cut);
    const bool last_piece = cut == segment.size();
    Payload next;
    Payload* target = last_piece ? out : &next;
    bool full = false;
    for (size_t i = 0; i < current->size() && !full; ++i) {
      const TrieNode& node = (*current)[i];
      std::string key = node.key;
      key.append(piece.data(), piece.size());
      size_t node_pos = static_cast<size_t>(node.node_pos);
      if (at == absl::string_view::npos) {
        if (WalkDarts(darts, piece, &node_pos)) {
          full = !target->Add({node_pos, std::move(key)});
        }
        continue;
      }
      Darts::DoubleArray::StateData state;
      state.wildcard = options().wildcard;
      state.first_label = options().first_label;
      state.last_label = options().last_label;
      size_t key_pos = 0;
      char label = 0;
      while (!full &&
             darts.traverseWithWildcard(&state, piece.data(), node_pos, &label,
                                        key_pos, piece.size()) !=
                 Darts::DoubleArray::kNoPath) {
        key.back() = label;
        full = !target->Add({node_pos, key});
      }
    }
    if (last_piece) return;
    reached = std::move(next);
    current = &reached;
    segment.remove_prefix(cut);
  }
}

bool DartsCloneTrie::BFSIterator::PrepareEntry(const Payload& payload,
                                               bool prefix, int vertex,
                                               int status_index) {
  payload_ = payload;
  node_index_ = -1;
  return FindNextMatchedEntry(vertex, status_index);
}

void DartsCloneTrie::BFSIterator::NextEntry() {
  if (!WildcardOn()) matched_ = false;
  FindNextMatchedEntry(0, 0);
}

bool DartsCloneTrie::BFSIterator::FindNextMatchedEntry(int vertex,
                                                       int status_index) {
  const Darts::DoubleArray& darts = *trie_->double_array_;
  const uint32_t* units = static_cast<const uint32_t*>(darts.array());
  while (++node_index_ < static_cast<int32_t>(payload_.size())) {
    const TrieNode& node = payload_[node_index_];
    if (node.node_pos >= darts.size() ||
        !Darts::DoubleArray::HasLeaf(units[node.node_pos])) {
      continue;
    }
    matched_ = true;
    if (WildcardOn()) {
      entry_key_ = node.key;
    } else if (!GetQuery(vertex, status_index, &entry_key_)) {
      entry_key_.clear();
    }
    entry_node_id_ = trie_->NodeIdOf(entry_key_);
    return true;
  }
  node_index_ = static_cast<int32_t>(payload_.size());
  matched_ = false;
  return false;
}

bool DartsCloneTrie::BFSIterator::GetEntryNodeId(uint32_t* node_id) const {
  if (!matched_ || node_id == nullptr) return false;
  *node_id = entry_node_id_;
  return true;
}

bool DartsCloneTrie::BFSIterator::GetEntryValue(MemoryChunk* value) const {
  return matched_ && trie_->GetValue(entry_node_id_, 0, value);
}

bool DartsCloneTrie::BFSIterator::GetEntryValueIndex(
    uint64_t* value_index) const {
  if (!matched_ || value_index == nullptr) return false;
  *value_index = 0;
  return true;
}

bool DartsCloneTrie::BFSIterator::GetEntryKey(std::string* key) const {
  if (!matched_ || key == nullptr) return false;
  *key = entry_key_;
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
