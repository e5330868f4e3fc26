// Empty tries of the four kinds by their class name, for stored tries that
// carry the name in front of them.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_FACTORY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_FACTORY_H_

#include <string>

#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class TrieFactory {
 public:
  // A new unloaded trie for "DATrie", "DartsCloneTrie", "MarisaTrie" or
  // "VariableValueLengthTrie" (letter case counts); otherwise logs
  // "Invalid trie type name: " with the name and returns null.
  static TrieInterface* CreateByTypeName(const std::string& name);
  // Whether CreateByTypeName makes a trie; logs the same error when not.
  static bool IsValidTypeName(const std::string& name);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_FACTORY_H_
