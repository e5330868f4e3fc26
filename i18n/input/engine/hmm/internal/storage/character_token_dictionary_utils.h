// What the two token dictionaries without a word list share (the direct
// dictionary, whose valid characters are code-point ranges, and the simple
// mapping dictionary, a table from characters to tokens): their stored form
// (16-byte metadata and two packed tables, each part padded to 8), the
// private ids drawn for texts of several characters, the code points of a
// text, a depth-first iterator that holds one segment with one token, and
// the breadth-first input edges kept in buckets by end vertex.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_CHARACTER_TOKEN_DICTIONARY_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_CHARACTER_TOKEN_DICTIONARY_UTILS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// Four little-endian int32: category, language, case-sensitive and
// token-string-reversed (non-zero for true).
struct CharacterTokenDictionaryMetaData {
  static constexpr uint64_t kSerializedSize = 16;

  // kSerializedSize, or 0 when the chunk is shorter.
  size_t Load(const MemoryChunk& chunk);
  bool Persist(StoragePersisterInterface* persister) const;
  uint64_t GetSerializedSizeInBytes() const { return kSerializedSize; }

  int32_t category = 0;
  int32_t language = kAnyLanguage;
  int32_t case_sensitive = 1;
  int32_t reversed = 1;
};

namespace character_token_dictionary {

inline constexpr uint64_t kPartAlignment = 8;

// Reads the metadata and the two tables; on failure an INTERNAL status
// "[<class name>] " followed by the message of the part that failed, with
// the outputs untouched. Answers the offset after the second table.
template <typename First, typename Second>
absl::StatusOr<size_t> LoadMetaDataAndTables(
    const MemoryChunk& chunk, absl::string_view class_name,
    absl::string_view tables_error, CharacterTokenDictionaryMetaData* metadata,
    std::unique_ptr<First>* first, std::unique_ptr<Second>* second) {
  uint64_t position = 0;
  CharacterTokenDictionaryMetaData loaded_metadata;
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kPartAlignment, &position, &loaded_metadata) == 0) {
    return absl::InternalError(absl::StrCat(
        "[", class_name, "] Failed to load the meta data table."));
  }
  auto loaded_first = std::make_unique<First>();
  auto loaded_second = std::make_unique<Second>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kPartAlignment, &position, loaded_first.get()) == 0 ||
      engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kPartAlignment, &position, loaded_second.get()) == 0) {
    return absl::InternalError(
        absl::StrCat("[", class_name, "] ", tables_error));
  }
  *metadata = loaded_metadata;
  *first = std::move(loaded_first);
  *second = std::move(loaded_second);
  return position;
}

template <typename First, typename Second>
bool PersistMetaDataAndTables(const CharacterTokenDictionaryMetaData& metadata,
                              const First& first, const Second& second,
                              StoragePersisterInterface* persister) {
  return persister != nullptr && metadata.Persist(persister) &&
         engine::storage_utils::PersistModelAligned(first, kPartAlignment,
                                            persister) &&
         engine::storage_utils::PersistModelAligned(second, kPartAlignment, persister);
}

template <typename First, typename Second>
uint64_t SerializedSizeOfMetaDataAndTables(const First& first,
                                           const Second& second) {
  return CharacterTokenDictionaryMetaData::kSerializedSize +
         buffer_utils::PaddedSize(first.GetSerializedSizeInBytes(),
                                  kPartAlignment) +
         buffer_utils::PaddedSize(second.GetSerializedSizeInBytes(),
                                  kPartAlignment);
}

// The first private code point; payloads run from here to 0x1FFFFF.
inline constexpr uint32_t kFirstPrivateCodePoint = 0xF0000;
inline constexpr uint32_t kPrivateCodePointCount = 0x110000;

// A fresh private code point from the counter: each call, from any thread,
// takes the next value (modulo 0x110000).
uint32_t DrawPrivateCodePoint(std::atomic<uint32_t>* counter);

// The code points of a UTF-8 text; bytes that are no character decode to
// U+FFFD.
std::vector<uint32_t> CodePointsOf(absl::string_view text);

// The text with its ASCII letters lower-cased when `lower`.
std::string MaybeAsciiLower(absl::string_view text, bool lower);

// A depth-first iterator whose query is one segment with one match: pushes
// are the dictionary's own; the rest is shared. The match's language is
// the pushed one for a target, else the dictionary's.
class SingleSegmentTokenIterator : public TokenDictionaryIterator {
 public:
  bool PushSeparator() override { return false; }
  bool Pop() override;
  int GetNumQuerySegments() const override { return has_segment_ ? 1 : 0; }
  bool GetTokenValue(TokenValue* value) const override;
  float GetScore() const override { return 0; }
  bool Done() const override { return !has_segment_ || done_; }
  void Next() override { done_ = true; }
  void Reset() override;
  void Destroy() override { delete this; }

 protected:
  explicit SingleSegmentTokenIterator(
      const TokenDictionaryInterface* dictionary)
      : dictionary_(dictionary) {}
  ~SingleSegmentTokenIterator() override = default;

  bool has_segment() const { return has_segment_; }
  // Makes the token the segment's one match.
  void Hold(uint64_t token_id, std::string encoded_string, bool target,
            int32_t target_language);

 private:
  bool has_segment_ = false;
  bool target_ = false;
  bool done_ = true;
  uint64_t token_id_ = 0;
  std::string encoded_string_;
  int32_t target_language_ = kAnyLanguage;
  const TokenDictionaryInterface* const dictionary_;
};

// Breadth-first input edges in buckets by end vertex, each bucket in the
// order of adding.
class BFSInputBuckets {
 public:
  // Past this end vertex inputs are refused: status ids cannot name them.
  explicit BFSInputBuckets(int32_t max_end_vertex)
      : max_end_vertex_(max_end_vertex) {}

  // False, storing nothing, for an end vertex out of range.
  bool Add(const TokenDictBFSIteratorInput& input);
  // Drops the buckets from the vertex on.
  void ResetFrom(int vertex);

  size_t size() const { return buckets_.size(); }
  // Null when the vertex or the index names no stored input.
  const TokenDictBFSIteratorInput* Find(int64_t vertex, int64_t index) const;
  // 0 for a vertex without a bucket.
  size_t BucketSize(int64_t vertex) const;

 private:
  const int32_t max_end_vertex_;
  std::vector<std::vector<TokenDictBFSIteratorInput>> buckets_;
};

}  // namespace character_token_dictionary
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_CHARACTER_TOKEN_DICTIONARY_UTILS_H_
