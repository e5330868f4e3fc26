#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "keyboard/decoder/lexicon_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using static_dictionary_internal::RowRange;

const auto kSingleTrieStaticDictionaryRegistration =
    RegisterDataModel<SingleTrieStaticDictionary>(
        SingleTrieStaticDictionary::kClassName,
        {SingleTrieStaticDictionary::kClassName}, __FILE__);

constexpr uint64_t kSingleTrieAlignment = 8;

absl::Status SingleTrieLoadError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[SingleTrieStaticDictionary] ", message));
}

uint64_t SingleTriePadded(uint64_t n) {
  return buffer_utils::PaddedSize(n, kSingleTrieAlignment);
}

// A length-headed chunk as the image holds it.
uint64_t LengthHeadedSize(const MemoryChunk& chunk) {
  return 8 + SingleTriePadded(chunk.GetSize());
}

bool PersistLengthHeaded(const MemoryChunk& chunk,
                         StoragePersisterInterface* persister) {
  return buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
      chunk, kSingleTrieAlignment, persister);
}

// The padding must be there too: the reader would step past the chunk's
// end over padding that is missing.
bool ReadLengthHeaded(const MemoryChunk& chunk, uint64_t* position,
                      MemoryChunk* out) {
  uint64_t next = *position;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, kSingleTrieAlignment, &next, out) ||
      next > chunk.GetSize()) {
    return false;
  }
  *position = next;
  return true;
}

}  // namespace

// MetaData.

uint64_t SingleTrieStaticDictionary::MetaData::Load(const MemoryChunk& chunk) {
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  MetaData read;
  read.trie_type.clear();
  uint8_t flags[MetaDataFlags::kBytes] = {};
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          bytes, size, kSingleTrieAlignment, &position, &read.trie_type) ||
      !buffer_utils::ReadFromPtr(bytes, size, sizeof(read.size), &position,
                                 &read.size) ||
      !buffer_utils::ReadFromPtr(bytes, size, sizeof(read.token_category),
                                 &position, &read.token_category) ||
      !buffer_utils::ReadFromPtr(bytes, size, sizeof(flags), &position,
                                 flags) ||
      read.size < 0) {
    return 0;
  }
  const uint64_t used = SingleTriePadded(position);
  if (used > size) return 0;
  read.FromBytes(flags);
  *this = std::move(read);
  return used;
}

bool SingleTrieStaticDictionary::MetaData::Persist(
    StoragePersisterInterface* persister) const {
  uint8_t flags[MetaDataFlags::kBytes] = {};
  ToBytes(flags);
  return persister != nullptr &&
         buffer_utils::PersistStringAligned(trie_type, kSingleTrieAlignment,
                                            persister) &&
         persister->Append(&size, sizeof(size)) &&
         persister->Append(&token_category, sizeof(token_category)) &&
         buffer_utils::PersistAligned(flags, sizeof(flags),
                                      kSingleTrieAlignment, persister);
}

uint64_t SingleTrieStaticDictionary::MetaData::GetSerializedSizeInBytes()
    const {
  return SingleTriePadded(4 + trie_type.size()) + 16;
}

// KeyValueTableIndex.

SingleTrieStaticDictionary::KeyValueTableIndex::KeyValueTableIndex()
    : bits_(std::make_unique<BitVector>()) {}

SingleTrieStaticDictionary::KeyValueTableIndex::KeyValueTableIndex(
    std::unique_ptr<BitVector> bits)
    : bits_(std::move(bits)), loaded_(bits_ != nullptr && bits_->usable()) {
  if (bits_ == nullptr) bits_ = std::make_unique<BitVector>();
}

SingleTrieStaticDictionary::KeyValueTableIndex::~KeyValueTableIndex() = default;

