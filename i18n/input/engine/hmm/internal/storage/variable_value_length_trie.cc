#include "i18n/input/engine/hmm/internal/storage/variable_value_length_trie.h"

#include <cstring>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr uint64_t kVariableValueAlignment = 8;

// The phrase id an inner value holds; false unless it has 4 bytes.
bool PhraseIdOf(const MemoryChunk& internal, uint32_t* phrase_id) {
  if (internal.GetSize() != sizeof(*phrase_id)) return false;
  std::memcpy(phrase_id, internal.GetConstBasePointer(), sizeof(*phrase_id));
  return true;
}

uint64_t NameHeaderSize(const std::string& name) {
  return buffer_utils::PaddedSize(4 + name.size(), kVariableValueAlignment);
}

}  // namespace

class VariableValueLengthTrie::EditorImpl : public TrieInterface::Editor {
 public:
  // Owns `inner` and `iterator`.
  EditorImpl(VariableValueLengthTrie* trie, TrieInterface::Editor* inner,
             TrieInterface::Iterator* iterator)
      : trie_(trie), inner_(inner), iterator_(iterator) {}

  // An existing key of a value of the same length is overwritten in place
  // (node_id untouched); otherwise the value becomes a new phrase and the
  // inner editor adds or overwrites the key.
  bool Add(absl::string_view key, const MemoryChunk& value, uint32_t* node_id,
           Callback2<uint32_t, uint32_t>* on_node_moved) override {
    if (Update(key, value)) return true;
    MemoryChunk internal;
    return trie_->AddValue(value, &internal) &&
           inner_->Add(key, internal, node_id, on_node_moved);
  }

  bool Update(absl::string_view key, const MemoryChunk& value) override {
    iterator_->Reset();
    if (!iterator_->Push(key) || iterator_->Done() ||
        !iterator_->GetValue(&internal_value_)) {
      return false;
    }
    return trie_->UpdateValueByInternalTrieValue(internal_value_, value);
  }

  // The key's phrase stays in the table.
  bool Remove(absl::string_view key) override { return inner_->Remove(key); }

  void Destroy() override { delete this; }

 protected:
  ~EditorImpl() override {
    iterator_->Destroy();
    inner_->Destroy();
  }

 private:
  VariableValueLengthTrie* const trie_;
  TrieInterface::Editor* const inner_;
  TrieInterface::Iterator* const iterator_;
  MemoryChunk internal_value_;
};

VariableValueLengthTrie::VariableValueLengthTrie() : loaded_(false) {}

VariableValueLengthTrie::VariableValueLengthTrie(
    TrieInterface* inner_trie, PhraseTableInterface* phrase_table)
    : loaded_(true), inner_trie_(inner_trie), phrase_table_(phrase_table) {}

VariableValueLengthTrie::~VariableValueLengthTrie() = default;

std::string VariableValueLengthTrie::GetClassName() const {
  return "VariableValueLengthTrie";
}

uint64_t VariableValueLengthTrie::Load(const MemoryChunk& chunk) {
  uint64_t position = 0;
  std::string inner_name;
  uint64_t after_name = 0;
  if (!buffer_utils::ReadTypeNameFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), kVariableValueAlignment,
          &after_name, &inner_name) ||
      inner_name == GetClassName()) {
    return 0;
  }
  std::unique_ptr<TrieInterface> inner =
      engine::storage_utils::CreateModelWithNameHeaderAligned<TrieInterface,
                                                              TrieFactory>(
          chunk, kVariableValueAlignment, &position);
  if (inner == nullptr) return 0;
  std::unique_ptr<PhraseTableInterface> table =
      engine::storage_utils::CreateModelWithNameHeaderAligned<
          PhraseTableInterface, PhraseTableFactory>(
          chunk, kVariableValueAlignment, &position);
  if (table == nullptr) return 0;
  phrase_table_ = std::move(table);
  inner_trie_ = std::move(inner);
  loaded_ = true;
  return position;
}

