#include "louds_trie/vector/bit_vector.h"

#include <algorithm>

#include "louds_trie/io/load.h"
#include "louds_trie/vector/pop_count.h"

namespace marisa_quillon {
namespace grimoire {
namespace vector {
namespace {

std::size_t NumRankIndexes(std::size_t num_bits) {
  return (num_bits / 512) + (((num_bits % 512) != 0) ? 1 : 0) + 1;
}

// Samples at every 512th bit of the kind, then the size.
std::size_t NumSelectSamples(std::size_t num_bits_of_kind) {
  return ((num_bits_of_kind + 511) / 512) + 1;
}

}  // namespace

template <int kUnitBits>
BitVector<kUnitBits>::BitVector()
    : units_(), size_(0), num_1s_(0), ranks_(), select0s_(), select1s_() {}

template <int kUnitBits>
void BitVector<kUnitBits>::build(bool enables_select0, bool enables_select1) {
  BitVector temp;
  temp.build_index(*this, enables_select0, enables_select1);
  units_.shrink();
  temp.units_.swap(units_);
  swap(temp);
}

template <int kUnitBits>
void BitVector<kUnitBits>::map(io::Mapper& mapper) {
  BitVector temp;
  temp.load_(mapper);
  swap(temp);
}

template <int kUnitBits>
void BitVector<kUnitBits>::read(io::Reader& reader) {
  BitVector temp;
  temp.load_(reader);
  swap(temp);
}

template <int kUnitBits>
void BitVector<kUnitBits>::write(io::Writer& writer) const {
  units_.write(writer);
  writer.write(static_cast<UInt32>(size_));
  writer.write(static_cast<UInt32>(num_1s_));
  ranks_.write(writer);
  select0s_.write(writer);
  select1s_.write(writer);
}

template <int kUnitBits>
void BitVector<kUnitBits>::push_back(bool bit) {
  MARISA_QUILLON_THROW_IF(size_ == MARISA_QUILLON_UINT32_MAX,
                          MARISA_SIZE_ERROR);
  if (size_ == (kUnitBits * units_.size())) {
    units_.resize(units_.size() + 1, 0);
  }
  if (bit) {
    units_[size_ / kUnitBits] |= static_cast<Unit>(1) << (size_ % kUnitBits);
    ++num_1s_;
  }
  ++size_;
}

template <int kUnitBits>
bool BitVector<kUnitBits>::operator[](std::size_t i) const {
  MARISA_QUILLON_THROW_IF(i >= size_, MARISA_BOUND_ERROR);
  return (units_[i / kUnitBits] &
          (static_cast<Unit>(1) << (i % kUnitBits))) != 0;
}

template <int kUnitBits>
std::size_t BitVector<kUnitBits>::rank1(std::size_t i) const {
  MARISA_QUILLON_THROW_IF(i > size_, MARISA_BOUND_ERROR);
  MARISA_QUILLON_THROW_IF((i / 512) >= ranks_.size(), MARISA_STATE_ERROR);
  const RankIndex& rank = ranks_[i / 512];
  std::size_t offset = rank.abs() + rank.rel((i / 64) % 8);
  if (kUnitBits == 32 && (i & 32) != 0) {
    offset += PopCount(units_[(i / kUnitBits) - 1]);
  }
  if ((i % kUnitBits) != 0) {
    offset += PopCount(static_cast<Unit>(
        units_[i / kUnitBits] &
        ((static_cast<Unit>(1) << (i % kUnitBits)) - 1)));
  }
  return offset;
}

template <int kUnitBits>
std::size_t BitVector<kUnitBits>::select0(std::size_t i) const {
  MARISA_QUILLON_THROW_IF(i >= num_0s(), MARISA_BOUND_ERROR);
  const std::size_t select_id = i / 512;
  MARISA_QUILLON_THROW_IF((select_id + 1) >= select0s_.size(),
                          MARISA_STATE_ERROR);
  if ((i % 512) == 0) return select0s_[select_id];

  // The block holding the bit lies between two samples; the stored index is
  // trusted only as far as the blocks it has.
  std::size_t begin = select0s_[select_id] / 512;
  std::size_t end = (select0s_[select_id + 1] + 511) / 512;
  MARISA_QUILLON_THROW_IF((end >= ranks_.size()) || (begin >= end),
                          MARISA_FORMAT_ERROR);
  if (begin + 10 >= end) {
    while ((begin + 1 < end) &&
           (i >= ((begin + 1) * 512) - ranks_[begin + 1].abs())) {
      ++begin;
    }
  } else {
    while (begin + 1 < end) {
      const std::size_t middle = (begin + end) / 2;
      if (i < (middle * 512) - ranks_[middle].abs()) {
        end = middle;
      } else {
        begin = middle;
      }
    }
  }
  const std::size_t rank_id = begin;
  i -= (rank_id * 512) - ranks_[rank_id].abs();

  const RankIndex& rank = ranks_[rank_id];
  std::size_t word_id = rank_id * 8;
  if (i < (256U - rank.rel4())) {
    if (i < (128U - rank.rel2())) {
      if (i >= (64U - rank.rel1())) {
        word_id += 1;
        i -= 64 - rank.rel1();
      }
    } else if (i < (192U - rank.rel3())) {
      word_id += 2;
      i -= 128 - rank.rel2();
    } else {
      word_id += 3;
      i -= 192 - rank.rel3();
    }
  } else if (i < (384U - rank.rel6())) {
    if (i < (320U - rank.rel5())) {
      word_id += 4;
      i -= 256 - rank.rel4();
    } else {
      word_id += 5;
      i -= 320 - rank.rel5();
    }
  } else if (i < (448U - rank.rel7())) {
    word_id += 6;
    i -= 384 - rank.rel6();
  } else {
    word_id += 7;
    i -= 448 - rank.rel7();
  }
  MARISA_QUILLON_THROW_IF(word_id >= num_words(), MARISA_FORMAT_ERROR);
  const std::size_t bit = SelectInUnit(i, ~word(word_id));
  MARISA_QUILLON_THROW_IF(bit >= 64, MARISA_FORMAT_ERROR);
  return (word_id * 64) + bit;
}

template <int kUnitBits>
std::size_t BitVector<kUnitBits>::select1(std::size_t i) const {
  MARISA_QUILLON_THROW_IF(i >= num_1s_, MARISA_BOUND_ERROR);
  const std::size_t select_id = i / 512;
  MARISA_QUILLON_THROW_IF((select_id + 1) >= select1s_.size(),
                          MARISA_STATE_ERROR);
  if ((i % 512) == 0) return select1s_[select_id];

  std::size_t begin = select1s_[select_id] / 512;
  std::size_t end = (select1s_[select_id + 1] + 511) / 512;
  MARISA_QUILLON_THROW_IF((end >= ranks_.size()) || (begin >= end),
                          MARISA_FORMAT_ERROR);
  if (begin + 10 >= end) {
    while ((begin + 1 < end) && (i >= ranks_[begin + 1].abs())) ++begin;
  } else {
    while (begin + 1 < end) {
      const std::size_t middle = (begin + end) / 2;
      if (i < ranks_[middle].abs()) {
        end = middle;
      } else {
        begin = middle;
      }
    }
  }
  const std::size_t rank_id = begin;
  i -= ranks_[rank_id].abs();

  const RankIndex& rank = ranks_[rank_id];
  std::size_t word_id = rank_id * 8;
  if (i < rank.rel4()) {
    if (i < rank.rel2()) {
      if (i >= rank.rel1()) {
        word_id += 1;
        i -= rank.rel1();
      }
    } else if (i < rank.rel3()) {
      word_id += 2;
      i -= rank.rel2();
    } else {
      word_id += 3;
      i -= rank.rel3();
    }
  } else if (i < rank.rel6()) {
    if (i < rank.rel5()) {
      word_id += 4;
      i -= rank.rel4();
    } else {
      word_id += 5;
      i -= rank.rel5();
    }
  } else if (i < rank.rel7()) {
    word_id += 6;
    i -= rank.rel6();
  } else {
    word_id += 7;
    i -= rank.rel7();
  }
  MARISA_QUILLON_THROW_IF(word_id >= num_words(), MARISA_FORMAT_ERROR);
  const std::size_t bit = SelectInUnit(i, word(word_id));
  MARISA_QUILLON_THROW_IF(bit >= 64, MARISA_FORMAT_ERROR);
  return (word_id * 64) + bit;
}

template <int kUnitBits>
std::size_t BitVector<kUnitBits>::total_size() const {
  return units_.total_size() + ranks_.total_size() + select0s_.total_size() +
         select1s_.total_size();
}

template <int kUnitBits>
std::size_t BitVector<kUnitBits>::io_size() const {
  return units_.io_size() + (sizeof(UInt32) * 2) + ranks_.io_size() +
         select0s_.io_size() + select1s_.io_size();
}

template <int kUnitBits>
void BitVector<kUnitBits>::clear() {
  BitVector().swap(*this);
}

template <int kUnitBits>
void BitVector<kUnitBits>::swap(BitVector& rhs) {
  units_.swap(rhs.units_);
  std::swap(size_, rhs.size_);
  std::swap(num_1s_, rhs.num_1s_);
  ranks_.swap(rhs.ranks_);
  select0s_.swap(rhs.select0s_);
  select1s_.swap(rhs.select1s_);
}

template <int kUnitBits>
void BitVector<kUnitBits>::build_index(const BitVector& bv,
                                       bool enables_select0,
                                       bool enables_select1) {
  const std::size_t num_bits = bv.size_;
  ranks_.resize(NumRankIndexes(num_bits));

  std::size_t num_0s = 0;
  std::size_t num_1s = 0;
  const std::size_t num_units = bv.units_.size();
  for (std::size_t unit_id = 0; unit_id < num_units; ++unit_id) {
    const std::size_t bit_id = unit_id * kUnitBits;
    if ((bit_id % 64) == 0) {
      RankIndex& rank = ranks_[bit_id / 512];
      const std::size_t k = (bit_id / 64) % 8;
      if (k == 0) {
        rank.set_abs(num_1s);
      } else {
        rank.set_rel(k, num_1s - rank.abs());
      }
    }

    const Unit unit = bv.units_[unit_id];
    const std::size_t unit_num_1s = PopCount(unit);
    if (enables_select0) {
      const std::size_t bits_remaining = num_bits - bit_id;
      const std::size_t unit_num_0s =
          std::min<std::size_t>(bits_remaining, kUnitBits) - unit_num_1s;
      // The next sample is the 0 bit whose 0-count is a multiple of 512.
      const std::size_t zero_bit_id = (512 - (num_0s % 512)) % 512;
      if (zero_bit_id < unit_num_0s) {
        select0s_.push_back(static_cast<UInt32>(
            bit_id + SelectInUnit(zero_bit_id,
                                  static_cast<UInt64>(static_cast<Unit>(~unit)))));
      }
      num_0s += unit_num_0s;
    }
    if (enables_select1) {
      const std::size_t one_bit_id = (512 - (num_1s % 512)) % 512;
      if (one_bit_id < unit_num_1s) {
        select1s_.push_back(static_cast<UInt32>(
            bit_id + SelectInUnit(one_bit_id, static_cast<UInt64>(unit))));
      }
    }
    num_1s += unit_num_1s;
  }

  if ((num_bits % 512) != 0) {
    RankIndex& rank = ranks_[(num_bits - 1) / 512];
    for (std::size_t k = (((num_bits - 1) / 64) % 8) + 1; k < 8; ++k) {
      rank.set_rel(k, num_1s - rank.abs());
    }
  }
  ranks_.back().set_abs(num_1s);
  if (enables_select0) {
    select0s_.push_back(static_cast<UInt32>(num_bits));
    select0s_.shrink();
  }
  if (enables_select1) {
    select1s_.push_back(static_cast<UInt32>(num_bits));
    select1s_.shrink();
  }
  size_ = num_bits;
  num_1s_ = num_1s;
}

template <int kUnitBits>
template <typename Source>
void BitVector<kUnitBits>::load_(Source& source) {
  io::LoadPart(source, &units_);
  {
    UInt32 temp_size;
    io::LoadValue(source, &temp_size);
    size_ = temp_size;
  }
  {
    UInt32 temp_num_1s;
    io::LoadValue(source, &temp_num_1s);
    MARISA_QUILLON_THROW_IF(temp_num_1s > size_, MARISA_FORMAT_ERROR);
    num_1s_ = temp_num_1s;
  }
  io::LoadPart(source, &ranks_);
  io::LoadPart(source, &select0s_);
  io::LoadPart(source, &select1s_);
  check_parts();
}

// Only sizes are compared: mapping stays proportional to the number of
// vectors, not to their contents.
template <int kUnitBits>
void BitVector<kUnitBits>::check_parts() const {
  MARISA_QUILLON_THROW_IF(
      units_.size() < ((size_ + kUnitBits - 1) / kUnitBits),
      MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(
      !ranks_.empty() && (ranks_.size() != NumRankIndexes(size_)),
      MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(
      ranks_.empty() && (!select0s_.empty() || !select1s_.empty()),
      MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(
      !select0s_.empty() &&
          (select0s_.size() != NumSelectSamples(size_ - num_1s_)),
      MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(
      !select1s_.empty() && (select1s_.size() != NumSelectSamples(num_1s_)),
      MARISA_FORMAT_ERROR);
}

template <int kUnitBits>
UInt64 BitVector<kUnitBits>::word(std::size_t word_id) const {
  if (kUnitBits == 64) return units_[word_id];
  const std::size_t low = word_id * 2;
  UInt64 value = units_[low];
  if (low + 1 < units_.size()) {
    value |= static_cast<UInt64>(units_[low + 1]) << 32;
  }
  return value;
}

template <int kUnitBits>
std::size_t BitVector<kUnitBits>::num_words() const {
  return ((units_.size() * kUnitBits) + 63) / 64;
}

template class BitVector<32>;
template class BitVector<64>;

}  // namespace vector
}  // namespace grimoire
}  // namespace marisa_quillon
