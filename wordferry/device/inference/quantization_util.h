// Element loops that quantise, dequantise and requantise between the five
// host element types. Sources and destinations must hold equally many
// elements (a mismatch stops the process).

#ifndef WORDFERRY_DEVICE_INFERENCE_QUANTIZATION_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_QUANTIZATION_UTIL_H_

#include "absl/types/span.h"
#include "wordferry/device/inference/quantization_params.h"

namespace wordferry {
namespace device {
namespace inference {

// Plain values to values quantised with `dst_params`.
template <typename A, typename B>
void QuantizeBuffer(absl::Span<const A> src_data,
                    const QuantizationParams& dst_params,
                    absl::Span<B> dst_data);

// Values quantised with `src_params` to plain values.
template <typename A, typename B>
void DequantizeBuffer(const QuantizationParams& src_params,
                      absl::Span<const A> src_data, absl::Span<B> dst_data);

// Values quantised with `src_params` to values quantised with `dst_params`.
template <typename A, typename B>
void RequantizeBuffer(const QuantizationParams& src_params,
                      absl::Span<const A> src_data,
                      const QuantizationParams& dst_params,
                      absl::Span<B> dst_data);

// Instantiated in the source file for every pair of bool, uint8_t, int16_t,
// int32_t and float.

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_QUANTIZATION_UTIL_H_
