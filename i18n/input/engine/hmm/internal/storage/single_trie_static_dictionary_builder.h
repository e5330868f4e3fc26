// Builds a SingleTrieStaticDictionary: keys and values in one data trie.
// Every value is also a key, through its identity entry <V, V>, which the
// build adds where the caller gave none; it carries the value's payload and
// fingerprint. The basic form keeps a key's rows as its trie value (start
// << 9 | count); the compact form (over a "MarisaTrie" or "DartsCloneTrie"
// data trie) keeps them in a select bit vector and stores no row for a
// value whose only entry is its own identity entry with a zero payload.
//
// Registered as "SingleTrieStaticDictionaryBuilder", found by the dictionary
// name "SingleTrieStaticDictionary".
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_STATIC_DICTIONARY_BUILDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_STATIC_DICTIONARY_BUILDER_H_

#include <vector>

#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class SingleTrieStaticDictionaryBuilder : public DictionaryBuilderInterface {
 public:
  static constexpr char kClassName[] = "SingleTrieStaticDictionaryBuilder";

  // A new SingleTrieStaticDictionary, or null. Sorts `entries` (stable, by
  // the options' order, then empty keys last) and writes their ids once the
  // trie exists. Input the form cannot hold (a repeated pair, a value that
  // is a key of other values without its own identity entry, an empty
  // value, more than 8,388,607 entries or, in the basic form, 512 values for
  // one key) gives null with the reason logged.
  DictionaryInterface* Build(const Options& options,
                             std::vector<Entry>* entries) override;

  static bool PreCheck(const Options& options,
                       const std::vector<Entry>& entries);

  class BuilderBase;
  class BasicBuilder;
  class CompactBuilder;
  // The basic or the compact builder, owned by the caller.
  static BuilderBase* GetBuilder(const Options& options);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_STATIC_DICTIONARY_BUILDER_H_
