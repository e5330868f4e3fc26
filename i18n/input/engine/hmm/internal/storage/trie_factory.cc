#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"

#include <memory>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/variable_value_length_trie.h"

namespace i18n_input {
namespace engine {
namespace hmm {

TrieInterface* TrieFactory::CreateByTypeName(const std::string& name) {
  if (name == "DATrie") return new DATrie;
  if (name == "DartsCloneTrie") return new DartsCloneTrie;
  if (name == "MarisaTrie") return new MarisaTrie;
  if (name == "VariableValueLengthTrie") return new VariableValueLengthTrie;
  LOG(ERROR) << "Invalid trie type name: " << name;
  return nullptr;
}

bool TrieFactory::IsValidTypeName(const std::string& name) {
  // Empty tries cost next to nothing: one list of names serves both.
  return std::unique_ptr<TrieInterface>(CreateByTypeName(name)) != nullptr;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
