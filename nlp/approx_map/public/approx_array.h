// Packed arrays of fixed-width unsigned elements: the cells of Bloomier
// filters and the bits of unary Bloom filters. Loaded arrays point into the
// caller's image when the reader allows it.
//
// Stored form (little-endian; each block followed by filler):
//   type word int32 (1, 2 or 3)                                  block of 4
//   addresses_ u64, width_ i32, cells_ u64, cell_width_ i32,
//   log_cell_width_ i32                                          block of 28
//   alignment bytes (padding factor 1, in-place readers only): up to the
//     next 8-aligned address
//   data: cells_ little-endian u64 words, then padding_ i32, mask_ u64,
//     ones_ u64                                        block of 8·cells_ + 20
#ifndef NLP_APPROX_MAP_PUBLIC_APPROX_ARRAY_H_
#define NLP_APPROX_MAP_PUBLIC_APPROX_ARRAY_H_

#include <cstdint>
#include <memory>

#include "absl/base/internal/endian.h"

namespace nlp {
namespace approx_map {
class InputReader;
}  // namespace approx_map

template <typename T>
class VarWidthArray {
 public:
  VarWidthArray() = default;
  VarWidthArray(const VarWidthArray&) = delete;
  VarWidthArray& operator=(const VarWidthArray&) = delete;
  virtual ~VarWidthArray();

  // Reads the header, the data (in place or copied) and the trailer. Only
  // geometries whose elements lie inside the data are accepted: cell_width_
  // 64, log_cell_width_ 6, width_ 1-64 and cells_·64 >= addresses_·width_.
  virtual bool Load(approx_map::InputReader* reader, int padding_factor);

  // Element i, for i < addresses_: the width_ bits from bit i·width_ on
  // (bits past the data count as 0), ANDed with mask_.
  T Get(uint64_t i) const {
    const uint64_t q = i * static_cast<uint64_t>(width_);
    const uint64_t w = q >> 6;
    const unsigned offset = static_cast<unsigned>(q & 63);
    T v = Word(w) >> offset;
    if (offset != 0 && w + 1 < cells_) v |= Word(w + 1) << (64 - offset);
    return v & mask_;
  }
  // Bit i of the data, for i < cells_·64.
  bool GetBit(uint64_t i) const {
    return (reinterpret_cast<const uint8_t*>(data_)[i >> 3] >> (i & 7)) & 1;
  }

  // Gives the array owned storage of cells_ + 1 words (the extra one zero),
  // the first cells_ zeroed when zero is true.
  bool InitData(bool zero);
  // Unlocks the data's memory and frees it if owned.
  void ReleaseData();

  uint64_t addresses() const { return addresses_; }
  int32_t width() const { return width_; }
  uint64_t cells() const { return cells_; }
  int32_t cell_width() const { return cell_width_; }
  int32_t log_cell_width() const { return log_cell_width_; }
  const T* data() const { return data_; }
  bool in_place() const { return in_place_; }
  int32_t padding() const { return padding_; }
  uint64_t mask() const { return mask_; }
  uint64_t ones() const { return ones_; }

 protected:
  T Word(uint64_t w) const {
    return static_cast<T>(absl::little_endian::Load64(
        reinterpret_cast<const char*>(data_) + 8 * w));
  }

  uint64_t addresses_ = 0;
  int32_t width_ = 0;
  uint64_t cells_ = 0;
  int32_t cell_width_ = 0;
  int64_t cell_mask_ = 0;
  int32_t log_cell_width_ = 0;
  // In place: the caller's image, possibly not 8-aligned (read through
  // Word). Owned: owned_data_.
  T* data_ = nullptr;
  bool in_place_ = false;
  int32_t padding_ = 0;
  uint64_t mask_ = 0;
  uint64_t ones_ = 0;

 private:
  std::unique_ptr<T[]> owned_data_;
};

extern template class VarWidthArray<unsigned long long>;

class ApproxArray : public VarWidthArray<unsigned long long> {
 public:
  static constexpr int kApproxVarWidthArrayCode = 1;
  static constexpr int kFastApproxVarWidthArrayCode = 2;
  static constexpr int kApproxBitArrayCode = 3;

  virtual int GetType() = 0;

  // Reads the type word and the array of that kind; null on failure.
  static std::unique_ptr<ApproxArray> LoadApproxArray(
      approx_map::InputReader* reader, int padding_factor);
  // A new empty array of the kind; fatal for an unknown type.
  static std::unique_ptr<ApproxArray> GetApproxArray(int type);
};

class ApproxVarWidthArray : public ApproxArray {
 public:
  int GetType() override { return kApproxVarWidthArrayCode; }
};

// Elements of at most 56 bits, read with one unaligned 8-byte load.
class FastApproxVarWidthArray : public ApproxArray {
 public:
  bool Load(approx_map::InputReader* reader, int padding_factor) override;
  int GetType() override { return kFastApproxVarWidthArrayCode; }

  // The same answer as Get(i), for i < addresses_. The load reads at most
  // 7 bytes past the data, which the trailer (in place) or the extra word
  // (owned) covers.
  unsigned long long ReadFast(uint64_t i) const {
    if (!exact_fast_read_) return Get(i);
    const uint64_t q = i * static_cast<uint64_t>(width_);
    return (absl::little_endian::Load64(bytes_ + (q >> 3)) >> (q & 7)) &
           mask_;
  }

 private:
  const uint8_t* bytes_ = nullptr;
  // The one-load read equals Get when mask_ keeps no bit at or above width_.
  bool exact_fast_read_ = false;
};

class ApproxBitArray : public ApproxArray {
 public:
  int GetType() override { return kApproxBitArrayCode; }

  // n zero bits in owned storage (building side).
  bool Init(uint64_t n);
  // Share of set bits among the first addresses_ bits (building side).
  float Rho();
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_APPROX_ARRAY_H_
