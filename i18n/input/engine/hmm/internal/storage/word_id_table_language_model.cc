#include "i18n/input/engine/hmm/internal/storage/word_id_table_language_model.h"

#include <string>

namespace i18n_input {
namespace engine {
namespace hmm {

std::string WordIdTableLanguageModel::WordID2String(uint32_t id) {
  std::string word;
  if (!word_id_table_->GetWordString(id, &word)) word.clear();
  return word;
}

int WordIdTableLanguageModel::VocSize() const {
  return static_cast<int>(MaxTermID() + 1);
}

uint32_t WordIdTableLanguageModel::MaxTermID() const {
  return word_id_table_->GetSpecialWordID(WordIDTable::kMaxTermId);
}

uint32_t WordIdTableLanguageModel::SentenceStartID() const {
  return word_id_table_->GetSpecialWordID(WordIDTable::kSentenceStartId);
}

uint32_t WordIdTableLanguageModel::SentenceEndID() const {
  return word_id_table_->GetSpecialWordID(WordIDTable::kSentenceEndId);
}

uint32_t WordIdTableLanguageModel::UnkID() const {
  return word_id_table_->GetSpecialWordID(WordIDTable::kUnknownWordId);
}

uint32_t WordIdTableLanguageModel::NoneID() const {
  return word_id_table_->GetSpecialWordID(WordIDTable::kNoneWordId);
}

uint32_t WordIdTableLanguageModel::UnkNotInTestvocID() const {
  return word_id_table_->GetSpecialWordID(WordIDTable::kUnkNotInTestVocId);
}

uint32_t WordIdTableLanguageModel::StringPiece2WordID(absl::string_view word) {
  return word_id_table_->GetWordId(word);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
