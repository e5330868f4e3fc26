#include "nlp/approx_map/public/unary_bloom_filter.h"

#include <algorithm>

#include "absl/log/log.h"

namespace nlp {

uint64_t UnaryBloomFilter::LeadingHits(uint64_t key, uint64_t limit) const {
  const uint64_t tested = std::min<uint64_t>(limit, hash_funcs_.size());
  uint64_t hits = 0;
  while (hits < tested && bit_array_->GetBit(hash_funcs_[hits](key))) ++hits;
  return hits;
}

bool UnaryBloomFilter::CodeOfHits(uint64_t hits, uint64_t* code) const {
  const int64_t k = false_positive_rate_;
  if (static_cast<int64_t>(hits) < k) return false;
  // (c - k) / s in 32-bit arithmetic, truncating, sign-extended.
  const int32_t difference =
      static_cast<int32_t>(static_cast<uint32_t>(hits) - static_cast<uint32_t>(k));
  const int32_t s = misassignment_rate_;
  int32_t quotient = 0;
  if (s == -1) {
    quotient = static_cast<int32_t>(0u - static_cast<uint32_t>(difference));
  } else if (s != 0) {
    quotient = difference / s;
  }
  *code = static_cast<uint64_t>(static_cast<int64_t>(quotient));
  return true;
}

bool UnaryBloomFilter::Query(const uint64_t& key, uint64_t* code) const {
  if (bit_array_ == nullptr) {
    LOG(WARNING) << "Bloom filter was not initialized.";
    return false;
  }
  return CodeOfHits(LeadingHits(key, hash_funcs_.size()), code);
}

bool UnaryBloomFilter::BoundedQuery(const uint64_t& key, const uint64_t& bound,
                                    uint64_t* code) const {
  if (bit_array_ == nullptr) {
    LOG(WARNING) << "Bloom filter was not initialized.";
    return false;
  }
  const uint64_t m = std::min(bound, max_code_);
  // k + s·m, exactly: 32-bit arithmetic would wrap for large codes.
  const __int128 limit = static_cast<__int128>(false_positive_rate_) +
                         static_cast<__int128>(misassignment_rate_) *
                             static_cast<__int128>(m);
  const uint64_t tested =
      limit < 1 ? 0
                : static_cast<uint64_t>(std::min<__int128>(
                      limit, static_cast<__int128>(hash_funcs_.size())));
  return CodeOfHits(LeadingHits(key, tested), code);
}

bool UnaryBloomFilter::Load(approx_map::InputReader* reader,
                            int padding_factor) {
  bit_array_ = nullptr;
  if (!LoadHeaderArrayAndHashFuncs(reader, padding_factor)) return false;
  if (!HashRangesFit("UnaryBloomFilter", hash_funcs_.size(), 0)) return false;
  bit_array_ = approx_array_.get();
  if (bit_array_ == nullptr) {
    LOG(WARNING) << "ApproxArray was not initialized.";
    return false;
  }
  return true;
}

}  // namespace nlp
