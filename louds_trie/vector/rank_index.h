// One entry of a bit vector's rank index: the 1 bits before a 512-bit block
// and, packed in two words, the 1 bits in its first 64, 128, ..., 448 bits.
#ifndef LOUDS_TRIE_VECTOR_RANK_INDEX_H_
#define LOUDS_TRIE_VECTOR_RANK_INDEX_H_

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace vector {

class RankIndex {
 public:
  RankIndex() : abs_(0), rel_lo_(0), rel_hi_(0) {}

  void set_abs(std::size_t value) { abs_ = static_cast<UInt32>(value); }
  void set_rel1(std::size_t value) {
    rel_lo_ = (rel_lo_ & ~0x7FU) | (static_cast<UInt32>(value) & 0x7FU);
  }
  void set_rel2(std::size_t value) {
    rel_lo_ = (rel_lo_ & ~(0xFFU << 7)) | ((static_cast<UInt32>(value) & 0xFFU) << 7);
  }
  void set_rel3(std::size_t value) {
    rel_lo_ = (rel_lo_ & ~(0xFFU << 15)) | ((static_cast<UInt32>(value) & 0xFFU) << 15);
  }
  void set_rel4(std::size_t value) {
    rel_lo_ = (rel_lo_ & ~(0x1FFU << 23)) | ((static_cast<UInt32>(value) & 0x1FFU) << 23);
  }
  void set_rel5(std::size_t value) {
    rel_hi_ = (rel_hi_ & ~0x1FFU) | (static_cast<UInt32>(value) & 0x1FFU);
  }
  void set_rel6(std::size_t value) {
    rel_hi_ = (rel_hi_ & ~(0x1FFU << 9)) | ((static_cast<UInt32>(value) & 0x1FFU) << 9);
  }
  void set_rel7(std::size_t value) {
    rel_hi_ = (rel_hi_ & ~(0x1FFU << 18)) | ((static_cast<UInt32>(value) & 0x1FFU) << 18);
  }
  // rel(k) for k from 1 to 7.
  void set_rel(std::size_t k, std::size_t value) {
    switch (k) {
      case 1: set_rel1(value); break;
      case 2: set_rel2(value); break;
      case 3: set_rel3(value); break;
      case 4: set_rel4(value); break;
      case 5: set_rel5(value); break;
      case 6: set_rel6(value); break;
      case 7: set_rel7(value); break;
      default: break;
    }
  }

  std::size_t abs() const { return abs_; }
  std::size_t rel1() const { return rel_lo_ & 0x7FU; }
  std::size_t rel2() const { return (rel_lo_ >> 7) & 0xFFU; }
  std::size_t rel3() const { return (rel_lo_ >> 15) & 0xFFU; }
  std::size_t rel4() const { return rel_lo_ >> 23; }
  std::size_t rel5() const { return rel_hi_ & 0x1FFU; }
  std::size_t rel6() const { return (rel_hi_ >> 9) & 0x1FFU; }
  std::size_t rel7() const { return (rel_hi_ >> 18) & 0x1FFU; }
  // rel(k) for k from 0 (always 0) to 7.
  std::size_t rel(std::size_t k) const {
    switch (k) {
      case 1: return rel1();
      case 2: return rel2();
      case 3: return rel3();
      case 4: return rel4();
      case 5: return rel5();
      case 6: return rel6();
      case 7: return rel7();
      default: return 0;
    }
  }

 private:
  UInt32 abs_;
  UInt32 rel_lo_;
  UInt32 rel_hi_;
};

static_assert(sizeof(RankIndex) == 12, "stored as three 32-bit words");

}  // namespace vector
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_VECTOR_RANK_INDEX_H_
