// The general token dictionary: a trie from token texts to 8-byte token ids,
// and two parallel tables, sorted by token-id payload, that turn an id back
// into its trie key. Source queries are looked up in the trie (ASCII
// lower-cased unless the dictionary is case-sensitive); a single target
// character needs no entry and becomes a code-point token. Encoded strings
// are varint token codes; the token "%" has an empty one.
//
// Stored form: the trie token tables (trie_token_tables.h), their three
// fields int32 category, int32 language and int32 case-sensitive (non-zero
// for true).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_token_tables.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class TokenDictionary : public TokenDictionaryInterface {
 public:
  static constexpr char kClassName[] = "TrieTokenDictionary";

  class Iterator : public TrieTokenIterator {
   public:
    // Takes the trie's key iterator.
    Iterator(const TokenDictionary* dictionary,
             TrieInterface::Iterator* trie_iterator);

    bool PushSource(int category, int language,
                    const absl::string_view& text) override;
    bool GetTokenValue(TokenValue* value) const override;

   private:
    const TokenDictionary* const dictionary_;
  };

  TokenDictionary();
  // Takes the trie and both tables; loaded only when both tables have as
  // many entries as the trie has keys.
  TokenDictionary(int32_t category, bool case_sensitive, int32_t language,
                  TrieInterface* trie, FlatVector<64>* token_ids,
                  FlatVector<32>* node_ids);
  ~TokenDictionary() override;

  // Keeps the dictionary as it was on failure.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  std::string GetClassName() const override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  int32_t GetCategory() const override;
  int32_t GetLanguage() const override;
  TokenDictionaryIterator* GetIterator() const override;
  bool UpdateEncodedString(TokenValue* value) const override;
  // Code-point ids (bit 24 or 28) give their code point, when it is a
  // Unicode scalar value; other ids the trie key of their payload.
  bool GetToken(const TokenValue& value, std::string* token) const override;
  bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens,
      std::vector<int>* languages) const override;

  bool loaded() const { return loaded_; }
  bool case_sensitive() const { return case_sensitive_; }
  // The id of the token "%", 0 when there is none.
  uint64_t empty_token_id() const { return empty_token_id_; }

 private:
  uint64_t ComputeEmptyTokenId() const;

  bool loaded_ = false;
  int32_t category_ = 0;
  bool case_sensitive_ = true;
  int32_t language_ = kAnyLanguage;
  TrieTokenTables tables_;
  uint64_t empty_token_id_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_H_
