// The Korean token dictionary: its keys are Korean text spelled as
// compatibility jamo. A query's precomposed Hangul syllables are split into
// initial, vowel and final letters (compound vowels and finals into their
// basic letters) and the letter string is looked up in a trie whose values
// are 8-byte token ids; text that is not all Hangul syllables is looked up
// as it is. A single target character needs no entry and becomes a
// code-point token. Encoded strings are " " followed by the key.
//
// Stored form: the trie token tables (trie_token_tables.h), their three
// fields int32 category, int32 language and int32 flags (bit 0: the keys
// are stored with their letters reversed).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DICTIONARY_H_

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

class KoreanTokenDictionary : public TokenDictionaryInterface {
 public:
  static constexpr char kClassName[] = "KoreanTokenDictionary";
  static constexpr int32_t kReversedKeysFlag = 1;

  class Iterator : public TrieTokenIterator {
   public:
    // Takes the trie's key iterator.
    Iterator(const KoreanTokenDictionary* dictionary,
             TrieInterface::Iterator* trie_iterator);

    bool PushSource(int category, int language,
                    const absl::string_view& text) override;
    bool GetTokenValue(TokenValue* value) const override;

   private:
    const KoreanTokenDictionary* const dictionary_;
  };

  class BFSIterator;

  KoreanTokenDictionary();
  // Takes the trie and both tables; loaded only when both tables have as
  // many entries as the trie has keys.
  KoreanTokenDictionary(int32_t category, int32_t language,
                        bool reversed_keys, TrieInterface* trie,
                        FlatVector<64>* token_ids, FlatVector<32>* node_ids);
  ~KoreanTokenDictionary() override;

  // Keeps the dictionary as it was on failure.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  std::string GetClassName() const override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  int32_t GetCategory() const override;
  int32_t GetLanguage() const override;
  TokenDictionaryIterator* GetIterator() const override;
  // The trie's breadth-first search with fixed options; the form with
  // options is the interface's (none).
  TokenDictionaryBFSIterator* GetBFSIterator() const override;
  using TokenDictionaryInterface::GetBFSIterator;
  // Code-point ids give their character; other ids " " and their key, in
  // the text's letter order.
  bool UpdateEncodedString(TokenValue* value) const override;
  // Code-point ids (bit 24 or 28) give their character, other ids their
  // key in the text's letter order.
  bool GetToken(const TokenValue& value, std::string* token) const override;
  // Splits at every " "; never fails.
  bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens,
      std::vector<int>* languages) const override;
  bool IsTokenStringReversed() const override;

  // The compatibility-jamo letters of Hangul syllables. False at the first
  // code point that is not a precomposed syllable, `jamo` then holding the
  // letters of the syllables before it.
  static bool GetJamoFromHangul(absl::string_view text, std::string* jamo);
  // " " and the text, or the text alone for a target code point.
  static bool UpdateEncodedStringFromToken(absl::string_view token_text,
                                           TokenValue* value);

  // The index of the id's payload in the token-id table; -1 when absent.
  int32_t GetPosByTokenId(uint64_t token_id) const;
  bool GetNodeIdByTokenId(uint64_t token_id, uint32_t* node_id) const;
  // The trie key of the id, as stored.
  bool GetTokenByTokenId(uint64_t token_id, std::string* token) const;

  bool loaded() const { return loaded_; }
  bool reversed_keys() const { return (flags_ & kReversedKeysFlag) != 0; }
  // The id of the token "%", 0 when there is none.
  uint64_t empty_token_id() const { return empty_token_id_; }

 private:
  void InitializeEmptyTokenId();
  // The stored key of a trie match in the text's letter order.
  std::string TextOrderKey(const std::string& stored_key) const;

  bool loaded_ = false;
  int32_t category_ = 0;
  int32_t language_ = 0;
  int32_t flags_ = 0;
  TrieTokenTables tables_;
  uint64_t empty_token_id_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DICTIONARY_H_
