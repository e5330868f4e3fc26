// Shared pieces of the arithmetic kernels: shapes and broadcasting,
// quantisation of single values and whole tensors, fused activations.
#ifndef PLATFORM_TFLITE_KERNELS_ARITH_UTIL_H_
#define PLATFORM_TFLITE_KERNELS_ARITH_UTIL_H_

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/common.h"

namespace tflite {
namespace ops {
namespace builtin {

// "[2,3]"; "[]" for a scalar.
std::string ShapeString(const TfLiteIntArray* dims);
std::string ShapeString(const std::vector<int>& dims);
std::vector<int> ShapeVector(const TfLiteIntArray* dims);
// Gives `output` the shape through context->ResizeTensor.
TfLiteStatus ResizeOutput(TfLiteContext* context, TfLiteTensor* output,
                          const std::vector<int>& shape);

// NumPy broadcasting of two shapes; false when they do not broadcast.
bool BroadcastShapes(const std::vector<int>& a, const std::vector<int>& b,
                     std::vector<int>* out);
// Element strides of `shape` seen from the (equal or higher rank) output
// shape: 0 along broadcast dimensions.
std::vector<int64_t> BroadcastStrides(const std::vector<int>& shape,
                                      const std::vector<int>& out_shape);

// Calls f(out_index, a_index, b_index) for each element of out_shape in
// order, with the input indices given by their broadcast strides.
template <typename F>
void ForEachBroadcast(const std::vector<int>& out_shape,
                      const std::vector<int64_t>& a_strides,
                      const std::vector<int64_t>& b_strides, F f) {
  const int rank = static_cast<int>(out_shape.size());
  int64_t total = 1;
  for (int d : out_shape) total *= d;
  if (total == 0) return;
  std::vector<int> index(rank, 0);
  int64_t a = 0, b = 0;
  for (int64_t out = 0; out < total; ++out) {
    f(out, a, b);
    for (int d = rank - 1; d >= 0; --d) {
      if (++index[d] < out_shape[d]) {
        a += a_strides[d];
        b += b_strides[d];
        break;
      }
      a -= a_strides[d] * (out_shape[d] - 1);
      b -= b_strides[d] * (out_shape[d] - 1);
      index[d] = 0;
    }
  }
}

// uint8, int8 or int16: the types the kernels quantise to.
bool IsQuantizedType(TfLiteType type);

// Per-tensor parameters of a quantised tensor; false when it has none or
// has per-axis ones.
bool PerTensorParams(const TfLiteTensor* t, float* scale, int32_t* zero_point);
// Scales and zero points, one per tensor (size 1) or per slice along
// `*axis`; false when the tensor is not quantised.
bool AffineParams(const TfLiteTensor* t, std::vector<float>* scales,
                  std::vector<int32_t>* zero_points, int* axis);

// The quantised value of x: x / scale (as a multiplication by the
// reciprocal) plus the zero point, rounded with halves away from zero and
// saturated to T; NaN gives 0. Values quantised by the device layer agree.
template <typename T>
T QuantizeValue(float x, float scale, int32_t zero_point) {
  const double v = (1.0 / scale) * x + zero_point;
  const float f = std::round(static_cast<float>(v));
  if (std::isnan(f)) return 0;
  if (f <= static_cast<float>(std::numeric_limits<T>::min())) {
    return std::numeric_limits<T>::min();
  }
  if (f >= static_cast<float>(std::numeric_limits<T>::max())) {
    return std::numeric_limits<T>::max();
  }
  return static_cast<T>(f);
}

inline float DequantizeValue(int32_t q, float scale, int32_t zero_point) {
  return static_cast<float>(static_cast<double>(scale) *
                            static_cast<double>(q - zero_point));
}

// IEEE binary16 bits to float (exact).
float HalfToFloat(uint16_t bits);

// Reads a float32 tensor, or a per-tensor quantised one dequantised, into
// `out` (NumElements values).
void TensorToFloat(const TfLiteTensor* t, float* out);
// Dequantises a uint8, int8 or int16 tensor with per-tensor or per-axis
// parameters, or converts a float16 one; false for other tensors.
bool DequantizeTensor(const TfLiteTensor* t, float* out);
// Writes `values` into a float32 tensor, or quantises them with its
// per-tensor parameters and clamps to [q(act_min), q(act_max)].
void FloatToTensor(const float* values, float act_min, float act_max,
                   TfLiteTensor* t);

// Bounds of a fused activation that is a clamp (none, RELU, RELU_N1_TO_1,
// RELU6).
void ActivationRange(TfLiteFusedActivation activation, float* min, float* max);
// Checks a fused activation the kernel can apply: the clamps always, TANH
// only when `allow_tanh`. Reports naming the operator otherwise.
TfLiteStatus CheckActivation(TfLiteContext* context, const char* op_name,
                             TfLiteFusedActivation activation, bool allow_tanh);
// Applies a checked activation to float values in place.
void ApplyActivation(TfLiteFusedActivation activation, float* values,
                     int64_t count);

}  // namespace builtin
}  // namespace ops
}  // namespace tflite

#endif  // PLATFORM_TFLITE_KERNELS_ARITH_UTIL_H_
