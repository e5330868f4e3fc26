// Small trie token dictionaries for tests, fuzz seeds and benchmarks, put
// together from (text, token id) pairs through the marisa trie builder and
// the two tables, and handed to the dictionary's constructor from parts.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_TESTING_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/direct_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/simple_mapping_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_dictionary_testing {

struct TestToken {
  std::string text;  // the trie key, as stored
  uint64_t token_id = 0;
};

struct TestTokenDictionaryOptions {
  int32_t category = 0;
  bool case_sensitive = true;
  int32_t language = kAnyLanguage;
};

// The trie of the texts with their 8-byte ids, and the tables: payloads in
// ascending order with the node id of each one's text.
struct TokenDictionaryParts {
  std::unique_ptr<TrieInterface> trie;
  std::vector<uint64_t> payloads;
  std::vector<uint32_t> node_ids;
};

// False when the trie cannot be built (no tokens, or the builder fails).
bool BuildTokenDictionaryParts(const std::vector<TestToken>& tokens,
                               TokenDictionaryParts* parts);

// Null when the parts cannot be built.
std::unique_ptr<TokenDictionary> MakeTokenDictionary(
    const std::vector<TestToken>& tokens,
    const TestTokenDictionaryOptions& options = TestTokenDictionaryOptions());

// The stored form of a dictionary of these parts, whether or not they
// agree (for images the dictionary must refuse).
std::string TokenDictionaryBytes(const TokenDictionaryParts& parts,
                                 const TestTokenDictionaryOptions& options);

// Dictionaries without a word list, from their parts: valid ranges as
// (start, length), and (code point, token id) pairs. Vectors of unequal
// length are kept as given.
struct CodePointRange {
  uint32_t start = 0;
  uint32_t length = 0;
};
std::unique_ptr<DirectTokenDictionary> MakeDirectTokenDictionary(
    const std::vector<CodePointRange>& ranges,
    const CharacterTokenDictionaryMetaData& metadata);
std::unique_ptr<SimpleMappingTokenDictionary>
MakeSimpleMappingTokenDictionary(const std::vector<uint32_t>& code_points,
                                 const std::vector<uint64_t>& token_ids,
                                 const CharacterTokenDictionaryMetaData& metadata);

// A token dictionary with only a breadth-first iterator: a path of input
// edges from vertex 0 whose texts spell a token text matches that token at
// its last vertex. Records what its iterators are given.
class BFSOnlyTokenDictionary : public TokenDictionaryInterface {
 public:
  struct Record {
    // The inputs with their text fields cleared; the texts, in order.
    std::vector<TokenDictBFSIteratorInput> inputs;
    std::vector<std::string> texts;
    std::vector<int> reset_vertices;
    const DictionaryIteratorOptions* options = nullptr;
  };

  BFSOnlyTokenDictionary(std::map<std::string, uint64_t> tokens,
                         int32_t category, int32_t language);

  std::string GetClassName() const override { return "BFSOnlyTokenDictionary"; }
  bool Persist(StoragePersisterInterface* /*persister*/) const override {
    return false;
  }
  uint64_t GetSerializedSizeInBytes() const override { return 0; }
  int32_t GetCategory() const override { return category_; }
  int32_t GetLanguage() const override { return language_; }
  TokenDictionaryIterator* GetIterator() const override { return nullptr; }
  // Only this form; the one without options is the interface's.
  using TokenDictionaryInterface::GetBFSIterator;
  TokenDictionaryBFSIterator* GetBFSIterator(
      const DictionaryIteratorOptions& options) const override;
  // Varint token codes.
  bool UpdateEncodedString(TokenValue* value) const override;
  bool GetToken(const TokenValue& value, std::string* token) const override;
  bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens,
      std::vector<int>* languages) const override;

  // What the last iterator made was given; kept after it is destroyed.
  const Record& last_record() const { return *last_record_; }

 private:
  class BFSIterator;

  std::map<std::string, uint64_t> tokens_;
  int32_t category_;
  int32_t language_;
  mutable std::shared_ptr<Record> last_record_;
};

// Ends iterators through their Destroy().
struct TokenIteratorDestroyer {
  void operator()(TokenDictionaryIterator* iterator) const {
    if (iterator != nullptr) iterator->Destroy();
  }
  void operator()(TokenDictionaryBFSIterator* iterator) const {
    if (iterator != nullptr) iterator->Destroy();
  }
};
using TokenIteratorPtr =
    std::unique_ptr<TokenDictionaryIterator, TokenIteratorDestroyer>;
using TokenBFSIteratorPtr =
    std::unique_ptr<TokenDictionaryBFSIterator, TokenIteratorDestroyer>;

}  // namespace token_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_TESTING_H_