bool VariableValueLengthTrie::Persist(
    StoragePersisterInterface* persister) const {
  return loaded_ && persister != nullptr &&
         engine::storage_utils::PersistModelWithNameHeader8BytesAligned(
             *inner_trie_, persister) &&
         engine::storage_utils::PersistModelWithNameHeader8BytesAligned(
             *phrase_table_, persister);
}

uint64_t VariableValueLengthTrie::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return NameHeaderSize(inner_trie_->GetClassName()) +
         buffer_utils::PaddedSize(inner_trie_->GetSerializedSizeInBytes(),
                                  kVariableValueAlignment) +
         NameHeaderSize(phrase_table_->GetClassName()) +
         buffer_utils::PaddedSize(phrase_table_->GetSerializedSizeInBytes(),
                                  kVariableValueAlignment);
}

uint64_t VariableValueLengthTrie::Size() const {
  return loaded_ ? inner_trie_->Size() : 0;
}

uint64_t VariableValueLengthTrie::value_length() const {
  const auto* table = dynamic_cast<const FixedPhraseTable*>(phrase_table_.get());
  return loaded_ && table != nullptr ? table->phrase_length() : 0;
}

TrieInterface::Iterator* VariableValueLengthTrie::GetKeyIterator(
    LookupType lookup_type) const {
  if (!loaded_) return nullptr;
  TrieInterface::Iterator* inner = inner_trie_->GetKeyIterator(lookup_type);
  return inner == nullptr ? nullptr : new KeyIterator(this, inner);
}

TrieInterface::BFSIterator* VariableValueLengthTrie::GetBFSIterator(
    const BFSIteratorOptions& options) const {
  if (!loaded_) return nullptr;
  TrieInterface::BFSIterator* inner = inner_trie_->GetBFSIterator(options);
  return inner == nullptr ? nullptr : new BFSKeyIterator(this, inner);
}

bool VariableValueLengthTrie::GetKey(uint32_t node_id, std::string* key) const {
  return loaded_ && inner_trie_->GetKey(node_id, key);
}

bool VariableValueLengthTrie::GetValue(uint32_t node_id, uint64_t value_index,
                                       MemoryChunk* value) const {
  MemoryChunk internal;
  return loaded_ && inner_trie_->GetValue(node_id, value_index, &internal) &&
         GetValueByInternalTrieValue(internal, value);
}

bool VariableValueLengthTrie::GetNodeId(absl::string_view key,
                                        uint32_t* node_id) const {
  return loaded_ && inner_trie_->GetNodeId(key, node_id);
}

bool VariableValueLengthTrie::IsValidKey(absl::string_view key) const {
  return loaded_ && inner_trie_->IsValidKey(key);
}

bool VariableValueLengthTrie::IsValidWildCardKey(absl::string_view key) const {
  return loaded_ && inner_trie_->IsValidWildCardKey(key);
}

TrieInterface::Editor* VariableValueLengthTrie::Edit() const {
  if (!loaded_) return nullptr;
  TrieInterface::Editor* editor = inner_trie_->Edit();
  TrieInterface::Iterator* iterator = inner_trie_->GetKeyIterator(kExactMatch);
  if (editor != nullptr && iterator != nullptr) {
    return new EditorImpl(const_cast<VariableValueLengthTrie*>(this), editor,
                          iterator);
  }
  if (editor != nullptr) editor->Destroy();
  if (iterator != nullptr) iterator->Destroy();
  return nullptr;
}

bool VariableValueLengthTrie::GetValueByInternalTrieValue(
    const MemoryChunk& internal, MemoryChunk* value) const {
  uint32_t phrase_id = 0;
  const void* phrase = nullptr;
  uint64_t length = 0;
  if (!loaded_ || value == nullptr || !PhraseIdOf(internal, &phrase_id) ||
      !phrase_table_->GetPhrase(phrase_id, &phrase, &length)) {
    return false;
  }
  if (value->GetSize() != length && !value->Resize(length)) return false;
  // A copy of the caller's own: the table may change or go.
  if (length > 0) std::memcpy(value->GetBasePointer(), phrase, length);
  return true;
}

