// What the two static dictionary builders share: their checks before a
// build, the entry order, the walk that groups sorted entries by key, the
// tries built through the trie builder factory, the common value payload
// length and the entry ids written back.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_BUILDER_BASE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_BUILDER_BASE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace static_dictionary_builder_internal {

using Entry = DictionaryBuilderInterface::Entry;
using Options = DictionaryBuilderInterface::Options;
using TrieEntry = TrieBuilderInterface::Entry;

// Where one entry went.
struct EntryMetaInfo {
  // Its key's trie entry; the number of trie entries for an empty key.
  uint64_t key_entry_index = 0;
  uint64_t entry_index = 0;   // its position among the sorted entries
  uint64_t index_in_key = 0;  // among the entries of its key
};

// The entries of one non-empty key: [start, start + count).
struct Range {
  uint64_t start = 0;
  uint64_t count = 0;
};

// No entries (WARNING), an invalid key or value trie type, or a compact
// build over a key trie other than "MarisaTrie" or "DartsCloneTrie" (ERROR).
bool PreCheck(const Options& options, const std::vector<Entry>& entries);

// By `options.entry_compare_func` (stable or not), then empty keys last
// (stable).
void SortEntries(const Options& options, bool stable,
                 std::vector<Entry>* entries);

// Whether the entries fit the key-value table and entry ids; ERROR with the
// limit when not.
bool EntryCountWithinLimit(size_t entries);
bool ValuesPerKeyWithinLimit(size_t values);

// Groups sorted entries by key: a range per non-empty key in order, and a
// meta info per entry. False (ERROR) for keys out of order or, when asked,
// a key with too many values.
bool GroupEntriesByKey(const std::vector<Entry>& entries,
                       bool check_values_per_key, std::vector<Range>* ranges,
                       std::vector<EntryMetaInfo>* meta_infos);

// The progress line of a finished walk.
void LogTotals(size_t keys, size_t pairs);

// A trie of type `options.trie_type` whose values are `value_size` bytes;
// null when none is built (no builder exists for "DartsCloneTrie"). Writes
// the entries' node ids.
TrieInterface* BuildTrie(
    const DictionaryBuilderInterface::KeySetOptions& options, int value_size,
    std::vector<TrieEntry>* entries);

// The longest value payload without its trailing zero bytes.
int DetectValuePayloadSize(const std::vector<Entry>& entries);

// The trie entry of each node id, for tries that number their keys 0 to
// keys - 1; false (ERROR) for any other numbering.
bool TrieEntriesByNodeId(const std::vector<TrieEntry>& trie_entries,
                         std::vector<size_t>* entry_of_node);

// The trie value of a key in the basic forms: where its rows start and
// how many there are.
MemoryChunk PackedRangeChunk(uint64_t start, uint64_t count);

// The id of the pair at `index_in_key` of the key at `key_node`; 0 when the
// index does not fit the id's nine bits below the marker 511.
uint64_t EntryIdOf(uint32_t key_node, uint64_t index_in_key);

// `chunk` becomes `size` zero bytes; false, logging `failure` at ERROR, when
// they cannot be allocated.
bool AllocateZeroedChunk(uint64_t size, const char* failure,
                         MemoryChunk* chunk);

// The stored form of `model` as a new chunk; empty when there is no model
// or writing fails.
template <typename Model>
MemoryChunk StoredChunkOf(const Model* model) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  if (model == nullptr || !model->Persist(&persister)) return MemoryChunk();
  return chunk;
}

}  // namespace static_dictionary_builder_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_BUILDER_BASE_H_
