// SOFTMAX and LOG_SOFTMAX along the last axis, and the reductions MEAN, SUM
// and REDUCE_MAX. Quantised forms go through float.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/kernel_util.h"
#include "platform/tflite/kernels/arith_util.h"

namespace tflite {
namespace ops {
namespace builtin {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- softmax

template <bool kLog>
TfLiteStatus SoftmaxPrepare(TfLiteContext* context, TfLiteNode* node) {
  const char* name = kLog ? "LOG_SOFTMAX" : "SOFTMAX";
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 1);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, input != nullptr && output != nullptr);
  bool types_ok = input->type == output->type;
  if (types_ok && input->type != kTfLiteFloat32) {
    float scale;
    int32_t zero_point;
    types_ok = IsQuantizedType(input->type) &&
               PerTensorParams(input, &scale, &zero_point) &&
               PerTensorParams(output, &scale, &zero_point);
  }
  if (!types_ok) {
    TF_LITE_KERNEL_LOG(context, "%s: unsupported types or quantisation: %s -> %s",
                       name, TfLiteTypeGetName(input->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  if (NumDimensions(input) < 1) {
    TF_LITE_KERNEL_LOG(context, "%s: input %s has no axis", name,
                       ShapeString(input->dims).c_str());
    return kTfLiteError;
  }
  return ResizeOutput(context, output, ShapeVector(input->dims));
}

// In place over rows of `depth` values.
template <bool kLog>
void SoftmaxRows(float* values, int64_t count, int depth, float beta) {
  if (depth == 0) return;
  for (int64_t row = 0; row < count / depth; ++row) {
    float* v = values + row * depth;
    float max = -kInf;
    for (int i = 0; i < depth; ++i) max = std::max(max, v[i]);
    double sum = 0;
    for (int i = 0; i < depth; ++i) {
      sum += std::exp(static_cast<double>(beta) * (v[i] - max));
    }
    if (kLog) {
      const double log_sum = std::log(sum);
      for (int i = 0; i < depth; ++i) {
        v[i] = static_cast<float>(static_cast<double>(v[i]) - max - log_sum);
      }
    } else {
      for (int i = 0; i < depth; ++i) {
        v[i] = static_cast<float>(
            std::exp(static_cast<double>(beta) * (v[i] - max)) / sum);
      }
    }
  }
}

template <bool kLog>
TfLiteStatus SoftmaxInvoke(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  float beta = 1.0f;
  if (!kLog) {
    // Read as stored: a stored 0.0 gives a uniform output.
    beta = node->builtin_data == nullptr
               ? 0.0f
               : static_cast<const TfLiteSoftmaxParams*>(node->builtin_data)->beta;
  }
  const int64_t count = NumElements(input);
  const int depth = input->dims->data[NumDimensions(input) - 1];
  std::vector<float> values(count);
  TensorToFloat(input, values.data());
  SoftmaxRows<kLog>(values.data(), count, depth, beta);
  FloatToTensor(values.data(), -kInf, kInf, output);
  return kTfLiteOk;
}

// ---------------------------------------------------------------- reductions

enum class ReduceOp { kMean, kSum, kMax };

const char* ReduceName(ReduceOp op) {
  switch (op) {
    case ReduceOp::kMean: return "MEAN";
    case ReduceOp::kSum: return "SUM";
    case ReduceOp::kMax: return "REDUCE_MAX";
  }
  return "";
}

bool KeepDims(const TfLiteNode* node) {
  return node->builtin_data != nullptr &&
         static_cast<const TfLiteReducerParams*>(node->builtin_data)->keep_dims;
}

// Normalised, de-duplicated axes flags; reports an axis outside the rank.
TfLiteStatus ReducedAxes(TfLiteContext* context, ReduceOp op,
                         const TfLiteTensor* input, const TfLiteTensor* axes,
                         std::vector<bool>* reduced) {
  const int rank = NumDimensions(input);
  reduced->assign(rank, false);
  const int64_t count = NumElements(axes);
  for (int64_t i = 0; i < count; ++i) {
    const int given = axes->data.i32[i];
    const int axis = given < 0 ? given + rank : given;
    if (axis < 0 || axis >= rank) {
      TF_LITE_KERNEL_LOG(context,
                         "%s: axis %d is outside the rank %d of input %s",
                         ReduceName(op), given, rank,
                         ShapeString(input->dims).c_str());
      return kTfLiteError;
    }
    (*reduced)[axis] = true;
  }
  return kTfLiteOk;
}

std::vector<int> ReducedShape(const TfLiteTensor* input,
                              const std::vector<bool>& reduced, bool keep_dims) {
  std::vector<int> shape;
  for (int d = 0; d < NumDimensions(input); ++d) {
    if (!reduced[d]) {
      shape.push_back(input->dims->data[d]);
    } else if (keep_dims) {
      shape.push_back(1);
    }
  }
  return shape;
}

template <ReduceOp op>
TfLiteStatus ResizeReduced(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* axes = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  std::vector<bool> reduced;
  TF_LITE_ENSURE_OK(context, ReducedAxes(context, op, input, axes, &reduced));
  return ResizeOutput(context, output,
                      ReducedShape(input, reduced, KeepDims(node)));
}

template <ReduceOp op>
TfLiteStatus ReducePrepare(TfLiteContext* context, TfLiteNode* node) {
  const char* name = ReduceName(op);
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 2);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* axes = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, input != nullptr && axes != nullptr &&
                              output != nullptr);
  bool types_ok = input->type == output->type && axes->type == kTfLiteInt32 &&
                  NumDimensions(axes) <= 1;
  if (types_ok && input->type != kTfLiteFloat32) {
    if (input->type == kTfLiteInt32) {
      types_ok = op != ReduceOp::kMean;
    } else {
      float scale;
      int32_t zero_point;
      types_ok = op != ReduceOp::kMax && IsQuantizedType(input->type) &&
                 PerTensorParams(input, &scale, &zero_point) &&
                 PerTensorParams(output, &scale, &zero_point);
    }
  }
  if (!types_ok) {
    TF_LITE_KERNEL_LOG(context,
                       "%s: unsupported types: input %s, axes %s %s, output %s",
                       name, TfLiteTypeGetName(input->type),
                       TfLiteTypeGetName(axes->type),
                       ShapeString(axes->dims).c_str(),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  if (!IsConstantTensor(axes)) {
    // The axes are known only at Invoke.
    SetTensorToDynamic(output);
    return kTfLiteOk;
  }
  return ResizeReduced<op>(context, node);
}

template <ReduceOp op, typename T, typename Acc>
void Reduce(const T* in, const std::vector<int>& in_shape,
            const std::vector<bool>& reduced, int64_t out_count, T* out) {
  Acc start = Acc(0);
  if (op == ReduceOp::kMax) {
    start = std::numeric_limits<Acc>::has_infinity
                ? -std::numeric_limits<Acc>::infinity()
                : std::numeric_limits<Acc>::lowest();
  }
  std::vector<Acc> acc(out_count, start);
  // Output strides along the input's dims (0 where reduced).
  const int rank = static_cast<int>(in_shape.size());
  std::vector<int64_t> strides(rank, 0);
  int64_t stride = 1;
  int64_t in_count = 1;
  for (int d = rank - 1; d >= 0; --d) {
    in_count *= in_shape[d];
    if (!reduced[d]) {
      strides[d] = stride;
      stride *= in_shape[d];
    }
  }
  ForEachBroadcast(in_shape, strides, strides,
                   [&](int64_t i, int64_t o, int64_t) {
                     if (op == ReduceOp::kMax) {
                       if (static_cast<Acc>(in[i]) > acc[o] ||
                           std::isnan(static_cast<double>(in[i]))) {
                         acc[o] = in[i];
                       }
                     } else {
                       acc[o] += in[i];
                     }
                   });
  const int64_t per_output = out_count == 0 ? 0 : in_count / out_count;
  for (int64_t o = 0; o < out_count; ++o) {
    Acc v = acc[o];
    if (op == ReduceOp::kMean) v = v / static_cast<Acc>(per_output);
    out[o] = static_cast<T>(v);
  }
}

template <ReduceOp op>
TfLiteStatus ReduceInvoke(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* axes = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  if (IsDynamicTensor(output)) {
    TF_LITE_ENSURE_OK(context, ResizeReduced<op>(context, node));
  }
  std::vector<bool> reduced;
  TF_LITE_ENSURE_OK(context, ReducedAxes(context, op, input, axes, &reduced));
  const std::vector<int> in_shape = ShapeVector(input->dims);
  const int64_t out_count = NumElements(output);
  switch (input->type) {
    case kTfLiteFloat32:
      Reduce<op, float, double>(input->data.f, in_shape, reduced, out_count,
                                output->data.f);
      return kTfLiteOk;
    case kTfLiteInt32:
      // Sums wrap like two's-complement hardware.
      if (op == ReduceOp::kSum) {
        std::vector<uint32_t> bits(out_count);
        Reduce<op, uint32_t, uint32_t>(
            reinterpret_cast<const uint32_t*>(input->data.i32), in_shape,
            reduced, out_count, bits.data());
        for (int64_t i = 0; i < out_count; ++i) {
          output->data.i32[i] = static_cast<int32_t>(bits[i]);
        }
      } else {
        Reduce<op, int32_t, int32_t>(input->data.i32, in_shape, reduced,
                                     out_count, output->data.i32);
      }
      return kTfLiteOk;
    default: {
      std::vector<float> in(NumElements(input)), out(out_count);
      TensorToFloat(input, in.data());
      Reduce<op, float, double>(in.data(), in_shape, reduced, out_count,
                                out.data());
      FloatToTensor(out.data(), -kInf, kInf, output);
      return kTfLiteOk;
    }
  }
}

template <ReduceOp op>
TfLiteRegistration* ReduceRegistration() {
  static TfLiteRegistration r = {nullptr, nullptr, ReducePrepare<op>,
                                 ReduceInvoke<op>};
  return &r;
}

}  // namespace

TfLiteRegistration* Register_SOFTMAX() {
  static TfLiteRegistration r = {nullptr, nullptr, SoftmaxPrepare<false>,
                                 SoftmaxInvoke<false>};
  return &r;
}

TfLiteRegistration* Register_LOG_SOFTMAX() {
  static TfLiteRegistration r = {nullptr, nullptr, SoftmaxPrepare<true>,
                                 SoftmaxInvoke<true>};
  return &r;
}

TfLiteRegistration* Register_MEAN() { return ReduceRegistration<ReduceOp::kMean>(); }
TfLiteRegistration* Register_SUM() { return ReduceRegistration<ReduceOp::kSum>(); }
TfLiteRegistration* Register_REDUCE_MAX() {
  return ReduceRegistration<ReduceOp::kMax>();
}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
