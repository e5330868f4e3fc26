// Bit-packed data blocks: a u32 bit count N followed by u32 words holding
// bit p in bit (p mod 32) of word 1 + p / 32. Readers work on the file's
// words in place; BitString builds such a block in memory.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_BITSTRING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_BITSTRING_H_

#include <cstdint>
#include <cstdio>
#include <vector>

// The field of width w (1 to 32) at bit p of the block; 0 when w is 0 or the
// field runs past the block's bit count. Widths come from file headers, so a
// width above 32 also reads as 0 rather than shifting out of range.
inline uint32_t GetField(const uint32_t* block, uint32_t p, uint32_t w) {
  if (w == 0 || w > 32 || static_cast<uint64_t>(p) + w > block[0]) return 0;
  const uint32_t i = p / 32 + 1;
  const uint32_t s = p % 32;
  uint32_t v = block[i] >> s;
  if (s + w > 32) v |= block[i + 1] << (32 - s);
  return w == 32 ? v : v & ((1u << w) - 1);
}

// GetField at *p, then *p grows by w whether or not the field was readable.
inline uint32_t GetFieldIncr(const uint32_t* block, uint32_t* p, uint32_t w) {
  const uint32_t v = GetField(block, *p, w);
  *p += w;
  return v;
}

// A growable bit-packed data block; word 0 is the bit count.
class BitString {
 public:
  BitString() : words_(1, 0) {}

  // Appends the low w bits of value; bits of value at or above w must be 0.
  void append(uint32_t value, uint32_t w);
  // Appends other's bits from start to its end; nothing when start is at or
  // past its bit count.
  void append(const BitString& other, uint32_t start);
  void append(const BitString& other) { append(other, 0); }

  uint32_t GetField(uint32_t p, uint32_t w) const {
    return ::GetField(words_.data(), p, w);
  }
  uint32_t GetFieldIncr(uint32_t* p, uint32_t w) const {
    return ::GetFieldIncr(words_.data(), p, w);
  }
  // Overwrites an existing field; no-op for w = 0 or a field past the end.
  void SetField(uint32_t value, uint32_t p, uint32_t w);

  // "[N] " then each data word as "%08X ", then a line end.
  void DumpBitString(FILE* out) const;

  uint32_t bit_count() const { return words_[0]; }
  // The whole block, bit count first.
  const std::vector<uint32_t>& words() const { return words_; }
  const uint32_t* data() const { return words_.data(); }

 private:
  std::vector<uint32_t> words_;
};

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_BITSTRING_H_