uint64_t SingleTrieStaticDictionary::KeyValueTableIndex::Load(
    const MemoryChunk& chunk) {
  auto bits = std::make_unique<BitVector>();
  const uint64_t used = bits->Load(chunk);
  if (used == 0) return 0;
  bits_ = std::move(bits);
  loaded_ = true;
  return used;
}

bool SingleTrieStaticDictionary::KeyValueTableIndex::Persist(
    StoragePersisterInterface* persister) const {
  return loaded_ && storage_utils::PersistModelAligned(
                        *bits_, kSingleTrieAlignment, persister);
}

uint64_t
SingleTrieStaticDictionary::KeyValueTableIndex::GetSerializedSizeInBytes()
    const {
  return loaded_ ? SingleTriePadded(bits_->GetSerializedSizeInBytes()) : 0;
}

bool SingleTrieStaticDictionary::KeyValueTableIndex::RangeFromTrieNodeId(
    uint32_t node, uint32_t* start, uint32_t* count) const {
  // Node n's bit is the n-th set bit; the next set bit closes its rows.
  if (!loaded_ || uint64_t{node} + 1 >= bits_->num_1s()) return false;
  const uint64_t first = bits_->select1(node);
  const uint64_t next = bits_->select1(uint64_t{node} + 1);
  // A damaged select index must not give a negative start or count.
  if (first < node || next <= first || next > bits_->size()) return false;
  *start = static_cast<uint32_t>(first - node);
  if (count != nullptr) *count = static_cast<uint32_t>(next - first - 1);
  return true;
}

// The data trie byte by byte. A node id packs the trie's traversable node
// (bits 0-31), the byte length of the label of the trie edge into it (bits
// 32-47) and the byte of that label the node stands on (bits 48-63).
class SingleTrieStaticDictionary::TraversableLexiconImpl
    : public keyboard::decoder::LexiconInterface {
 public:
  explicit TraversableLexiconImpl(const SingleTrieStaticDictionary* dictionary)
      : dictionary_(dictionary) {}

  keyboard::decoder::LexiconNode GetRootNode() const override {
    return dictionary_utils::TrieLexiconRoot(trie());
  }

  std::string GetKey(
      const keyboard::decoder::LexiconNode& node) const override {
    std::string key = dictionary_utils::TrieLexiconKey(trie(), TrieNode(node));
    if (key.empty()) return "";
    // The trie's key runs to the end of the edge's label.
    const uint64_t beyond = Position(node) + 1 < LabelLength(node)
                                ? LabelLength(node) - Position(node) - 1
                                : 0;
    if (beyond > key.size()) return "";
    key.resize(key.size() - beyond);
    return key;
  }

  void GetChildren(
      const keyboard::decoder::LexiconNode& node,
      std::vector<keyboard::decoder::LexiconNode>* children) const override {
    children->clear();
    if (trie() == nullptr) return;
    const uint32_t position = Position(node);
    if (position + 1 < LabelLength(node)) {
      std::string label;
      if (trie()->GetIncomeEdgeByTraversableNodeId(TrieNode(node), &label) &&
          position + 1 < label.size()) {
        children->push_back({static_cast<unsigned char>(label[position + 1]),
                             node.id + (uint64_t{1} << 48)});
      }
      return;
    }
    std::vector<std::string> labels;
    std::vector<uint32_t> trie_children;
    if (!trie()->GetChildrenByTraversableNodeId(TrieNode(node), &labels,
                                                &trie_children)) {
      return;
    }
    for (size_t i = 0; i < labels.size() && i < trie_children.size(); ++i) {
      // A label the 16 bits of the id cannot count is left out.
      if (labels[i].empty() || labels[i].size() > 0xFFFF) continue;
      children->push_back(
          {static_cast<unsigned char>(labels[i][0]),
           (uint64_t{labels[i].size()} << 32) | trie_children[i]});
    }
  }

  bool TermLogProb(const keyboard::decoder::LexiconNode& node,
                   float* log_prob) const override {
    uint32_t value_node = 0;
    MemoryChunk payload;
    if (!ValueNodeOf(node, &value_node) ||
        !dictionary_->GetValuePayloadByValueNodeId(value_node, &payload)) {
      return false;
    }
    const unsigned code =
        payload.GetSize() == 0
            ? 0
            : static_cast<unsigned char>(payload.GetConstBasePointer()[0]);
    *log_prob = -quantizer_.Decode(code);
    return true;
  }

  bool PrefixLogProb(const keyboard::decoder::LexiconNode& /*node*/,
                     float* /*log_prob*/) const override {
    return false;
  }

  bool IsEndOfTerm(const keyboard::decoder::LexiconNode& node) const override {
    uint32_t value_node = 0;
    return ValueNodeOf(node, &value_node);
  }

  bool HasPrefixProbabilities() const override { return false; }
  bool EncodesCodepoints() const override { return true; }

 private:
  static uint32_t TrieNode(const keyboard::decoder::LexiconNode& node) {
    return static_cast<uint32_t>(node.id);
  }
  static uint32_t LabelLength(const keyboard::decoder::LexiconNode& node) {
    return static_cast<uint32_t>(node.id >> 32) & 0xFFFF;
  }
  static uint32_t Position(const keyboard::decoder::LexiconNode& node) {
    return static_cast<uint32_t>(node.id >> 48);
  }
  const TrieInterface* trie() const { return dictionary_->trie_.get(); }

  // Only the last byte of an edge's label ends a key.
  bool ValueNodeOf(const keyboard::decoder::LexiconNode& node,
                   uint32_t* value_node) const {
    uint32_t key_node = 0;
    if (trie() == nullptr || Position(node) + 1 != LabelLength(node) ||
        !trie()->GetNodeIdByTraversableNodeId(TrieNode(node), &key_node)) {
      return false;
    }
    const RowRange range = dictionary_->RangeOfKeyNode(key_node);
    if (range.count == 0) {
      *value_node = key_node;
      return true;
    }
    return dictionary_->key_value_table_.ValueNodeOfRow(range.start,
                                                        value_node);
  }

  const SingleTrieStaticDictionary* const dictionary_;
  const Quantizer quantizer_;
};

