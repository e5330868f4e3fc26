// Builds a SingleTrieMutableDictionary (one trie holding keys and values)
// the way MutableDictionaryBuilder builds its two-trie counterpart.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_MUTABLE_DICTIONARY_BUILDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_MUTABLE_DICTIONARY_BUILDER_H_

#include <vector>

#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class SingleTrieMutableDictionaryBuilder : public DictionaryBuilderInterface {
 public:
  static constexpr char kClassName[] = "SingleTrieMutableDictionaryBuilder";

  // A new SingleTrieMutableDictionary, or null; `entries` as for
  // MutableDictionaryBuilder. The value payload size is only recorded.
  DictionaryInterface* Build(const Options& options,
                             std::vector<Entry>* entries) override;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_MUTABLE_DICTIONARY_BUILDER_H_
