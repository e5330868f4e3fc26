// The interface of every language model of the input engine: the generic
// n-gram interface joined with the data-model interface, so that a language
// model is created by class name, loaded from a memory chunk and shared
// through the data manager, plus what the engine's decoders ask of it.
//
// Decoders that see IsHistorySupported() carry histories from Lookup to
// Lookup; the others score the explicit words of a path with LookupNGram.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_READER_BASE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_READER_BASE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "nlp/lm/public/lm_base.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LanguageModelReaderBase : public LMBase, public DataModelInterface {
 public:
  uint32_t String2WordID(const std::string& word) override {
    return StringPiece2WordID(word);
  }

  // Whether Lookup on histories works for this model.
  virtual bool IsHistorySupported() const { return false; }
  virtual bool IsValidWordId(uint32_t id) const { return true; }
  // The score of the exact n-gram, without falling back to shorter
  // contexts. Models that cannot answer log an error and return 0.0 with
  // the out-parameters untouched.
  virtual float LookupNGramNoBackoff(const uint32_t* words, int nwords,
                                     uint64_t* new_history, int* nwords_found);
  // UnkID() for an unknown word.
  virtual uint32_t StringPiece2WordID(absl::string_view word) = 0;
  virtual void StringPieces2WordIDs(const std::vector<absl::string_view>& words,
                                    std::vector<uint32_t>* ids);
};

// The model as a language-model reader: a class name read from data makes
// a reader only through this checked cast. Null, with the model deleted,
// for any other kind of data model.
std::unique_ptr<LanguageModelReaderBase> AsLanguageModelReader(
    DataModelInterface* model);

// Held by the readers that load other readers out of their own bytes (the
// composed and double-level readers) while they load, on the loading
// thread: crafted data could otherwise nest them until the stack runs out.
class NestedLanguageModelLoad {
 public:
  // Real models nest a reader in another once or twice.
  static constexpr int kMaxDepth = 4;

  NestedLanguageModelLoad();
  ~NestedLanguageModelLoad();
  NestedLanguageModelLoad(const NestedLanguageModelLoad&) = delete;
  NestedLanguageModelLoad& operator=(const NestedLanguageModelLoad&) = delete;

  // Whether this load lies inside more than kMaxDepth - 1 others; it is
  // then to be refused.
  bool too_deep() const { return depth_ > kMaxDepth; }

 private:
  const int depth_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_READER_BASE_H_
