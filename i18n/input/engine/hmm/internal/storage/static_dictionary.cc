#include "i18n/input/engine/hmm/internal/storage/static_dictionary.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using static_dictionary_internal::RowRange;

const auto kStaticDictionaryRegistration = RegisterDataModel<StaticDictionary>(
    StaticDictionary::kClassName, {StaticDictionary::kClassName}, __FILE__);

constexpr uint64_t kTwoTrieAlignment = 8;

absl::Status TwoTrieLoadError(absl::string_view message) {
  return absl::InternalError(absl::StrCat("[StaticDictionary] ", message));
}

uint64_t TwoTriePadded(uint64_t n) {
  return buffer_utils::PaddedSize(n, kTwoTrieAlignment);
}

// `n` bytes and their padding, which must be there: the reader would step
// past the chunk's end over padding that is missing.
bool ReadTwoTrieChunk(const MemoryChunk& chunk, uint64_t n, uint64_t* position,
                      MemoryChunk* out) {
  uint64_t next = *position;
  if (!buffer_utils::GetSubMemoryChunkAligned(chunk, n, kTwoTrieAlignment,
                                              &next, out) ||
      next > chunk.GetSize()) {
    return false;
  }
  *position = next;
  return true;
}

// A trie of the class `name` loaded from the position.
std::unique_ptr<TrieInterface> LoadTwoTriePart(const MemoryChunk& chunk,
                                               const std::string& name,
                                               uint64_t* position) {
  std::unique_ptr<TrieInterface> trie(TrieFactory::CreateByTypeName(name));
  if (trie == nullptr ||
      storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kTwoTrieAlignment, position, trie.get()) == 0) {
    return nullptr;
  }
  return trie;
}

}  // namespace

// MetaData.

uint64_t StaticDictionary::MetaData::Load(const MemoryChunk& chunk) {
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  MetaData read;
  read.key_trie_type.clear();
  read.value_trie_type.clear();
  uint8_t flags[MetaDataFlags::kBytes] = {};
  if (!buffer_utils::ReadStringFromPtrWithLengthHeader(bytes, size, &position,
                                                       &read.key_trie_type) ||
      !buffer_utils::ReadStringFromPtrWithLengthHeader(bytes, size, &position,
                                                       &read.value_trie_type) ||
      !buffer_utils::ReadFromPtr(bytes, size, sizeof(read.size), &position,
                                 &read.size) ||
      !buffer_utils::ReadFromPtr(bytes, size, sizeof(read.token_category),
                                 &position, &read.token_category) ||
      !buffer_utils::ReadFromPtr(bytes, size, sizeof(flags), &position,
                                 flags) ||
      read.size < 0) {
    return 0;
  }
  const uint64_t used = TwoTriePadded(position);
  if (used > size) return 0;
  read.FromBytes(flags);
  *this = std::move(read);
  return used;
}

bool StaticDictionary::MetaData::Persist(
    StoragePersisterInterface* persister) const {
  const uint32_t key_length = static_cast<uint32_t>(key_trie_type.size());
  const uint32_t value_length = static_cast<uint32_t>(value_trie_type.size());
  uint8_t flags[MetaDataFlags::kBytes] = {};
  ToBytes(flags);
  return persister != nullptr &&
         persister->Append(&key_length, sizeof(key_length)) &&
         persister->Append(key_trie_type.data(), key_length) &&
         persister->Append(&value_length, sizeof(value_length)) &&
         persister->Append(value_trie_type.data(), value_length) &&
         persister->Append(&size, sizeof(size)) &&
         persister->Append(&token_category, sizeof(token_category)) &&
         persister->Append(flags, sizeof(flags)) &&
         buffer_utils::internal::AppendPadding(
             key_trie_type.size() + value_trie_type.size() + 21,
             kTwoTrieAlignment, persister);
}

uint64_t StaticDictionary::MetaData::GetSerializedSizeInBytes() const {
  return TwoTriePadded(key_trie_type.size() + value_trie_type.size() + 21);
}

// KeyValueTableIndex.

StaticDictionary::KeyValueTableIndex::KeyValueTableIndex() = default;

StaticDictionary::KeyValueTableIndex::KeyValueTableIndex(
    const std::vector<uint32_t>& exception_nodes,
    const std::vector<uint32_t>& exception_starts)
    : exception_nodes_(exception_nodes), exception_starts_(exception_starts) {}

