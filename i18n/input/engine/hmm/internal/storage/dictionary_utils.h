// Helpers shared by the dictionaries: the dictionary-wide property payload,
// which records how a dictionary's keys were built, as a memory chunk; and
// the trie key iterator of a dictionary lookup type.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_UTILS_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "keyboard/decoder/lexicon_interface.h"

namespace i18n_input {
namespace engine {

class MemoryChunk;

namespace hmm {
namespace internal {
namespace proto {
class DictionaryPropertyProto;
}  // namespace proto
}  // namespace internal

namespace dictionary_utils {

// Parses the whole chunk as the message. An empty chunk gives a message with
// no field set; callers that must tell a missing payload apart test the
// chunk's size first.
bool ParseDictionaryPropertyFromMemoryChunk(
    const MemoryChunk& chunk,
    internal::proto::DictionaryPropertyProto* property);

// Makes the chunk exactly the message's wire form (empty when no field is
// set). On failure the chunk is zero-filled and false is returned.
bool SerializeDictionaryPropertyToMemoryChunk(
    const internal::proto::DictionaryPropertyProto& property,
    MemoryChunk* chunk);

// A lexicon view's root over the trie's root traversable node (id 0 when the
// trie is null or gives none).
keyboard::decoder::LexiconNode TrieLexiconRoot(const TrieInterface* trie);
// The trie's key of a lexicon node's traversable node; empty when there is
// none.
std::string TrieLexiconKey(const TrieInterface* trie, uint32_t node);

// The trie's key iterator for lookup types 0, 1 and 2 (the trie's own
// numbers); null, without asking the trie, for any other type. The caller
// owns the iterator.
TrieInterface::Iterator* GetTrieIterator(const TrieInterface* trie,
                                         DictionaryInterface::LookupType type);

// Bits of a key's value index in basic trie values and entry ids.
constexpr int kNumValuesPerKeyBits = 9;

// A value's 16-bit fingerprint, as dictionaries store it: the low 16 bits of
// the degree-16 default CRC of its bytes.
uint16_t ValueFingerprint(absl::string_view value);

}  // namespace dictionary_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_UTILS_H_
