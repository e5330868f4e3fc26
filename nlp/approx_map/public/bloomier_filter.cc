#include "nlp/approx_map/public/bloomier_filter.h"

#include "absl/log/log.h"
#include "nlp/approx_map/public/input_reader.h"

namespace nlp {

using approx_map::InputReader;

std::unique_ptr<BloomierFilter> BloomierFilter::GetBloomierFilter(
    int subtype) {
  switch (subtype) {
    case 1:
      return std::make_unique<BloomierFilter>();
    case 2:
      return std::make_unique<FastBloomierFilter>();
    case 3:
      return std::make_unique<FastOneHashBloomierFilter>();
    case 4:
      return std::make_unique<FastOneHashUseHighBitsBloomierFilter>();
  }
  LOG(WARNING) << "Unrecognized Subtype of BloomierFilter.";
  return nullptr;
}

bool BloomierFilter::Query(const uint64_t& key, uint64_t* code) const {
  if (!ready_) return false;
  const ApproxArray& cells = *approx_array_;
  *code = (cells.Get(hash_funcs_[0](key)) ^ cells.Get(hash_funcs_[1](key)) ^
           cells.Get(hash_funcs_[2](key)) ^ fingerprint_hash_(key)) &
          fingerprint_mask_;
  return *code <= max_code_;
}

bool BloomierFilter::IncreaseFalsePositiveRate(int n) {
  // A negative shift would lower the rate, and is not a shift at all.
  if (false_positive_rate_ < n || n < 0) {
    LOG(WARNING) << "Can't have a negative false positive rate.";
    return false;
  }
  if (rate_raised_) {
    LOG(WARNING) << "Can't call IncreaseFalsePositiveRate "
                 << " more than once.";
    return false;
  }
  false_positive_rate_ >>= (n < 31 ? n : 31);
  fingerprint_mask_ = n < 64 ? fingerprint_mask_ >> n : 0;
  LOG(INFO) << "reduced fingerprint_mask_ = " << fingerprint_mask_;
  rate_raised_ = true;
  return true;
}

bool BloomierFilter::Load(InputReader* reader, int padding_factor) {
  ready_ = false;
  if (!LoadHeaderArrayAndHashFuncs(reader, padding_factor)) return false;
  if (!fingerprint_hash_.Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load fingerprint parameters.";
    return false;
  }
  if (!approx_map::ReadLittleEndian(reader, &fingerprint_mask_) ||
      !approx_map::SkipPadding(reader, sizeof(fingerprint_mask_),
                               padding_factor)) {
    LOG(WARNING) << "Failed to read fingerprint_mask";
    return false;
  }
  if (!HashRangesFit(name_, one_hash_ ? 1 : 3,
                     one_hash_ ? UniversalHash::kThreeWayWindow : 0)) {
    return false;
  }
  ready_ = true;
  return true;
}

bool FastBloomierFilter::Query(const uint64_t& key, uint64_t* code) const {
  if (fast_array_ == nullptr) return false;
  *code = (fast_array_->ReadFast(hash_funcs_[0](key)) ^
           fast_array_->ReadFast(hash_funcs_[1](key)) ^
           fast_array_->ReadFast(hash_funcs_[2](key)) ^
           fingerprint_hash_(key)) &
          fingerprint_mask_;
  return *code <= max_code_;
}

bool FastBloomierFilter::Load(InputReader* reader, int padding_factor) {
  fast_array_ = nullptr;
  if (!BloomierFilter::Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load BloomierFilter.";
    return false;
  }
  if (approx_array_ == nullptr || approx_array_->GetType() !=
                                      ApproxArray::kFastApproxVarWidthArrayCode) {
    LOG(WARNING) << "Failed to cast to FastApproxVarWidthArray.";
    return false;
  }
  fast_array_ = static_cast<const FastApproxVarWidthArray*>(approx_array_.get());
  return true;
}

bool FastOneHashBloomierFilter::Query(const uint64_t& key,
                                      uint64_t* code) const {
  if (fast_array_ == nullptr) return false;
  return QueryWithFingerprint(key, fingerprint_hash_(key), code);
}

bool FastOneHashUseHighBitsBloomierFilter::Query(const uint64_t& key,
                                                 uint64_t* code) const {
  if (fast_array_ == nullptr) return false;
  return QueryWithFingerprint(key, key >> 10, code);
}

bool FastOneHashUseHighBitsBloomierFilter::Load(InputReader* reader,
                                                int padding_factor) {
  if (!FastOneHashBloomierFilter::Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load base class data.";
    return false;
  }
  if (!approx_map::ReadLittleEndian(reader, &max_table_index_bits_) ||
      !approx_map::SkipPadding(reader, sizeof(max_table_index_bits_),
                               padding_factor)) {
    LOG(WARNING) << "Failed to read max_table_index_bits_ from file.";
    return false;
  }
  return true;
}

}  // namespace nlp
