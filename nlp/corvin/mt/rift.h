// The decoder's view of a chart's reordering constraints: zone numbers and
// jump allowances per source position, with the positions of each zone a
// hypothesis has still to cover.
#ifndef NLP_CORVIN_MT_RIFT_H_
#define NLP_CORVIN_MT_RIFT_H_

#include <cstdint>
#include <vector>

namespace corvin_mt {

class Rift {
 public:
  // Takes the chart's vectors (index 0 the begin sentinel, then one entry
  // per token, then the end sentinel), which must outlive this use of them.
  // Zones above 0 must each be one unbroken run (fatal otherwise).
  void Reset(const std::vector<int32_t>& rift,
             const std::vector<int32_t>& wall);
  // Counts the covered positions per zone.
  void Set(const std::vector<bool>* coverage, int32_t first_open,
           int32_t last);
  // Whether the next phrase may start at `to` after the previous one ended
  // at `from` (exclusive): a move to the same position always may; others
  // stay in the zone of the previous phrase's last token or enter the next
  // zone, and a forward move passes at most the wall of `from` plus one.
  bool IsValidJump(int from, int to) const;

  // Position -1 is the begin sentinel.
  int32_t Zone(int position) const { return rift_[position]; }
  int32_t Wall(int position) const { return wall_[position]; }
  const std::vector<int32_t>& size() const { return size_; }
  const std::vector<int32_t>& stride() const { return stride_; }
  const std::vector<int32_t>& remaining() const { return remaining_; }
  int32_t first_open() const { return first_open_; }
  int32_t last() const { return last_; }
  int32_t leap() const { return leap_; }
  void set_leap(int32_t leap) { leap_ = leap; }

 private:
  const std::vector<bool>* coverage_ = nullptr;
  const int32_t* rift_ = nullptr;
  const int32_t* wall_ = nullptr;
  std::vector<int32_t> size_;
  std::vector<int32_t> stride_;
  std::vector<int32_t> remaining_;
  int32_t first_open_ = 0;
  int32_t leap_ = -1;
  int32_t last_ = 0;
};

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_RIFT_H_