// The dictionary.

SingleTrieStaticDictionary::SingleTrieStaticDictionary() = default;

SingleTrieStaticDictionary::SingleTrieStaticDictionary(
    const MetaData& meta_data, TrieInterface* trie,
    const MemoryChunk& node_flag_chunk, const MemoryChunk& key_value_node_chunk,
    const MemoryChunk& key_value_payload_chunk,
    const MemoryChunk& value_fingerprint_chunk,
    const MemoryChunk& value_payload_chunk, KeyValueTableIndex* index)
    : meta_data_(meta_data),
      trie_(trie),
      node_flag_chunk_(node_flag_chunk),
      key_value_node_chunk_(key_value_node_chunk),
      key_value_payload_chunk_(key_value_payload_chunk),
      value_fingerprint_chunk_(value_fingerprint_chunk),
      value_payload_chunk_(value_payload_chunk),
      index_(index) {
  Initialize();
  VLOG(1) << "Static dictionary size: ";
  VLOG(1) << "  Data trie: "
          << (trie_ != nullptr ? trie_->GetSerializedSizeInBytes() : 0);
  VLOG(1) << "  Node flag chunk: " << node_flag_chunk_.GetSize();
  VLOG(1) << "  Key-value node chunk: " << key_value_node_chunk_.GetSize();
  VLOG(1) << "  Key-value payload chunk: "
          << key_value_payload_chunk_.GetSize();
  VLOG(1) << "  Value fingerprint chunk: "
          << value_fingerprint_chunk_.GetSize();
  VLOG(1) << "  Value payload chunk: " << value_payload_chunk_.GetSize();
  VLOG(1) << "  Key - KeyValue index: "
          << (index_ != nullptr ? index_->GetSerializedSizeInBytes() : 0);
}

