#include "louds_trie/vector/flat_vector.h"

#include <utility>

#include "louds_trie/io/load.h"

namespace marisa_quillon {
namespace grimoire {
namespace vector {
namespace {

// ceil(count * width / unit_bits) without overflow; one unit for a non-empty
// vector of width 0.
UInt64 FlatUnitsNeeded(UInt64 count, UInt64 width, UInt64 unit_bits) {
  if (width == 0) return (count != 0) ? 1 : 0;
  const UInt64 whole = count / unit_bits;
  const UInt64 rest = count % unit_bits;
  return (whole * width) + (((rest * width) + unit_bits - 1) / unit_bits);
}

}  // namespace

template <int kUnitBits>
FlatVector<kUnitBits>::FlatVector()
    : units_(), value_size_(0), mask_(0), size_(0) {}

template <int kUnitBits>
void FlatVector<kUnitBits>::build(const Vector<UInt32>& values) {
  FlatVector temp;
  temp.build_(values);
  swap(temp);
}

template <int kUnitBits>
void FlatVector<kUnitBits>::map(io::Mapper& mapper) {
  FlatVector temp;
  temp.load_(mapper);
  swap(temp);
}

template <int kUnitBits>
void FlatVector<kUnitBits>::read(io::Reader& reader) {
  FlatVector temp;
  temp.load_(reader);
  swap(temp);
}

template <int kUnitBits>
void FlatVector<kUnitBits>::write(io::Writer& writer) const {
  units_.write(writer);
  writer.write(static_cast<UInt32>(value_size_));
  writer.write(static_cast<UInt32>(mask_));
  writer.write(static_cast<UInt64>(size_));
}

template <int kUnitBits>
UInt32 FlatVector<kUnitBits>::operator[](std::size_t i) const {
  MARISA_QUILLON_THROW_IF(i >= size_, MARISA_BOUND_ERROR);
  const std::size_t pos = i * value_size_;
  const std::size_t unit_id = pos / kUnitBits;
  const std::size_t unit_offset = pos % kUnitBits;
  if ((unit_offset + value_size_) <= kUnitBits) {
    return static_cast<UInt32>(units_[unit_id] >> unit_offset) & mask_;
  }
  return static_cast<UInt32>(
             (units_[unit_id] >> unit_offset) |
             (units_[unit_id + 1] << (kUnitBits - unit_offset))) &
         mask_;
}

template <int kUnitBits>
void FlatVector<kUnitBits>::clear() {
  FlatVector().swap(*this);
}

template <int kUnitBits>
void FlatVector<kUnitBits>::swap(FlatVector& rhs) {
  units_.swap(rhs.units_);
  std::swap(value_size_, rhs.value_size_);
  std::swap(mask_, rhs.mask_);
  std::swap(size_, rhs.size_);
}

template <int kUnitBits>
void FlatVector<kUnitBits>::build_(const Vector<UInt32>& values) {
  UInt32 max_value = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] > max_value) max_value = values[i];
  }
  std::size_t value_size = 0;
  while (max_value != 0) {
    ++value_size;
    max_value >>= 1;
  }

  units_.resize(static_cast<std::size_t>(
      FlatUnitsNeeded(values.size(), value_size, kUnitBits)));
  if (!units_.empty()) units_.back() = 0;

  value_size_ = value_size;
  mask_ = (value_size != 0) ? (MARISA_QUILLON_UINT32_MAX >> (32 - value_size))
                            : 0;
  size_ = values.size();
  for (std::size_t i = 0; i < values.size(); ++i) set(i, values[i]);
}

template <int kUnitBits>
template <typename Source>
void FlatVector<kUnitBits>::load_(Source& source) {
  io::LoadPart(source, &units_);
  {
    UInt32 temp_value_size;
    io::LoadValue(source, &temp_value_size);
    MARISA_QUILLON_THROW_IF(temp_value_size > 32, MARISA_FORMAT_ERROR);
    value_size_ = temp_value_size;
  }
  {
    UInt32 temp_mask;
    io::LoadValue(source, &temp_mask);
    mask_ = temp_mask;
  }
  {
    UInt64 temp_size;
    io::LoadValue(source, &temp_size);
    size_ = static_cast<std::size_t>(temp_size);
  }
  check_parts();
}

template <int kUnitBits>
void FlatVector<kUnitBits>::check_parts() const {
  MARISA_QUILLON_THROW_IF(
      units_.size() < FlatUnitsNeeded(size_, value_size_, kUnitBits),
      MARISA_FORMAT_ERROR);
}

template <int kUnitBits>
void FlatVector<kUnitBits>::set(std::size_t i, UInt32 value) {
  const std::size_t pos = i * value_size_;
  const std::size_t unit_id = pos / kUnitBits;
  const std::size_t unit_offset = pos % kUnitBits;
  const Unit mask = static_cast<Unit>(mask_);
  const Unit bits = static_cast<Unit>(value & mask_);
  units_[unit_id] &= static_cast<Unit>(~(mask << unit_offset));
  units_[unit_id] |= static_cast<Unit>(bits << unit_offset);
  if ((unit_offset + value_size_) > kUnitBits) {
    units_[unit_id + 1] &=
        static_cast<Unit>(~(mask >> (kUnitBits - unit_offset)));
    units_[unit_id + 1] |=
        static_cast<Unit>(bits >> (kUnitBits - unit_offset));
  }
}

template class FlatVector<32>;
template class FlatVector<64>;

}  // namespace vector
}  // namespace grimoire
}  // namespace marisa_quillon
