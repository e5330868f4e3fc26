// Empty mutable dictionaries for tests, fuzz seeds and benchmarks, put
// together from empty parts the way the dictionary builders do (a
// double-array key trie, a variable-value-length trie wherever values are
// longer than 4 bytes, initialised range tables, fixed phrase tables), and
// legacy images written from message-form ones.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_TESTING_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/payload_encoder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace mutable_dictionary_testing {

struct EmptyDictionaryOptions {
  int32_t key_value_payload_bytes = 4;  // metadata field 1
  int32_t value_payload_bytes = 2;      // field 2 (two-trie only)
  bool key_fingerprints = false;        // field 3
  bool value_fingerprints = true;       // field 4
  int32_t token_category = 0;           // field 6
  // Variable-value-length tries also for 4-byte values; they refuse values
  // of another length, where double-array tries keep the first 4 bytes.
  bool variable_length_tries = false;
};

// A loaded empty trie: a double-array trie for 4-byte values (unless
// `variable_length`), else a variable-value-length trie over one; null when
// building fails.
std::unique_ptr<TrieInterface> MakeEmptyTrie(int32_t value_length,
                                             bool variable_length = false);

std::unique_ptr<MutableDictionary> MakeEmptyMutableDictionary(
    const EmptyDictionaryOptions& options = EmptyDictionaryOptions());
std::unique_ptr<SingleTrieMutableDictionary>
MakeEmptySingleTrieMutableDictionary(
    const EmptyDictionaryOptions& options = EmptyDictionaryOptions());

// A little-endian uint32 as a 4-byte payload, and the first word of one.
MemoryChunk CountPayload(uint32_t count);
uint32_t CountOfPayload(const MemoryChunk& payload);
// `size` bytes, each the low byte of `seed` plus its index.
MemoryChunk BytesPayload(size_t size, uint8_t seed);

// Reads the count as the first uint32 of a payload (4 bytes or more).
class CountPayloadEncoder : public PayloadEncoderInterface {
 public:
  bool WriteToPayload(int count, bool flag, bool second_flag, bool third_flag,
                      uint16_t fingerprint, int state,
                      MemoryChunk* payload) const override;
  bool FromPayload(const MemoryChunk& payload, int* count, bool* flag,
                   bool* second_flag, bool* third_flag, uint16_t* fingerprint,
                   int* state) const override;
};

DataVersionHeader VersionHeader(uint32_t major_version);

// The image the dictionary writes (message form); empty on failure.
std::string PersistedImage(const MutableDictionaryInterface& dictionary);
// A message-form image with its metadata replaced by the six-word legacy
// block (word 0 zero, words 1-5 from fields 1-5); empty when the image's
// metadata cannot be read.
std::string ToLegacyImage(const std::string& image);
// A message-form image with its metadata changed by `change` (may be
// empty) and written in the header's form; empty when the image's metadata
// cannot be read.
std::string WithMetaData(
    const std::string& image, const DataVersionHeader& header,
    const std::function<void(proto::MutableDictionaryMetaData*)>& change);

// What a dictionary answers for an entry id: "key=value#count" with the
// count the first word of the key-value payload, a part it cannot read as
// "?".
std::string DescribeEntryId(const DictionaryInterface& dictionary,
                            uint64_t entry_id);

// Every entry a dictionary's prefix key iterator yields from the empty
// query, as "key=value" in iteration order.
std::vector<std::string> AllEntries(const DictionaryInterface& dictionary);

}  // namespace mutable_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_TESTING_H_
