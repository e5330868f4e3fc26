#include "platform/tflite/kernels/arith_util.h"

#include <algorithm>
#include <cstring>

#include "platform/tflite/kernel_util.h"

namespace tflite {
namespace ops {
namespace builtin {

std::string ShapeString(const std::vector<int>& dims) {
  std::string out = "[";
  for (size_t i = 0; i < dims.size(); ++i) {
    if (i > 0) out += ",";
    out += std::to_string(dims[i]);
  }
  return out + "]";
}

std::string ShapeString(const TfLiteIntArray* dims) {
  return ShapeString(ShapeVector(dims));
}

std::vector<int> ShapeVector(const TfLiteIntArray* dims) {
  if (dims == nullptr) return {};
  return std::vector<int>(dims->data, dims->data + dims->size);
}

TfLiteStatus ResizeOutput(TfLiteContext* context, TfLiteTensor* output,
                          const std::vector<int>& shape) {
  TfLiteIntArray* dims = TfLiteIntArrayCreate(static_cast<int>(shape.size()));
  for (size_t i = 0; i < shape.size(); ++i) dims->data[i] = shape[i];
  return context->ResizeTensor(context, output, dims);
}

bool BroadcastShapes(const std::vector<int>& a, const std::vector<int>& b,
                     std::vector<int>* out) {
  const size_t rank = std::max(a.size(), b.size());
  out->assign(rank, 1);
  for (size_t i = 0; i < rank; ++i) {
    const int da = i < a.size() ? a[a.size() - 1 - i] : 1;
    const int db = i < b.size() ? b[b.size() - 1 - i] : 1;
    int d;
    if (da == db || db == 1) {
      d = da;
    } else if (da == 1) {
      d = db;
    } else {
      return false;
    }
    (*out)[rank - 1 - i] = d;
  }
  return true;
}

std::vector<int64_t> BroadcastStrides(const std::vector<int>& shape,
                                      const std::vector<int>& out_shape) {
  const size_t rank = out_shape.size();
  std::vector<int64_t> strides(rank, 0);
  int64_t stride = 1;
  for (size_t i = 0; i < shape.size(); ++i) {
    const size_t d = shape.size() - 1 - i;
    strides[rank - 1 - i] = shape[d] == 1 ? 0 : stride;
    stride *= shape[d];
  }
  return strides;
}

bool IsQuantizedType(TfLiteType type) {
  return type == kTfLiteUInt8 || type == kTfLiteInt8 || type == kTfLiteInt16;
}

bool AffineParams(const TfLiteTensor* t, std::vector<float>* scales,
                  std::vector<int32_t>* zero_points, int* axis) {
  if (t->quantization.type != kTfLiteAffineQuantization ||
      t->quantization.params == nullptr) {
    return false;
  }
  const auto* affine =
      static_cast<const TfLiteAffineQuantization*>(t->quantization.params);
  if (affine->scale == nullptr || affine->scale->size == 0 ||
      affine->zero_point == nullptr ||
      affine->zero_point->size != affine->scale->size) {
    return false;
  }
  scales->assign(affine->scale->data, affine->scale->data + affine->scale->size);
  zero_points->assign(affine->zero_point->data,
                      affine->zero_point->data + affine->zero_point->size);
  *axis = affine->quantized_dimension;
  return true;
}

bool PerTensorParams(const TfLiteTensor* t, float* scale, int32_t* zero_point) {
  std::vector<float> scales;
  std::vector<int32_t> zero_points;
  int axis;
  if (!AffineParams(t, &scales, &zero_points, &axis) || scales.size() != 1) {
    return false;
  }
  *scale = scales[0];
  *zero_point = zero_points[0];
  return true;
}

float HalfToFloat(uint16_t bits) {
  const uint32_t sign = static_cast<uint32_t>(bits & 0x8000) << 16;
  const int exponent = (bits >> 10) & 0x1f;
  uint32_t mantissa = bits & 0x3ff;
  uint32_t out;
  if (exponent == 0x1f) {
    out = sign | 0x7f800000u | (mantissa << 13);
  } else if (exponent != 0) {
    out = sign | (static_cast<uint32_t>(exponent - 15 + 127) << 23) |
          (mantissa << 13);
  } else if (mantissa == 0) {
    out = sign;
  } else {
    // Subnormal: normalise.
    int e = -14;
    while ((mantissa & 0x400) == 0) {
      mantissa <<= 1;
      --e;
    }
    mantissa &= 0x3ff;
    out = sign | (static_cast<uint32_t>(e + 127) << 23) | (mantissa << 13);
  }
  float f;
  std::memcpy(&f, &out, sizeof(f));
  return f;
}

namespace {

// NaN stays NaN.
inline float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

template <typename T>
void DequantizeSlices(const T* data, int64_t count,
                      const std::vector<float>& scales,
                      const std::vector<int32_t>& zero_points,
                      int64_t slice_size, float* out) {
  const int64_t channels = static_cast<int64_t>(scales.size());
  for (int64_t i = 0; i < count; ++i) {
    const int64_t c = channels == 1 ? 0 : (i / slice_size) % channels;
    out[i] = DequantizeValue(data[i], scales[c], zero_points[c]);
  }
}

template <typename T>
void QuantizeInto(const float* values, int64_t count, float scale,
                  int32_t zero_point, float act_min, float act_max, T* out) {
  T lo = std::numeric_limits<T>::min();
  T hi = std::numeric_limits<T>::max();
  if (act_min > -std::numeric_limits<float>::infinity()) {
    lo = std::max(lo, QuantizeValue<T>(act_min, scale, zero_point));
  }
  if (act_max < std::numeric_limits<float>::infinity()) {
    hi = std::min(hi, QuantizeValue<T>(act_max, scale, zero_point));
  }
  for (int64_t i = 0; i < count; ++i) {
    const T q = QuantizeValue<T>(values[i], scale, zero_point);
    out[i] = std::min(hi, std::max(lo, q));
  }
}

}  // namespace

bool DequantizeTensor(const TfLiteTensor* t, float* out) {
  const int64_t count = NumElements(t);
  if (t->type == kTfLiteFloat16) {
    for (int64_t i = 0; i < count; ++i) out[i] = HalfToFloat(t->data.f16[i].data);
    return true;
  }
  std::vector<float> scales;
  std::vector<int32_t> zero_points;
  int axis = 0;
  if (!IsQuantizedType(t->type) ||
      !AffineParams(t, &scales, &zero_points, &axis)) {
    return false;
  }
  int64_t slice_size = 1;
  if (scales.size() > 1) {
    const int rank = NumDimensions(t);
    if (axis < 0 || axis >= rank ||
        t->dims->data[axis] != static_cast<int>(scales.size())) {
      return false;
    }
    for (int d = axis + 1; d < rank; ++d) slice_size *= t->dims->data[d];
  }
  switch (t->type) {
    case kTfLiteUInt8:
      DequantizeSlices(t->data.uint8, count, scales, zero_points, slice_size, out);
      return true;
    case kTfLiteInt8:
      DequantizeSlices(t->data.int8, count, scales, zero_points, slice_size, out);
      return true;
    case kTfLiteInt16:
      DequantizeSlices(t->data.i16, count, scales, zero_points, slice_size, out);
      return true;
    default:
      return false;
  }
}

void TensorToFloat(const TfLiteTensor* t, float* out) {
  if (t->type == kTfLiteFloat32) {
    std::memcpy(out, t->data.f, NumElements(t) * sizeof(float));
    return;
  }
  DequantizeTensor(t, out);
}

void FloatToTensor(const float* values, float act_min, float act_max,
                   TfLiteTensor* t) {
  const int64_t count = NumElements(t);
  float scale = 0;
  int32_t zero_point = 0;
  switch (t->type) {
    case kTfLiteFloat32:
      for (int64_t i = 0; i < count; ++i) {
        t->data.f[i] = Clamp(values[i], act_min, act_max);
      }
      return;
    case kTfLiteUInt8:
      PerTensorParams(t, &scale, &zero_point);
      QuantizeInto(values, count, scale, zero_point, act_min, act_max,
                   t->data.uint8);
      return;
    case kTfLiteInt8:
      PerTensorParams(t, &scale, &zero_point);
      QuantizeInto(values, count, scale, zero_point, act_min, act_max,
                   t->data.int8);
      return;
    case kTfLiteInt16:
      PerTensorParams(t, &scale, &zero_point);
      QuantizeInto(values, count, scale, zero_point, act_min, act_max,
                   t->data.i16);
      return;
    default:
      return;
  }
}

void ActivationRange(TfLiteFusedActivation activation, float* min, float* max) {
  *min = -std::numeric_limits<float>::infinity();
  *max = std::numeric_limits<float>::infinity();
  switch (activation) {
    case kTfLiteActRelu:
      *min = 0;
      break;
    case kTfLiteActReluN1To1:
      *min = -1;
      *max = 1;
      break;
    case kTfLiteActRelu6:
      *min = 0;
      *max = 6;
      break;
    default:
      break;
  }
}

TfLiteStatus CheckActivation(TfLiteContext* context, const char* op_name,
                             TfLiteFusedActivation activation,
                             bool allow_tanh) {
  switch (activation) {
    case kTfLiteActNone:
    case kTfLiteActRelu:
    case kTfLiteActReluN1To1:
    case kTfLiteActRelu6:
      return kTfLiteOk;
    case kTfLiteActTanh:
      if (allow_tanh) return kTfLiteOk;
      break;
    default:
      break;
  }
  TF_LITE_KERNEL_LOG(context, "%s: fused activation %d is not supported here",
                     op_name, static_cast<int>(activation));
  return kTfLiteError;
}

void ApplyActivation(TfLiteFusedActivation activation, float* values,
                     int64_t count) {
  if (activation == kTfLiteActNone) return;
  if (activation == kTfLiteActTanh) {
    for (int64_t i = 0; i < count; ++i) values[i] = std::tanh(values[i]);
    return;
  }
  float lo, hi;
  ActivationRange(activation, &lo, &hi);
  for (int64_t i = 0; i < count; ++i) {
    values[i] = Clamp(values[i], lo, hi);
  }
}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
