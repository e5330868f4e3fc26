// QUANTIZE (float to uint8/int8/int16, and requantisation between quantised
// tensors) and DEQUANTIZE (quantised or float16 to float32).
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/tflite/kernel_util.h"
#include "platform/tflite/kernels/arith_util.h"

namespace tflite {
namespace ops {
namespace builtin {
namespace {

template <typename From, typename To>
void Requantize(const From* in, int64_t count, float in_scale, int32_t in_zero,
                float out_scale, int32_t out_zero, To* out) {
  for (int64_t i = 0; i < count; ++i) {
    // (scale * centred) / scale + zero point, in this order, as the device
    // layer requantises.
    const double v = (static_cast<double>(in_scale) *
                      static_cast<int32_t>(in[i] - in_zero)) /
                         out_scale +
                     out_zero;
    const float f = std::round(static_cast<float>(v));
    if (std::isnan(f)) {
      out[i] = 0;
    } else if (f <= static_cast<float>(std::numeric_limits<To>::min())) {
      out[i] = std::numeric_limits<To>::min();
    } else if (f >= static_cast<float>(std::numeric_limits<To>::max())) {
      out[i] = std::numeric_limits<To>::max();
    } else {
      out[i] = static_cast<To>(f);
    }
  }
}

template <typename From>
void RequantizeTo(const From* in, int64_t count, float in_scale,
                  int32_t in_zero, TfLiteTensor* output) {
  float scale;
  int32_t zero;
  PerTensorParams(output, &scale, &zero);
  switch (output->type) {
    case kTfLiteUInt8:
      Requantize(in, count, in_scale, in_zero, scale, zero, output->data.uint8);
      break;
    case kTfLiteInt8:
      Requantize(in, count, in_scale, in_zero, scale, zero, output->data.int8);
      break;
    default:
      Requantize(in, count, in_scale, in_zero, scale, zero, output->data.i16);
      break;
  }
}

TfLiteStatus QuantizePrepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 1);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, input != nullptr && output != nullptr);
  float scale;
  int32_t zero_point;
  const bool types_ok =
      IsQuantizedType(output->type) &&
      PerTensorParams(output, &scale, &zero_point) &&
      (input->type == kTfLiteFloat32 ||
       (IsQuantizedType(input->type) &&
        PerTensorParams(input, &scale, &zero_point)));
  if (!types_ok) {
    TF_LITE_KERNEL_LOG(context,
                       "QUANTIZE: unsupported types or quantisation: %s -> %s "
                       "(per-tensor uint8, int8 or int16 output)",
                       TfLiteTypeGetName(input->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  return ResizeOutput(context, output, ShapeVector(input->dims));
}

TfLiteStatus QuantizeInvoke(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const int64_t count = NumElements(input);
  if (input->type == kTfLiteFloat32) {
    FloatToTensor(input->data.f, -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::infinity(), output);
    return kTfLiteOk;
  }
  float scale;
  int32_t zero;
  PerTensorParams(input, &scale, &zero);
  switch (input->type) {
    case kTfLiteUInt8:
      RequantizeTo(input->data.uint8, count, scale, zero, output);
      break;
    case kTfLiteInt8:
      RequantizeTo(input->data.int8, count, scale, zero, output);
      break;
    default:
      RequantizeTo(input->data.i16, count, scale, zero, output);
      break;
  }
  return kTfLiteOk;
}

TfLiteStatus DequantizePrepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 1);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, input != nullptr && output != nullptr);
  bool types_ok = output->type == kTfLiteFloat32;
  if (types_ok && input->type != kTfLiteFloat16) {
    std::vector<float> scales;
    std::vector<int32_t> zero_points;
    int axis = 0;
    types_ok = IsQuantizedType(input->type) &&
               AffineParams(input, &scales, &zero_points, &axis);
    if (types_ok && scales.size() > 1) {
      // Per-axis: int8 only, one scale per slice along the axis.
      types_ok = input->type == kTfLiteInt8 && axis >= 0 &&
                 axis < NumDimensions(input) &&
                 input->dims->data[axis] == static_cast<int>(scales.size());
    }
  }
  if (!types_ok) {
    TF_LITE_KERNEL_LOG(context,
                       "DEQUANTIZE: unsupported types or quantisation: %s %s "
                       "-> %s",
                       TfLiteTypeGetName(input->type),
                       ShapeString(input->dims).c_str(),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  return ResizeOutput(context, output, ShapeVector(input->dims));
}

TfLiteStatus DequantizeInvoke(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  if (!DequantizeTensor(input, output->data.f)) {
    TF_LITE_KERNEL_LOG(context, "DEQUANTIZE: cannot dequantise input %s",
                       ShapeString(input->dims).c_str());
    return kTfLiteError;
  }
  return kTfLiteOk;
}

}  // namespace

TfLiteRegistration* Register_QUANTIZE() {
  static TfLiteRegistration r = {nullptr, nullptr, QuantizePrepare,
                                 QuantizeInvoke};
  return &r;
}

TfLiteRegistration* Register_DEQUANTIZE() {
  static TfLiteRegistration r = {nullptr, nullptr, DequantizePrepare,
                                 DequantizeInvoke};
  return &r;
}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
