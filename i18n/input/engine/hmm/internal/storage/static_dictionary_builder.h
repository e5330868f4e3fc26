// Builds a StaticDictionary: a key trie of the keys and a value trie of the
// values, whose trie value is the value's payload cut or zero-filled to the
// longest one (trailing zeros aside). The basic form keeps a key's rows as
// its trie value (start << 9 | count) and its rows in entry order; the
// compact form (over a "MarisaTrie" or "DartsCloneTrie" key trie) keeps rows
// in key node order with an index of the keys holding several; the
// value-only form builds the value side alone. Fingerprints are a uint16
// per value node and need a "MarisaTrie" value trie: with any other value
// trie type every build fails at the fingerprint table.
//
// Registered as "StaticDictionaryBuilder", found by the dictionary name
// "StaticDictionary".
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_BUILDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_BUILDER_H_

#include <vector>

#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class StaticDictionaryBuilder : public DictionaryBuilderInterface {
 public:
  static constexpr char kClassName[] = "StaticDictionaryBuilder";

  // A new StaticDictionary, or null. Sorts `entries` (basic: stable, by the
  // options' order; compact: not stable; then empty keys last) and writes
  // their ids once both tries exist. Every pair needs a one-byte key-value
  // payload outside the value-only form; the basic form refuses more than
  // 8,388,607 entries and 512 values for one key.
  DictionaryInterface* Build(const Options& options,
                             std::vector<Entry>* entries) override;

  static bool PreCheck(const Options& options,
                       const std::vector<Entry>& entries);

  class BuilderBase;
  class BasicBuilder;
  class CompactBuilder;
  // The compact builder when asked for and not value-only, else the basic
  // one; owned by the caller.
  static BuilderBase* GetBuilder(const Options& options);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_BUILDER_H_
