#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/sorted_array_bt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace c2c_021606_production {
namespace {

using uint32 = uint32_t;

uint32_t ReadLittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void C2CAssertionFailure(const char* file, int line, const char* expression) {
  std::fprintf(stderr, "FATAL ERROR: assertion error in %s line %d: %s\n", file,
               line, expression);
  std::fflush(stderr);
  std::abort();
}

SortedArrayBT* SortedArrayBT::CreateSortedArray(const void* data_in,
                                                size_t data_size) {
  const uint8_t* const orig_data = static_cast<const uint8_t*>(data_in);
  const uint8_t* data = orig_data;
  C2C_ASSERT(data_size > (sizeof(uint32) * 7));
  uint32_t header[7];
  for (uint32_t& field : header) {
    field = ReadLittleEndian32(data);
    data += sizeof(uint32);
  }
  const uint32_t a_size = header[5];
  const uint32_t b_size = header[6];
  // Sizes beyond the data fail the same check before the pointer moves
  // past the data.
  if (uint64_t{a_size} + b_size != data_size - kHeaderBytes) {
    C2CAssertionFailure(__FILE__, __LINE__, "(data - orig_data) == data_size");
  }
  const uint8_t* const table_a = data;
  data += a_size;
  const uint8_t* const table_b = data;
  data += b_size;
  C2C_ASSERT(static_cast<size_t>(data - orig_data) == data_size);
  return new SortedArrayBT(header[0], header[1], header[2], header[3],
                           header[4], a_size, b_size, table_a, table_b);
}

SortedArrayBT::SortedArrayBT(uint32_t num_keys, uint32_t ceil_log2_num_keys,
                             uint32_t ka_bits, uint32_t kb_bits,
                             uint32_t v_bits, uint32_t a_size, uint32_t b_size,
                             const uint8_t* table_a, const uint8_t* table_b)
    : num_keys_(num_keys),
      ceil_log2_num_keys_(ceil_log2_num_keys),
      ka_bits_(ka_bits),
      kb_bits_(kb_bits),
      v_bits_(v_bits),
      a_size_(a_size),
      b_size_(b_size),
      table_a_(table_a),
      table_b_(table_b),
      ka_bytes_(ka_bits / 8),
      kb_bytes_(kb_bits / 8),
      v_bytes_(v_bits / 8),
      b_bytes_(uint64_t{kb_bits / 8} + v_bits / 8),
      index_mask_(ceil_log2_num_keys >= 32
                      ? ~uint32_t{0}
                      : (uint32_t{1} << ceil_log2_num_keys) - 1) {
  // The shift below needs 1 <= ceil_log2_num_keys_ < 32.
  C2C_ASSERT(ceil_log2_num_keys_ >= 1);
  C2C_ASSERT(ceil_log2_num_keys_ < 32);
  C2C_ASSERT((1u << (ceil_log2_num_keys_ - 1)) < num_keys_);
  C2C_ASSERT(num_keys_ <= (1u << (ceil_log2_num_keys_)));
  C2C_ASSERT(ka_bits_ < 32);
  const uint64_t range_index_a = uint64_t{1} << ka_bits_;
  C2C_ASSERT(((range_index_a + 1) * ceil_log2_num_keys_ + 7) / 8 + 4 ==
             a_size);
  C2C_ASSERT((num_keys_ * b_bytes_) == b_size);
  uint32_t index_to_table_b = 0;
  for (uint64_t i = 0; i < range_index_a; ++i) {
    index_to_table_b = TableAEntry(static_cast<uint32_t>(i));
    C2C_ASSERT(index_to_table_b <= num_keys_);
  }
  index_to_table_b = TableAEntry(static_cast<uint32_t>(range_index_a));
  C2C_ASSERT(index_to_table_b == num_keys_);
  BuildIndex();
}

uint32_t SortedArrayBT::Prefix(const uint8_t* key) const {
  uint32_t prefix = 0;
  for (int i = ka_bytes_ - 1; i >= 0; --i) prefix = prefix << 8 | key[i];
  return prefix;
}

uint64_t SortedArrayBT::KeyHash(const uint8_t* key) const {
  uint64_t packed = 0;
  for (int i = 0; i < ka_bytes_ + kb_bytes_; ++i) {
    packed |= uint64_t{key[i]} << (8 * i);
  }
  return packed * 0x9E3779B97F4A7C15ULL;
}

void SortedArrayBT::BuildIndex() {
  if (ka_bits_ > 16 || ka_bits_ % 8 != 0 || kb_bits_ % 8 != 0 ||
      ka_bytes_ + kb_bytes_ > 8 || kb_bytes_ == 0) {
    return;
  }
  const uint32_t buckets = uint32_t{1} << ka_bits_;
  std::vector<uint32_t> starts(buckets + 1);
  for (uint32_t i = 0; i <= buckets; ++i) starts[i] = TableAEntry(i);
  // Only where every bucket is in strictly increasing order does a search
  // find exactly the keys the hash finds.
  for (uint32_t prefix = 0; prefix < buckets; ++prefix) {
    if (starts[prefix] > starts[prefix + 1]) return;
    for (uint32_t r = starts[prefix] + 1; r < starts[prefix + 1]; ++r) {
      if (std::memcmp(table_b_ + (r - 1) * b_bytes_, table_b_ + r * b_bytes_,
                      kb_bytes_) >= 0) {
        return;
      }
    }
  }
  // At most two thirds full.
  int slot_bits = 1;
  while ((uint64_t{1} << slot_bits) * 2 < uint64_t{num_keys_} * 3) ++slot_bits;
  std::vector<uint32_t> slots(size_t{1} << slot_bits, kEmptySlot);
  const uint64_t mask = slots.size() - 1;
  const int shift = 64 - slot_bits;
  uint8_t key[8];
  for (uint32_t prefix = 0; prefix < buckets; ++prefix) {
    for (int i = 0; i < ka_bytes_; ++i) key[i] = (prefix >> (8 * i)) & 0xFF;
    for (uint32_t r = starts[prefix]; r < starts[prefix + 1]; ++r) {
      std::memcpy(key + ka_bytes_, table_b_ + r * b_bytes_, kb_bytes_);
      uint64_t slot = KeyHash(key) >> shift;
      while (slots[slot] != kEmptySlot) slot = (slot + 1) & mask;
      slots[slot] = r;
    }
  }
  bucket_starts_ = std::move(starts);
  slots_ = std::move(slots);
  slot_shift_ = shift;
}

uint32_t SortedArrayBT::TableAEntry(uint32_t index) const {
  // Entries are packed least significant bit first into little-endian
  // words, which is the same as least significant bit first into bytes.
  const uint64_t bit = uint64_t{index} * ceil_log2_num_keys_;
  const uint64_t first_byte = bit / 8;
  uint64_t bits = 0;
  for (int i = 0; i < 5 && first_byte + i < a_size_; ++i) {
    bits |= uint64_t{table_a_[first_byte + i]} << (8 * i);
  }
  return static_cast<uint32_t>(bits >> (bit % 8)) & index_mask_;
}

bool SortedArrayBT::GetValueByteAligned(const uint8_t* key,
                                        uint8_t* value) const {
  if (slots_.empty()) return SearchBucket(key, value);
  const uint32_t prefix = Prefix(key);
  const uint32_t lo = bucket_starts_[prefix];
  const uint32_t hi = bucket_starts_[prefix + 1];
  if (lo == hi) return false;
  const uint8_t* const suffix = key + ka_bytes_;
  const size_t mask = slots_.size() - 1;
  for (size_t slot = KeyHash(key) >> slot_shift_;; slot = (slot + 1) & mask) {
    const uint32_t r = slots_[slot];
    if (r == kEmptySlot) return false;
    // The record's prefix is the bucket it lies in.
    if (r < lo || r >= hi) continue;
    const uint8_t* record = table_b_ + r * b_bytes_;
    int i = 0;
    while (i < kb_bytes_ && suffix[i] == record[i]) ++i;
    if (i == kb_bytes_) {
      std::memcpy(value, record + kb_bytes_, v_bytes_);
      return true;
    }
  }
}

bool SortedArrayBT::SearchBucket(const uint8_t* key, uint8_t* value) const {
  const uint32_t prefix = Prefix(key);
  uint32_t lo = TableAEntry(prefix);
  uint32_t hi = TableAEntry(prefix + 1);
  const uint8_t* const suffix = key + ka_bytes_;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint8_t* record = table_b_ + mid * b_bytes_;
    const int order = std::memcmp(suffix, record, kb_bytes_);
    if (order == 0) {
      std::memcpy(value, record + kb_bytes_, v_bytes_);
      return true;
    }
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

}  // namespace c2c_021606_production