StaticDictionary::KeyValueTableIndex::~KeyValueTableIndex() = default;

uint64_t StaticDictionary::KeyValueTableIndex::Load(const MemoryChunk& chunk) {
  FlatVector<32> nodes;
  FlatVector<32> starts;
  uint64_t position = 0;
  if (storage_utils::LoadModelFromMemoryChunkAligned(chunk, kTwoTrieAlignment,
                                                     &position, &nodes) == 0 ||
      storage_utils::LoadModelFromMemoryChunkAligned(chunk, kTwoTrieAlignment,
                                                     &position, &starts) == 0 ||
      nodes.size() == 0 || nodes.size() != starts.size()) {
    return 0;
  }
  exception_nodes_ = std::move(nodes);
  exception_starts_ = std::move(starts);
  return position;
}

bool StaticDictionary::KeyValueTableIndex::Persist(
    StoragePersisterInterface* persister) const {
  return storage_utils::PersistModelAligned(exception_nodes_, kTwoTrieAlignment,
                                            persister) &&
         storage_utils::PersistModelAligned(exception_starts_,
                                            kTwoTrieAlignment, persister);
}

uint64_t StaticDictionary::KeyValueTableIndex::GetSerializedSizeInBytes()
    const {
  return TwoTriePadded(exception_nodes_.GetSerializedSizeInBytes()) +
         TwoTriePadded(exception_starts_.GetSerializedSizeInBytes());
}

