#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie_builder.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie_builder.h"
#include "i18n/input/engine/hmm/internal/storage/variable_value_length_trie.h"

namespace i18n_input {
namespace engine {
namespace hmm {

TrieBuilderInterface::Options::Options() {
  for (int byte = 1; byte <= 255; ++byte) {
    alphabet.push_back(static_cast<uint8_t>(byte));
  }
}

TrieBuilderInterface* TrieBuilderFactory::CreateBuilderByTrieName(
    const std::string& name) {
  if (name == "DATrie") return new DATrieBuilder;
  if (name == "MarisaTrie") return new MarisaTrieBuilder;
  if (name == "VariableValueLengthTrie") {
    return new VariableValueLengthTrieBuilder;
  }
  if (name == "DartsCloneTrie") {
    LOG(ERROR) << "Does not support building darts-clone in client.";
  }
  return nullptr;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
