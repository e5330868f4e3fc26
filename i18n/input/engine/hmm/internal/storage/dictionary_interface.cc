#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"

#include "absl/log/log.h"

namespace i18n_input {
namespace engine {
namespace hmm {

float DictionaryInterface::BFSIterator::GetRankingScore() const { return 0; }

size_t DictionaryInterface::GetSerializedSizeInBytes(
    const DataVersionHeader& /*header*/) const {
  LOG(ERROR) << "Get size by version is not supported by the dictionary.";
  return 0;
}

bool DictionaryInterface::ValuesAreFullWords() const { return true; }

DictionaryInterface::BFSIterator* DictionaryInterface::GetBFSValueIterator(
    const BFSIteratorOptions& /*options*/) const {
  return nullptr;
}

bool DictionaryInterface::GetPropertyPayload(MemoryChunk* /*payload*/) const {
  return false;
}

keyboard::decoder::LexiconInterface*
DictionaryInterface::GetTraversableLexiconInterface(
    const std::string* /*config*/) const {
  return nullptr;
}

TrieInterface::BFSIteratorOptions ToTrieBFSIteratorOptions(
    const DictionaryInterface::BFSIteratorOptions& options) {
  TrieInterface::BFSIteratorOptions trie_options;
  trie_options.allow_epsilon = options.allow_epsilon;
  trie_options.allow_duplicate = options.allow_duplicate;
  trie_options.min_prefix_match_input_count =
      static_cast<uint32_t>(options.trie_search_option_1);
  switch (options.lookup_type) {
    case DictionaryInterface::kExactMatch:
      trie_options.lookup_type = TrieInterface::kExactMatch;
      break;
    case DictionaryInterface::kPrefixMatch:
      trie_options.lookup_type = TrieInterface::kPrefixMatch;
      break;
    default:
      // Logged, not fatal: the options may come from settings.
      LOG(ERROR) << "Unknown BFSIterator Type : "
                 << static_cast<int32_t>(options.lookup_type);
      trie_options.lookup_type = TrieInterface::kExactMatch;
      break;
  }
  trie_options.no_restart_on_continuation = options.push_from_root;
  trie_options.wildcard = options.trie_search_option_2;
  trie_options.first_label = options.trie_search_option_3;
  trie_options.last_label = options.trie_search_option_4;
  trie_options.arbiter = options.trie_pointer_option;
  return trie_options;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
