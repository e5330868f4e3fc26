// What the two token dictionaries without a word list share (the direct
// dictionary, whose valid characters are code-point ranges, and the simple
// mapping dictionary, a table from characters to tokens): their stored form
// and metadata getters, the private ids drawn for texts of several characters, the code points of a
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

// The stored form and the metadata getters of both dictionaries: the
// metadata, then two packed tables, each part padded to 8.
template <typename First, typename Second>
class CharacterTokenDictionary : public TokenDictionaryInterface {
 public:
  using MetaData = CharacterTokenDictionaryMetaData;

  bool Persist(StoragePersisterInterface* persister) const override {
    return loaded_ && persister != nullptr && metadata_.Persist(persister) &&
           engine::storage_utils::PersistModelAligned(*first_, kPartAlignment,
                                                      persister) &&
           engine::storage_utils::PersistModelAligned(*second_, kPartAlignment,
                                                      persister);
  }
  uint64_t GetSerializedSizeInBytes() const override {
    if (!loaded_) return 0;
    return MetaData::kSerializedSize +
           buffer_utils::PaddedSize(first_->GetSerializedSizeInBytes(),
                                    kPartAlignment) +
           buffer_utils::PaddedSize(second_->GetSerializedSizeInBytes(),
                                    kPartAlignment);
  }
  int32_t GetCategory() const override {
    return loaded_ ? metadata_.category : kNoTokenCategory;
  }
  int32_t GetLanguage() const override {
    return loaded_ ? metadata_.language : kAnyLanguage;
  }
  bool IsTokenStringReversed() const override {
    return metadata_.reversed != 0;
  }

  bool loaded() const { return loaded_; }
  const MetaData& metadata() const { return metadata_; }

 protected:
  static constexpr uint64_t kPartAlignment = 8;

  CharacterTokenDictionary() = default;
  // Takes both tables (null for an empty one); loaded.
  CharacterTokenDictionary(const MetaData& metadata, First* first,
                           Second* second)
      : loaded_(true),
        metadata_(metadata),
        first_(first != nullptr ? first : new First()),
        second_(second != nullptr ? second : new Second()) {}

  // Reads the metadata and both tables; on failure an INTERNAL status
  // "[<class name>] " and the failed part's message, with the dictionary
  // unchanged. Answers the offset after the second table; the caller marks
  // the dictionary loaded.
  absl::StatusOr<size_t> LoadParts(const MemoryChunk& chunk,
                                   absl::string_view class_name,
                                   absl::string_view tables_error) {
    uint64_t position = 0;
    MetaData metadata;
    if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
            chunk, kPartAlignment, &position, &metadata) == 0) {
      return absl::InternalError(absl::StrCat(
          "[", class_name, "] Failed to load the meta data table."));
    }
    auto first = std::make_unique<First>();
    auto second = std::make_unique<Second>();
    if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
            chunk, kPartAlignment, &position, first.get()) == 0 ||
        engine::storage_utils::LoadModelFromMemoryChunkAligned(
            chunk, kPartAlignment, &position, second.get()) == 0) {
      return absl::InternalError(
          absl::StrCat("[", class_name, "] ", tables_error));
    }
    metadata_ = metadata;
    first_ = std::move(first);
    second_ = std::move(second);
    return position;
  }

  bool case_insensitive() const { return metadata_.case_sensitive == 0; }

  bool loaded_ = false;
  MetaData metadata_;
  std::unique_ptr<First> first_;
  std::unique_ptr<Second> second_;
};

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
