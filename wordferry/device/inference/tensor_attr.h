// The static description of a tensor: element type, shape, quantisation.

#ifndef WORDFERRY_DEVICE_INFERENCE_TENSOR_ATTR_H_
#define WORDFERRY_DEVICE_INFERENCE_TENSOR_ATTR_H_

#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/quantization_params.h"
#include "wordferry/device/inference/shape.h"

namespace VANTRx_strings {
class OStringStream;
}  // namespace VANTRx_strings

namespace wordferry {
namespace device {
namespace inference {

struct TensorAttrDef;

struct TensorAttr {
  TensorAttr() = default;
  TensorAttr(DataType data_type, Shape shape, QuantizationParams qparams = {})
      : data_type(data_type), shape(shape), qparams(qparams) {}
  // Reads the table as it is; for data from files use FromDef.
  explicit TensorAttr(const TensorAttrDef& def);
  // Refuses a data type that is not an element type, more than six
  // dimensions and dimensions below -1.
  static absl::StatusOr<TensorAttr> FromDef(const TensorAttrDef& def);

  bool is_shape_complete() const;
  std::string DebugStringShort() const;
  void SerializeDebugJson(VANTRx_strings::OStringStream* out) const;
  // Byte offset of the element or sub-tensor at the leading indices.
  absl::StatusOr<uint64_t> CalculateOffset(absl::Span<const int> indices) const;
  absl::StatusOr<TensorAttr> AsBitcast(DataType type,
                                       QuantizationParams qparams) const;
  absl::StatusOr<TensorAttr> AsCast(DataType type,
                                    QuantizationParams qparams) const;
  absl::StatusOr<TensorAttr> AsReshape(Shape shape) const;
  static bool Equal(const TensorAttr& a, const TensorAttr& b);

  DataType data_type = kInvalid;
  Shape shape;
  QuantizationParams qparams;
};

// Whether data of `a` may be used as `b` without conversion; shapes are not
// compared.
absl::Status CheckTensorCompatibility(const TensorAttr& a, const TensorAttr& b);

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_TENSOR_ATTR_H_
