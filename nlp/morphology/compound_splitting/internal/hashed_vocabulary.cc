#include "nlp/morphology/compound_splitting/internal/hashed_vocabulary.h"

#include <algorithm>

#include "absl/strings/str_cat.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/word_mapper.h"
#include "util/hash/hash.h"

namespace {

uint64_t LowHash(absl::string_view mapped_word) {
  return VANTRx_Hash64StringWithSeed(mapped_word.data(), mapped_word.size(),
                                     HashedVocabulary::kHashSeed) &
         HashedVocabulary::kHashMask;
}

}  // namespace

bool HashedVocabulary::PackedHashAndValueSortVocabulary(PackedHashAndValue a,
                                                        PackedHashAndValue b) {
  const uint64_t hash_a = a & kHashMask;
  const uint64_t hash_b = b & kHashMask;
  if (hash_a != hash_b) return hash_a < hash_b;
  return (a >> kHashBits) > (b >> kHashBits);
}

HashedVocabulary::PackedHashAndValue HashedVocabulary::Pack(
    absl::string_view mapped_word, uint32_t count) {
  return LowHash(mapped_word) |
         (static_cast<uint64_t>(count & 0xFFFFFFu) << kHashBits);
}

HashedVocabulary::HashedVocabulary(i18n::languages::Language language,
                                   const nlp::CompoundVocabulary& vocabulary,
                                   const nlp::WordMapper* word_mapper)
    : language_(language),
      word_mapper_(word_mapper),
      maximal_word_length_(vocabulary.maximal_word_length()),
      minimal_word_length_(vocabulary.minimal_word_length()) {
  entries_.reserve(vocabulary.hashed_words_size());
  entries_.assign(vocabulary.hashed_words().begin(),
                  vocabulary.hashed_words().end());
  std::sort(entries_.begin(), entries_.end(),
            &HashedVocabulary::PackedHashAndValueSortVocabulary);
}

bool HashedVocabulary::HasWord(absl::string_view text, uint32_t* count) const {
  if (entries_.empty()) return false;
  const uint64_t hash =
      word_mapper_ != nullptr ? LowHash(word_mapper_->MapWord(language_, text))
                              : LowHash(text);
  const auto it = std::lower_bound(
      entries_.begin(), entries_.end(), hash,
      [](PackedHashAndValue entry, uint64_t h) {
        return (entry & kHashMask) < h;
      });
  const bool found = it != entries_.end() && (*it & kHashMask) == hash;
  if (count != nullptr) {
    *count = found ? static_cast<uint32_t>(*it >> kHashBits) : 0;
  }
  return found;
}

std::string HashedVocabulary::Print() const {
  std::vector<PackedHashAndValue> sorted = entries_;
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (const PackedHashAndValue entry : sorted) {
    absl::StrAppend(&out, entry, "\n");
  }
  return out;
}
