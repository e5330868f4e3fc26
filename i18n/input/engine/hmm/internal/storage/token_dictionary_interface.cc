#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

const DictionaryIteratorOptions& DictionaryIteratorOptions::Defaults() {
  // A function-local static is initialised once, thread-safely.
  static const DictionaryIteratorOptions* const defaults =
      new DictionaryIteratorOptions();
  return *defaults;
}

BFSIteratorInput ToTrieBFSIteratorInput(const TokenDictBFSIteratorInput& input,
                                        absl::string_view text) {
  BFSIteratorInput trie_input;
  trie_input.start_vertex = input.start_vertex;
  trie_input.end_vertex = input.end_vertex;
  trie_input.weight = input.weight;
  trie_input.query = text;
  trie_input.input_length = input.unit_count;
  trie_input.edge_index = input.edge_index;
  trie_input.can_start_word = input.may_start_at_root;
  trie_input.can_append = input.can_append;
  trie_input.can_continue = input.can_continue;
  trie_input.property_bits = input.property_bit ? 1 : 0;
  return trie_input;
}

bool IsCompatibleTokenQuery(int32_t dictionary_category,
                            int32_t dictionary_language, int32_t category,
                            int32_t language) {
  const bool category_matches = dictionary_category == kAnyTokenCategory ||
                                category == kAnyTokenCategory ||
                                dictionary_category == category;
  const bool language_matches = dictionary_language == kAnyLanguage ||
                                language == kAnyLanguage ||
                                dictionary_language == language;
  return category_matches && language_matches;
}

uint32_t TokenDictionaryBFSIterator::GetBitwiseProperty(
    uint64_t /*status*/) const {
  return 0;
}

TokenDictionaryBFSIterator* TokenDictionaryInterface::GetBFSIterator() const {
  return GetBFSIterator(DictionaryIteratorOptions::Defaults());
}

TokenDictionaryBFSIterator* TokenDictionaryInterface::GetBFSIterator(
    const DictionaryIteratorOptions& /*options*/) const {
  return nullptr;
}

bool TokenDictionaryInterface::IsTokenStringReversed() const { return true; }

const proto::TokenDictionaryMetaData*
TokenDictionaryInterface::GetTokenDictionaryMetaData() const {
  return nullptr;
}

keyboard::decoder::LexiconInterface*
TokenDictionaryInterface::GetTraversableLexiconInterface(
    const std::string* /*name*/) const {
  return nullptr;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
