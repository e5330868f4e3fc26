// Builders of key-value dictionaries: a list of entries (a key, a value and
// their payloads) becomes a dictionary object of one of the key-value
// dictionary classes, which the caller may then persist. Builders are found
// by the class name of the dictionary they make, hold no state, and one
// builder may make any number of dictionaries.
//
// Each builder registers itself from its own source file:
//
//   const auto kToken = RegisterDictionaryBuilder<StaticDictionaryBuilder>(
//       "StaticDictionaryBuilder", "StaticDictionary", __FILE__);
//
// and the library holding it is linked whole (ALWAYSLINK).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_BUILDER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_BUILDER_INTERFACE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class DictionaryBuilderInterface {
 public:
  // One key-value pair. The views do not own their bytes: the caller keeps
  // them alive during Build, and a built dictionary keeps no pointer into
  // them.
  struct Entry {
    Entry() = default;
    Entry(absl::string_view key, absl::string_view value,
          const MemoryChunk& key_value_payload,
          const MemoryChunk& value_payload)
        : key(key),
          value(value),
          key_value_payload(key_value_payload),
          value_payload(value_payload) {}

    absl::string_view key;  // may be empty: the entry then has no key node
    absl::string_view value;
    MemoryChunk key_value_payload;  // of this pair
    MemoryChunk value_payload;      // of the value, whatever its key
    // Written by the static builders: the pair's entry id (0 for an empty
    // key) and the node id of its value.
    uint64_t entry_id = 0;
    uint64_t value_node_id = 0;
  };

  // The trie of one set of strings (the keys, or the values).
  struct KeySetOptions {
    KeySetOptions();

    std::vector<uint8_t> alphabet;  // the bytes the strings may hold: 1..255
    // A byte the trie builder keeps out of its alphabet (its wildcard).
    uint32_t reserved_char = 0;
    // "DATrie", "DartsCloneTrie", "MarisaTrie" or "VariableValueLengthTrie".
    std::string trie_type;
    // The trie under a "VariableValueLengthTrie" (mutable builders only).
    std::string underlying_trie_type;
  };

  using EntryCompareFunc = bool (*)(const Entry&, const Entry&);

  struct Options {
    Options();

    KeySetOptions key_set_options;    // the data trie of single-trie forms
    KeySetOptions value_set_options;  // single-trie static: its type only
    // A strict weak order that sorts by key first (static builders).
    EntryCompareFunc entry_compare_func;
    int32_t key_value_payload_size = -1;
    int32_t value_payload_size = -1;
    bool enable_value_fingerprint = false;
    bool build_compact_dictionary = false;
    uint32_t supported_token_category = 0;
    bool build_value_only = false;  // no key trie, no key-value tables
    bool reserved_flag = true;      // stored, not interpreted
    bool values_are_full_words = true;
  };

  virtual ~DictionaryBuilderInterface() = default;

  // A new dictionary owned by the caller, or null (the reason is logged).
  // May reorder `entries` and writes their ids; never adds or removes one.
  virtual DictionaryInterface* Build(const Options& options,
                                     std::vector<Entry>* entries) = 0;

  // By key bytes, then by value bytes; a prefix sorts first.
  static bool DefaultEntryCompareFunc(const Entry& a, const Entry& b);
};

// Factories of builders, keyed by builder class name; repeatable callbacks.
struct DictionaryBuilderInterfaceRegisterer {
  using Creator = ResultCallback<DictionaryBuilderInterface*>;
};

// The class name of the dictionary a builder makes, to the builder's name.
struct DictionaryBuilderInterfaceAliasRegisterer {
  using Interface = DictionaryBuilderInterface;
};

namespace dictionary_builder_registration_internal {
template <typename Builder>
DictionaryBuilderInterface* NewDictionaryBuilder() {
  return new Builder();
}
}  // namespace dictionary_builder_registration_internal

// Registers `Builder` under `name`, then `dictionary_name` as its alias,
// from `file` (__FILE__).
template <typename Builder>
util_registration::internal::StaticRegistrationToken RegisterDictionaryBuilder(
    absl::string_view name, absl::string_view dictionary_name,
    absl::string_view file) {
  const util_registration::internal::StaticRegistrationToken token =
      util_registration::internal::RegisterStatically<
          DictionaryBuilderInterfaceRegisterer>(
          name, file,
          NewPermanentCallback(
              &dictionary_builder_registration_internal::NewDictionaryBuilder<
                  Builder>));
  util_registration::internal::GetAliasRegistry<
      DictionaryBuilderInterfaceAliasRegisterer::Interface>()
      ->Insert(dictionary_name, name, file);
  return token;
}

class DictionaryBuilderFactory {
 public:
  // A new builder of the dictionary class `dictionary_name` (not a builder
  // name), owned by the caller; null for any other name.
  static DictionaryBuilderInterface* CreateBuilderByDictionaryName(
      const std::string& dictionary_name);
};

namespace dictionary_builder_utils {

// Builds with the builder of `dictionary_name`; null when there is none or
// the build fails.
DictionaryInterface* BuildDictionary(
    const std::string& dictionary_name,
    const DictionaryBuilderInterface::Options& options,
    std::vector<DictionaryBuilderInterface::Entry>* entries);

}  // namespace dictionary_builder_utils

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_BUILDER_INTERFACE_H_
