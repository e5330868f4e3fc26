// What the two token dictionaries without a word list share (the direct
// dictionary, whose valid characters are code-point ranges, and the simple
// mapping dictionary, a table from characters to tokens): their 16-byte
// metadata, the private ids drawn for texts of several characters, the
// code points of a text, and the breadth-first input edges kept in buckets
// by end vertex.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_CHARACTER_TOKEN_DICTIONARY_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_CHARACTER_TOKEN_DICTIONARY_UTILS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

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
