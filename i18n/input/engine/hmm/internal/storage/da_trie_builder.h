// Builds an editable double-array trie from entries whose values hold at
// least 4 bytes: the first 4 are the key's signed 32-bit value.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_BUILDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_BUILDER_H_

#include <vector>

#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class DATrieBuilder : public TrieBuilderInterface {
 public:
  // Keys in alphabet order only. A key given twice keeps its last value
  // (the earlier entries are logged as duplicates); a key the trie refuses
  // is logged and left out. Null for an entry without exactly one value or
  // with a value shorter than 4 bytes.
  TrieInterface* Build(const Options& options,
                       std::vector<Entry>* entries) override;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_BUILDER_H_
