// The base of the language-model readers that keep their vocabulary in a
// word-id table: words, ids and the six special ids come from the table
// (0xFFFFFFFF while it is empty, with a vocabulary of 0).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_WORD_ID_TABLE_LANGUAGE_MODEL_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_WORD_ID_TABLE_LANGUAGE_MODEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class WordIdTableLanguageModel : public LanguageModelReaderBase {
 public:
  // The empty string for an id without a word.
  std::string WordID2String(uint32_t id) override;
  // MaxTermID() + 1.
  int VocSize() const override;
  uint32_t MaxTermID() const override;
  uint32_t SentenceStartID() const override;
  uint32_t SentenceEndID() const override;
  uint32_t UnkID() const override;
  uint32_t NoneID() const override;
  uint32_t UnkNotInTestvocID() const override;
  uint32_t StringPiece2WordID(absl::string_view word) override;

 protected:
  // Eight special ids, with the class-id range, when `with_class_ids`.
  explicit WordIdTableLanguageModel(bool with_class_ids)
      : word_id_table_(new WordIDTable(with_class_ids)) {}

  // Readers that load the table apart install it only once the rest of
  // their model has loaded.
  void ReplaceWordIdTable(std::unique_ptr<WordIDTable> table) {
    word_id_table_ = std::move(table);
  }

  // Never null.
  std::unique_ptr<WordIDTable> word_id_table_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_WORD_ID_TABLE_LANGUAGE_MODEL_H_
