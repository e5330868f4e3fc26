// The token dictionaries' common interface. A token dictionary maps what
// the user types (source text) and what the engine may emit directly
// (single target characters) to tokens, through a depth-first iterator that
// takes a whole query of pushed segments, and a breadth-first iterator that
// follows an input lattice vertex by vertex and lists the tokens whose input
// ends at each vertex.
//
// Iterators are made with new, belong to the caller and are released with
// their Destroy(); lexicons are deleted. Neither may outlive its dictionary.
// Queries never change a loaded dictionary; all query state lives in the
// iterators, each used by one caller at a time.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_INTERFACE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/lattice.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace keyboard {
namespace decoder {
class LexiconInterface;
}  // namespace decoder
}  // namespace keyboard

namespace i18n_input {
namespace engine {
namespace hmm {

namespace proto {
class TokenDictionaryMetaData;
}  // namespace proto

// The two flags a token dictionary hands to its trie's breadth-first search
// (TrieInterface::BFSIteratorOptions), in the same order and with the same
// defaults.
struct DictionaryIteratorOptions {
  // One process-wide instance of the defaults, made on first use.
  static const DictionaryIteratorOptions& Defaults();

  bool allow_epsilon = true;
  bool allow_duplicate = false;
};

// Whether a dictionary of `dictionary_category` and `dictionary_language`
// takes a query of `category` and `language`: equal, or either side the
// wildcard (category -1, language 26).
bool IsCompatibleTokenQuery(int32_t dictionary_category,
                            int32_t dictionary_language, int32_t category,
                            int32_t language);

class TokenDictionaryIterator {
 public:
  // False when the segment is incompatible or the dictionary cannot take it.
  virtual bool PushSource(int category, int language,
                          const absl::string_view& text) = 0;
  // A single target character.
  virtual bool PushTarget(int category, int language,
                          const absl::string_view& text) = 0;
  // Closes the query.
  virtual bool PushSeparator() = 0;
  // Removes the last segment; false when there is none.
  virtual bool Pop() = 0;
  virtual int GetNumQuerySegments() const = 0;
  virtual bool GetTokenValue(TokenValue* value) const = 0;
  // A log probability; 0 where the dictionary has no scores.
  virtual float GetScore() const = 0;
  virtual bool Done() const = 0;
  virtual void Next() = 0;
  // Forgets the whole query.
  virtual void Reset() = 0;
  virtual void Destroy() = 0;

 protected:
  virtual ~TokenDictionaryIterator() = default;
};

class TokenDictionaryBFSIterator {
 public:
  enum InputType : int32_t {
    kSourceInput = 0,
    kTargetInput = 2,  // one target character
  };

  // One input edge of the lattice. The fields up to `input_type` follow the
  // trie's breadth-first input, so a dictionary may hand them on to its
  // trie search.
  struct TokenDictBFSIteratorInput {
    int32_t start_vertex = 0;
    int32_t end_vertex = 0;
    // Summed along a path; callers pass the negated edge score.
    float weight = 0;
    // Not owned; may be empty (an epsilon edge).
    absl::string_view text;
    int32_t unit_count = 0;  // input units the edge stands for
    int32_t edge_index = 0;  // among the input edges of end_vertex
    bool may_start_at_root = false;
    // Carried unchanged into the trie search.
    bool can_append = false;
    bool can_continue = false;
    bool property_bit = false;
    int32_t input_type = kSourceInput;  // an InputType or another kind
    int32_t category = kAnyTokenCategory;
    int32_t language = kAnyLanguage;
  };

  // An incompatible input is ignored.
  virtual void Add(const TokenDictBFSIteratorInput& input) = 0;
  // Enumerates the tokens whose path ends at the vertex.
  virtual void PrepareEntries(int vertex) = 0;
  // Discards the inputs ending at the vertex or later; ResetFrom(0) empties
  // the iterator.
  virtual void ResetFrom(int vertex) = 0;
  // The current match's status id, valid until a ResetFrom reaches its
  // vertex.
  virtual bool GetStatusId(uint64_t* status) const = 0;
  // The path's input edges, last first.
  virtual bool GetReversedLatticeEdgePath(
      uint64_t status, std::vector<lib::lattice::EdgeStub>* path) const = 0;
  virtual bool GetPathRange(uint64_t status,
                            lib::lattice::Range* range) const = 0;
  virtual bool GetPathWeight(uint64_t status, float* weight) const = 0;
  virtual bool GetTokenValue(TokenValue* value) const = 0;
  virtual float GetScore() const = 0;
  // 0 here: only trie searches carry properties.
  virtual uint32_t GetBitwiseProperty(uint64_t status) const;
  virtual void Next() = 0;
  virtual bool Done() const = 0;
  // Not owned; dictionaries without a trie search ignore it.
  virtual void SetPruner(BFSPrunerInterface* pruner) = 0;
  virtual void Destroy() = 0;

 protected:
  virtual ~TokenDictionaryBFSIterator() = default;
};

using TokenDictBFSIteratorInput =
    TokenDictionaryBFSIterator::TokenDictBFSIteratorInput;

// The trie search's input of a dictionary input, with `text` as its query.
BFSIteratorInput ToTrieBFSIteratorInput(const TokenDictBFSIteratorInput& input,
                                        absl::string_view text);

class TokenDictionaryInterface : public DataModelInterface {
 public:
  ~TokenDictionaryInterface() override = default;

  virtual std::string GetClassName() const = 0;
  // Writes exactly what LoadFromMemoryChunk reads; false when not loaded.
  virtual bool Persist(StoragePersisterInterface* persister) const = 0;
  // What Persist writes; 0 when not loaded.
  virtual uint64_t GetSerializedSizeInBytes() const = 0;
  // -2 when not loaded.
  virtual int32_t GetCategory() const = 0;
  // 26 when not loaded.
  virtual int32_t GetLanguage() const = 0;
  // Null when the dictionary has none.
  virtual TokenDictionaryIterator* GetIterator() const = 0;
  // GetBFSIterator(DictionaryIteratorOptions::Defaults()) here.
  virtual TokenDictionaryBFSIterator* GetBFSIterator() const;
  // Null here.
  virtual TokenDictionaryBFSIterator* GetBFSIterator(
      const DictionaryIteratorOptions& options) const;
  // Sets the value's encoded string from its id.
  virtual bool UpdateEncodedString(TokenValue* value) const = 0;
  // The token's text from its id.
  virtual bool GetToken(const TokenValue& value, std::string* token) const = 0;
  // Reads tokens from `*position` of `encoded`, appending each one's text
  // and the dictionary's language; leaves `*position` after the last token
  // read and answers whether that is the end of `encoded`.
  virtual bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens, std::vector<int>* languages) const = 0;
  // Whether token texts are stored with their characters reversed; true
  // here.
  virtual bool IsTokenStringReversed() const;
  // Null here.
  virtual const proto::TokenDictionaryMetaData* GetTokenDictionaryMetaData()
      const;
  // A new lexicon owned by the caller; null here.
  virtual keyboard::decoder::LexiconInterface* GetTraversableLexiconInterface(
      const std::string* name) const;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_INTERFACE_H_