bool VariableValueLengthTrie::AddPhrase(PhraseTableInterface* table,
                                        const MemoryChunk& value,
                                        MemoryChunk* internal) {
  uint64_t offset = 0;
  if (table == nullptr || internal == nullptr ||
      !table->AddPhrase(value.GetConstBasePointer(), value.GetSize(),
                        &offset)) {
    return false;
  }
  // The id is the phrase's byte offset, stored in 32 bits.
  if (offset > UINT32_MAX) return false;
  *internal = memory_chunk_utils::ToMemoryChunk(static_cast<uint32_t>(offset));
  return internal->GetSize() == sizeof(uint32_t);
}

bool VariableValueLengthTrie::AddValue(const MemoryChunk& value,
                                       MemoryChunk* internal) {
  return loaded_ && AddPhrase(phrase_table_.get(), value, internal);
}

bool VariableValueLengthTrie::UpdateValueByInternalTrieValue(
    const MemoryChunk& internal, const MemoryChunk& value) {
  uint32_t phrase_id = 0;
  void* phrase = nullptr;
  uint64_t length = 0;
  if (!loaded_ || !PhraseIdOf(internal, &phrase_id) ||
      !phrase_table_->GetMutablePhrase(phrase_id, &phrase, &length) ||
      value.GetSize() != length) {
    return false;
  }
  if (length > 0) std::memcpy(phrase, value.GetConstBasePointer(), length);
  return true;
}

// ------------------------------------------------------------ iterators --

VariableValueLengthTrie::KeyIterator::KeyIterator(
    const VariableValueLengthTrie* trie, TrieInterface::Iterator* inner)
    : trie_(trie), inner_(inner) {}

VariableValueLengthTrie::KeyIterator::~KeyIterator() { inner_->Destroy(); }

bool VariableValueLengthTrie::KeyIterator::Push(absl::string_view segment) {
  return inner_->Push(segment);
}
bool VariableValueLengthTrie::KeyIterator::Pop() { return inner_->Pop(); }
int VariableValueLengthTrie::KeyIterator::GetNumQuerySegments() const {
  return inner_->GetNumQuerySegments();
}
bool VariableValueLengthTrie::KeyIterator::GetKey(std::string* key) const {
  return inner_->GetKey(key);
}
bool VariableValueLengthTrie::KeyIterator::GetValue(MemoryChunk* value) const {
  return inner_->GetValue(&internal_value_) &&
         trie_->GetValueByInternalTrieValue(internal_value_, value);
}
bool VariableValueLengthTrie::KeyIterator::GetValueIndex(
    uint64_t* value_index) const {
  return inner_->GetValueIndex(value_index);
}
bool VariableValueLengthTrie::KeyIterator::GetNodeId(uint32_t* node_id) const {
  return inner_->GetNodeId(node_id);
}
bool VariableValueLengthTrie::KeyIterator::Done() const {
  return inner_->Done();
}
void VariableValueLengthTrie::KeyIterator::Next() { inner_->Next(); }
void VariableValueLengthTrie::KeyIterator::Reset() { inner_->Reset(); }
void VariableValueLengthTrie::KeyIterator::Destroy() { delete this; }

VariableValueLengthTrie::BFSKeyIterator::BFSKeyIterator(
    const VariableValueLengthTrie* trie, TrieInterface::BFSIterator* inner)
    : trie_(trie), inner_(inner) {}

VariableValueLengthTrie::BFSKeyIterator::~BFSKeyIterator() {
  inner_->Destroy();
}

