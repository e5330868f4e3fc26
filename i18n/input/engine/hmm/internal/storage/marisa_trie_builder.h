// Builds a read-only marisa trie (the LOUDS trie library's) from entries
// whose values share one length.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_BUILDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_BUILDER_H_

#include <vector>

#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class MarisaTrieBuilder : public TrieBuilderInterface {
 public:
  // Null for no entries, an entry without exactly one value, values of
  // different lengths, or a failure of the library (its message logged).
  // A key given twice keeps its last value.
  TrieInterface* Build(const Options& options,
                       std::vector<Entry>* entries) override;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_BUILDER_H_