SingleTrieStaticDictionary::~SingleTrieStaticDictionary() = default;

absl::StatusOr<size_t> SingleTrieStaticDictionary::InternalLoad(
    const MemoryChunk& chunk, MetaData* meta_data,
    std::unique_ptr<TrieInterface>* trie, MemoryChunk* node_flag_chunk,
    MemoryChunk* key_value_node_chunk, MemoryChunk* key_value_payload_chunk,
    MemoryChunk* value_fingerprint_chunk, MemoryChunk* value_payload_chunk,
    std::unique_ptr<KeyValueTableIndex>* index) {
  uint64_t position = 0;
  if (storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kSingleTrieAlignment, &position, meta_data) == 0) {
    return SingleTrieLoadError("Failed to load the meta data.");
  }
  const uint64_t rows = static_cast<uint64_t>(meta_data->size);
  if (!meta_data->build_value_only) {
    // Every row below `size` must be readable.
    bool node_table_holds_rows = false;
    if (ReadLengthHeaded(chunk, &position, key_value_node_chunk)) {
      if (meta_data->has_key_value_index) {
        // The compact table stores all rows but the last; a vector that
        // does not load is Initialize's to report.
        FlatVector<32> stored_rows;
        node_table_holds_rows =
            stored_rows.Load(*key_value_node_chunk) == 0 ||
            stored_rows.size() >= std::max<uint64_t>(rows, 1) - 1;
      } else {
        node_table_holds_rows =
            key_value_node_chunk->GetSize() / sizeof(uint32_t) >= rows;
      }
    }
    if (!node_table_holds_rows) {
      return SingleTrieLoadError(
          "Failed to load the key-value trie node table.");
    }
    if (!ReadLengthHeaded(chunk, &position, key_value_payload_chunk) ||
        key_value_payload_chunk->GetSize() < rows) {
      return SingleTrieLoadError("Failed to load the key-value payload table.");
    }
    if (meta_data->has_key_value_index) {
      *index = std::make_unique<KeyValueTableIndex>();
      if (storage_utils::LoadModelFromMemoryChunkAligned(
              chunk, kSingleTrieAlignment, &position, index->get()) == 0) {
        return SingleTrieLoadError(
            "Failed to load key node id to key-value table mapping.");
      }
    }
  }
  trie->reset(TrieFactory::CreateByTypeName(meta_data->trie_type));
  if (*trie == nullptr ||
      storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kSingleTrieAlignment, &position, trie->get()) == 0) {
    return SingleTrieLoadError("Failed to load the data trie.");
  }
  if (!ReadLengthHeaded(chunk, &position, node_flag_chunk)) {
    return SingleTrieLoadError("Failed to load the node flag chunk.");
  }
  if (meta_data->has_value_fingerprint &&
      !ReadLengthHeaded(chunk, &position, value_fingerprint_chunk)) {
    return SingleTrieLoadError("Failed to load the fingerprint table.");
  }
  if (!ReadLengthHeaded(chunk, &position, value_payload_chunk)) {
    return SingleTrieLoadError("Failed to load value payload chunk");
  }
  return position;
}

