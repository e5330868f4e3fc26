#include "nlp/corvin/mt/rift.h"

#include <set>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_join.h"

namespace corvin_mt {

void Rift::Reset(const std::vector<int32_t>& rift,
                 const std::vector<int32_t>& wall) {
  CHECK(rift.size() == wall.size());
  CHECK(2 <= rift.size());
  rift_ = rift.data() + 1;
  wall_ = wall.data() + 1;
  std::set<int32_t> zones;
  for (size_t i = 1; i < rift.size(); ++i) {
    if (rift[i] > 0 && rift[i] != rift[i - 1]) {
      CHECK(zones.insert(rift[i]).second)
          << "with the exception of zone 0, zones must be uninterrupted";
    }
  }
  size_.clear();
  for (int32_t zone : rift) {
    if (zone < 0) continue;
    if (size_.size() < static_cast<size_t>(zone) + 1) size_.resize(zone + 1);
    if (zone > 0) ++size_[zone];
  }
  stride_.assign(rift.size(), 0);
  int32_t count = 0;
  for (size_t i = rift.size() - 1; i-- > 1;) {
    if (rift[i] == 0 || rift[i] != rift[i + 1]) count = 0;
    stride_[i] = count++;
  }
  remaining_.clear();
  remaining_.reserve(size_.size());
  leap_ = -1;
  VLOG(1) << "### rift:   " << absl::StrJoin(rift, " ");
  VLOG(1) << "### wall:   " << absl::StrJoin(wall, " ");
  VLOG(1) << "### size:   " << absl::StrJoin(size_, " ");
  VLOG(1) << "### stride: " << absl::StrJoin(stride_, " ");
}

void Rift::Set(const std::vector<bool>* coverage, int32_t first_open,
               int32_t last) {
  coverage_ = coverage;
  first_open_ = first_open;
  last_ = last;
  remaining_ = size_;
  for (size_t i = 0; i < coverage->size(); ++i) {
    const int32_t zone = rift_[i];
    if (zone > 0 && (*coverage)[i]) --remaining_[zone];
  }
}

bool Rift::IsValidJump(int from, int to) const {
  if (to == from) return true;
  const int32_t zone = rift_[from - 1];
  if (rift_[to] < zone || rift_[to] > zone + 1) return false;
  return to - from <= wall_[from] + 1;
}

}  // namespace corvin_mt
