// The vocabulary of a language model: words to 32-bit word ids and back,
// through a marisa trie of the words. Besides words it knows a few special
// ids (sentence start and end, unknown word, ...) and, in tables with class
// ids, a range of word-class ids named "!!!CLSTR_-0-" followed by their
// number within the range instead of being stored.
//
// Ids follow one of two policies: 0, the starting id plus the word's key id
// in the trie; 1, two packed tables, key id to word id and word id to key
// id.
//
// Stored form (little-endian, read in place): N special ids (uint32 each),
// has_word_trie and word_id_policy (uint32 each); with a trie the starting
// id (8 bytes) and the trie, padded to 8; with a trie and policy 1 the two
// tables, each padded to 8. Registered as the data model "WordIDTable"; a
// loaded table is immutable and may be read from any thread.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_WORD_ID_TABLE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_WORD_ID_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class WordIDTable : public DataModelInterface {
 public:
  // Slots of the special ids.
  enum SpecialWordIDType : int32_t {
    kMaxTermId = 0,  // the largest term id of the model
    kSentenceStartId = 1,
    kSentenceEndId = 2,
    kUnknownWordId = 3,  // also the answer to a failed lookup
    kNoneWordId = 4,
    kUnkNotInTestVocId = 5,  // unknown and not in the test vocabulary
    kFirstClassId = 6,       // tables with class ids only
    kLastClassId = 7,
  };

  static constexpr size_t kSpecialWordIdChunkSizeWithNoClassIds = 24;
  static constexpr size_t kSpecialWordIdChunkSize = 32;
  static constexpr char kWordClassPrefix[] = "!!!CLSTR_-0-";
  static constexpr uint32_t kUnsetId = 0xFFFFFFFF;
  // The largest id SetWordsWithID takes: its id-to-key table has a slot for
  // every id up to the largest, and dictionaries name language-model words
  // in 24 bits.
  static constexpr uint32_t kMaxTableWordId = (1u << 24) - 1;

  // Six special ids, as the registry makes it.
  WordIDTable();
  // Eight special ids, the last two bounding the class ids, when
  // `with_class_ids`.
  explicit WordIDTable(bool with_class_ids);
  ~WordIDTable() override;
  WordIDTable(const WordIDTable&) = delete;
  WordIDTable& operator=(const WordIDTable&) = delete;

  // The bytes used; INTERNAL with "[WordIDTable] ..." when a part is
  // missing or does not load. The load option is not used.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  // Warns about each special id left unset, and writes all the same.
  bool Persist(StoragePersisterInterface* persister) const;
  size_t GetSerializedSizeInBytes() const;

  // False, nothing stored, for a slot this table does not have.
  bool SetSpecialWordID(SpecialWordIDType type, uint32_t id);
  // The id in the slot; kUnsetId when unset or when there is no such slot.
  uint32_t GetSpecialWordID(SpecialWordIDType type) const;
  // Whether some slot holds the id; never for kUnsetId.
  bool IsSpecialWordID(uint32_t id) const;

  // Ids from `starting_id` on, in the trie's key order (not the input's).
  // False, the table unchanged, when the trie cannot be built.
  bool SetWords(uint32_t starting_id, const std::vector<std::string>& words);
  // The ids given. False, the table unchanged, when an id is special or
  // above kMaxTableWordId, or the trie or tables cannot be built.
  bool SetWordsWithID(
      const std::vector<std::pair<std::string, uint32_t>>& words);

  // The unknown-word id (kUnsetId without special ids) for a word it does
  // not know.
  uint32_t GetWordId(absl::string_view word) const;
  bool GetWordString(uint32_t id, std::string* word) const;

 private:
  size_t NumSpecialIds() const { return special_ids_.GetSize() / 4; }
  // The class range [first, last] when both ends are set and in order.
  bool ClassRange(uint32_t* first, uint32_t* last) const;
  // The trie's key id of a whole word.
  bool TrieKeyId(absl::string_view word, uint32_t* key_id) const;
  // Builds a trie of the words with empty values; `key_ids` receives each
  // word's key id.
  static std::unique_ptr<TrieInterface> BuildWordTrie(
      const std::vector<absl::string_view>& words,
      std::vector<uint32_t>* key_ids);

  MemoryChunk special_ids_;
  bool has_word_trie_ = false;
  uint32_t word_id_policy_ = 0;
  size_t special_id_chunk_size_;
  std::unique_ptr<TrieInterface> word_trie_;
  int64_t starting_word_id_ = 0;
  std::unique_ptr<FlatVector<32>> word_id_table_;  // key id -> word id
  std::unique_ptr<FlatVector<32>> trie_id_table_;  // word id -> key id
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_WORD_ID_TABLE_H_