bool StaticDictionary::KeyValueTableIndex::RangeFromKeyTrieNodeId(
    uint32_t node, uint32_t* start, uint32_t* count) const {
  const uint32_t exceptions = exception_nodes_.size();
  // Both vectors have this length once loaded; the sentinel ends the nodes
  // the index covers.
  if (exceptions == 0 || exception_starts_.size() != exceptions ||
      node >= exception_nodes_.at(exceptions - 1)) {
    return false;
  }
  int64_t first = 0;
  int64_t rows = 1;
  if (exception_nodes_.at(0) > node) {
    first = node;
  } else {
    // The first exception at or after the node.
    uint32_t low = 0;
    uint32_t high = exceptions - 1;
    while (low < high) {
      const uint32_t middle = low + (high - low) / 2;
      if (exception_nodes_.at(middle) < node) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    const int64_t exception = exception_nodes_.at(low);
    const int64_t exception_start = exception_starts_.at(low);
    if (exception == node) {
      if (low + 1 >= exceptions) return false;
      first = exception_start;
      rows = int64_t{exception_starts_.at(low + 1)} - exception_start -
             (int64_t{exception_nodes_.at(low + 1)} - node - 1);
    } else {
      first = exception_start - (exception - node);
    }
  }
  // Unsorted or damaged vectors must not give a negative row or count.
  constexpr int64_t kMaxRow = std::numeric_limits<uint32_t>::max();
  if (first < 0 || rows < 0 || first > kMaxRow || rows > kMaxRow) return false;
  *start = static_cast<uint32_t>(first);
  if (count != nullptr) *count = static_cast<uint32_t>(rows);
  return true;
}

// The dictionary.

StaticDictionary::StaticDictionary() = default;

StaticDictionary::StaticDictionary(const MetaData& meta_data,
                                   TrieInterface* key_trie,
                                   TrieInterface* value_trie,
                                   const MemoryChunk& key_value_node_chunk,
                                   const MemoryChunk& key_value_payload_chunk,
                                   const MemoryChunk& fingerprint_chunk,
                                   KeyValueTableIndex* index)
    : meta_data_(meta_data),
      key_trie_(key_trie),
      value_trie_(value_trie),
      key_value_node_chunk_(key_value_node_chunk),
      key_value_payload_chunk_(key_value_payload_chunk),
      fingerprint_chunk_(fingerprint_chunk),
      index_(index) {
  loaded_ = SetUpTables();
  if (!loaded_) LOG(ERROR) << "Inconsistent static dictionary parts.";
}

StaticDictionary::~StaticDictionary() = default;

bool StaticDictionary::SetUpTables() {
  key_value_table_.Clear();
  if (value_trie_ == nullptr) return false;
  if (meta_data_.has_value_fingerprint &&
      fingerprint_chunk_.GetSize() / sizeof(uint16_t) < value_trie_->Size()) {
    return false;
  }
  if (meta_data_.build_value_only) return true;
  if (key_trie_ == nullptr || meta_data_.size < 0) return false;
  const uint64_t rows = static_cast<uint64_t>(meta_data_.size);
  if (!meta_data_.has_key_value_index) {
    return key_value_table_.SetBasic(rows, key_value_node_chunk_,
                                     key_value_payload_chunk_);
  }
  auto node_ids = std::make_unique<FlatVector<32>>();
  return index_ != nullptr && node_ids->Load(key_value_node_chunk_) != 0 &&
         key_value_table_.SetCompact(rows, /*stored_rows=*/0,
                                     std::move(node_ids),
                                     key_value_payload_chunk_);
}

absl::StatusOr<size_t> StaticDictionary::InternalLoad(
    const MemoryChunk& chunk, MetaData* meta_data,
    std::unique_ptr<TrieInterface>* key_trie,
    std::unique_ptr<TrieInterface>* value_trie,
    MemoryChunk* key_value_node_chunk, MemoryChunk* key_value_payload_chunk,
    MemoryChunk* fingerprint_chunk,
    std::unique_ptr<KeyValueTableIndex>* index) {
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  if (storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kTwoTrieAlignment, &position, meta_data) == 0) {
    return TwoTrieLoadError("Failed to load the meta data.");
  }
  const uint64_t rows = static_cast<uint64_t>(meta_data->size);
  if (!meta_data->build_value_only) {
    *key_trie = LoadTwoTriePart(chunk, meta_data->key_trie_type, &position);
    if (*key_trie == nullptr) {
      return TwoTrieLoadError("Failed to load the key trie.");
    }
    uint64_t node_table_length = 0;
    if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(node_table_length),
                                   &position, &node_table_length)) {
      return TwoTrieLoadError("Failed to load the key value node chunk size.");
    }
    // Every row below `size` must be readable in the basic table. The
    // compact one stores no row for an entry with an empty key, which `size`
    // counts, so it may hold fewer.
    bool node_table_holds_rows = false;
    if (ReadTwoTrieChunk(chunk, node_table_length, &position,
                         key_value_node_chunk)) {
      if (meta_data->has_key_value_index) {
        FlatVector<32> stored_rows;
        node_table_holds_rows = stored_rows.Load(*key_value_node_chunk) != 0;
      } else {
        node_table_holds_rows =
            key_value_node_chunk->GetSize() / sizeof(uint32_t) >= rows;
      }
    }
    if (!node_table_holds_rows) {
      return TwoTrieLoadError("Failed to load the key-value trie node table.");
    }
    if (!ReadTwoTrieChunk(chunk, rows, &position, key_value_payload_chunk)) {
      return TwoTrieLoadError("Failed to load the key-value payload table.");
    }
    if (meta_data->has_key_value_index) {
      *index = std::make_unique<KeyValueTableIndex>();
      if (storage_utils::LoadModelFromMemoryChunkAligned(
              chunk, kTwoTrieAlignment, &position, index->get()) == 0) {
        return TwoTrieLoadError(
            "Failed to load key node id to key-value table mapping.");
      }
    }
  }
  *value_trie = LoadTwoTriePart(chunk, meta_data->value_trie_type, &position);
  if (*value_trie == nullptr) {
    return TwoTrieLoadError("Failed to load the value trie.");
  }
  if (meta_data->has_value_fingerprint) {
    const uint64_t entries = (*value_trie)->Size();
    if (entries > (size - position) / sizeof(uint16_t) ||
        !ReadTwoTrieChunk(chunk, entries * sizeof(uint16_t), &position,
                          fingerprint_chunk)) {
      return TwoTrieLoadError("Failed to load the fingerprint table.");
    }
  }
  return position;
}

