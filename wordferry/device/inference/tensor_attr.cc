#include "wordferry/device/inference/tensor_attr.h"

#include <cstdio>

#include "absl/strings/str_join.h"
#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {

TensorAttr::TensorAttr(const TensorAttrDef& def)
    : data_type(static_cast<DataType>(def.data_type())),
      shape(def.shape()),
      qparams(def.quantization()) {}

absl::StatusOr<TensorAttr> TensorAttr::FromDef(const TensorAttrDef& def) {
  if (!IsValidDataType(def.data_type())) {
    return util::InvalidArgumentErrorBuilder()
           << "Unsupported tensor data type "
           << static_cast<int>(def.data_type());
  }
  if (def.shape() != nullptr) {
    if (def.shape()->size() > Shape::kMaxRank) {
      return util::InvalidArgumentErrorBuilder()
             << "Max rank of " << Shape::kMaxRank << ", shape has "
             << def.shape()->size();
    }
    for (int dim : *def.shape()) {
      if (dim < -1) {
        return util::InvalidArgumentErrorBuilder()
               << "Invalid tensor dimension " << dim;
      }
    }
  }
  return TensorAttr(def);
}

bool TensorAttr::is_shape_complete() const {
  for (int dim : shape) {
    if (dim == -1) return false;
  }
  return true;
}

std::string TensorAttr::DebugStringShort() const {
  return std::string(DataTypeString(data_type)) + " " + shape.DebugString();
}

void TensorAttr::SerializeDebugJson(VANTRx_strings::OStringStream* out) const {
  *out << "{\"dataType\": \"" << DataTypeString(data_type)
       << "\", \"shape\": " << shape.DebugString();
  if (qparams.scale != 0.0) {
    *out << ", \"qparams\": {\"zeroPoint\": " << qparams.zero_point
         << ", \"scale\": " << qparams.scale << "}";
  }
  *out << "}";
}

absl::StatusOr<uint64_t> TensorAttr::CalculateOffset(
    absl::Span<const int> indices) const {
  if (indices.empty()) return 0;
  if (shape.rank() == 0 || static_cast<int>(indices.size()) > shape.rank()) {
    return util::InvalidArgumentErrorBuilder()
           << "Indices [" << absl::StrJoin(indices, ",")
           << "] out of bounds of the rank of tensor " << DebugStringShort();
  }
  uint64_t offset = 0;
  for (int i = 0; i < static_cast<int>(indices.size()); ++i) {
    // A negative index would lower the offset into another element.
    if (indices[i] < 0 || indices[i] >= shape[i]) {
      return util::InvalidArgumentErrorBuilder()
             << "Indices[" << i << "]=" << indices[i]
             << " out of bounds of tensor " << DebugStringShort();
    }
    uint64_t stride = 1;
    for (int j = i + 1; j < shape.rank(); ++j) stride *= shape[j];
    offset += static_cast<uint64_t>(indices[i]) * stride;
  }
  return offset * DataTypeSize(data_type);
}

absl::StatusOr<TensorAttr> TensorAttr::AsBitcast(
    DataType type, QuantizationParams qparams) const {
  const size_t old_size = DataTypeSize(data_type);
  const size_t new_size = DataTypeSize(type);
  if (old_size != new_size) {
    return util::InvalidArgumentErrorBuilder()
           << "Bitcasting from " << DataTypeString(data_type) << " to "
           << DataTypeString(type) << " would change element size ("
           << old_size << "->" << new_size << ")";
  }
  return TensorAttr(type, shape, qparams);
}

absl::StatusOr<TensorAttr> TensorAttr::AsCast(
    DataType type, QuantizationParams qparams) const {
  return TensorAttr(type, shape, qparams);
}

absl::StatusOr<TensorAttr> TensorAttr::AsReshape(Shape new_shape) const {
  if (shape.element_count() != new_shape.element_count()) {
    return util::InvalidArgumentErrorBuilder()
           << "Reshaping from " << shape.DebugString() << " to "
           << new_shape.DebugString() << " changes buffer size";
  }
  return TensorAttr(data_type, new_shape, qparams);
}

bool TensorAttr::Equal(const TensorAttr& a, const TensorAttr& b) {
  if (a.data_type != b.data_type || a.shape.rank() != b.shape.rank()) {
    return false;
  }
  for (int i = 0; i < a.shape.rank(); ++i) {
    if (a.shape[i] != b.shape[i]) return false;
  }
  return QuantizationParams::Equal(a.qparams, b.qparams);
}

absl::Status CheckTensorCompatibility(const TensorAttr& a,
                                      const TensorAttr& b) {
  if (a.data_type != b.data_type) {
    return util::InvalidArgumentErrorBuilder()
           << "Tensors differ in data type; " << a.DebugStringShort()
           << " != " << b.DebugStringShort();
  }
  const bool a_quantized = a.qparams.scale != 0.0;
  const bool b_quantized = b.qparams.scale != 0.0;
  if (a_quantized != b_quantized) {
    return util::InvalidArgumentErrorBuilder()
           << "Tensors differ in quantization mode; " << a.DebugStringShort()
           << " != " << b.DebugStringShort();
  }
  if (a_quantized && !QuantizationParams::Equal(a.qparams, b.qparams)) {
    return util::InvalidArgumentErrorBuilder()
           << "Tensors differ in quantization parameters; "
           << a.DebugStringShort() << " (" << a.qparams.DebugString()
           << ") != " << b.DebugStringShort() << " ("
           << b.qparams.DebugString() << ")";
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
