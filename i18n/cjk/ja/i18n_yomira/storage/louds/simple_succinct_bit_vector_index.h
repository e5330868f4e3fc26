// A rank/select directory over a bit string held in caller memory. Bit i
// is bit (i mod 8) of byte i / 8; the string is read as little-endian
// words and its length must be a multiple of 4 bytes. The directory keeps
// the number of 1 bits before each block of 256 bits and before each
// 64-bit word inside it, so that a rank reads one directory entry and one
// word; and, for every 256th 0 and 1 bit, the block that holds it, so that
// a select scans a few blocks rather than searching them all. The select
// samples callers ask for are still built and listed, but narrow nothing
// the hints have not.
#ifndef I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_SIMPLE_SUCCINCT_BIT_VECTOR_INDEX_H_
#define I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_SIMPLE_SUCCINCT_BIT_VECTOR_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "absl/base/internal/endian.h"
#include "absl/numeric/bits.h"

namespace i18n_yomira {
namespace storage {
namespace louds {

class SimpleSuccinctBitVectorIndex {
 public:
  SimpleSuccinctBitVectorIndex() = default;
  SimpleSuccinctBitVectorIndex(const SimpleSuccinctBitVectorIndex&) = delete;
  SimpleSuccinctBitVectorIndex& operator=(
      const SimpleSuccinctBitVectorIndex&) = delete;

  // Points the directory at `length` bytes of `data` and builds it. Fails
  // (logging why, and leaving the directory reset) when `length` is
  // negative, not a multiple of 4 or too long for 32-bit positions.
  bool Init(const char* data, int32_t length, size_t select0_samples,
            size_t select1_samples);
  void Reset();

  // 1 bits in positions 0 ... n - 1 (n clamped to 0 ... length * 8).
  int32_t Rank1(int32_t n) const;
  // Position of the n-th 0 (1) bit, n counted from 1; -1 when there is no
  // such bit.
  int32_t Select0(int32_t n) const;
  int32_t Select1(int32_t n) const;
  // Bit `pos`; false outside the string.
  bool Get(int32_t pos) const {
    if (pos < 0 || pos >= bit_count()) return false;
    return (static_cast<uint8_t>(data_[pos / 8]) >> (pos % 8)) & 1;
  }

  // The number of consecutive 1 bits from `pos` on (0 outside the string).
  int32_t OnesFrom(int32_t pos) const {
    if (pos < 0 || pos >= bit_count()) return 0;
    // Most runs end inside the word they start in.
    const uint64_t ends = ~(Word64(pos / 64) >> (pos % 64));
    const int32_t run = ends == 0 ? 64 : absl::countr_zero(ends);
    return run < 64 - pos % 64 ? run : OnesFromAcrossWords(pos);
  }

  int32_t length() const { return length_; }
  int32_t bit_count() const { return length_ * 8; }
  int32_t ones() const { return index_.empty() ? 0 : index_.back(); }
  int32_t zeros() const { return bit_count() - ones(); }
  const std::vector<int32_t>& index() const { return index_; }
  const std::vector<const int32_t*>& select0_index() const {
    return select0_index_;
  }
  const std::vector<const int32_t*>& select1_index() const {
    return select1_index_;
  }
  int32_t select0_step() const { return select0_step_; }
  int32_t select1_step() const { return select1_step_; }

 private:
  uint32_t Word(int32_t word) const;
  // 64-bit word `word`, its missing high half 0 at the end of the string
  // and 0 beyond it.
  uint64_t Word64(int32_t word) const {
    const size_t offset = static_cast<size_t>(word) * 8;
    if (offset + 8 <= static_cast<size_t>(length_)) {
      uint64_t value;
      std::memcpy(&value, data_ + offset, sizeof(value));
      return absl::little_endian::ToHost64(value);
    }
    return offset + 4 <= static_cast<size_t>(length_) ? Word(2 * word) : 0;
  }
  int32_t OnesFromAcrossWords(int32_t pos) const;
  // The 1 bits before block b, and before each 64-bit word inside it:
  // byte k of `in_block` for word k (byte 0 is 0).
  struct BlockRanks {
    int32_t before;
    uint32_t in_block;
  };
  template <bool kOnes>
  int32_t Select(int32_t n) const;
  template <bool kOnes>
  void BuildSelectHints(std::vector<int32_t>* hints) const;

  const char* data_ = nullptr;
  int32_t length_ = 0;
  int32_t chunk_size_ = 32;
  std::vector<int32_t> index_;
  int32_t select0_step_ = 1;
  std::vector<const int32_t*> select0_index_;
  int32_t select1_step_ = 1;
  std::vector<const int32_t*> select1_index_;
  // Per block, one entry more than there are blocks, as for index_ (whose
  // counts it repeats beside the word counts, for one memory access).
  std::vector<BlockRanks> ranks_;
  // Entry k: the block holding 0 (1) bit k * 256 + 1; then the last block.
  // Empty for strings of at most a few blocks.
  std::vector<int32_t> select0_hints_;
  std::vector<int32_t> select1_hints_;
};

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_SIMPLE_SUCCINCT_BIT_VECTOR_INDEX_H_
