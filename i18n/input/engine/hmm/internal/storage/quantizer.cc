#include "i18n/input/engine/hmm/internal/storage/quantizer.h"

#include <cstdint>
#include <limits>

#include "absl/log/check.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {
constexpr float kDefaultQuantizerMax = 20.0f;
constexpr unsigned kDefaultQuantizerBits = 8;
}  // namespace

Quantizer::Quantizer()
    : Quantizer(1, kDefaultQuantizerMax, kDefaultQuantizerBits) {}

Quantizer::Quantizer(float max, unsigned bits) : Quantizer(1, max, bits) {}

Quantizer::Quantizer(int multiplier)
    : Quantizer(multiplier, kDefaultQuantizerMax, kDefaultQuantizerBits) {}

Quantizer::Quantizer(int multiplier, float max, unsigned bits)
    : multiplier_(multiplier) {
  CHECK_GE(multiplier, 1) << "quantizer multiplier";
  Init(max, bits);
}

void Quantizer::Init(float max, unsigned bits) {
  CHECK(bits >= 1 && bits <= 30) << "quantizer width of " << bits << " bits";
  const int64_t levels = int64_t{1} << bits;
  const int64_t last_index = int64_t{multiplier_} * (levels - 1);
  CHECK_LE(last_index, std::numeric_limits<int32_t>::max() - 1)
      << "quantizer table of multiplier " << multiplier_ << " and " << bits
      << " bits";
  max_ = max;
  bits_ = bits;
  levels_ = static_cast<int32_t>(levels);
  last_index_ = static_cast<int32_t>(last_index);
  table_.resize(static_cast<size_t>(last_index_) + 1);
  // Each entry is the single-precision product, not a running sum, so that
  // entry levels - 1 is max exactly.
  const float step = max / static_cast<float>(levels_ - 1);
  for (int32_t i = 0; i <= last_index_; ++i) {
    table_[i] = step * static_cast<float>(i);
  }
}

int Quantizer::Encode(float value) const {
  const int32_t top = levels_ - 1;
  // Written so that NaN takes the top code too.
  if (!(value < table_[top])) return top;
  int32_t k = 0;
  while (table_[k + 1] < value) ++k;
  return (value - table_[k]) > (table_[k + 1] - value) ? k + 1 : k;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
