// A class-based bigram model: every word belongs to one class, with a cost
// within it, and an internal class-bigram model holds words and class
// tokens alike. A bigram scores as the stored word bigram, else as the class
// bigram plus the in-class cost, else by the internal model's backoff. Ids
// above the internal model's MaxTermID() are class-coded words: with bit 23
// set, bits 8 to 18 give the class (from the first class id) and bits 0 to 7
// the in-class code.
//
// Stored form (little-endian, read with memcpy): a uint32 length and the
// ClassNGramModelMetadata message, padded to 8; the word-to-class map: T,
// the first class id and the class count (uint32 each), T + 1 int16 class
// offsets (word w's class is the first class id - offset), T + 1 in-class
// codes, padded to 8; then the internal "ClassBigramModel" (its own form).
//
// Registered as "ClassNGramModelReader" (alias "ClassNGramModel"). It keeps
// no histories of its own: callers score explicit words with LookupNGram.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_CLASS_NGRAM_MODEL_READER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_CLASS_NGRAM_MODEL_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/bigram_model_reader.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/proto/language_model_params.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class ClassNGramModelReader : public LanguageModelReaderBase {
 public:
  ClassNGramModelReader();
  ~ClassNGramModelReader() override;

  std::string LMType() const override;
  // Vocabulary, special ids, histories and orders are the internal
  // model's.
  std::string WordID2String(uint32_t id) override;
  int VocSize() const override;
  uint32_t MaxTermID() const override { return max_term_id_; }
  uint32_t SentenceStartID() const override;
  uint32_t SentenceEndID() const override;
  uint32_t UnkID() const override;
  uint32_t NoneID() const override;
  uint32_t UnkNotInTestvocID() const override;
  uint64_t NullHistory() const override;
  uint64_t SentenceStartHistory() const override;
  // A bigram model: n-grams of more than two words count their last two.
  float LookupNGram(const uint32_t* words, int nwords, uint64_t* new_history,
                    int* nwords_found) override;
  bool FindHistory(const uint64_t& history, uint32_t* words,
                   int* nwords) const override;
  uint64_t GetHistoryFromNGram(const uint32_t* words, int nwords) override;
  int StoredMaxOrder() const override;
  int UsedMaxOrder() const override;
  void SetMaxOrder(int order) override;
  bool has_lookup_nextwords() const override;
  // The internal model's next words without its class tokens, appended to
  // the caller's vectors; `next_words` is required.
  void LookupNGramNextWordsContinuedBackoff(
      const uint32_t* words, int nwords, int max_results, int* num_results,
      std::vector<uint32_t>* next_words, std::vector<float>* scores,
      std::vector<int>* orders) override;
  bool IsValidWordId(uint32_t id) const override { return id != NoneID(); }
  uint32_t StringPiece2WordID(absl::string_view word) override;

  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  absl::Status LoadFromFile(const std::string& path,
                            const std::string& load_option) override;

  // Reads the word-to-class map at `*offset` and moves past it and its
  // padding. The map's bytes with padding; 0 when the chunk is too short.
  size_t LoadWordToClassMap(const MemoryChunk& chunk, size_t unused_size,
                            size_t* offset);
  // The class token of a class-coded id, and its in-class score.
  void DecodeClassID(uint32_t id, uint32_t* class_id, float* score) const;
  // The word's class token; the word must be in the map.
  uint32_t GetWordClassId(uint32_t word) const {
    int16_t class_offset;
    std::memcpy(&class_offset, class_offsets_ + 2 * uint64_t{word},
                sizeof(class_offset));
    return first_class_id_ - static_cast<uint32_t>(int32_t{class_offset});
  }

 private:
  float InClassScore(uint8_t code) const { return -quantizer_.Decode(code); }
  bool IsClassToken(uint32_t id) const {
    return id >= first_class_id_ &&
           uint64_t{id} < uint64_t{first_class_id_} + class_num_;
  }

  proto::ClassNGramModelMetadata metadata_;
  uint32_t first_class_id_ = 0;
  uint32_t class_num_ = 0;
  // The map's max term id T: words above it have no class.
  uint32_t map_max_term_id_ = 0;
  MemoryChunk map_chunk_;
  const char* class_offsets_ = nullptr;
  const uint8_t* in_class_codes_ = nullptr;
  Quantizer quantizer_;
  uint32_t max_term_id_ = 0xFFFFFFFF;
  uint32_t unk_id_ = 0xFFFFFFFF;
  // An empty model until a load, so that the forwarded questions have
  // answers from the start.
  std::unique_ptr<ClassBigramModelReader> internal_model_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_CLASS_NGRAM_MODEL_READER_H_
