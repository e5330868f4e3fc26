#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary_builder.h"

#include <memory>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_builder.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

const auto kSingleTrieMutableDictionaryBuilderRegistration =
    RegisterDictionaryBuilder<SingleTrieMutableDictionaryBuilder>(
        SingleTrieMutableDictionaryBuilder::kClassName,
        SingleTrieMutableDictionary::kClassName, __FILE__);

// A trie value is the range word, then the fingerprint when kept; a phrase
// the node id of the key, of the value, then the key-value payload.
constexpr int kSingleTrieRangeWordBytes = 4;
constexpr int kSingleTrieFingerprintBytes = 2;
constexpr int kSingleTriePhraseNodeBytes = 8;

}  // namespace

DictionaryInterface* SingleTrieMutableDictionaryBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  TrieBuilderInterface::Options trie_options;
  mutable_dictionary_builder_internal::FromKeySetOptions(
      options.key_set_options,
      kSingleTrieRangeWordBytes +
          (options.enable_value_fingerprint ? kSingleTrieFingerprintBytes : 0),
      &trie_options);
  std::unique_ptr<TrieInterface> trie =
      mutable_dictionary_builder_internal::BuildEmptyTrie(
          options.key_set_options.trie_type, trie_options);
  auto ranges = std::make_unique<RangeTable>();
  std::unique_ptr<PhraseTableInterface> phrases =
      mutable_dictionary_builder_internal::NewFixedPhraseTable(
          int64_t{options.key_value_payload_size} +
          kSingleTriePhraseNodeBytes);
  if (trie == nullptr || !ranges->Initialize() || !phrases->Initialize()) {
    return nullptr;
  }
  auto dictionary = std::make_unique<SingleTrieMutableDictionary>(
      mutable_dictionary_builder_internal::MetaDataFromOptions(options),
      trie.release(), ranges.release(), phrases.release());
  return mutable_dictionary_builder_internal::AddEntries(std::move(dictionary),
                                                         entries);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
