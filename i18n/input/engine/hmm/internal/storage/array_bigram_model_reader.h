// A bigram model over a small vocabulary: a word-id table followed by a
// dense V x V table of one-byte bigram codes (row: the preceding word,
// column: the predicted word), V unigram codes and V backoff codes, with
// V = MaxTermID() + 1. Codes 0 to 254 are quantised costs, 255 means no
// entry. Ids above MaxTermID() are read as the unknown word.
//
// Registered as "ArrayBigramModelReader" (alias "ArrayBigramModel"). It
// keeps no histories: callers score explicit words with LookupNGram.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ARRAY_BIGRAM_MODEL_READER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ARRAY_BIGRAM_MODEL_READER_H_

#include <cstddef>
#include <cstdint>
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

class ArrayBigramModelReader : public WordIdTableLanguageModel {
 public:
  ArrayBigramModelReader();
  ~ArrayBigramModelReader() override;

  std::string LMType() const override;
  uint64_t NullHistory() const override { return 0; }
  uint64_t SentenceStartHistory() const override { return 0; }
  // The last two words count; `new_history` is never written. An empty
  // n-gram scores -100 with no word found.
  float LookupNGram(const uint32_t* words, int nwords, uint64_t* new_history,
                    int* nwords_found) override;
  bool FindHistory(const uint64_t& history, uint32_t* words,
                   int* nwords) const override {
    return false;
  }
  uint64_t GetHistoryFromNGram(const uint32_t* words, int nwords) override {
    return 0;
  }
  int StoredMaxOrder() const override { return 2; }
  int UsedMaxOrder() const override { return -1; }
  void SetMaxOrder(int order) override {}
  bool has_lookup_nextwords() const override { return false; }
  // Predicts nothing and writes nothing.
  void LookupNGramNextWordsContinuedBackoff(
      const uint32_t* words, int nwords, int max_results, int* num_results,
      std::vector<uint32_t>* next_words, std::vector<float>* scores,
      std::vector<int>* orders) override {}
  bool IsValidWordId(uint32_t id) const override { return id != none_id_; }

  // Refuses tables that lookups would read past: INTERNAL with a message
  // beginning "[ArrayBigramModelReader]".
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  absl::Status LoadFromFile(const std::string& path,
                            const std::string& load_option) override;

  // Multiplier 2; owned by the caller.
  Quantizer* CreateQuantizer() const;

 private:
  // The quantised cost of a code, as a score.
  float Score(uint8_t code) const { return -quantizer_->Decode(code); }
  // Ids the tables do not hold read as the unknown word.
  uint32_t InTable(uint32_t id) const {
    return id > max_term_id_ ? unk_id_ : id;
  }

  std::unique_ptr<Quantizer> quantizer_;
  MemoryChunk chunk_;
  uint32_t none_id_ = WordIDTable::kUnsetId;
  uint32_t max_term_id_ = WordIDTable::kUnsetId;
  uint32_t unk_id_ = WordIDTable::kUnsetId;
  const uint8_t* bigram_codes_ = nullptr;
  const uint8_t* unigram_codes_ = nullptr;
  const uint8_t* backoff_codes_ = nullptr;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ARRAY_BIGRAM_MODEL_READER_H_