bool SingleTrieStaticDictionary::Initialize() {
  loaded_ = false;
  auto node_flags = std::make_unique<FlatVector<32>>();
  if (node_flags->Load(node_flag_chunk_) == 0) {
    LOG(ERROR) << "Failed to load node flag vector.";
    return false;
  }
  std::unique_ptr<SparseVector<unsigned short>> fingerprints;
  if (meta_data_.has_value_fingerprint) {
    fingerprints = std::make_unique<SparseVector<unsigned short>>();
    if (fingerprints->Load(value_fingerprint_chunk_) == 0) {
      LOG(ERROR) << "Failed to load value fingerprint vector.";
      return false;
    }
  }
  auto payloads = std::make_unique<SparseVector<MemoryChunk>>();
  if (payloads->Load(value_payload_chunk_) == 0) {
    LOG(ERROR) << "Failed to load value payload vector.";
    return false;
  }
  key_value_table_.Clear();
  if (!meta_data_.build_value_only) {
    const uint64_t rows = static_cast<uint64_t>(std::max(meta_data_.size, 0));
    bool table_set = false;
    if (meta_data_.has_key_value_index) {
      auto node_ids = std::make_unique<FlatVector<32>>();
      if (index_ == nullptr || node_ids->Load(key_value_node_chunk_) == 0) {
        LOG(ERROR) << "Failed to load key-value node vector.";
        return false;
      }
      table_set = key_value_table_.SetCompact(
          rows, std::max<uint64_t>(rows, 1) - 1, std::move(node_ids),
          key_value_payload_chunk_);
    } else {
      table_set = key_value_table_.SetBasic(rows, key_value_node_chunk_,
                                            key_value_payload_chunk_);
    }
    if (!table_set) {
      LOG(ERROR) << "Key-value tables hold fewer rows than the size: " << rows;
      return false;
    }
  }
  node_flags_ = std::move(node_flags);
  value_fingerprints_ = std::move(fingerprints);
  value_payloads_ = std::move(payloads);
  loaded_ = true;
  return true;
}

absl::StatusOr<size_t> SingleTrieStaticDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  // Built aside, so that a failure keeps what was loaded before.
  SingleTrieStaticDictionary fresh;
  const absl::StatusOr<size_t> consumed = InternalLoad(
      chunk, &fresh.meta_data_, &fresh.trie_, &fresh.node_flag_chunk_,
      &fresh.key_value_node_chunk_, &fresh.key_value_payload_chunk_,
      &fresh.value_fingerprint_chunk_, &fresh.value_payload_chunk_,
      &fresh.index_);
  if (!consumed.ok()) return consumed.status();
  if (!fresh.Initialize()) {
    return SingleTrieLoadError("Initialization failed.");
  }
  std::swap(loaded_, fresh.loaded_);
  std::swap(meta_data_, fresh.meta_data_);
  std::swap(trie_, fresh.trie_);
  std::swap(node_flag_chunk_, fresh.node_flag_chunk_);
  std::swap(node_flags_, fresh.node_flags_);
  std::swap(key_value_node_chunk_, fresh.key_value_node_chunk_);
  std::swap(key_value_payload_chunk_, fresh.key_value_payload_chunk_);
  std::swap(key_value_table_, fresh.key_value_table_);
  std::swap(value_fingerprint_chunk_, fresh.value_fingerprint_chunk_);
  std::swap(value_fingerprints_, fresh.value_fingerprints_);
  std::swap(value_payload_chunk_, fresh.value_payload_chunk_);
  std::swap(value_payloads_, fresh.value_payloads_);
  std::swap(index_, fresh.index_);
  return consumed;
}

bool SingleTrieStaticDictionary::Persist(
    StoragePersisterInterface* persister) const {
  if (persister == nullptr || !loaded_) return false;
  if (!meta_data_.Persist(persister)) return false;
  if (!meta_data_.build_value_only &&
      (!PersistLengthHeaded(key_value_node_chunk_, persister) ||
       !PersistLengthHeaded(key_value_payload_chunk_, persister) ||
       (meta_data_.has_key_value_index && !index_->Persist(persister)))) {
    return false;
  }
  return storage_utils::PersistModelAligned(*trie_, kSingleTrieAlignment,
                                            persister) &&
         PersistLengthHeaded(node_flag_chunk_, persister) &&
         (!meta_data_.has_value_fingerprint ||
          PersistLengthHeaded(value_fingerprint_chunk_, persister)) &&
         PersistLengthHeaded(value_payload_chunk_, persister);
}

