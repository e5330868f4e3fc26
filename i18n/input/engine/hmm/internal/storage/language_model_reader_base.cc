#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"

#include <memory>

#include "absl/log/log.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// Composite loads under way on this thread.
thread_local int nested_language_model_loads = 0;

}  // namespace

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

std::unique_ptr<LanguageModelReaderBase> AsLanguageModelReader(
    DataModelInterface* model) {
  auto* const reader = dynamic_cast<LanguageModelReaderBase*>(model);
  if (reader == nullptr) delete model;
  return std::unique_ptr<LanguageModelReaderBase>(reader);
}

NestedLanguageModelLoad::NestedLanguageModelLoad()
    : depth_(++nested_language_model_loads) {}

NestedLanguageModelLoad::~NestedLanguageModelLoad() {
  --nested_language_model_loads;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
