// The token dictionaries' common interface.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_INTERFACE_H_

namespace i18n_input {
namespace engine {
namespace hmm {

// The two flags a token dictionary hands to its trie's breadth-first search
// (TrieInterface::BFSIteratorOptions), in the same order and with the same
// defaults.
struct DictionaryIteratorOptions {
  bool allow_epsilon = true;
  bool allow_duplicate = false;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_INTERFACE_H_
