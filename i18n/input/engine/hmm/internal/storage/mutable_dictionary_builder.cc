#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_builder.h"

#include <algorithm>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

const auto kMutableDictionaryBuilderRegistration =
    RegisterDictionaryBuilder<MutableDictionaryBuilder>(
        MutableDictionaryBuilder::kClassName, MutableDictionary::kClassName,
        __FILE__);

}  // namespace

namespace mutable_dictionary_builder_internal {

void FromKeySetOptions(const DictionaryBuilderInterface::KeySetOptions& options,
                       int value_size, TrieBuilderInterface::Options* out) {
  *out = TrieBuilderInterface::Options();
  out->alphabet = options.alphabet;
  out->wildcard = options.reserved_char;
  out->inner_trie_type = options.underlying_trie_type;
  out->value_length = value_size;
}

std::unique_ptr<TrieInterface> BuildEmptyTrie(
    const std::string& trie_type,
    const TrieBuilderInterface::Options& options) {
  std::unique_ptr<TrieBuilderInterface> builder(
      TrieBuilderFactory::CreateBuilderByTrieName(trie_type));
  if (builder == nullptr) return nullptr;
  std::vector<TrieBuilderInterface::Entry> no_entries;
  return std::unique_ptr<TrieInterface>(builder->Build(options, &no_entries));
}

std::unique_ptr<PhraseTableInterface> NewFixedPhraseTable(int64_t length) {
  return std::make_unique<FixedPhraseTable>(
      length > 0 ? static_cast<uint64_t>(length) : 0);
}

proto::MutableDictionaryMetaData MetaDataFromOptions(
    const DictionaryBuilderInterface::Options& options) {
  proto::MutableDictionaryMetaData meta_data;
  meta_data.set_bytes_per_key_value_payload(options.key_value_payload_size);
  meta_data.set_bytes_per_value_payload(options.value_payload_size);
  meta_data.set_key_fingerprint_enabled(false);
  meta_data.set_value_fingerprint_enabled(options.enable_value_fingerprint);
  meta_data.set_supported_token_category(
      static_cast<int32_t>(options.supported_token_category));
  return meta_data;
}

DictionaryInterface* AddEntries(
    std::unique_ptr<DictionaryInterface> dictionary,
    std::vector<DictionaryBuilderInterface::Entry>* entries) {
  std::sort(entries->begin(), entries->end(),
            &DictionaryBuilderInterface::DefaultEntryCompareFunc);
  DictionaryInterface::Editor* const editor = dictionary->Edit();
  if (editor == nullptr) return nullptr;
  for (const DictionaryBuilderInterface::Entry& entry : *entries) {
    if (!editor->Add(entry.key, entry.value, entry.key_value_payload,
                     entry.value_payload)) {
      editor->Destroy();
      return nullptr;
    }
  }
  editor->Destroy();
  return dictionary.release();
}

}  // namespace mutable_dictionary_builder_internal

DictionaryInterface* MutableDictionaryBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  // A value trie value is the range word, the value payload and, when kept,
  // the 16-bit fingerprint.
  constexpr int kRangeWord =
      static_cast<int>(mutable_dictionary_internal::kRangeWordBytes);
  constexpr int kFingerprint =
      static_cast<int>(mutable_dictionary_internal::kFingerprintBytes);
  using mutable_dictionary_builder_internal::BuildEmptyTrie;
  using mutable_dictionary_builder_internal::FromKeySetOptions;
  TrieBuilderInterface::Options key_trie_options;
  FromKeySetOptions(options.key_set_options, kRangeWord,
                    &key_trie_options);
  TrieBuilderInterface::Options value_trie_options;
  FromKeySetOptions(
      options.value_set_options,
      options.value_payload_size + kRangeWord +
          (options.enable_value_fingerprint ? kFingerprint : 0),
      &value_trie_options);
  std::unique_ptr<TrieInterface> key_trie =
      BuildEmptyTrie(options.key_set_options.trie_type, key_trie_options);
  std::unique_ptr<TrieInterface> value_trie =
      BuildEmptyTrie(options.value_set_options.trie_type, value_trie_options);
  auto key_value_ranges = std::make_unique<RangeTable>();
  auto value_key_ranges = std::make_unique<RangeTable>();
  std::unique_ptr<PhraseTableInterface> key_value_phrases =
      mutable_dictionary_builder_internal::NewFixedPhraseTable(
          int64_t{options.key_value_payload_size} + kRangeWord);
  std::unique_ptr<PhraseTableInterface> value_key_phrases =
      mutable_dictionary_builder_internal::NewFixedPhraseTable(
          kRangeWord);
  if (key_trie == nullptr || value_trie == nullptr ||
      !key_value_ranges->Initialize() || !value_key_ranges->Initialize() ||
      !key_value_phrases->Initialize() || !value_key_phrases->Initialize()) {
    return nullptr;
  }
  auto dictionary = std::make_unique<MutableDictionary>(
      mutable_dictionary_builder_internal::MetaDataFromOptions(options),
      key_trie.release(), value_trie.release(), key_value_ranges.release(),
      value_key_ranges.release(), key_value_phrases.release(),
      value_key_phrases.release());
  return mutable_dictionary_builder_internal::AddEntries(std::move(dictionary),
                                                         entries);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
