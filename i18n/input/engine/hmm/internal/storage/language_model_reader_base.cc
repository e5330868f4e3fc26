#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"

#include "absl/log/log.h"

namespace i18n_input {
namespace engine {
namespace hmm {

float LanguageModelReaderBase::LookupNGramNoBackoff(const uint32_t* words,
                                                    int nwords,
                                                    uint64_t* new_history,
                                                    int* nwords_found) {
  LOG(ERROR) << "Not implemented";
  return 0.0f;
}

void LanguageModelReaderBase::StringPieces2WordIDs(
    const std::vector<absl::string_view>& words, std::vector<uint32_t>* ids) {
  if (ids == nullptr) return;
  ids->resize(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    (*ids)[i] = StringPiece2WordID(words[i]);
  }
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
