// Builders of the editable dictionaries that hold user words. They lay out
// nothing themselves: they make empty tries, range tables and phrase tables
// sized from the options, wrap them in a new dictionary and add the entries
// through its own editor, so the result is what later edits maintain.
//
// Registered as "MutableDictionaryBuilder" (found by "MutableDictionary")
// and, in single_trie_mutable_dictionary_builder, as
// "SingleTrieMutableDictionaryBuilder" (found by
// "SingleTrieMutableDictionary").
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_BUILDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_BUILDER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class MutableDictionaryBuilder : public DictionaryBuilderInterface {
 public:
  static constexpr char kClassName[] = "MutableDictionaryBuilder";

  // A new MutableDictionary, or null. Sorts `entries` by key, then value
  // (not stably; the options' order is not used) and writes no ids.
  DictionaryInterface* Build(const Options& options,
                             std::vector<Entry>* entries) override;
};

// What both mutable builders share.
namespace mutable_dictionary_builder_internal {

// Trie builder options from one key set's options, with `value_size`.
void FromKeySetOptions(const DictionaryBuilderInterface::KeySetOptions& options,
                       int value_size, TrieBuilderInterface::Options* out);

// A loaded trie without keys from the builder named `trie_type`; null when
// there is no such builder or it yields nothing.
std::unique_ptr<TrieInterface> BuildEmptyTrie(
    const std::string& trie_type, const TrieBuilderInterface::Options& options);

// A phrase table of `length` bytes per phrase; unusable (its Initialize
// fails) when `length` is not positive.
std::unique_ptr<PhraseTableInterface> NewFixedPhraseTable(int64_t length);

// The metadata both builders record: fields 1-4 and 6, all present.
proto::MutableDictionaryMetaData MetaDataFromOptions(
    const DictionaryBuilderInterface::Options& options);

// Sorts `entries` and adds them through the dictionary's editor; takes
// `dictionary` and gives it back, or null (releasing it) when there is no
// editor or one entry is refused.
DictionaryInterface* AddEntries(
    std::unique_ptr<DictionaryInterface> dictionary,
    std::vector<DictionaryBuilderInterface::Entry>* entries);

}  // namespace mutable_dictionary_builder_internal

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_BUILDER_H_
