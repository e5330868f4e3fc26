// Pieces both mutable dictionaries share: the range word at the head of
// every trie value, phrase reads through a range table, the metadata in
// its message and legacy forms, and the framing of their stored parts.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_UTILS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace mutable_dictionary_internal {

constexpr uint64_t kAlignment = 8;
// The range word keeps the length in 9 bits.
constexpr int32_t kMaxRangeLength = 511;
constexpr uint64_t kRangeWordBytes = 4;
constexpr uint64_t kFingerprintBytes = 2;
// Header majors below this carry the six-word metadata block.
constexpr uint32_t kFirstMessageMetaDataVersion = 3;
constexpr uint64_t kLegacyMetaDataBytes = 24;

// How an edit looks a string up in its trie.
enum InsertionType { kInsertWhenMissing = 1, kFindOnly = 2 };

// Ends trie and dictionary iterators and editors through their Destroy().
struct Destroyer {
  template <typename T>
  void operator()(T* object) const {
    if (object != nullptr) object->Destroy();
  }
};
template <typename T>
using DestroyingPtr = std::unique_ptr<T, Destroyer>;

inline uint32_t PackRangeWord(const RangeTable::Range& range) {
  return (static_cast<uint32_t>(range.start) << 9) |
         (static_cast<uint32_t>(range.length) & 0x1FF);
}
inline RangeTable::Range UnpackRangeWord(uint32_t word) {
  RangeTable::Range range;
  range.start = static_cast<int32_t>(word >> 9);
  range.length = static_cast<int32_t>(word & 0x1FF);
  return range;
}

// The uint32 at `offset` of the bytes; false when they end before it.
bool ReadUint32At(const void* bytes, uint64_t length, uint64_t offset,
                  uint32_t* out);
// The range word of a trie value; false for a value shorter than 4 bytes.
bool ReadRange(const MemoryChunk& trie_value, RangeTable::Range* range);
// The fingerprint at byte 4; false for a value shorter than 6 bytes.
bool ReadFingerprint(const MemoryChunk& trie_value, uint16_t* fingerprint);
// Writes the range word at byte 0, then the fingerprint at byte 4 and the
// payload at byte 6 (with a fingerprint slot) or 4, each when given, into
// the buffer without resizing it; false at the first that does not fit.
bool WriteToTrieValue(const RangeTable::Range* range, bool has_fingerprint,
                      const uint16_t* fingerprint, const MemoryChunk* payload,
                      MemoryChunk* trie_value);

// The phrase whose id the range table holds at `slot`.
bool GetPhraseByRangeTablePosition(const RangeTable& range_table,
                                   const PhraseTableInterface& phrase_table,
                                   int64_t slot, uint64_t* phrase_id,
                                   const char** phrase, uint64_t* length);
// The first position of the range whose phrase starts with the node id
// (the two-trie dictionary's phrases) and that phrase's id; false for an
// empty range or at the first element or phrase that cannot be read.
bool LookupNodeIdInPhraseTable(const RangeTable& range_table,
                               const PhraseTableInterface& phrase_table,
                               const RangeTable::Range& range, uint32_t node,
                               int32_t* position, uint64_t* phrase_id);
// In the range of `owner` (a node of `trie`), the phrase that names `node`.
bool GetCorrespondingPhrase(const TrieInterface& trie,
                            const RangeTable& range_table,
                            const PhraseTableInterface& phrase_table,
                            uint32_t owner, uint32_t node,
                            const char** phrase, uint64_t* length);
// The trie value of a node (a copy the caller may keep).
bool GetTrieValue(const TrieInterface& trie, uint32_t node,
                  MemoryChunk* trie_value);
// The range a node's trie value names; false when unreadable.
bool GetRangeOfNode(const TrieInterface& trie, uint32_t node,
                    RangeTable::Range* range);
// `payload` (may be null) resized to the bytes from `offset` on and
// filled; false for a phrase shorter than that.
bool CopyPhraseTail(const char* phrase, uint64_t length, uint64_t offset,
                    MemoryChunk* payload);

// Six uint32 words, 24 bytes; word 0 is not carried over.
struct LegacyMetaData {
  uint32_t words[6] = {};

  // 24, or 0 (logged) when fewer bytes remain.
  uint64_t Load(const MemoryChunk& chunk);
};
void ConvertLegacyMetaData(const LegacyMetaData& legacy,
                           proto::MutableDictionaryMetaData* meta_data);

bool IsLegacyHeader(const DataVersionHeader& header);
// The header LoadFromMemoryChunk reads under: the message form.
DataVersionHeader CurrentVersionHeader();

// Reads the metadata at the position in the header's form; on failure the
// error names the class and the form ("meta data" or "meta_data").
absl::Status ReadMetaData(const MemoryChunk& chunk,
                          const DataVersionHeader& header,
                          absl::string_view class_name, uint64_t* position,
                          proto::MutableDictionaryMetaData* meta_data);
bool PersistMetaData(const proto::MutableDictionaryMetaData& meta_data,
                     const DataVersionHeader& header,
                     StoragePersisterInterface* persister);
uint64_t MetaDataSize(const proto::MutableDictionaryMetaData& meta_data,
                      const DataVersionHeader& header);

absl::Status LoadError(absl::string_view class_name,
                       absl::string_view message);

// Stored parts: a class name and the model, or the model alone, each
// padded to 8; null or false, with the position unchanged, on failure.
std::unique_ptr<TrieInterface> LoadNamedTrie(const MemoryChunk& chunk,
                                             uint64_t* position);
std::unique_ptr<RangeTable> LoadRangeTable(const MemoryChunk& chunk,
                                           uint64_t* position);
// Also null unless every phrase is `phrase_length` bytes: editors size
// their scratch phrases from the metadata, which must agree with the table.
std::unique_ptr<PhraseTableInterface> LoadNamedPhraseTable(
    const MemoryChunk& chunk, uint64_t phrase_length, uint64_t* position);
// A phrase of a fixed header and a payload of the metadata's size (none
// when the size is negative).
uint64_t PhraseLengthWithPayload(uint64_t header_bytes, int32_t payload_bytes);
// Whether the trie's editor stores values of exactly that form, as editors
// size their scratch values from the metadata. Tries without editors pass.
bool StoresTrieValuesOf(const TrieInterface& trie, uint64_t header_bytes,
                        int32_t payload_bytes);
bool PersistNamedTrie(const TrieInterface& trie,
                      StoragePersisterInterface* persister);
bool PersistRangeTable(const RangeTable& table,
                       StoragePersisterInterface* persister);
bool PersistNamedPhraseTable(const PhraseTableInterface& table,
                             StoragePersisterInterface* persister);
uint64_t NamedTrieSize(const TrieInterface& trie);
uint64_t RangeTableSize(const RangeTable& table);
uint64_t NamedPhraseTableSize(const PhraseTableInterface& table);

}  // namespace mutable_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_UTILS_H_
