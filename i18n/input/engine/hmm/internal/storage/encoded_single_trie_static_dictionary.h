// A read-only dictionary whose values are stored in a token encoding, one
// byte per character, instead of UTF-8: a SingleTrieStaticDictionary holds
// the keys, the encoded values, the payloads and the fingerprints (those of
// the encoded values), and this layer converts value texts at its boundary:
// values leave it decoded, value queries are encoded on the way in. Keys
// pass unchanged.
//
// Image: the single-trie dictionary's image, then the encoding's class name
// (uint32 length, the name, zeros until 4 + length is a multiple of 8) and
// the encoding's image padded to 8.
//
// Registered as the data model "EncodedSingleTrieStaticDictionary". Before
// a load it answers like any unloaded dictionary. Read-only once loaded.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ENCODED_SINGLE_TRIE_STATIC_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ENCODED_SINGLE_TRIE_STATIC_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class EncodedSingleTrieStaticDictionary : public DictionaryInterface {
 public:
  static constexpr char kClassName[] = "EncodedSingleTrieStaticDictionary";

  // Iterator wrappers: each owns the wrapped iterator and borrows the
  // dictionary's encoding.
  class DictionaryIteratorWrapper;
  class KeyIterator;
  class ValueIterator;
  class DictionaryBFSIteratorWrapper;
  class BFSKeyIterator;
  class BFSValueIterator;

  // Not loaded.
  EncodedSingleTrieStaticDictionary();
  ~EncodedSingleTrieStaticDictionary() override;

  EncodedSingleTrieStaticDictionary(const EncodedSingleTrieStaticDictionary&) =
      delete;
  EncodedSingleTrieStaticDictionary& operator=(
      const EncodedSingleTrieStaticDictionary&) = delete;

  // The wrapped dictionary's errors unchanged, or INTERNAL
  // "[EncodedSingleTrieStaticDictionary] Unable to create value encoding.";
  // a failed load keeps what was loaded before.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  // Takes both, destroying those held before.
  void LoadFromDictionaryAndEncoding(
      const SingleTrieStaticDictionary* dictionary,
      const TokenEncodingInterface* encoding);

  bool Persist(StoragePersisterInterface* persister) const override;
  size_t GetSerializedSizeInBytes() const override;
  using DictionaryInterface::GetSerializedSizeInBytes;
  size_t Size() const override;
  int32_t GetSupportedTokenCategory() const override;
  bool ValuesAreFullWords() const override;
  Iterator* GetKeyIterator(LookupType lookup_type) const override;
  Iterator* GetValueIterator(LookupType lookup_type) const override;
  BFSIterator* GetBFSKeyIterator(
      const BFSIteratorOptions& options) const override;
  BFSIterator* GetBFSValueIterator(
      const BFSIteratorOptions& options) const override;
  bool GetKey(uint64_t entry_id, std::string* key) const override;
  // The decoded value.
  bool GetValue(uint64_t entry_id, std::string* value) const override;
  bool GetKeyValuePayload(uint64_t entry_id,
                          MemoryChunk* payload) const override;
  bool GetValuePayload(uint64_t entry_id, MemoryChunk* payload) const override;
  bool GetValueFingerprint(uint64_t entry_id,
                           uint16_t* fingerprint) const override;
  Editor* Edit() const override;

 private:
  bool loaded() const { return dictionary_ != nullptr && encoding_ != nullptr; }

  std::unique_ptr<const SingleTrieStaticDictionary> dictionary_;
  std::unique_ptr<const TokenEncodingInterface> encoding_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ENCODED_SINGLE_TRIE_STATIC_DICTIONARY_H_
