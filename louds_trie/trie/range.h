// A run of sorted keys that share their first key_pos bytes, and the same
// with the run's summed weight.
#ifndef LOUDS_TRIE_TRIE_RANGE_H_
#define LOUDS_TRIE_TRIE_RANGE_H_

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

class Range {
 public:
  Range() : begin_(0), end_(0), key_pos_(0) {}
  Range(std::size_t begin, std::size_t end, std::size_t key_pos)
      : begin_(static_cast<UInt32>(begin)),
        end_(static_cast<UInt32>(end)),
        key_pos_(static_cast<UInt32>(key_pos)) {}

  void set_begin(std::size_t begin) { begin_ = static_cast<UInt32>(begin); }
  void set_end(std::size_t end) { end_ = static_cast<UInt32>(end); }
  void set_key_pos(std::size_t key_pos) { key_pos_ = static_cast<UInt32>(key_pos); }

  std::size_t begin() const { return begin_; }
  std::size_t end() const { return end_; }
  std::size_t key_pos() const { return key_pos_; }

 private:
  UInt32 begin_;
  UInt32 end_;
  UInt32 key_pos_;
};

class WeightedRange {
 public:
  WeightedRange() : range_(), weight_(0.0F) {}
  WeightedRange(const Range& range, float weight)
      : range_(range), weight_(weight) {}

  void set_begin(std::size_t begin) { range_.set_begin(begin); }
  void set_key_pos(std::size_t key_pos) { range_.set_key_pos(key_pos); }

  const Range& range() const { return range_; }
  std::size_t begin() const { return range_.begin(); }
  std::size_t end() const { return range_.end(); }
  std::size_t key_pos() const { return range_.key_pos(); }
  float weight() const { return weight_; }

 private:
  Range range_;
  float weight_;
};

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_RANGE_H_