size_t SingleTrieStaticDictionary::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  uint64_t size = meta_data_.GetSerializedSizeInBytes() +
                  SingleTriePadded(trie_->GetSerializedSizeInBytes()) +
                  LengthHeadedSize(node_flag_chunk_) +
                  LengthHeadedSize(value_payload_chunk_);
  if (meta_data_.has_value_fingerprint) {
    size += LengthHeadedSize(value_fingerprint_chunk_);
  }
  if (!meta_data_.build_value_only) {
    size += LengthHeadedSize(key_value_node_chunk_) +
            LengthHeadedSize(key_value_payload_chunk_);
    if (meta_data_.has_key_value_index) {
      size += index_->GetSerializedSizeInBytes();
    }
  }
  return size;
}

size_t SingleTrieStaticDictionary::Size() const {
  return loaded_ ? static_cast<size_t>(meta_data_.size) : 0;
}

int32_t SingleTrieStaticDictionary::GetSupportedTokenCategory() const {
  return loaded_ ? meta_data_.token_category : 0;
}

bool SingleTrieStaticDictionary::ValuesAreFullWords() const {
  return loaded_ ? meta_data_.values_are_full_words : true;
}

DictionaryInterface::Iterator* SingleTrieStaticDictionary::GetKeyIterator(
    LookupType lookup_type) const {
  return HasKeyValueTable() ? static_dictionary_internal::NewKeyIterator(
                                  this, *trie_, lookup_type)
                            : nullptr;
}

DictionaryInterface::Iterator* SingleTrieStaticDictionary::GetValueIterator(
    LookupType lookup_type) const {
  return loaded_ ? static_dictionary_internal::NewValueIterator(this, *trie_,
                                                                lookup_type)
                 : nullptr;
}

DictionaryInterface::BFSIterator* SingleTrieStaticDictionary::GetBFSKeyIterator(
    const BFSIteratorOptions& options) const {
  return HasKeyValueTable()
             ? static_dictionary_internal::NewBFSKeyIterator(
                   this, *trie_, options, /*marks_multi_edge_matches=*/true)
             : nullptr;
}

DictionaryInterface::BFSIterator*
SingleTrieStaticDictionary::GetBFSValueIterator(
    const BFSIteratorOptions& options) const {
  return loaded_ ? static_dictionary_internal::NewBFSValueIterator(
                       this, *trie_, options)
                 : nullptr;
}

bool SingleTrieStaticDictionary::GetKey(uint64_t entry_id,
                                        std::string* key) const {
  return HasKeyValueTable() &&
         static_dictionary_internal::KeyOfEntryId(*this, *trie_, entry_id,
                                                  key);
}

bool SingleTrieStaticDictionary::GetValue(uint64_t entry_id,
                                          std::string* value) const {
  uint32_t node = 0;
  return GetValueNodeIdByEntryId(entry_id, &node) && trie_->GetKey(node, value);
}

bool SingleTrieStaticDictionary::GetKeyValuePayload(
    uint64_t entry_id, MemoryChunk* payload) const {
  return HasKeyValueTable() &&
         static_dictionary_internal::KeyValuePayloadOfEntryId(*this, entry_id,
                                                              payload);
}

bool SingleTrieStaticDictionary::GetValuePayload(uint64_t entry_id,
                                                 MemoryChunk* payload) const {
  uint32_t node = 0;
  return GetValueNodeIdByEntryId(entry_id, &node) &&
         GetValuePayloadByValueNodeId(node, payload);
}

bool SingleTrieStaticDictionary::GetValueFingerprint(
    uint64_t entry_id, uint16_t* fingerprint) const {
  uint32_t node = 0;
  return GetValueNodeIdByEntryId(entry_id, &node) &&
         GetValueFingerprintByValueNodeId(node, fingerprint);
}

keyboard::decoder::LexiconInterface*
SingleTrieStaticDictionary::GetTraversableLexiconInterface(
    const std::string* /*config*/) const {
  return new TraversableLexiconImpl(this);
}

