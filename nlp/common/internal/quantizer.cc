#include "nlp/common/internal/quantizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "util/math/mathutil.h"

ABSL_FLAG(int32_t, quantizer_decode_mask, -1,
          "Mask applied to codes before the equal-bin quantisers decode them.");

namespace {

uint32_t DecodeMask() {
  return static_cast<uint32_t>(absl::GetFlag(FLAGS_quantizer_decode_mask));
}

}  // namespace

void Quantizer::init(float max, int nbits) {
  CHECK_GE(max, 0.0);
  CHECK_GT(nbits, 0);
  CHECK_LE(nbits, 32);
  max_ = max;
  nbits_ = nbits;
}

void EqualSizeBinQuantizer::init(float max, int nbits) {
  Quantizer::init(max, nbits);
  max_encoded_ = static_cast<uint32_t>((uint64_t{1} << nbits) - 1);
  bin_size_ = max / static_cast<float>(max_encoded_);
}

uint32_t EqualSizeBinQuantizer::Encode(float value) const {
  if (!(value > 0)) return 0;  // not-a-number too
  if (value >= max_) return max_encoded_;
  const float bins = value / bin_size_;
  const double rounded = std::floor(static_cast<double>(bins) + 0.5);
  // With 32 bits the float division can round up to 2^32.
  return rounded >= static_cast<double>(max_encoded_)
             ? max_encoded_
             : static_cast<uint32_t>(rounded);
}

float EqualSizeBinQuantizer::Decode(uint32_t i) const {
  CHECK_GE(max_encoded_, i);
  return bin_size_ * static_cast<float>(i & DecodeMask());
}

void UpTo8BitEqualSizeBinQuantizer::init(float max, int nbits) {
  CHECK_LE(nbits, 8);
  Quantizer::init(max, nbits);
  num_ = 1 << nbits;
  table_ = std::make_unique<float[]>(num_);
  const float step = max / static_cast<float>(num_ - 1);
  for (int i = 0; i < num_; ++i) table_[i] = step * static_cast<float>(i);
}

bool UpTo8BitEqualSizeBinQuantizer::is_initialized() const {
  return table_ != nullptr && nbits_ != 0;
}

uint32_t UpTo8BitEqualSizeBinQuantizer::Encode(float value) const {
  CHECK(is_initialized());
  if (value >= table_[num_ - 1]) return num_ - 1;
  const float* const begin = table_.get();
  const float* const end = begin + num_;
  const float* above = std::lower_bound(begin + 1, end, value);
  if (above == end) return 0;  // not-a-number
  const uint32_t i = static_cast<uint32_t>(above - begin);
  return value - table_[i - 1] > table_[i] - value ? i : i - 1;
}

float UpTo8BitEqualSizeBinQuantizer::Decode(uint32_t i) const {
  CHECK_GT(num_, i);
  return table_[i & DecodeMask()];
}

TableQuantizer::TableQuantizer(float max, int nbits) {
  Quantizer::init(max, nbits);
  CHECK(uint64_t{1} << nbits <= kMaxNumCodes);
}

bool TableQuantizer::CheckOrSetCodebookSize(int num_codes) {
  if (num_codes < 0) {
    LOG(INFO) << "Invalid codebook size: " << num_codes;
    return false;
  }
  int bits = 0;
  while ((int64_t{1} << bits) < num_codes) ++bits;
  if (nbits_ != 0) {
    if (nbits_ >= bits && (num_ == 0 || num_ == num_codes)) {
      num_ = num_codes;
      return true;
    }
    LOG(ERROR) << "Wrong number of codes: " << num_codes;
    return false;
  }
  if (num_codes >= 1 && num_codes <= kMaxNumCodes) {
    nbits_ = bits;
    num_ = num_codes;
    return true;
  }
  LOG(INFO) << "Invalid codebook size: " << num_codes;
  return false;
}