bool VariableValueLengthTrie::BFSKeyIterator::Add(
    const BFSIteratorInput& input) {
  return inner_->Add(input);
}
void VariableValueLengthTrie::BFSKeyIterator::SetSeparator(int vertex) {
  inner_->SetSeparator(vertex);
}
void VariableValueLengthTrie::BFSKeyIterator::ResetFrom(int vertex) {
  inner_->ResetFrom(vertex);
}
bool VariableValueLengthTrie::BFSKeyIterator::PrepareEntries(int vertex) {
  return inner_->PrepareEntries(vertex);
}
void VariableValueLengthTrie::BFSKeyIterator::Next() { inner_->Next(); }
bool VariableValueLengthTrie::BFSKeyIterator::Done() const {
  return inner_->Done();
}
bool VariableValueLengthTrie::BFSKeyIterator::GetReversedLatticeEdgePath(
    uint32_t status_id, std::vector<lib::lattice::EdgeStub>* path) const {
  return inner_->GetReversedLatticeEdgePath(status_id, path);
}
bool VariableValueLengthTrie::BFSKeyIterator::GetPathRange(
    uint32_t status_id, lib::lattice::Range* range) const {
  return inner_->GetPathRange(status_id, range);
}
bool VariableValueLengthTrie::BFSKeyIterator::GetPathWeight(
    uint32_t status_id, float* weight) const {
  return inner_->GetPathWeight(status_id, weight);
}
bool VariableValueLengthTrie::BFSKeyIterator::GetStatusId(
    uint32_t* status_id) const {
  return inner_->GetStatusId(status_id);
}
bool VariableValueLengthTrie::BFSKeyIterator::GetNodeId(
    uint32_t* node_id) const {
  return inner_->GetNodeId(node_id);
}
bool VariableValueLengthTrie::BFSKeyIterator::GetValue(
    MemoryChunk* value) const {
  return inner_->GetValue(&internal_value_) &&
         trie_->GetValueByInternalTrieValue(internal_value_, value);
}
bool VariableValueLengthTrie::BFSKeyIterator::GetValueIndex(
    uint64_t* value_index) const {
  return inner_->GetValueIndex(value_index);
}
bool VariableValueLengthTrie::BFSKeyIterator::GetKey(std::string* key) const {
  return inner_->GetKey(key);
}
bool VariableValueLengthTrie::BFSKeyIterator::IsKeyExactMatch() const {
  return inner_->IsKeyExactMatch();
}
void VariableValueLengthTrie::BFSKeyIterator::SetPruner(
    BFSPrunerInterface* pruner) {
  inner_->SetPruner(pruner);
}
void VariableValueLengthTrie::BFSKeyIterator::Destroy() { delete this; }

// -------------------------------------------------------------- builder --

TrieInterface* VariableValueLengthTrieBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  if (options.value_length < 0 || entries == nullptr) return nullptr;
  std::unique_ptr<PhraseTableInterface> table(
      new FixedPhraseTable(static_cast<uint64_t>(options.value_length)));
  if (!table->Initialize()) return nullptr;
  std::vector<Entry> inner_entries;
  inner_entries.reserve(entries->size());
  for (const Entry& entry : *entries) {
    MemoryChunk phrase_id;
    if (entry.values.size() != 1 ||
        !VariableValueLengthTrie::AddPhrase(table.get(), entry.values[0],
                                            &phrase_id)) {
      return nullptr;
    }
    Entry inner;
    inner.key = entry.key;
    inner.values.push_back(phrase_id);
    inner_entries.push_back(std::move(inner));
  }
  Options inner_options;
  inner_options.alphabet = options.alphabet;
  inner_options.wildcard = options.wildcard;
  inner_options.value_length = 4;
  const std::unique_ptr<TrieBuilderInterface> builder(
      TrieBuilderFactory::CreateBuilderByTrieName(options.inner_trie_type));
  if (builder == nullptr) return nullptr;
  std::unique_ptr<TrieInterface> inner_trie(
      builder->Build(inner_options, &inner_entries));
  if (inner_trie == nullptr) return nullptr;
  for (size_t i = 0; i < entries->size(); ++i) {
    (*entries)[i].node_id = inner_entries[i].node_id;
  }
  return new VariableValueLengthTrie(inner_trie.release(), table.release());
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
