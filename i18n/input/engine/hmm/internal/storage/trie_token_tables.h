// What the trie-based token dictionaries store: a trie from token texts to
// 8-byte token ids and two parallel tables, sorted by token-id payload,
// that turn an id back into its trie key; then three int32 fields whose
// meaning the dictionary gives. Also the target-character half of their
// depth-first iterators.
//
// Stored form (little-endian; the first three parts zero-padded to 8): a
// MarisaTrie, the payloads as a FlatVector<64>, the trie node ids as a
// FlatVector<32>, then the three int32 fields.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_TOKEN_TABLES_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_TOKEN_TABLES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class TrieTokenTables {
 public:
  using Fields = std::array<int32_t, 3>;

  TrieTokenTables() = default;
  // Takes all three.
  TrieTokenTables(TrieInterface* trie, FlatVector<64>* token_ids,
                  FlatVector<32>* node_ids);
  TrieTokenTables(TrieTokenTables&&) = default;
  TrieTokenTables& operator=(TrieTokenTables&&) = default;

  // Reads the stored form into `tables` and `fields`; the bytes read. A
  // failure is INTERNAL, "[<class_name>] " and the part that failed, the
  // third field named `third_field`; nothing is written then.
  static absl::StatusOr<size_t> Load(const MemoryChunk& chunk,
                                     absl::string_view class_name,
                                     absl::string_view third_field,
                                     TrieTokenTables* tables, Fields* fields);
  bool Persist(const Fields& fields,
               StoragePersisterInterface* persister) const;
  uint64_t GetSerializedSizeInBytes() const;

  // The token id at the head of a trie value; false for a value shorter
  // than an id, or an id 0.
  static bool TokenIdOfValue(const MemoryChunk& stored, uint64_t* token_id);

  // Whether the tables and the trie are present and agree in size.
  bool Matched() const;
  const TrieInterface& trie() const { return *trie_; }

  // The index of the id's payload in the token-id table; -1 when absent.
  int32_t GetPosByTokenId(uint64_t token_id) const;
  bool GetNodeIdByTokenId(uint64_t token_id, uint32_t* node_id) const;
  // The trie key of the id's payload, as stored.
  bool GetKeyByTokenId(uint64_t token_id, std::string* key) const;

 private:
  std::unique_ptr<TrieInterface> trie_;
  std::unique_ptr<FlatVector<64>> token_ids_;
  std::unique_ptr<FlatVector<32>> node_ids_;
};

// A depth-first iterator over a trie's exact-match key iterator that also
// takes one target character as the only segment of a query.
class TrieTokenIterator : public TokenDictionaryIterator {
 public:
  bool PushTarget(int category, int language,
                  const absl::string_view& text) override;
  // Does nothing: a trie query needs no closing.
  bool PushSeparator() override;
  bool Pop() override;
  int GetNumQuerySegments() const override;
  float GetScore() const override;
  bool Done() const override;
  void Next() override;
  void Reset() override;
  void Destroy() override;

 protected:
  // Takes the trie's key iterator; queries must suit the category and
  // language.
  TrieTokenIterator(TrieInterface::Iterator* trie_iterator, int32_t category,
                    int32_t language);
  ~TrieTokenIterator() override;

  // Whether a query of the category and language suits the dictionary.
  bool Compatible(int category, int language) const;
  // The 8-byte id of the trie match; false for a shorter value or id 0.
  bool ReadTrieTokenId(uint64_t* token_id) const;

  TrieInterface::Iterator* const trie_iterator_;
  const int32_t category_;
  const int32_t language_;
  bool target_mode_ = false;
  uint32_t target_code_point_ = 0;
  int32_t target_language_ = kAnyLanguage;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_TOKEN_TABLES_H_