void TableQuantizer::InitDecodingTable(const float* codes, int num_codes) {
  CHECK(!table_);
  CHECK(CheckOrSetCodebookSize(num_codes));
  table_ = std::make_unique<float[]>(num_codes);
  std::copy(codes, codes + num_codes, table_.get());
  for (int i = 1; i < num_codes; ++i) CHECK(table_[i] > table_[i-1]);
}

void TableQuantizer::InitEncodingTable(const float* edges, int num_codes) {
  CHECK(!encoding_table_);
  CHECK(CheckOrSetCodebookSize(num_codes));
  encoding_table_ = std::make_unique<float[]>(num_codes);
  std::copy(edges, edges + num_codes, encoding_table_.get());
  for (int i = 1; i < num_codes; ++i) {
    CHECK(encoding_table_[i] > encoding_table_[i-1]);
  }
}

uint32_t TableQuantizer::Encode(float value) const {
  CHECK(encoding_table_);
  const float* const begin = encoding_table_.get();
  // Not-a-number compares below nothing and lands in the last bin.
  const uint32_t code = static_cast<uint32_t>(
      std::upper_bound(begin, begin + num_, value) - begin - 1);
  CHECK_LT(code, num_);
  return code;
}

float TableQuantizer::Decode(uint32_t i) const {
  CHECK_LT(i, num_);
  CHECK(table_);
  return table_[i];
}

void LogCountQuantizer::init(float max, int nbits) {
  CHECK(!is_initialized()) << "Already initialized.";
  CHECK(nbits >= kMinNBits) << "Need at least " << kMinNBits
                            << " bits for LogCountQuantizer";
  CHECK(nbits <= kMaxNBits) << "LogCountQuantizer can't use "
                            << " more than " << kMaxNBits;
  Quantizer::init(max, nbits);
  for (int i = 0; i < nbits; ++i) {
    CHECK(absl::GetFlag(FLAGS_quantizer_decode_mask) & (1ull << i))
        << "Can't change LogCountQuantizer quantization level.";
  }
  num_ = 1 << nbits;
  base_ = std::exp(std::log(static_cast<double>(max)) / (num_ - 2));
  table_ = std::make_unique<float[]>(num_);
  table_[0] = 0;
  for (int j = 1; j < num_; ++j) {
    const double lo = MathUtil::IPow(base_, j - 1);
    const double hi = MathUtil::IPow(base_, j);
    const float lo32 = static_cast<float>(lo);
    table_[j] = hi - lo32 < 1 ? std::round(lo32) : lo32;
  }
}

uint32_t LogCountQuantizer::Encode(float f) const {
  if (std::isnan(f)) return 0;
  CHECK(f >= 0.0f) << "LogCountQuantizer is for +ve values only.";
  CHECK(is_initialized()) << "LogCountQuantizer not initialized.";
  const float* const begin = table_.get();
  const int k =
      static_cast<int>(std::upper_bound(begin, begin + num_, f) - begin) - 1;
  if (k < num_ - 1) {
    return std::fabs(table_[k] - f) < std::fabs(table_[k + 1] - f) ? k : k + 1;
  }
  return k;
}

float LogCountQuantizer::Decode(uint32_t i) const {
  CHECK_GT(num_, i);
  return table_[i];
}

float LogCountQuantizer::RelativeErrorBound() const {
  CHECK(is_initialized()) << "LogCountQuantizer not initialized.";
  return static_cast<float>((base_ - 1) / (base_ + 1));
}

int LogCountQuantizer::GetNBitsForErrorRateAndMaxCount(float error_rate,
                                                       float max) {
  CHECK(max > 0) << "Max count must be positive.";
  // Widths stop at 31 bits, so that a rate of 0 or less ends the search.
  int n = 0;
  while (n < 31 &&
         !(MathUtil::IPow(1.0f + error_rate, (1 << n) - 1) >= max)) {
    ++n;
  }
  return std::max(n, kMinNBits);
}
