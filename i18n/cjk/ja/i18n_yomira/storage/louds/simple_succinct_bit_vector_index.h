// A rank/select directory over a bit string held in caller memory. Bit i
// is bit (i mod 8) of byte i / 8; the string is read as little-endian
// 32-bit words and its length must be a multiple of 4 bytes. The
// directory keeps the number of 1 bits before each block of 256 bits, and
// optionally samples that narrow the search of a select.
#ifndef I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_SIMPLE_SUCCINCT_BIT_VECTOR_INDEX_H_
#define I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_SIMPLE_SUCCINCT_BIT_VECTOR_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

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
  bool Get(int32_t pos) const;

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
  template <bool kOnes>
  int32_t Select(int32_t n) const;

  const char* data_ = nullptr;
  int32_t length_ = 0;
  int32_t chunk_size_ = 32;
  std::vector<int32_t> index_;
  int32_t select0_step_ = 1;
  std::vector<const int32_t*> select0_index_;
  int32_t select1_step_ = 1;
  std::vector<const int32_t*> select1_index_;
};

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_SIMPLE_SUCCINCT_BIT_VECTOR_INDEX_H_
