// The polyphone word dictionary as stored, read in place.
//
// Character records (12 bytes): int32 code point, int32 index of its first
// word record, uint32 byte offset of its token slots. A character's words
// run up to the next character's first word, the last character's up to W.
// Word records (20 bytes): int32 token index, three int32 context word ids,
// uint32 probability of the reading in that context times 10000. Tokens are
// 8-byte slots at the character's offset plus the token index times 8, each
// ended by a zero byte or by the end of its slot.
//
// Stored form, each part padded to 8: the metadata message (C characters,
// W words) behind a uint32 length, then the characters, words and token
// chunks, each behind a uint64 length. Registered as the data model
// "BasePolyphoneWordDictionary"; a loaded dictionary is read-only and may
// be used from any thread.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BASE_POLYPHONE_WORD_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BASE_POLYPHONE_WORD_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/polyphone_word_dictionary_interface.h"
#include "i18n/input/engine/hmm/proto/polyphone_word_dictionary_metadata.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class BasePolyphoneWordDictionary : public PolyphoneWordDictionaryInterface {
 public:
  using MetaData =
      ::i18n::input::engine::hmm::proto::PolyphoneWordDictionaryMetaData;

  static constexpr size_t kCharacterRecordSize = 12;
  static constexpr size_t kWordRecordSize = 20;
  static constexpr size_t kTokenSlotSize = 8;
  static constexpr uint32_t kCertainProbability = 10000;
  static constexpr float kDefaultFallbackFactor = 0.3f;

  // The records as stored (in 12 and 20 bytes, without padding).
  struct CharacterRecord {
    int32_t character;
    int32_t first_word;  // index of its first word record
    uint32_t token_offset;
  };
  struct WordRecord {
    int32_t token_index;
    int32_t context[3];    // word ids before the character
    uint32_t probability;  // times kCertainProbability
  };

  BasePolyphoneWordDictionary();
  // Shares the chunks. Counts the chunks do not hold, or first word indexes
  // out of order, are logged and leave the dictionary without entries.
  BasePolyphoneWordDictionary(const MetaData& metadata,
                              const MemoryChunk& characters_chunk,
                              const MemoryChunk& words_chunk,
                              const MemoryChunk& src_tokens_chunk);
  ~BasePolyphoneWordDictionary() override;

  // INTERNAL "[BasePolyphoneWordDictionary] ..." naming the part that is
  // missing or does not fit the counts. The load option is not used.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;

  std::string GetClassName() const override;
  bool IsPolyphoneCharacter(int character) const override;
  // -1 when absent.
  int GetPolyphoneCharacterIndex(int character) const;
  // (0, false) for a context of fewer than three ids, an unknown character,
  // no matching context or a token slot outside the token chunk.
  std::pair<float, bool> GetGenerationScore(
      int character, const std::string& token, int index, float base_score,
      const std::vector<int>& context) const override;
  void SetFallbackFactor(float factor) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  size_t GetSerializedSizeInBytes() const override;
  int GetNgramOrder() const override;
  int BeginOfSentence() const override;
  int GetSentenceBegineID() const;

 private:
  // The first failure of the counts against the chunks, named as a load
  // failure of the part concerned.
  static absl::Status CheckCharacters(const MetaData& metadata,
                                      const MemoryChunk& characters_chunk);
  static absl::Status CheckWords(const MetaData& metadata,
                                 const MemoryChunk& words_chunk);

  CharacterRecord CharacterAt(int position) const;
  WordRecord WordAt(int position) const;
  // False when the slot lies outside the token chunk.
  bool TokenAt(uint32_t token_offset, int32_t token_index,
               absl::string_view* token) const;

  MetaData metadata_;
  MemoryChunk characters_chunk_;
  MemoryChunk words_chunk_;
  MemoryChunk src_tokens_chunk_;
  float fallback_factor_ = kDefaultFallbackFactor;
  // The counts the chunks were checked to hold; 0 while nothing valid is
  // loaded.
  int num_characters_ = 0;
  int num_words_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BASE_POLYPHONE_WORD_DICTIONARY_H_
