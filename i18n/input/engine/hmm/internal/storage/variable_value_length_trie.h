// A trie whose values may differ in length from key to key, over any trie
// with values of one length: the inner trie maps each key to a 4-byte
// phrase id (native order), and a phrase table holds the values themselves.
// Reading a value gives a copy, never a view into the table. When the inner
// trie can be edited so can this one; the phrase table then only grows.
//
// Stored form, each part padded to 8: the inner trie's class-name header
// and the inner trie, then the phrase table's class-name header and the
// table.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_VARIABLE_VALUE_LENGTH_TRIE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_VARIABLE_VALUE_LENGTH_TRIE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class VariableValueLengthTrie : public TrieInterface {
 public:
  class KeyIterator;
  class BFSKeyIterator;
  class EditorImpl;

  // Not loaded: every operation but Load and GetClassName answers false, 0
  // or null.
  VariableValueLengthTrie();
  // Loaded, owning both parts.
  VariableValueLengthTrie(TrieInterface* inner_trie,
                          PhraseTableInterface* phrase_table);
  ~VariableValueLengthTrie() override;
  VariableValueLengthTrie(const VariableValueLengthTrie&) = delete;
  VariableValueLengthTrie& operator=(const VariableValueLengthTrie&) = delete;

  std::string GetClassName() const override;
  // The bytes used, or 0 with the previous parts kept: either name header
  // unknown, either part not loading, or an inner trie that is itself a
  // "VariableValueLengthTrie" (no builder makes one, and a damaged file
  // could nest them without end).
  uint64_t Load(const MemoryChunk& chunk) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  uint64_t Size() const override;
  // The inner trie's iterator; GetKeyIteratorWithOptions passes on only the
  // lookup type.
  TrieInterface::Iterator* GetKeyIterator(
      LookupType lookup_type) const override;
  TrieInterface::BFSIterator* GetBFSIterator(
      const BFSIteratorOptions& options) const override;
  bool GetKey(uint32_t node_id, std::string* key) const override;
  // A copy of the key's value.
  bool GetValue(uint32_t node_id, uint64_t value_index,
                MemoryChunk* value) const override;
  bool GetNodeId(absl::string_view key, uint32_t* node_id) const override;
  bool IsValidKey(absl::string_view key) const override;
  bool IsValidWildCardKey(absl::string_view key) const override;
  // Null unless the inner trie gives an editor and an exact key iterator.
  Editor* Edit() const override;

  // The phrase an inner value names, copied into `value`; false for an
  // inner value that is not 4 bytes or a phrase id the table lacks.
  bool GetValueByInternalTrieValue(const MemoryChunk& internal,
                                   MemoryChunk* value) const;
  // Adds the value as a new phrase; `internal` becomes its 4-byte id. False
  // when the table refuses it or its offset does not fit 32 bits.
  bool AddValue(const MemoryChunk& value, MemoryChunk* internal);
  // Overwrites the phrase in place; only a value of the phrase's length.
  bool UpdateValueByInternalTrieValue(const MemoryChunk& internal,
                                      const MemoryChunk& value);

  // The one length of its values; 0 when not loaded.
  uint64_t value_length() const;

  // AddValue on a table of one's own, for builders.
  static bool AddPhrase(PhraseTableInterface* table, const MemoryChunk& value,
                        MemoryChunk* internal);

 private:
  bool loaded_;
  std::unique_ptr<TrieInterface> inner_trie_;
  // Declared last: deleted before the inner trie.
  std::unique_ptr<PhraseTableInterface> phrase_table_;
};

class VariableValueLengthTrie::KeyIterator : public TrieInterface::Iterator {
 public:
  // Owns `inner`.
  KeyIterator(const VariableValueLengthTrie* trie,
              TrieInterface::Iterator* inner);

  bool Push(absl::string_view segment) override;
  bool Pop() override;
  int GetNumQuerySegments() const override;
  bool GetKey(std::string* key) const override;
  bool GetValue(MemoryChunk* value) const override;
  bool GetValueIndex(uint64_t* value_index) const override;
  bool GetNodeId(uint32_t* node_id) const override;
  bool Done() const override;
  void Next() override;
  void Reset() override;
  void Destroy() override;

 protected:
  ~KeyIterator() override;

 private:
  const VariableValueLengthTrie* const trie_;
  TrieInterface::Iterator* const inner_;
  mutable MemoryChunk internal_value_;
};

class VariableValueLengthTrie::BFSKeyIterator
    : public TrieInterface::BFSIterator {
 public:
  // Owns `inner`.
  BFSKeyIterator(const VariableValueLengthTrie* trie,
                 TrieInterface::BFSIterator* inner);

  bool Add(const BFSIteratorInput& input) override;
  void SetSeparator(int vertex) override;
  void ResetFrom(int vertex) override;
  bool PrepareEntries(int vertex) override;
  void Next() override;
  bool Done() const override;
  bool GetReversedLatticeEdgePath(
      uint32_t status_id,
      std::vector<lib::lattice::EdgeStub>* path) const override;
  bool GetPathRange(uint32_t status_id,
                    lib::lattice::Range* range) const override;
  bool GetPathWeight(uint32_t status_id, float* weight) const override;
  bool GetStatusId(uint32_t* status_id) const override;
  bool GetNodeId(uint32_t* node_id) const override;
  bool GetValue(MemoryChunk* value) const override;
  bool GetValueIndex(uint64_t* value_index) const override;
  bool GetKey(std::string* key) const override;
  bool IsKeyExactMatch() const override;
  void SetPruner(BFSPrunerInterface* pruner) override;
  void Destroy() override;
  // GetBitwiseProperty and GetInputEdgeCount are not passed on: 0.

 protected:
  ~BFSKeyIterator() override;

 private:
  const VariableValueLengthTrie* const trie_;
  TrieInterface::BFSIterator* const inner_;
  mutable MemoryChunk internal_value_;
};

// Builds the inner trie (options.inner_trie_type) over the phrase ids of
// values that all have options.value_length bytes.
class VariableValueLengthTrieBuilder : public TrieBuilderInterface {
 public:
  // Null for a negative value length, an entry without exactly one value of
  // that length, or an inner type that cannot be built.
  TrieInterface* Build(const Options& options,
                       std::vector<Entry>* entries) override;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_VARIABLE_VALUE_LENGTH_TRIE_H_
