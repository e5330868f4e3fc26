// The compact bigram language model: a word-id table, then a data section
// of n table entries (successor-list end offsets, unigram and backoff codes),
// per preceding word a sorted list of 16-bit successor ids with one-byte
// bigram codes, zero padding to 8 and the magic "margib\0\0". Words at or
// beyond n take the default codes. A history is the last word; NullHistory()
// is 0xFFFFFFFF.
//
// Data section (little-endian, offsets from its start, read with memcpy):
//   0          uint32 n
//   4          n uint32 offsets: word i's successors are [offsets[i-1],
//              offsets[i]) (from 0 for i = 0); m = offsets[n-1]
//   4 + 4n     default unigram code, default backoff code
//   6 + 4n     n unigram codes, then n backoff codes
//   6 + 6n     m uint16 successor ids, then m bigram codes
//
// Registered as "BigramModelReader" (aliases "BigramModel" and
// "SimpleBigramModel"); ClassBigramModelReader ("ClassBigramModel") reads
// the same data over a word-id table with class ids.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BIGRAM_MODEL_READER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BIGRAM_MODEL_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table_language_model.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class BigramModelReader : public WordIdTableLanguageModel {
 public:
  // Six special ids.
  BigramModelReader();
  // Eight, with the class-id range, when `with_class_ids`.
  explicit BigramModelReader(bool with_class_ids);
  ~BigramModelReader() override;

  std::string LMType() const override;
  uint64_t NullHistory() const override { return 0xFFFFFFFF; }
  uint64_t SentenceStartHistory() const override { return SentenceStartID(); }
  // With backoff; one or two words, 0.0 for any other count.
  float LookupNGram(const uint32_t* words, int nwords, uint64_t* new_history,
                    int* nwords_found) override;
  bool FindHistory(const uint64_t& history, uint32_t* words,
                   int* nwords) const override;
  uint64_t GetHistoryFromNGram(const uint32_t* words, int nwords) override;
  int StoredMaxOrder() const override { return 2; }
  int UsedMaxOrder() const override { return -1; }
  void SetMaxOrder(int order) override {}
  bool has_lookup_nextwords() const override { return true; }
  float Lookup(const uint64_t& history, uint32_t word, uint64_t* new_history,
               int* nwords_found) override;
  // The successors of the last context word, best codes first (ties by
  // id), at most `max_results` of them when it is positive; no backoff to
  // unigrams. `num_results` is required; the vectors are replaced only when
  // something is found.
  void LookupNGramNextWordsContinuedBackoff(
      const uint32_t* words, int nwords, int max_results, int* num_results,
      std::vector<uint32_t>* next_words, std::vector<float>* scores,
      std::vector<int>* orders) override;
  bool IsHistorySupported() const override { return true; }
  bool IsValidWordId(uint32_t id) const override { return id != none_id_; }
  // The stored bigram only: 0.0 with no word found when it is missing.
  float LookupNGramNoBackoff(const uint32_t* words, int nwords,
                             uint64_t* new_history,
                             int* nwords_found) override;

  // The backoff score of words[1] after words[0]: their unigram and backoff
  // codes added, then dequantised once.
  virtual float GetScaledBackoffScore(const uint32_t* words, int nwords,
                                      uint64_t* new_history,
                                      int* nwords_found);
  // The stored bigram (words[0], words[1]), or 0.0 with 0 words found.
  virtual float GetScaledConnectScoreNoBackoff(const uint32_t* words,
                                               int nwords,
                                               uint64_t* new_history,
                                               int* nwords_found);
  // `nwords_found` is written (1) only for words below n.
  virtual float GetScaledUnigramScore(uint32_t word, int* nwords_found);

  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  absl::Status LoadFromFile(const std::string& path,
                            const std::string& load_option) override;

  // The stored bigram, else the backoff score.
  float GetScaledConnectScore(const uint32_t* words, int nwords,
                              int* nwords_found);
  // The code of the stored bigram (preceding, word); false when it is not
  // stored or either word is unknown or beyond the tables.
  bool GetScaledBigramScore(uint32_t preceding, uint32_t word,
                            uint8_t* code) const;
  float LookupNGramInternal(const uint32_t* words, int nwords, bool backoff,
                            uint64_t* new_history, int* nwords_found);

 private:
  float Score(unsigned code) const { return -quantizer_->Decode(code); }
  // The stored values at an index, read from unaligned data.
  uint32_t BigramOffset(uint32_t index) const {
    uint32_t value;
    std::memcpy(&value, bigram_offsets_ + 4 * uint64_t{index}, sizeof(value));
    return value;
  }
  uint16_t SuccessorId(uint32_t index) const {
    uint16_t value;
    std::memcpy(&value, successor_ids_ + 2 * uint64_t{index}, sizeof(value));
    return value;
  }
  // Word i's successor range [*begin, *end); i must be below n.
  void SuccessorRange(uint32_t word, uint32_t* begin, uint32_t* end) const {
    *begin = word == 0 ? 0 : BigramOffset(word - 1);
    *end = BigramOffset(word);
  }
  void ClearTables();

  std::unique_ptr<Quantizer> quantizer_;
  MemoryChunk data_chunk_;
  uint32_t entry_count_ = 0;
  const char* bigram_offsets_ = nullptr;
  uint8_t default_unigram_code_ = 0;
  uint8_t default_backoff_code_ = 0;
  const uint8_t* unigram_codes_ = nullptr;
  const uint8_t* backoff_codes_ = nullptr;
  const char* successor_ids_ = nullptr;
  const uint8_t* bigram_codes_ = nullptr;
  uint32_t unk_id_ = WordIDTable::kUnsetId;
  uint32_t none_id_ = WordIDTable::kUnsetId;
  uint32_t max_term_id_ = WordIDTable::kUnsetId;
};

class ClassBigramModelReader : public BigramModelReader {
 public:
  ClassBigramModelReader() : BigramModelReader(true) {}
  ~ClassBigramModelReader() override;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BIGRAM_MODEL_READER_H_
