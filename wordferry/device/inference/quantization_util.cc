#include "wordferry/device/inference/quantization_util.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "absl/log/check.h"
#include "util/math/mathutil.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

// Reads one element; a bool is read through its byte so that buffer bytes
// other than 0 and 1 are still well-defined (any non-zero byte is true).
template <typename A>
A LoadElement(const A* data) {
  if constexpr (std::is_same_v<A, bool>) {
    uint8_t byte;
    std::memcpy(&byte, data, 1);
    return byte != 0;
  } else {
    return *data;
  }
}

// x - zero_point: 32-bit two's complement for integers (it wraps), single
// precision for floats.
template <typename A>
double Centered(A x, int32_t zero_point) {
  if constexpr (std::is_same_v<A, float>) {
    return static_cast<double>(x - static_cast<float>(zero_point));
  } else {
    const uint32_t widened = static_cast<uint32_t>(static_cast<int32_t>(x));
    return static_cast<double>(
        static_cast<int32_t>(widened - static_cast<uint32_t>(zero_point)));
  }
}

// Stores a quantised or requantised value: rounded in single precision,
// halves away from zero, saturated.
template <typename B>
B StoreQuantized(double v) {
  const float f = static_cast<float>(v);
  if constexpr (std::is_same_v<B, bool>) {
    return f != 0.0f;
  } else if constexpr (std::is_same_v<B, float>) {
    return f;
  } else {
    return MathUtil::SafeCast<B, float>(std::round(f));
  }
}

// Stores a dequantised value: truncated to 32 bits, then narrowed.
template <typename B>
B StoreDequantized(double v) {
  if constexpr (std::is_same_v<B, bool>) {
    return v != 0.0;
  } else if constexpr (std::is_same_v<B, float>) {
    return static_cast<float>(v);
  } else {
    return static_cast<B>(MathUtil::SafeCast<int32_t, double>(v));
  }
}

}  // namespace

template <typename A, typename B>
void QuantizeBuffer(absl::Span<const A> src_data,
                    const QuantizationParams& dst_params,
                    absl::Span<B> dst_data) {
  CHECK(src_data.size() == dst_data.size());
  const double reciprocal = 1.0 / dst_params.scale;
  for (size_t i = 0; i < src_data.size(); ++i) {
    const double x = static_cast<double>(LoadElement(&src_data[i]));
    dst_data[i] = StoreQuantized<B>(reciprocal * x + dst_params.zero_point);
  }
}

template <typename A, typename B>
void DequantizeBuffer(const QuantizationParams& src_params,
                      absl::Span<const A> src_data, absl::Span<B> dst_data) {
  CHECK(src_data.size() == dst_data.size());
  for (size_t i = 0; i < src_data.size(); ++i) {
    const double c = Centered(LoadElement(&src_data[i]), src_params.zero_point);
    dst_data[i] = StoreDequantized<B>(src_params.scale * c);
  }
}

template <typename A, typename B>
void RequantizeBuffer(const QuantizationParams& src_params,
                      absl::Span<const A> src_data,
                      const QuantizationParams& dst_params,
                      absl::Span<B> dst_data) {
  CHECK(src_data.size() == dst_data.size());
  for (size_t i = 0; i < src_data.size(); ++i) {
    const double c = Centered(LoadElement(&src_data[i]), src_params.zero_point);
    const double v =
        (src_params.scale * c) / dst_params.scale + dst_params.zero_point;
    dst_data[i] = StoreQuantized<B>(v);
  }
}

#define WORDFERRY_QUANTIZATION_LOOPS(A, B)                                   \
  template void QuantizeBuffer<A, B>(absl::Span<const A>,                    \
                                     const QuantizationParams&,              \
                                     absl::Span<B>);                         \
  template void DequantizeBuffer<A, B>(const QuantizationParams&,            \
                                       absl::Span<const A>, absl::Span<B>);  \
  template void RequantizeBuffer<A, B>(const QuantizationParams&,            \
                                       absl::Span<const A>,                  \
                                       const QuantizationParams&,            \
                                       absl::Span<B>);
#define WORDFERRY_QUANTIZATION_LOOPS_FROM(A)  \
  WORDFERRY_QUANTIZATION_LOOPS(A, bool)       \
  WORDFERRY_QUANTIZATION_LOOPS(A, uint8_t)    \
  WORDFERRY_QUANTIZATION_LOOPS(A, int16_t)    \
  WORDFERRY_QUANTIZATION_LOOPS(A, int32_t)    \
  WORDFERRY_QUANTIZATION_LOOPS(A, float)

WORDFERRY_QUANTIZATION_LOOPS_FROM(bool)
WORDFERRY_QUANTIZATION_LOOPS_FROM(uint8_t)
WORDFERRY_QUANTIZATION_LOOPS_FROM(int16_t)
WORDFERRY_QUANTIZATION_LOOPS_FROM(int32_t)
WORDFERRY_QUANTIZATION_LOOPS_FROM(float)

#undef WORDFERRY_QUANTIZATION_LOOPS_FROM
#undef WORDFERRY_QUANTIZATION_LOOPS

}  // namespace inference
}  // namespace device
}  // namespace wordferry
