// The read side of MutableDictionary: depth-first key and value iterators,
// the lattice-driven breadth-first key iterator and the lexicon view. Each
// iterator walks one side's trie and expands every trie entry into the
// entries of its range, skipping entries whose range is empty.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ITERATORS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ITERATORS_H_

#include <string>

#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"

namespace keyboard {
namespace decoder {
class LexiconInterface;
}  // namespace decoder
}  // namespace keyboard

namespace i18n_input {
namespace engine {
namespace hmm {

class MutableDictionary;

namespace mutable_dictionary_internal {

// Each takes the trie iterator; the caller owns the result.
DictionaryInterface::Iterator* NewKeyIterator(
    const MutableDictionary* dictionary,
    TrieInterface::Iterator* trie_iterator);
DictionaryInterface::Iterator* NewValueIterator(
    const MutableDictionary* dictionary,
    TrieInterface::Iterator* trie_iterator);
DictionaryInterface::BFSIterator* NewBFSKeyIterator(
    const MutableDictionary* dictionary,
    TrieInterface::BFSIterator* trie_iterator);
// `config` (may be null) is a serialised DictionaryBasedLexiconConfig.
keyboard::decoder::LexiconInterface* NewTraversableLexicon(
    const MutableDictionary* dictionary, const std::string* config);

}  // namespace mutable_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ITERATORS_H_
