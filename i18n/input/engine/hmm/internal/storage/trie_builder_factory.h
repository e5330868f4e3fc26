// Building tries from key-value entries: the builder contract with its
// options and entries, and the factory that picks a builder by the class
// name of the trie to build. Builders keep nothing between builds.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_BUILDER_FACTORY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_BUILDER_FACTORY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class TrieBuilderInterface {
 public:
  enum KeyOrder : int32_t {
    kAlphabetOrder = 0,  // keys and children in byte order
    kWeightOrder = 1,    // children by the entries' weights, heaviest first
  };

  struct Options {
    Options();

    std::vector<uint8_t> alphabet;  // the bytes keys may hold: 1..255
    uint32_t wildcard = 0;          // the double-array trie's wildcard byte
    // kAlphabetOrder, kWeightOrder, or any other value for the LOUDS trie
    // library's default order.
    int32_t key_order = kAlphabetOrder;
    std::string inner_trie_type;  // the trie under variable-length values
    int32_t value_length = -1;    // the one length of variable-length values
  };

  struct Entry {
    absl::string_view key;  // the caller's bytes, alive during the build
    std::vector<MemoryChunk> values;  // exactly one
    float weight = 0;                 // for kWeightOrder
    uint32_t node_id = 0;             // written by Build
  };

  virtual ~TrieBuilderInterface() = default;
  // A new loaded trie of the entries, or null (errors are logged); writes
  // each entry's node id, also where the build fails later on.
  virtual TrieInterface* Build(const Options& options,
                               std::vector<Entry>* entries) = 0;
};

class TrieBuilderFactory {
 public:
  // A new builder for "DATrie", "MarisaTrie" or "VariableValueLengthTrie".
  // "DartsCloneTrie" logs "Does not support building darts-clone in
  // client." and gives null; any other name gives null silently.
  static TrieBuilderInterface* CreateBuilderByTrieName(const std::string& name);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_BUILDER_FACTORY_H_
