#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary_builder.h"

#include <memory>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_builder.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"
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

// A phrase holds the node ids of the key and of the value before the
// key-value payload.
constexpr int kSingleTriePhraseNodeBytes = 8;

}  // namespace

DictionaryInterface* SingleTrieMutableDictionaryBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  // A trie value is the range word, then the fingerprint when kept.
  const int value_size = static_cast<int>(
      mutable_dictionary_internal::kRangeWordBytes +
      (options.enable_value_fingerprint
           ? mutable_dictionary_internal::kFingerprintBytes
           : 0));
  TrieBuilderInterface::Options trie_options;
  mutable_dictionary_builder_internal::FromKeySetOptions(
      options.key_set_options, value_size, &trie_options);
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
