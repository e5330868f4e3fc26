// The known words of one language, kept as 40-bit hashes of their mapped
// (lower-cased) forms with 24-bit counts: 8 bytes per word and no text, so
// unrelated words that share the low 40 bits of their hash are one word.
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_HASHED_VOCABULARY_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_HASHED_VOCABULARY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"

namespace nlp {
class CompoundVocabulary;
class WordMapper;
}  // namespace nlp

class HashedVocabulary {
 public:
  // Bits 0-39: the low bits of the word's hash; bits 40-63: its count.
  using PackedHashAndValue = uint64_t;

  static constexpr uint64_t kHashSeed = 0x2b992ddfa23249d6ULL;
  static constexpr int kHashBits = 40;
  static constexpr uint64_t kHashMask = (uint64_t{1} << kHashBits) - 1;

  // Ascending by hash; equal hashes by descending count, so that a look-up
  // answers the larger count of a collision.
  static bool PackedHashAndValueSortVocabulary(PackedHashAndValue a,
                                               PackedHashAndValue b);
  // The entry a vocabulary stores for `mapped_word` seen `count` times
  // (count taken modulo 2^24).
  static PackedHashAndValue Pack(absl::string_view mapped_word,
                                 uint32_t count);

  // `word_mapper` may be null (words are then hashed as they are); it must
  // outlive the vocabulary.
  HashedVocabulary(i18n::languages::Language language,
                   const nlp::CompoundVocabulary& vocabulary,
                   const nlp::WordMapper* word_mapper);

  // Whether the word is known; `count` (when not null) gets its count, or 0
  // for an unknown word. With no entries at all `count` is left alone.
  bool HasWord(absl::string_view text, uint32_t* count = nullptr) const;

  size_t size() const { return entries_.size(); }
  uint64_t GetTotalCount() const { return total_count_; }
  int32_t GetMinimalWordLength() const { return minimal_word_length_; }
  int32_t GetMaximalWordLength() const { return maximal_word_length_; }
  // Every entry as a plain number on a line of its own, ascending by the
  // whole value.
  std::string Print() const;

 private:
  i18n::languages::Language language_;
  const nlp::WordMapper* word_mapper_;
  std::vector<PackedHashAndValue> entries_;
  int32_t maximal_word_length_;
  int32_t minimal_word_length_;
  uint64_t total_count_ = 0;
};

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_HASHED_VOCABULARY_H_
