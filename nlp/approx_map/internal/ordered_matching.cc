#include "nlp/approx_map/internal/ordered_matching.h"

#include <algorithm>
#include <map>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/approx_map/public/universal_hash.h"

namespace nlp {
namespace {

constexpr uint32_t kThreeWayWindow = UniversalHash::kThreeWayWindow;
// Degrees are bytes; 255 marks a taken node.
constexpr uint8_t kMaxDegree = 254;
constexpr uint8_t kTakenNode = 255;
constexpr int kResetTries = 10;
// With retries 0 the size never grows, so keys that no hash parameters
// separate (equal keys) would be tried forever: this many attempts end it.
constexpr int kAttemptsAtFixedSize = 10;

uint32_t SizeFor(float ratio, float base) {
  const uint64_t target = static_cast<uint64_t>(base * ratio);
  return static_cast<uint32_t>(
      std::max<uint64_t>(2, UniversalHash::GetNextPrime(target)));
}

}  // namespace

bool OrderedMatching::Init(const std::vector<uint64_t>* keys, int lhs_degree,
                           UniversalHash* hashes, int num_hashes,
                           RandomBase* rnd) {
  CHECK(lhs_degree >= 1 && lhs_degree <= kMaxDegree);
  keys_ = keys;
  lhs_degree_ = static_cast<uint8_t>(lhs_degree);
  hashes_ = hashes;
  num_hashes_ = num_hashes;
  rnd_ = rnd;
  solved_ = false;
  if (num_hashes != lhs_degree && !(num_hashes == 1 && lhs_degree == 3)) {
    LOG(WARNING) << "Number of hash functions must equal lhs_degree "
                 << "unless using a single three-way hash function.";
    return false;
  }
  const size_t num_keys = keys == nullptr ? 0 : keys->size();
  order_.assign(num_keys, {0, 0});
  matched_.assign(num_keys, false);
  return true;
}

bool OrderedMatching::Reset(uint32_t rhs_size) {
  if (keys_ == nullptr || keys_->empty()) {
    LOG(WARNING) << "LHS size is 0";
    return false;
  }
  if (hashes_ == nullptr || num_hashes_ < 1) {
    LOG(WARNING) << "The hash functions are not initialized.";
    return false;
  }
  if (rnd_ == nullptr) {
    LOG(WARNING) << "The random number generator is not initialized.";
    return false;
  }
  rhs_size_ = rhs_size;
  degrees_.assign(rhs_size, 0);
  solved_ = false;
  for (int j = 0; j < num_hashes_; ++j) {
    // The three-way hash's positions reach 65,535 past its range, which
    // must stay below rhs_size; a size without room gets the non-prime 0.
    uint64_t range = rhs_size;
    if (ThreeWay()) {
      range = rhs_size > kThreeWayWindow
                  ? UniversalHash::GetPreviousPrime(rhs_size - kThreeWayWindow)
                  : 0;
    }
    hashes_[j].set_p(range);
    if (!UniversalHash::IsPrime(range)) {
      LOG(WARNING) << "Failed to set hash function range: " << range;
      return false;
    }
    if (!hashes_[j].PickRandomParameters(rnd_)) {
      LOG(WARNING) << "Failed to select parameters for hash function.";
      return false;
    }
  }
  const size_t num_keys = keys_->size();
  matched_.assign(num_keys, false);
  order_.resize(num_keys);
  uint32_t nodes[kMaxDegree];
  for (size_t k = 0; k < num_keys; ++k) {
    HashApproxKeyToRHSNodes((*keys_)[k], nodes);
    for (int l = 0; l < lhs_degree_; ++l) {
      uint8_t& degree = degrees_[nodes[l]];
      if (degree == kMaxDegree) {
        LOG(WARNING) << "One RHS has degree " << int{kMaxDegree};
        return false;
      }
      ++degree;
    }
  }
  if (VLOG_IS_ON(1)) PrintGraphStats();
  return true;
}

bool OrderedMatching::AttemptMatching() {
  if (keys_ == nullptr || rhs_size_ == 0 || degrees_.size() != rhs_size_ ||
      matched_.size() != keys_->size()) {
    return false;
  }
  const size_t num_keys = keys_->size();
  size_t placed = 0;
  std::vector<uint64_t> usage(lhs_degree_, 0);
  int passes = 0;
  uint32_t nodes[kMaxDegree];
  size_t placed_in_pass;
  do {
    placed_in_pass = 0;
    for (size_t k = 0; k < num_keys; ++k) {
      if (matched_[k]) continue;
      HashApproxKeyToRHSNodes((*keys_)[k], nodes);
      for (int l = 0; l < lhs_degree_ && !matched_[k]; ++l) {
        if (degrees_[nodes[l]] != 1) continue;
        order_[placed] = {static_cast<uint32_t>(k), static_cast<uint8_t>(l)};
        ++usage[l];
        for (int a = 0; a < lhs_degree_; ++a) {
          if (a == l) {
            degrees_[nodes[a]] = kTakenNode;
          } else {
            --degrees_[nodes[a]];
          }
        }
        matched_[k] = true;
        ++placed;
        ++placed_in_pass;
      }
    }
    ++passes;
  } while (placed_in_pass > 0 && placed < num_keys);
  if (placed == num_keys) {
    solved_ = true;
    LOG(INFO) << "Found matching in " << passes << " passes.";
    for (int l = 0; l < lhs_degree_; ++l) {
      LOG(INFO) << usage[l] << " nodes used hash function " << l;
    }
  } else {
    VLOG(1) << "Unmatched = " << num_keys - placed;
  }
  return solved_;
}

bool OrderedMatching::ResetWithRetries(uint32_t rhs_size) {
  for (int remaining = kResetTries; remaining > 0; --remaining) {
    if (Reset(rhs_size)) return true;
    LOG(WARNING) << "Failed to reset ordered matching: trying " << remaining
                 << " times more.";
  }
  LOG(WARNING) << "Failed to initialize matching properly.";
  return false;
}

bool OrderedMatching::SolveMatching(float ratio, float max_ratio,
                                    int retries) {
  if (keys_ == nullptr || keys_->empty()) {
    LOG(WARNING) << "LHS is empty.";
    return false;
  }
  if (hashes_ == nullptr || num_hashes_ < 1) {
    LOG(WARNING) << "Hash functions are not initialized.";
    return false;
  }
  if (rnd_ == nullptr) {
    LOG(WARNING) << "Random number generator is not initialized.";
    return false;
  }
  const uint64_t num_keys = keys_->size();
  const uint32_t slack =
      ThreeWay() && num_keys < 2 * uint64_t{kThreeWayWindow} ? kThreeWayWindow
                                                               : 100;
  const float base = static_cast<float>(num_keys + slack);
  uint32_t rhs = SizeFor(ratio, base);
  if (!ResetWithRetries(rhs)) return false;
  const uint32_t max_rhs = static_cast<uint32_t>(base * max_ratio);
  bool solved = AttemptMatching();
  for (int attempt = 1; !solved && rhs <= max_rhs; ++attempt) {
    if (retries == 0 && attempt >= kAttemptsAtFixedSize) {
      LOG(WARNING) << "No matching in " << attempt
                   << " attempts at rhs_size " << rhs;
      break;
    }
    if (retries != 0 && attempt % retries == 0) {
      ratio = static_cast<float>(static_cast<double>(ratio) + 0.01);
      rhs = SizeFor(ratio, base);
      if (ratio > max_ratio) {
        LOG(WARNING) << "rhs_size is above max_ratio: " << ratio;
      }
    }
    VLOG(1) << "rhs_size = " << rhs << " (ratio = " << ratio
            << ", slack = " << slack << ")";
    if (!ResetWithRetries(rhs)) return false;
    solved = AttemptMatching();
  }
  DeleteGraph();
  return solved;
}

bool OrderedMatching::GetNextNodeAndHashFunc(uint32_t* key_index,
                                             uint8_t* hash_index) {
  if (!solved_) {
    LOG(WARNING) << "Haven't found a matching yet.";
    return false;
  }
  if (order_.empty()) return false;
  *key_index = order_.back().first;
  *hash_index = order_.back().second;
  order_.pop_back();
  return true;
}

bool OrderedMatching::HashApproxKeyToRHSNodes(uint64_t key,
                                              uint32_t* nodes) const {
  if (hashes_ == nullptr) return false;
  if (ThreeWay()) {
    const UniversalHash::ThreeWayPositions at = hashes_[0].ThreeWay(key);
    nodes[0] = static_cast<uint32_t>(at.first);
    nodes[1] = at.second;
    nodes[2] = at.third;
    return true;
  }
  for (int j = 0; j < num_hashes_; ++j) {
    nodes[j] = static_cast<uint32_t>(hashes_[j](key));
  }
  return true;
}

bool OrderedMatching::PrintGraphStats() const {
  std::map<int, uint64_t> nodes_per_degree;
  for (uint8_t degree : degrees_) ++nodes_per_degree[degree];
  for (const auto& [degree, count] : nodes_per_degree) {
    LOG(INFO) << count << " rhs nodes with degree = " << degree;
  }
  return true;
}

bool OrderedMatching::DeleteGraph() {
  matched_.clear();
  matched_.shrink_to_fit();
  degrees_.clear();
  degrees_.shrink_to_fit();
  return true;
}

}  // namespace nlp