bool SingleTrieStaticDictionary::RangeFromKeyTrieNodeId(uint32_t node,
                                                        uint32_t* start,
                                                        uint32_t* count) const {
  if (!loaded_) return false;
  if (meta_data_.has_key_value_index) {
    return index_ != nullptr && index_->RangeFromTrieNodeId(node, start, count);
  }
  return static_dictionary_internal::RangeFromPackedTrieValue(*trie_, node,
                                                              start, count);
}

RowRange SingleTrieStaticDictionary::RangeOfKeyNode(uint32_t key_node) const {
  RowRange range;
  if (!RangeFromKeyTrieNodeId(key_node, &range.start, &range.count)) {
    return RowRange();
  }
  return range;
}

bool SingleTrieStaticDictionary::GetKeyNodeIdByEntryId(uint64_t entry_id,
                                                       uint32_t* node) const {
  if (!loaded_ || !IsKeyEntryId(entry_id)) return false;
  *node = NodeOfEntryId(entry_id);
  return true;
}

bool SingleTrieStaticDictionary::GetValueNodeIdByEntryId(uint64_t entry_id,
                                                         uint32_t* node) const {
  if (!loaded_ || (IsKeyEntryId(entry_id) && !HasKeyValueTable())) {
    return false;
  }
  return static_dictionary_internal::ValueNodeOfEntryId(*this, entry_id, node);
}

bool SingleTrieStaticDictionary::GetIndexInKVTableByEntryId(
    uint64_t entry_id, uint32_t* row) const {
  if (!HasKeyValueTable() || !IsKeyEntryId(entry_id)) return false;
  static_dictionary_internal::RowPosition position;
  uint64_t found = 0;
  if (!static_dictionary_internal::PositionOfEntryId(*this, entry_id,
                                                     &position) ||
      !static_dictionary_internal::RowOfPosition(*this, position, &found)) {
    const RowRange range = RangeOfKeyNode(NodeOfEntryId(entry_id));
    LOG(ERROR) << "Invalid index for key-value table: "
               << "start_index: " << range.start
               << "\toffset: " << OffsetOfEntryId(entry_id);
    return false;
  }
  *row = static_cast<uint32_t>(found);
  return true;
}

bool SingleTrieStaticDictionary::GetValuePayloadByValueNodeId(
    uint32_t node, MemoryChunk* payload) const {
  if (!loaded_ || value_payloads_ == nullptr) return false;
  MemoryChunk found;
  if (!value_payloads_->Get(node, &found)) return false;
  if (payload != nullptr) *payload = found;
  return true;
}

bool SingleTrieStaticDictionary::GetValueFingerprintByValueNodeId(
    uint32_t node, uint16_t* fingerprint) const {
  // Not bounded by the trie's Size(): a "DATrie" numbers its nodes past its
  // key count; the vector's presence bits bound the node.
  if (!loaded_ || value_fingerprints_ == nullptr) return false;
  unsigned short found = 0;
  if (!value_fingerprints_->Get(node, &found)) return false;
  if (fingerprint != nullptr) *fingerprint = found;
  return true;
}

bool SingleTrieStaticDictionary::ValueOfValueNode(uint32_t node,
                                                  std::string* value) const {
  return loaded_ && trie_->GetKey(node, value);
}

bool SingleTrieStaticDictionary::ValuePayloadOfValueNode(
    uint32_t node, MemoryChunk* payload) const {
  return GetValuePayloadByValueNodeId(node, payload);
}

bool SingleTrieStaticDictionary::FingerprintOfValueNode(
    uint32_t node, uint16_t* fingerprint) const {
  return GetValueFingerprintByValueNodeId(node, fingerprint);
}

bool SingleTrieStaticDictionary::IsValueNode(uint32_t node) const {
  return node_flags_ != nullptr && node < node_flags_->size() &&
         (node_flags_->at(node) & 1) != 0;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
