// A fixed-size set of bits stored in words, with forward and backward
// searches for set or clear bits.
//
//   util::bitmap::internal::BasicBitmap<uint32_t> pages(512, false);
//   pages.SetRange(0, 4, true);
//   size_t free_page = 0;
//   if (pages.FindNextUnsetBitBeforeLimit(&free_page, pages.size())) ...
#ifndef UTIL_BITMAP_BITMAP_H_
#define UTIL_BITMAP_BITMAP_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "absl/log/check.h"
#include "absl/numeric/bits.h"

namespace util {
namespace bitmap {
namespace internal {

template <typename Word>
class BasicBitmap {
  static_assert(std::is_unsigned_v<Word>, "bits are stored in unsigned words");

 public:
  using size_type = size_t;
  static constexpr size_type kWordBits = sizeof(Word) * 8;

  BasicBitmap() : BasicBitmap(0) {}
  // `size` bits, all set when `fill` is true. At least one word is kept.
  explicit BasicBitmap(size_type size, bool fill = false)
      : size_(size), words_(WordsFor(size), fill ? kAllOnes : Word{0}) {
    ClearTail();
  }

  size_type size() const { return size_; }
  // The storage, bit i in word i / kWordBits at position i % kWordBits; bits
  // at and above size() are clear.
  const Word* words() const { return words_.data(); }

  bool Get(size_type index) const {
    DCHECK_LT(index, size_);
    return (words_[index / kWordBits] >> (index % kWordBits)) & 1;
  }

  void Set(size_type index, bool value) {
    DCHECK_LT(index, size_);
    const Word bit = Word{1} << (index % kWordBits);
    Word& word = words_[index / kWordBits];
    word = value ? (word | bit) : (word & ~bit);
  }

  // Sets bits [begin, end) to `value`.
  void SetRange(size_type begin, size_type end, bool value) {
    DCHECK_LE(begin, end);
    DCHECK_LE(end, size_);
    while (begin < end) {
      const size_type offset = begin % kWordBits;
      const size_type n = std::min(end - begin, kWordBits - offset);
      const Word mask = (n == kWordBits ? kAllOnes : ((Word{1} << n) - 1))
                        << offset;
      Word& word = words_[begin / kWordBits];
      word = value ? (word | mask) : (word & ~mask);
      begin += n;
    }
  }

  // Changes the number of bits; new bits take `value`.
  void Resize(size_type size, bool value) {
    const size_type old_size = size_;
    words_.resize(WordsFor(size), Word{0});
    size_ = size;
    if (size > old_size && value) SetRange(old_size, size, true);
    ClearTail();
  }

  // Clears every bit that is clear in `other`, and every bit beyond it.
  void Intersection(const BasicBitmap& other) {
    for (size_type i = 0; i < words_.size(); ++i) {
      words_[i] &= i < other.words_.size() ? other.words_[i] : Word{0};
    }
  }

  // Move `*index` to the first set (clear) bit at or after it and before
  // `limit`; false, leaving `*index` alone, when there is none.
  bool FindNextSetBitBeforeLimit(size_type* index, size_type limit) const {
    return FindNextBitBeforeLimit(false, index, limit);
  }
  bool FindNextUnsetBitBeforeLimit(size_type* index, size_type limit) const {
    return FindNextBitBeforeLimit(true, index, limit);
  }

  // Moves `*index` (below size()) to the highest set bit at or below it.
  bool FindPreviousSetBit(size_type* index) const {
    return FindPreviousBitInVector(false, words(), index, 0);
  }

  // Moves `*index` to the highest bit of `words` at or below it and at or
  // above `limit` that is set (clear with `complement`); false, leaving
  // `*index` alone, when there is none.
  static bool FindPreviousBitInVector(bool complement, const Word* words,
                                      size_type* index, size_type limit) {
    const size_type start = *index;
    if (start < limit) return false;
    const Word flip = complement ? kAllOnes : Word{0};
    size_type w = start / kWordBits;
    // Keep the bits at or below `start` in its word.
    Word word = (words[w] ^ flip) &
                (kAllOnes >> (kWordBits - 1 - start % kWordBits));
    const size_type limit_word = limit / kWordBits;
    while (word == 0) {
      if (w == limit_word) return false;
      --w;
      word = words[w] ^ flip;
    }
    const size_type found =
        w * kWordBits + (kWordBits - 1 - absl::countl_zero(word));
    if (found < limit) return false;
    *index = found;
    return true;
  }

  // One character per bit, bit 0 first: "1" set, "0" clear.
  std::string ToString() const {
    std::string text(size_, '0');
    for (size_type i = 0; i < size_; ++i) {
      if (Get(i)) text[i] = '1';
    }
    return text;
  }

 private:
  static constexpr Word kAllOnes = static_cast<Word>(~Word{0});

  static size_type WordsFor(size_type bits) {
    return std::max<size_type>(1, (bits + kWordBits - 1) / kWordBits);
  }

  bool FindNextBitBeforeLimit(bool complement, size_type* index,
                              size_type limit) const {
    CHECK(limit <= size_);
    const size_type start = *index;
    if (start >= limit) return false;
    const Word flip = complement ? kAllOnes : Word{0};
    size_type w = start / kWordBits;
    // Drop the bits below `start` in its word.
    Word word = (words_[w] ^ flip) & (kAllOnes << (start % kWordBits));
    const size_type last_word = (limit - 1) / kWordBits;
    while (word == 0) {
      if (++w > last_word) return false;
      word = words_[w] ^ flip;
    }
    const size_type found = w * kWordBits + absl::countr_zero(word);
    if (found >= limit) return false;
    *index = found;
    return true;
  }

  // Clears the storage bits at and above size_.
  void ClearTail() {
    const size_type used = size_ % kWordBits;
    const size_type full_words = size_ / kWordBits;
    if (full_words < words_.size()) {
      words_[full_words] &= (Word{1} << used) - 1;
      std::fill(words_.begin() + full_words + 1, words_.end(), Word{0});
    }
  }

  size_type size_;
  std::vector<Word> words_;
};

}  // namespace internal
}  // namespace bitmap
}  // namespace util

#endif  // UTIL_BITMAP_BITMAP_H_
