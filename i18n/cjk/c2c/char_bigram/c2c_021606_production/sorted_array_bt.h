// A compact, read-only sorted array of fixed-size keys and values with a
// bucket index, searched in place in embedded bytes. Layout (integers
// little-endian):
//
//   0   uint32 num_keys
//   4   uint32 ceil_log2_num_keys  bits per bucket-index entry
//   8   uint32 ka_bits             bits of the key prefix that picks a bucket
//   12  uint32 kb_bits             bits of the key suffix stored per record
//   16  uint32 v_bits              bits of the value
//   20  uint32 a_size              bytes of table A
//   24  uint32 b_size              bytes of table B
//   28  table A: 2^ka_bits + 1 entries of ceil_log2_num_keys bits, packed
//       least significant bit first, then 4 bytes of padding; entry i is
//       the index of the first record whose prefix is at least i
//   28 + a_size  table B: num_keys records (key suffix, value), sorted by
//       the full key as unsigned bytes
//
// Broken tables are programming errors: construction aborts with
// "FATAL ERROR: assertion error in <file> line <n>: <expression>".
//
// Construction also indexes the records by a hash of their whole key (for
// keys of at most 8 bytes and prefixes of at most 16 bits, the tables this
// program embeds), so that a lookup probes one or two slots rather than
// searching its bucket by halves. The index holds record numbers only and
// gives the answers of the search: a table whose buckets are not sorted
// keeps to the search.
#ifndef I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_SORTED_ARRAY_BT_H_
#define I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_SORTED_ARRAY_BT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace c2c_021606_production {

// Prints the assertion message to stderr and aborts.
[[noreturn]] void C2CAssertionFailure(const char* file, int line,
                                      const char* expression);

#define C2C_ASSERT(expression)                                           \
  do {                                                                   \
    if (!(expression)) {                                                 \
      ::c2c_021606_production::C2CAssertionFailure(__FILE__, __LINE__,   \
                                                   #expression);         \
    }                                                                    \
  } while (0)

class SortedArrayBT {
 public:
  static constexpr size_t kHeaderBytes = 7 * sizeof(uint32_t);

  // A table over `data`, which must outlive it; the caller owns the result.
  static SortedArrayBT* CreateSortedArray(const void* data, size_t data_size);

  SortedArrayBT(uint32_t num_keys, uint32_t ceil_log2_num_keys,
                uint32_t ka_bits, uint32_t kb_bits, uint32_t v_bits,
                uint32_t a_size, uint32_t b_size, const uint8_t* table_a,
                const uint8_t* table_b);
  SortedArrayBT(const SortedArrayBT&) = delete;
  SortedArrayBT& operator=(const SortedArrayBT&) = delete;

  // Looks up a key of ka_bits/8 + kb_bits/8 bytes; on a hit copies
  // v_bits/8 bytes to `value`.
  bool GetValueByteAligned(const uint8_t* key, uint8_t* value) const;

  uint32_t num_keys() const { return num_keys_; }
  int key_bytes() const { return ka_bytes_ + kb_bytes_; }
  int value_bytes() const { return v_bytes_; }

 private:
  static constexpr uint32_t kEmptySlot = ~uint32_t{0};

  uint32_t TableAEntry(uint32_t index) const;
  // The binary search of the bucket.
  bool SearchBucket(const uint8_t* key, uint8_t* value) const;
  // Fills bucket_starts_ and slots_ when the table qualifies.
  void BuildIndex();
  uint64_t KeyHash(const uint8_t* key) const;
  uint32_t Prefix(const uint8_t* key) const;

  const uint32_t num_keys_;
  const uint32_t ceil_log2_num_keys_;
  const uint32_t ka_bits_;
  const uint32_t kb_bits_;
  const uint32_t v_bits_;
  const uint32_t a_size_;
  const uint32_t b_size_;
  const uint8_t* const table_a_;
  const uint8_t* const table_b_;
  const int ka_bytes_;
  const int kb_bytes_;
  const int v_bytes_;
  const uint64_t b_bytes_;  // 64 bits, so that num_keys_ * b_bytes_ cannot wrap
  const uint32_t index_mask_;
  // The index: table A decoded, and a power of two of slots holding record
  // numbers (kEmptySlot where none), probed in order from a key's hash.
  // Empty when the table does not qualify.
  std::vector<uint32_t> bucket_starts_;
  std::vector<uint32_t> slots_;
  int slot_shift_ = 64;  // the hash's top bits pick the slot
};

}  // namespace c2c_021606_production

#endif  // I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_SORTED_ARRAY_BT_H_
