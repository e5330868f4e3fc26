#include "translating/native_app/dictionary/bitstring.h"

#include "absl/log/check.h"

void BitString::append(uint32_t value, uint32_t w) {
  if (w == 0) return;
  CHECK_LE(w, 32u) << "bit field wider than a word";
  const uint32_t n = words_[0];
  const uint32_t s = n % 32;
  words_[0] = n + w;
  const size_t index = 1 + n / 32;
  if (words_.size() <= index) words_.push_back(0);
  words_[index] |= value << s;
  if (s + w > 32) words_.push_back(value >> (32 - s));
}

void BitString::append(const BitString& other, uint32_t start) {
  // Read the source's end first: other may be this string.
  const uint32_t end = other.bit_count();
  if (start >= end) return;
  while (end - start >= 32) {
    append(other.GetField(start, 32), 32);
    start += 32;
  }
  const uint32_t rest = end - start;
  if (rest > 0) append(other.GetField(start, rest), rest);
}

void BitString::SetField(uint32_t value, uint32_t p, uint32_t w) {
  if (w == 0 || w > 32 || static_cast<uint64_t>(p) + w > words_[0]) return;
  const uint32_t s = p % 32;
  const size_t i = 1 + p / 32;
  if (s + w <= 32) {
    const uint32_t low_mask = w == 32 ? ~0u : (1u << w) - 1;
    const uint32_t mask = low_mask << s;
    words_[i] = (words_[i] & ~mask) | ((value << s) & mask);
    return;
  }
  // Spans two words: the high part of the first, the low part of the second.
  const uint32_t low_bits_in_second = s + w - 32;
  const uint32_t first_keep = (1u << s) - 1;
  words_[i] = (words_[i] & first_keep) | (value << s);
  const uint32_t second_mask = (1u << low_bits_in_second) - 1;
  words_[i + 1] =
      (words_[i + 1] & ~second_mask) | ((value >> (32 - s)) & second_mask);
}

void BitString::DumpBitString(FILE* out) const {
  std::fprintf(out, "[%d] ", static_cast<int>(words_[0]));
  for (size_t i = 1; i < words_.size(); ++i) std::fprintf(out, "%08X ", words_[i]);
  std::fprintf(out, "\n");
}
