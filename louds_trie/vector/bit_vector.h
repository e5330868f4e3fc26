// A bit vector with constant-time rank and sampled select. Units hold the
// bits (bit i is bit i mod W of unit i / W); one RankIndex per 512-bit block
// plus a final entry holding the total; select samples are the positions of
// every 512th 0 or 1 bit followed by the size.
//
// The trie uses 64-bit units; the 32-bit variant keeps the same index.
#ifndef LOUDS_TRIE_VECTOR_BIT_VECTOR_H_
#define LOUDS_TRIE_VECTOR_BIT_VECTOR_H_

#include <type_traits>

#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/vector/rank_index.h"
#include "louds_trie/vector/vector.h"

namespace marisa_quillon {
namespace grimoire {
namespace vector {

template <int kUnitBits>
class BitVector {
  static_assert(kUnitBits == 32 || kUnitBits == 64, "32- or 64-bit units");

 public:
  typedef typename std::conditional<kUnitBits == 64, UInt64, UInt32>::type Unit;

  BitVector();
  BitVector(const BitVector&) = delete;
  BitVector& operator=(const BitVector&) = delete;

  // Computes the rank index and the wanted select samples.
  void build(bool enables_select0, bool enables_select1);

  // map and read check that the stored parts fit together (units cover the
  // bits, index and sample counts match them) and throw MARISA_FORMAT_ERROR
  // when they do not.
  void map(io::Mapper& mapper);
  void read(io::Reader& reader);
  void write(io::Writer& writer) const;

  void push_back(bool bit);

  bool operator[](std::size_t i) const;

  // The 1 bits before position i (0 <= i <= size()).
  std::size_t rank1(std::size_t i) const;
  // The position of the i-th 0 (1) bit, counting from 0.
  std::size_t select0(std::size_t i) const;
  std::size_t select1(std::size_t i) const;

  std::size_t num_1s() const { return num_1s_; }
  std::size_t num_0s() const { return size_ - num_1s_; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  bool has_rank_index() const { return !ranks_.empty(); }
  bool has_select0() const { return !select0s_.empty(); }
  bool has_select1() const { return !select1s_.empty(); }

  std::size_t total_size() const;
  std::size_t io_size() const;

  void clear();
  void swap(BitVector& rhs);

 private:
  void build_index(const BitVector& bv, bool enables_select0,
                   bool enables_select1);
  template <typename Source>
  void load_(Source& source);
  void check_parts() const;

  // The 64 bits from position 64 * word_id.
  UInt64 word(std::size_t word_id) const;
  std::size_t num_words() const;

  Vector<Unit> units_;
  std::size_t size_;
  std::size_t num_1s_;
  Vector<RankIndex> ranks_;
  Vector<UInt32> select0s_;
  Vector<UInt32> select1s_;
};

extern template class BitVector<32>;
extern template class BitVector<64>;

}  // namespace vector
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_VECTOR_BIT_VECTOR_H_
