// Bit counting inside one unit: the population count and the position of
// the i-th 1 bit.
#ifndef LOUDS_TRIE_VECTOR_POP_COUNT_H_
#define LOUDS_TRIE_VECTOR_POP_COUNT_H_

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace vector {

namespace internal_select_table {

struct SelectTable {
  UInt8 entries[8][256];
  constexpr const UInt8* operator[](std::size_t k) const { return entries[k]; }
};

constexpr SelectTable MakeSelectTable() {
  SelectTable table{};
  for (int v = 0; v < 256; ++v) {
    int k = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if ((v >> bit) & 1) table.entries[k++][v] = static_cast<UInt8>(bit);
    }
    for (; k < 8; ++k) table.entries[k][v] = 7;
  }
  return table;
}

}  // namespace internal_select_table

struct PrecomputedTable {
  // [k][v]: the position (0-7) of the (k+1)-th lowest 1 bit of the byte v,
  // 7 when v has fewer than k + 1 one bits.
  static constexpr internal_select_table::SelectTable select_table_ =
      internal_select_table::MakeSelectTable();
};

// The number of 1 bits of each byte of x, in that byte.
inline UInt64 ByteCounts(UInt64 x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
}

inline std::size_t PopCount(UInt64 x) {
  return static_cast<std::size_t>((ByteCounts(x) * 0x0101010101010101ULL) >> 56);
}

inline std::size_t PopCount(UInt32 x) { return PopCount(static_cast<UInt64>(x)); }

// The position (0-63) of the i-th 1 bit of `unit`, counting from 0, or 64
// when the unit has no more than i 1 bits.
inline std::size_t SelectInUnit(std::size_t i, UInt64 unit) {
  // Byte k of `counts` holds the 1 bits of bytes 0..k.
  const UInt64 counts = ByteCounts(unit) * 0x0101010101010101ULL;
  if (i >= (counts >> 56)) return 64;
  std::size_t byte_id;
  if (i < ((counts >> 24) & 0xFF)) {
    if (i < ((counts >> 8) & 0xFF)) {
      byte_id = (i < (counts & 0xFF)) ? 0 : 1;
    } else {
      byte_id = (i < ((counts >> 16) & 0xFF)) ? 2 : 3;
    }
  } else if (i < ((counts >> 40) & 0xFF)) {
    byte_id = (i < ((counts >> 32) & 0xFF)) ? 4 : 5;
  } else {
    byte_id = (i < ((counts >> 48) & 0xFF)) ? 6 : 7;
  }
  const std::size_t ones_before =
      (byte_id == 0) ? 0 : ((counts >> ((byte_id - 1) * 8)) & 0xFF);
  return (8 * byte_id) +
         PrecomputedTable::select_table_[i - ones_before]
                                        [(unit >> (8 * byte_id)) & 0xFF];
}

}  // namespace vector
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_VECTOR_POP_COUNT_H_
