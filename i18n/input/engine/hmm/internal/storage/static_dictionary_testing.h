// Small read-only dictionaries for tests, fuzz seeds and benchmarks, put
// together the way the dictionary builders do: marisa tries from the trie
// builder, the key-value tables, the compact indexes, node flags and sparse
// vectors, handed to the dictionaries' full constructors.
//
// Rows follow key node ids; a key's rows keep the order its entries are
// given in. In the single-trie form every value also gets its identity entry
// (value, value) with a zero payload, after the key's given entries, unless
// one is given; the compact form stores no row for a key whose only entry is
// such an identity entry.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_TESTING_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace static_dictionary_testing {

struct TestEntry {
  std::string key;
  std::string value;
  uint8_t key_value_payload = 0;
};

struct TestDictionaryOptions {
  bool compact = false;
  bool fingerprints = false;
  // Only values: no keys, no key-value table.
  bool build_value_only = false;
  int32_t token_category = 0;
  bool values_are_full_words = true;
  // By value; zero-filled to the longest.
  std::map<std::string, std::string> value_payloads;
};

// Null when an entry list cannot be built (a basic-form key with more than
// 511 rows, no entries).
std::unique_ptr<SingleTrieStaticDictionary> MakeSingleTrieStaticDictionary(
    const std::vector<TestEntry>& entries,
    const TestDictionaryOptions& options = TestDictionaryOptions());
std::unique_ptr<StaticDictionary> MakeStaticDictionary(
    const std::vector<TestEntry>& entries,
    const TestDictionaryOptions& options = TestDictionaryOptions());

// Ends an iterator through its Destroy().
struct IteratorDestroyer {
  template <typename Iterator>
  void operator()(Iterator* iterator) const {
    if (iterator != nullptr) iterator->Destroy();
  }
};
using DictionaryIteratorPtr =
    std::unique_ptr<DictionaryInterface::Iterator, IteratorDestroyer>;
using DictionaryBFSIteratorPtr =
    std::unique_ptr<DictionaryInterface::BFSIterator, IteratorDestroyer>;

// The entries from the iterator's position on, one line each:
// "key=value@offset#payload", the offset that of the entry id ("v" for a
// value entry id, "-" without an id) and the payload the key-value byte in
// decimal ("-" without one).
std::vector<std::string> DescribeEntries(
    DictionaryInterface::Iterator* iterator);
// The entries of a key query or a value query; empty when the dictionary
// gives no iterator or the push fails.
std::vector<std::string> KeyEntries(const DictionaryInterface& dictionary,
                                    DictionaryInterface::LookupType lookup_type,
                                    absl::string_view query);
std::vector<std::string> ValueEntries(
    const DictionaryInterface& dictionary,
    DictionaryInterface::LookupType lookup_type, absl::string_view query);
// The current entry of a breadth-first iterator, as above.
std::string DescribeBFSEntry(const DictionaryInterface::BFSIterator& iterator);

}  // namespace static_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_TESTING_H_
