// One primary language model joined with ancillary models, each of which
// owns a contiguous range of word ids and stands in the primary model as one
// class token. An n-gram whose context holds an ancillary word is scored by
// that ancillary model alone; one whose last word is ancillary scores as the
// primary model's score of the class token plus the ancillary model's score
// of the word; everything else goes to the primary model. Where ranges
// overlap, the model that comes first owns the overlap.
//
// Stored form (little-endian uint32 fields; the chunk's size is a multiple
// of 8): K, the primary model's offset and size, then per ancillary model
// its offset, size, first and last word id and class token. Each model's
// bytes hold a name header and the model, or a bigram model without a
// header; a range outside the chunk is empty.
//
// Registered as "ComposedNGramModelReader" (alias the same). Histories pack
// whole word sequences (language_model_utils) and work only with parameters
// that give the slot width; the registry makes readers without them.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_COMPOSED_NGRAM_MODEL_READER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_COMPOSED_NGRAM_MODEL_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/proto/language_model_params.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

struct AncillaryModelDefinition {
  uint32_t first_word_id = 0;  // the inclusive range the model owns
  uint32_t last_word_id = 0;
  uint32_t class_word_id = 0;  // the primary model's token for the range
};

class ComposedNGramModelReader : public LanguageModelReaderBase {
 public:
  ComposedNGramModelReader();
  // With histories when the parameters give `word_id_bits`.
  explicit ComposedNGramModelReader(
      const proto::ComposedNGramModelParams& params);
  ~ComposedNGramModelReader() override;

  std::string LMType() const override;
  // The primary model's word, else the first ancillary model's.
  std::string WordID2String(uint32_t id) override;
  // Vocabulary, special ids and order are the primary model's.
  int VocSize() const override;
  uint32_t MaxTermID() const override;
  uint32_t SentenceStartID() const override;
  uint32_t SentenceEndID() const override;
  uint32_t UnkID() const override;
  uint32_t NoneID() const override;
  uint32_t UnkNotInTestvocID() const override;
  uint64_t NullHistory() const override { return 0; }
  uint64_t SentenceStartHistory() const override {
    return sentence_start_history_;
  }
  float LookupNGram(const uint32_t* words, int nwords, uint64_t* new_history,
                    int* nwords_found) override;
  bool FindHistory(const uint64_t& history, uint32_t* words,
                   int* nwords) const override {
    return false;
  }
  uint64_t GetHistoryFromNGram(const uint32_t* words, int nwords) override {
    return 0;
  }
  int StoredMaxOrder() const override;
  int UsedMaxOrder() const override { return -1; }
  void SetMaxOrder(int order) override {}
  bool has_lookup_nextwords() const override { return true; }
  // Unpacks the history, scores the words and the new word with
  // LookupNGram and packs the last StoredMaxOrder() - 1 of them. Only for
  // readers whose IsHistorySupported() is true.
  float Lookup(const uint64_t& history, uint32_t word, uint64_t* new_history,
               int* nwords_found) override;
  // `num_results` is required. The primary model's results lose the class
  // tokens.
  void LookupNGramNextWordsContinuedBackoff(const uint32_t* words, int nwords,
                                            int max_results, int* num_results,
                                            std::vector<uint32_t>* next_words,
                                            std::vector<float>* scores,
                                            std::vector<int>* orders) override;
  bool IsHistorySupported() const override;
  bool IsValidWordId(uint32_t id) const override;
  uint32_t StringPiece2WordID(absl::string_view word) override;

  // INTERNAL "[ComposedNGramModelReader] ..." for a chunk that is empty,
  // not a multiple of 8 or shorter than its model table, or the status of
  // a bigram fall-back that does not load.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  // UNIMPLEMENTED.
  absl::Status LoadFromFile(const std::string& path,
                            const std::string& load_option) override;

  // The first ancillary model whose range holds the word, or -1.
  int GetAncillaryModelId(uint32_t word) const;
  // The first answer other than -1 over the words in order, or -1.
  int GetAncillaryModelId(const uint32_t* words, int nwords) const;

 private:
  // The model in `bytes` made by its name header; a bigram model when the
  // header names no language-model reader or its model does not load.
  absl::StatusOr<std::unique_ptr<LanguageModelReaderBase>> CreateSubModel(
      const MemoryChunk& bytes) const;

  proto::ComposedNGramModelParams params_;
  std::unique_ptr<LanguageModelReaderBase> primary_model_;
  std::vector<std::unique_ptr<LanguageModelReaderBase>> ancillary_models_;
  std::vector<AncillaryModelDefinition> ancillary_definitions_;
  std::set<uint32_t> class_word_ids_;
  // No operation gives it another value.
  uint64_t sentence_start_history_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_COMPOSED_NGRAM_MODEL_READER_H_
