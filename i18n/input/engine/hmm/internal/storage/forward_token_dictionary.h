// The token dictionary that finds tokens from the beginning of their text.
// Its trie holds the prefixes of the token texts, each prefix key pointing
// to the contiguous range of token codes whose texts start with it (4-byte
// value: low 16 bits the first code, high 16 bits the past-the-end code; a
// key without a value stands for the code equal to its node id), so that a
// partly typed token already lists every token it may become. Matches are
// scored by a quantised per-token score and a full- or prefix-match
// generation probability, and only the best ones are listed. Encoded
// strings are varint token codes, the UTF-8 text of the code, or the token
// text through a custom token encoding; a dictionary whose trie holds
// encoded labels can only be walked as a lexicon.
//
// Stored form (little-endian, every part zero-padded to 8): a MarisaTrie;
// the metadata message as a uint32-length-prefixed string; the token-id
// table (FlatVector<64>), then the token-score, token-meta (full key
// length), token-code and token-node-id tables (FlatVector<32>); for the
// custom encoding its class name as a string and its stored form; the
// prefix-score table (one byte per trie traversable node) behind a uint64
// length.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FORWARD_TOKEN_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FORWARD_TOKEN_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace proto {
class ForwardTokenDictionaryMetaData;
}  // namespace proto

class ForwardTokenDictionary : public TokenDictionaryInterface {
 public:
  static constexpr char kClassName[] = "ForwardTokenDictionary";
  static constexpr int32_t kDefaultMaxNumTokens = 128;

  // Set by the source file's static initialiser, before the class is
  // registered.
  static float kFullMatchGenerationLogProb;
  static float kPrefixMatchGenerationLogProb;
  static float kDefaultGenerationLogProb;

  template <typename TrieIterator>
  class IteratorBase;
  class DFSIterator;
  class BFSIterator;
  class TraversableLexiconImpl;

  ForwardTokenDictionary();
  // Copies the metadata and takes the rest (`custom_encoding` may be null);
  // loaded only when the tables agree as a load requires.
  ForwardTokenDictionary(const proto::ForwardTokenDictionaryMetaData& metadata,
                         TrieInterface* trie, FlatVector<64>* token_ids,
                         FlatVector<32>* token_scores,
                         FlatVector<32>* token_meta,
                         FlatVector<32>* token_codes,
                         FlatVector<32>* token_node_ids,
                         const MemoryChunk& prefix_scores,
                         TokenEncodingInterface* custom_encoding);
  ~ForwardTokenDictionary() override;

  void SetMaxNumTokens(int8_t n) { max_num_tokens_ = n; }

  // Keeps the dictionary as it was on failure.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  std::string GetClassName() const override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  int32_t GetCategory() const override;
  int32_t GetLanguage() const override;
  bool IsCompatible(int32_t category, int32_t language) const;
  TokenDictionaryIterator* GetIterator() const override;
  using TokenDictionaryInterface::GetBFSIterator;
  TokenDictionaryBFSIterator* GetBFSIterator(
      const DictionaryIteratorOptions& options) const override;
  bool UpdateEncodedString(TokenValue* value) const override;
  bool GetToken(const TokenValue& value, std::string* token) const override;
  bool GetSourceTokenFromTokenCode(uint32_t code, std::string* token) const;
  bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens,
      std::vector<int>* languages) const override;
  // False: token texts keep their order.
  bool IsTokenStringReversed() const override;
  keyboard::decoder::LexiconInterface* GetTraversableLexiconInterface(
      const std::string* name) const override;

  bool loaded() const { return loaded_; }
  const proto::ForwardTokenDictionaryMetaData& metadata() const {
    return *metadata_;
  }
  uint64_t empty_token_id() const { return empty_token_id_; }

 private:
  // The load's message for the first table that disagrees; empty when
  // they agree.
  static std::string TableMismatch(const TrieInterface& trie,
                                   const FlatVector<64>& token_ids,
                                   const FlatVector<32>& token_scores,
                                   const FlatVector<32>& token_meta,
                                   const FlatVector<32>& token_codes,
                                   const FlatVector<32>& token_node_ids,
                                   const MemoryChunk& prefix_scores);
  bool GetNodeIdByTokenCode(uint32_t code, uint32_t* node_id) const;
  // Minus the quantiser level of a score index; 0 beyond the last level.
  float LogProbOfScoreIndex(uint32_t index) const;
  // 0 without scores (metadata field 5).
  float TokenScore(uint32_t code) const;
  float GenerationLogProb(uint32_t key_length, uint32_t code) const;
  bool IsFullMatch(uint32_t key_length, uint32_t code) const;
  // Whether the code has a row in the token tables.
  bool HasTokenCode(uint64_t code) const;
  // Prefix-table byte of a traversable node; false beyond the table.
  bool PrefixScoreIndex(uint32_t traversable_node, uint8_t* index) const;
  // A target token: exactly one character of text.
  bool MakeTargetTokenValue(absl::string_view text, int32_t language,
                            TokenValue* value) const;
  bool EncodedTokenTrieRefusesIterators() const;
  uint64_t ComputeEmptyTokenId() const;

  bool loaded_ = false;
  int32_t max_num_tokens_ = kDefaultMaxNumTokens;
  std::unique_ptr<proto::ForwardTokenDictionaryMetaData> metadata_;
  std::unique_ptr<TrieInterface> trie_;
  std::unique_ptr<FlatVector<64>> token_ids_;
  std::unique_ptr<FlatVector<32>> token_scores_;
  std::unique_ptr<FlatVector<32>> token_meta_;
  std::unique_ptr<FlatVector<32>> token_codes_;
  std::unique_ptr<FlatVector<32>> token_node_ids_;
  MemoryChunk prefix_scores_;
  std::unique_ptr<TokenEncodingInterface> custom_encoding_;
  uint64_t empty_token_id_ = 0;
  Quantizer quantizer_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FORWARD_TOKEN_DICTIONARY_H_