absl::StatusOr<size_t> StaticDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  // Built aside, so that a failure keeps what was loaded before.
  StaticDictionary fresh;
  const absl::StatusOr<size_t> consumed = InternalLoad(
      chunk, &fresh.meta_data_, &fresh.key_trie_, &fresh.value_trie_,
      &fresh.key_value_node_chunk_, &fresh.key_value_payload_chunk_,
      &fresh.fingerprint_chunk_, &fresh.index_);
  if (!consumed.ok()) return consumed.status();
  // A compact node vector that cannot be read fails the load, never an OK
  // status for a dictionary left unloaded.
  if (!fresh.SetUpTables()) {
    return TwoTrieLoadError("Failed to load the key-value trie node table.");
  }
  loaded_ = true;
  std::swap(meta_data_, fresh.meta_data_);
  std::swap(key_trie_, fresh.key_trie_);
  std::swap(value_trie_, fresh.value_trie_);
  std::swap(key_value_node_chunk_, fresh.key_value_node_chunk_);
  std::swap(key_value_payload_chunk_, fresh.key_value_payload_chunk_);
  std::swap(key_value_table_, fresh.key_value_table_);
  std::swap(fingerprint_chunk_, fresh.fingerprint_chunk_);
  std::swap(index_, fresh.index_);
  return consumed;
}

bool StaticDictionary::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || !loaded_ || !meta_data_.Persist(persister)) {
    return false;
  }
  if (!meta_data_.build_value_only) {
    const uint64_t node_table_length = key_value_node_chunk_.GetSize();
    if (!storage_utils::PersistModelAligned(*key_trie_, kTwoTrieAlignment,
                                            persister) ||
        !persister->Append(&node_table_length, sizeof(node_table_length)) ||
        !buffer_utils::PersistMemoryChunkAligned(
            key_value_node_chunk_, kTwoTrieAlignment, persister) ||
        !buffer_utils::PersistMemoryChunkAligned(
            key_value_payload_chunk_, kTwoTrieAlignment, persister) ||
        (meta_data_.has_key_value_index && !index_->Persist(persister))) {
      return false;
    }
  }
  return storage_utils::PersistModelAligned(*value_trie_, kTwoTrieAlignment,
                                            persister) &&
         (!meta_data_.has_value_fingerprint ||
          buffer_utils::PersistMemoryChunkAligned(
              fingerprint_chunk_, kTwoTrieAlignment, persister));
}

size_t StaticDictionary::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  uint64_t size = meta_data_.GetSerializedSizeInBytes() +
                  TwoTriePadded(value_trie_->GetSerializedSizeInBytes());
  if (meta_data_.has_value_fingerprint) {
    size += TwoTriePadded(fingerprint_chunk_.GetSize());
  }
  if (!meta_data_.build_value_only) {
    size += TwoTriePadded(key_trie_->GetSerializedSizeInBytes()) + 8 +
            TwoTriePadded(key_value_node_chunk_.GetSize()) +
            TwoTriePadded(key_value_payload_chunk_.GetSize());
    if (meta_data_.has_key_value_index) {
      size += index_->GetSerializedSizeInBytes();
    }
  }
  return size;
}

size_t StaticDictionary::Size() const {
  return loaded_ ? static_cast<size_t>(meta_data_.size) : 0;
}

int32_t StaticDictionary::GetSupportedTokenCategory() const {
  return loaded_ ? meta_data_.token_category : 0;
}

bool StaticDictionary::ValuesAreFullWords() const {
  return loaded_ ? meta_data_.values_are_full_words : true;
}

DictionaryInterface::Iterator* StaticDictionary::GetKeyIterator(
    LookupType lookup_type) const {
  return HasKeyTrie() ? static_dictionary_internal::NewKeyIterator(
                            this, *key_trie_, lookup_type)
                      : nullptr;
}

DictionaryInterface::Iterator* StaticDictionary::GetValueIterator(
    LookupType lookup_type) const {
  return loaded_ ? static_dictionary_internal::NewValueIterator(
                       this, *value_trie_, lookup_type)
                 : nullptr;
}

DictionaryInterface::BFSIterator* StaticDictionary::GetBFSKeyIterator(
    const BFSIteratorOptions& options) const {
  return HasKeyTrie()
             ? static_dictionary_internal::NewBFSKeyIterator(
                   this, *key_trie_, options,
                   /*marks_multi_edge_matches=*/false)
             : nullptr;
}

DictionaryInterface::BFSIterator* StaticDictionary::GetBFSValueIterator(
    const BFSIteratorOptions& options) const {
  return loaded_ ? static_dictionary_internal::NewBFSValueIterator(
                       this, *value_trie_, options)
                 : nullptr;
}

