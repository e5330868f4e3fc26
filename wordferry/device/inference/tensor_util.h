// Moving element data between buffers described by different tensor
// attributes (type, quantisation or both), and bounded debug summaries of
// buffer contents.

#ifndef WORDFERRY_DEVICE_INFERENCE_TENSOR_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_TENSOR_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/shape.h"
#include "wordferry/device/inference/tensor_attr.h"

namespace wordferry {
namespace device {
namespace inference {

class Buffer;

// Converts the whole source into the destination: a byte copy when type and
// quantisation agree, else element by element through host mappings.
absl::Status ConvertBuffer(const TensorAttr& src_attr, Buffer* src_buffer,
                           const TensorAttr& dst_attr, Buffer* dst_buffer);

// The same on host bytes; element counts come from the byte lengths.
absl::Status ConvertBufferData(const TensorAttr& src_attr,
                               absl::Span<const uint8_t> src_data,
                               const TensorAttr& dst_attr,
                               absl::Span<uint8_t> dst_data);

// Plain conversion, quantisation, dequantisation or requantisation, chosen
// by which sides are quantised. Instantiated for every pair of bool,
// uint8_t, int16_t, int32_t and float.
template <typename A, typename B>
absl::Status ConvertType(const TensorAttr& src_attr,
                         absl::Span<const A> src_data,
                         const TensorAttr& dst_attr, absl::Span<B> dst_data);

// The first elements laid out by the shape, at most `max_elements` of them.
// Never fails: problems give a fixed text.
std::string SummarizeBuffer(DataType data_type, const Shape& shape,
                            Buffer* buffer, size_t max_elements);
// Quantised contents shown as the real values they stand for.
std::string SummarizeDequantizedBuffer(const TensorAttr& attr, Buffer* buffer,
                                       size_t max_elements);
std::string SummarizeSpan(DataType data_type, const Shape& shape,
                          absl::Span<const uint8_t> data,
                          size_t max_elements);

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_TENSOR_UTIL_H_
