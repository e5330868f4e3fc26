// A token dictionary whose tokens are single characters: a table of (code
// point, token id) pairs. A query of one character yields its token; a
// query of several characters (or none) yields one token with a fresh
// private id (bit 23, payload from 0xF0000) whose encoded string spells
// the characters' varint token codes. A single target character becomes a
// target code-point token without a lookup.
//
// Stored form (little-endian, parts zero-padded to 8): the 16-byte
// metadata, the code points as a FlatVector<32>, the token ids as a
// FlatVector<64>. Tables that are empty or differ in length load, but leave
// the dictionary unloaded.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SIMPLE_MAPPING_TOKEN_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SIMPLE_MAPPING_TOKEN_DICTIONARY_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/node_hash_map.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/character_token_dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class SimpleMappingTokenDictionary
    : public character_token_dictionary::CharacterTokenDictionary<
          FlatVector<32>, FlatVector<64>> {
 public:
  static constexpr char kClassName[] = "SimpleMappingTokenDictionary";

  // Takes any query category and language.
  class Iterator : public character_token_dictionary::SingleSegmentTokenIterator {
   public:
    explicit Iterator(const SimpleMappingTokenDictionary* dictionary)
        : SingleSegmentTokenIterator(dictionary), dictionary_(dictionary) {}

    bool PushSource(int category, int language,
                    const absl::string_view& text) override;
    bool PushTarget(int category, int language,
                    const absl::string_view& text) override;

   private:
    ~Iterator() override = default;

    const SimpleMappingTokenDictionary* const dictionary_;
  };

  // Lists each source input edge whose characters are all mapped at its
  // end vertex; target inputs are refused. Status ids: vertex | index << 16.
  class BFSIterator : public TokenDictionaryBFSIterator {
   public:
    explicit BFSIterator(const SimpleMappingTokenDictionary* dictionary);

    void Add(const TokenDictBFSIteratorInput& input) override;
    void PrepareEntries(int vertex) override;
    void ResetFrom(int vertex) override;
    bool GetStatusId(uint64_t* status) const override;
    // False for a status that names no stored input.
    bool GetReversedLatticeEdgePath(
        uint64_t status,
        std::vector<lib::lattice::EdgeStub>* path) const override;
    bool GetPathRange(uint64_t status,
                      lib::lattice::Range* range) const override;
    bool GetPathWeight(uint64_t status, float* weight) const override;
    bool GetTokenValue(TokenValue* value) const override;
    float GetScore() const override;
    void Next() override;
    bool Done() const override;
    void SetPruner(BFSPrunerInterface* /*pruner*/) override {}
    void Destroy() override { delete this; }

   private:
    ~BFSIterator() override = default;
    const TokenDictBFSIteratorInput* Current() const;
    const TokenDictBFSIteratorInput* FindStatus(uint64_t status) const;

    character_token_dictionary::BFSInputBuckets inputs_;
    const SimpleMappingTokenDictionary* const dictionary_;
    int64_t vertex_ = -1;
    int64_t index_ = -1;
  };

  SimpleMappingTokenDictionary();
  // Takes both tables; loaded, with the maps built as a load builds them.
  SimpleMappingTokenDictionary(const MetaData& metadata,
                               FlatVector<32>* code_points,
                               FlatVector<64>* token_ids);
  ~SimpleMappingTokenDictionary() override;

  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  std::string GetClassName() const override { return kClassName; }
  TokenDictionaryIterator* GetIterator() const override;
  // Only this form: the one with options is the interface's (none).
  TokenDictionaryBFSIterator* GetBFSIterator() const override;
  using TokenDictionaryInterface::GetBFSIterator;
  bool UpdateEncodedString(TokenValue* value) const override;
  bool GetToken(const TokenValue& value, std::string* token) const override;
  bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens,
      std::vector<int>* languages) const override;

  // Builds the two maps from the tables when both hold the same number of
  // entries (at least one), and marks the dictionary loaded.
  void Initialize();
  // The text of one token: from its id (`from_code` false) or from its
  // varint token code (true).
  bool DecodeSingleCharTokenString(uint64_t id, bool from_code,
                                   std::string* text) const;
  // The concatenated texts of every token code of `encoded`; cleared and
  // false at the first code that is unknown.
  bool GetTokenStringFromEncodedString(const std::string& encoded,
                                       std::string* text) const;

 private:
  // The id and the token codes of a source text: the one character's id,
  // or a private id for none or several. False at an unmapped character.
  bool MapSourceText(absl::string_view text, uint64_t* token_id,
                     std::string* encoded) const;

  // Entry i of the token ids belongs to entry i of the code points.
  const FlatVector<32>* code_points() const { return first_.get(); }
  const FlatVector<64>* token_ids() const { return second_.get(); }

  absl::flat_hash_map<uint32_t, uint64_t> character_map_;
  absl::node_hash_map<uint32_t, std::string> text_map_;
  mutable std::atomic<uint32_t> private_id_counter_{0};
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SIMPLE_MAPPING_TOKEN_DICTIONARY_H_
