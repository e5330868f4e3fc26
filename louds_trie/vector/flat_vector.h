// Values of up to 32 bits packed end to end in W-bit units (the trie uses
// 64): value i takes bits i * width to i * width + width - 1, low bits
// first, crossing into the next unit where it must.
#ifndef LOUDS_TRIE_VECTOR_FLAT_VECTOR_H_
#define LOUDS_TRIE_VECTOR_FLAT_VECTOR_H_

#include <type_traits>

#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/vector/vector.h"

namespace marisa_quillon {
namespace grimoire {
namespace vector {

template <int kUnitBits>
class FlatVector {
  static_assert(kUnitBits == 32 || kUnitBits == 64, "32- or 64-bit units");

 public:
  typedef typename std::conditional<kUnitBits == 64, UInt64, UInt32>::type Unit;

  FlatVector();
  FlatVector(const FlatVector&) = delete;
  FlatVector& operator=(const FlatVector&) = delete;

  // The width is the bit length of the largest value.
  void build(const Vector<UInt32>& values);

  // map and read check that the width is at most 32 and that the units hold
  // every value.
  void map(io::Mapper& mapper);
  void read(io::Reader& reader);
  void write(io::Writer& writer) const;

  UInt32 operator[](std::size_t i) const;

  std::size_t value_size() const { return value_size_; }
  UInt32 mask() const { return mask_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  std::size_t total_size() const { return units_.total_size(); }
  std::size_t io_size() const {
    return units_.io_size() + (sizeof(UInt32) * 2) + sizeof(UInt64);
  }

  void clear();
  void swap(FlatVector& rhs);

 private:
  void build_(const Vector<UInt32>& values);
  template <typename Source>
  void load_(Source& source);
  void check_parts() const;
  void set(std::size_t i, UInt32 value);

  Vector<Unit> units_;
  std::size_t value_size_;
  UInt32 mask_;
  std::size_t size_;
};

extern template class FlatVector<32>;
extern template class FlatVector<64>;

}  // namespace vector
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_VECTOR_FLAT_VECTOR_H_