bool StaticDictionary::GetKey(uint64_t entry_id, std::string* key) const {
  return HasKeyTrie() && static_dictionary_internal::KeyOfEntryId(
                             *this, *key_trie_, entry_id, key);
}

bool StaticDictionary::GetValue(uint64_t entry_id, std::string* value) const {
  uint32_t node = 0;
  return GetValueNodeIdByEntryId(entry_id, &node) &&
         ValueOfValueNode(node, value);
}

bool StaticDictionary::GetKeyValuePayload(uint64_t entry_id,
                                          MemoryChunk* payload) const {
  return HasKeyTrie() && static_dictionary_internal::KeyValuePayloadOfEntryId(
                             *this, entry_id, payload);
}

bool StaticDictionary::GetValuePayload(uint64_t entry_id,
                                       MemoryChunk* payload) const {
  uint32_t node = 0;
  return GetValueNodeIdByEntryId(entry_id, &node) &&
         ValuePayloadOfValueNode(node, payload);
}

bool StaticDictionary::GetValueFingerprint(uint64_t entry_id,
                                           uint16_t* fingerprint) const {
  uint32_t node = 0;
  return GetValueNodeIdByEntryId(entry_id, &node) &&
         FingerprintOfValueNode(node, fingerprint);
}

bool StaticDictionary::RangeFromKeyTrieNodeId(uint32_t node, uint32_t* start,
                                              uint32_t* count) const {
  if (!HasKeyTrie()) return false;
  if (meta_data_.has_key_value_index) {
    return index_ != nullptr &&
           index_->RangeFromKeyTrieNodeId(node, start, count);
  }
  return static_dictionary_internal::RangeFromPackedTrieValue(
      *key_trie_, node, start, count);
}

RowRange StaticDictionary::RangeOfKeyNode(uint32_t key_node) const {
  RowRange range;
  if (!RangeFromKeyTrieNodeId(key_node, &range.start, &range.count)) {
    return RowRange();
  }
  return range;
}

bool StaticDictionary::GetKeyNodeIdByEntryId(uint64_t entry_id,
                                             uint32_t* node) const {
  if (!HasKeyTrie() || !IsKeyEntryId(entry_id)) return false;
  *node = NodeOfEntryId(entry_id);
  return true;
}

bool StaticDictionary::GetValueNodeIdByEntryId(uint64_t entry_id,
                                               uint32_t* node) const {
  if (!loaded_ || (IsKeyEntryId(entry_id) && !HasKeyTrie())) return false;
  return static_dictionary_internal::ValueNodeOfEntryId(*this, entry_id, node);
}

bool StaticDictionary::GetIndexInKVTableByEntryId(uint64_t entry_id,
                                                  uint32_t* row) const {
  static_dictionary_internal::RowPosition position;
  uint64_t found = 0;
  if (!HasKeyTrie() ||
      !static_dictionary_internal::PositionOfEntryId(*this, entry_id,
                                                     &position) ||
      !static_dictionary_internal::RowOfPosition(*this, position, &found)) {
    return false;
  }
  *row = static_cast<uint32_t>(found);
  return true;
}

bool StaticDictionary::ValueOfValueNode(uint32_t node,
                                        std::string* value) const {
  std::string ignored;
  return loaded_ &&
         value_trie_->GetKey(node, value != nullptr ? value : &ignored);
}

bool StaticDictionary::ValuePayloadOfValueNode(uint32_t node,
                                               MemoryChunk* payload) const {
  MemoryChunk ignored;
  return loaded_ && value_trie_->GetValue(
                        node, 0, payload != nullptr ? payload : &ignored);
}

bool StaticDictionary::FingerprintOfValueNode(uint32_t node,
                                              uint16_t* fingerprint) const {
  if (!loaded_ || !meta_data_.has_value_fingerprint ||
      node >= value_trie_->Size() ||
      fingerprint_chunk_.GetSize() / sizeof(uint16_t) <= node) {
    return false;
  }
  if (fingerprint != nullptr) {
    std::memcpy(fingerprint,
                fingerprint_chunk_.GetConstBasePointer() +
                    uint64_t{node} * sizeof(uint16_t),
                sizeof(*fingerprint));
  }
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
