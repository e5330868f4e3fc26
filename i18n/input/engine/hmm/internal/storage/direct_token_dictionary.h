// A token dictionary without a word list: every typed character inside the
// dictionary's valid code-point ranges is a token whose id carries the code
// point (bit 23, source side). A source text of several characters gets a
// fresh private code point per query; a single target character becomes a
// target code-point token (bit 24). Encoded strings are the UTF-8 texts.
//
// Stored form (little-endian, parts zero-padded to 8): the 16-byte
// metadata, the range starts as a FlatVector<32>, the range lengths as a
// FlatVector<32>. Code point c is valid when start(i) <= c < start(i) +
// length(i) for some range i, or c equals some start.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DIRECT_TOKEN_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DIRECT_TOKEN_DICTIONARY_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/character_token_dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class DirectTokenDictionary
    : public character_token_dictionary::CharacterTokenDictionary<
          FlatVector<32>, FlatVector<32>> {
 public:
  static constexpr char kClassName[] = "DirectTokenDictionary";

  class Iterator : public character_token_dictionary::SingleSegmentTokenIterator {
   public:
    explicit Iterator(const DirectTokenDictionary* dictionary)
        : SingleSegmentTokenIterator(dictionary), dictionary_(dictionary) {}

    bool PushSource(int category, int language,
                    const absl::string_view& text) override;
    bool PushTarget(int category, int language,
                    const absl::string_view& text) override;

   private:
    ~Iterator() override = default;
    bool Push(bool target, int category, int language, absl::string_view text);

    const DirectTokenDictionary* const dictionary_;
  };

  // Lists each input edge whose text is all valid characters (a target:
  // one character) at its end vertex. An edge with an empty text is joined
  // with each edge ending where it starts (its prior edges): one match per
  // prior edge, with that edge's text and both weights. Status ids: vertex
  // << 18 | prior index << 9 | edge index, the indexes taken modulo 512.
  class BFSIterator : public TokenDictionaryBFSIterator {
   public:
    explicit BFSIterator(const DirectTokenDictionary* dictionary);

    void Add(const TokenDictBFSIteratorInput& input) override;
    void PrepareEntries(int vertex) override;
    void ResetFrom(int vertex) override;
    bool GetStatusId(uint64_t* status) const override;
    // False for a status that names no stored edge or prior edge.
    bool GetReversedLatticeEdgePath(
        uint64_t status,
        std::vector<lib::lattice::EdgeStub>* path) const override;
    bool GetPathRange(uint64_t status,
                      lib::lattice::Range* range) const override;
    bool GetPathWeight(uint64_t status, float* weight) const override;
    bool GetTokenValue(TokenValue* value) const override;
    float GetScore() const override { return 0; }
    void Next() override;
    bool Done() const override;
    void SetPruner(BFSPrunerInterface* /*pruner*/) override {}
    void Destroy() override { delete this; }

   private:
    ~BFSIterator() override = default;
    void DropReadPosition();
    // Moves past empty edges without a prior edge at the prior index.
    void Skip();
    // The prior edge of an empty edge at `prior`, or null.
    const TokenDictBFSIteratorInput* PriorEdge(
        const TokenDictBFSIteratorInput& edge, int64_t prior) const;
    // The stored edge and, for an empty edge, its prior edge; false when
    // the status names none.
    bool DecodeStatus(uint64_t status, const TokenDictBFSIteratorInput** edge,
                      const TokenDictBFSIteratorInput** prior) const;

    character_token_dictionary::BFSInputBuckets inputs_;
    const DirectTokenDictionary* const dictionary_;
    int64_t vertex_ = -1;
    int64_t edge_index_ = -1;
    int64_t prior_index_ = 0;
  };

  DirectTokenDictionary();
  // Takes both tables; loaded.
  DirectTokenDictionary(const MetaData& metadata, FlatVector<32>* range_starts,
                        FlatVector<32>* range_lengths);
  ~DirectTokenDictionary() override;

  // Keeps the dictionary as it was on failure.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  std::string GetClassName() const override { return kClassName; }
  TokenDictionaryIterator* GetIterator() const override;
  TokenDictionaryBFSIterator* GetBFSIterator() const override;
  // The options do not matter here.
  TokenDictionaryBFSIterator* GetBFSIterator(
      const DictionaryIteratorOptions& options) const override;
  bool UpdateEncodedString(TokenValue* value) const override;
  bool GetToken(const TokenValue& value, std::string* token) const override;
  bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens,
      std::vector<int>* languages) const override;

  // The id of the text as a source or a target token; a source text must be
  // all valid characters. Several characters draw a private code point.
  bool GetTokenIdByString(absl::string_view text, bool target,
                          uint64_t* token_id) const;
  // Not valid for any code point without a range.
  bool IsValidCodepoint(uint32_t code_point) const;
  bool IsValidString(absl::string_view text) const;

 private:
  // The first start of each range, ascending, and the lengths.
  const FlatVector<32>* range_starts() const { return first_.get(); }
  const FlatVector<32>* range_lengths() const { return second_.get(); }

  mutable std::atomic<uint32_t> private_code_point_counter_{0};
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DIRECT_TOKEN_DICTIONARY_H_
