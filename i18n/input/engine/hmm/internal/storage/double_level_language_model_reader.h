// Scores words and the spelled-out units (syllables) of words in one
// history: a high-level model over words and a low-level model over units.
// Odd ids are high-level words (id >> 1), even ids low-level units (id >>
// 1). A word is one high-level word, or spelled out: the boundary id 2 x low
// sentence start lets the high level score an unknown word, each unit is
// scored by the low level, and 2 x low sentence end closes the word.
//
// The combined history holds the high-level history shifted left by B and
// the low-level history in the low B bits (parameters
// high_level_history_bits A and low_level_history_bits B, both 32 by
// default; the high part is read back by shifting right by 64 - A, shifts
// modulo 64).
//
// Stored form: a uint32 length and the DoubleLevelLanguageModelParams,
// padded to 8; the high-level model's bytes behind a uint64 length, padded
// to 8; the low-level model's likewise. The parameters name both models'
// classes, which must be language-model readers with histories.
//
// Registered as "DoubleLevelLanguageModelReader" (alias
// "DoubleLevelLanguageModel"). Queries need a loaded reader.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DOUBLE_LEVEL_LANGUAGE_MODEL_READER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DOUBLE_LEVEL_LANGUAGE_MODEL_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/proto/language_model_params.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class DoubleLevelLanguageModelReader : public LanguageModelReaderBase {
 public:
  using ModelHandle = TaggedRefcountedPtr<DataModelInterface>;

  DoubleLevelLanguageModelReader();
  // Adopts one reference of each handle. A handle whose model is no
  // language-model reader is logged and dropped.
  DoubleLevelLanguageModelReader(
      const proto::DoubleLevelLanguageModelParams& params, ModelHandle* high,
      ModelHandle* low);
  ~DoubleLevelLanguageModelReader() override;

  // Logs "Not implemented." and returns null.
  static DoubleLevelLanguageModelReader* CreateModelWithParams(
      const std::string& params, ModelHandle* high, ModelHandle* low);

  std::string LMType() const override;
  std::string WordID2String(uint32_t id) override;
  int VocSize() const override { return 0; }
  uint32_t MaxTermID() const override { return 0; }
  // Twice the high level's id plus one.
  uint32_t SentenceStartID() const override;
  uint32_t SentenceEndID() const override;
  uint32_t UnkID() const override;
  uint32_t NoneID() const override { return 0; }
  uint32_t UnkNotInTestvocID() const override { return 0; }
  uint64_t NullHistory() const override;
  // The high level's sentence-start history with the low null history when
  // the common parameters ask for it, else NullHistory().
  uint64_t SentenceStartHistory() const override;
  // High-level words only: a low-level id scores 0.0 after a warning.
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
  int UsedMaxOrder() const override { return 0; }
  void SetMaxOrder(int order) override {}
  bool has_lookup_nextwords() const override;
  // Steps that do not fit the low-level history (a word while one is
  // spelled, a boundary inside a word, a unit outside one) are logged the
  // first five times each and scored all the same.
  float Lookup(const uint64_t& history, uint32_t word, uint64_t* new_history,
               int* nwords_found) override;
  // The high level's next words, as odd ids; nothing after a low-level id.
  void LookupNGramNextWordsContinuedBackoff(const uint32_t* words, int nwords,
                                            int max_results, int* num_results,
                                            std::vector<uint32_t>* next_words,
                                            std::vector<float>* scores,
                                            std::vector<int>* orders) override;
  bool IsHistorySupported() const override { return true; }
  // 2i + 1 for a high-level word, 2j for a unit only the low level knows,
  // else UnkID().
  uint32_t StringPiece2WordID(absl::string_view word) override;

  absl::Status LoadFromFile(const std::string& path,
                            const std::string& load_option) override;
  // INTERNAL "[DoubleLevelLanguageModelReader] ..." for a short or
  // unparsable chunk, a model type that names no language-model reader
  // with histories, or a model that does not load; the models held stay.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;

  uint64_t HighLevelHistory(uint64_t history) const;
  uint64_t LowLevelHistory(uint64_t history) const;
  uint64_t CombineHistory(uint64_t high, uint64_t low) const;

 private:
  using ModelPtr = ReffedBasePtr<ModelHandle, LanguageModelReaderBase>;

  proto::DoubleLevelLanguageModelParams params_;
  ModelPtr high_level_model_;
  ModelPtr low_level_model_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DOUBLE_LEVEL_LANGUAGE_MODEL_READER_H_
