// FULLY_CONNECTED and BATCH_MATMUL: float products on Eigen over the tensors'
// own memory, hybrid forms (int8 weights dequantised once into kernel-owned
// memory) and quantised FULLY_CONNECTED.
#include <Eigen/Core>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/kernel_util.h"
#include "platform/tflite/kernels/arith_util.h"

namespace tflite {
namespace ops {
namespace builtin {
namespace {

using RowMatrix =
    Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowVector = Eigen::Matrix<float, 1, Eigen::Dynamic>;

// Float copy of int8 weights, made once per weights buffer.
struct DequantizedWeights {
  const void* source = nullptr;
  std::vector<float> values;

  bool Refresh(const TfLiteTensor* weights) {
    if (weights->data.raw == nullptr) return false;
    if (source == weights->data.raw && IsConstantTensor(weights)) return true;
    values.resize(NumElements(weights));
    if (!DequantizeTensor(weights, values.data())) return false;
    source = weights->data.raw;
    return true;
  }
};

// A damaged model can declare operands whose product takes hours: one run
// does at most as many multiply-adds as the memory limit has bytes.
TfLiteStatus CheckWork(TfLiteContext* context, const char* op,
                       const std::vector<int64_t>& factors) {
  uint64_t work = 1;
  bool overflow = false;
  for (int64_t factor : factors) {
    overflow |= factor < 0 ||
                __builtin_mul_overflow(work, static_cast<uint64_t>(factor),
                                       &work);
  }
  if (overflow || work > context->memory_limit) {
    TF_LITE_KERNEL_LOG(context,
                       "%s: %s multiply-adds exceed the limit of %llu", op,
                       overflow ? "the" : std::to_string(work).c_str(),
                       static_cast<unsigned long long>(context->memory_limit));
    return kTfLiteError;
  }
  return kTfLiteOk;
}

void* InitWeights(TfLiteContext*, const char*, size_t) {
  return new DequantizedWeights;
}
void FreeWeights(TfLiteContext*, void* buffer) {
  delete static_cast<DequantizedWeights*>(buffer);
}

// ---------------------------------------------------------------- FULLY_CONNECTED

enum class FcMode { kFloat, kHybrid, kQuantized };

FcMode FullyConnectedMode(const TfLiteTensor* input,
                          const TfLiteTensor* weights) {
  if (input->type == kTfLiteFloat32) {
    return weights->type == kTfLiteFloat32 ? FcMode::kFloat : FcMode::kHybrid;
  }
  return FcMode::kQuantized;
}

const TfLiteTensor* OptionalBias(TfLiteContext* context, TfLiteNode* node) {
  return NumInputs(node) > 2 ? GetInput(context, node, 2) : nullptr;
}

TfLiteStatus FullyConnectedPrepare(TfLiteContext* context, TfLiteNode* node) {
  const auto* params =
      static_cast<const TfLiteFullyConnectedParams*>(node->builtin_data);
  const TfLiteFullyConnectedParams defaults = {};
  if (params == nullptr) params = &defaults;
  if (params->weights_format != kTfLiteFullyConnectedWeightsFormatDefault) {
    TF_LITE_KERNEL_LOG(context,
                       "FULLY_CONNECTED: weights_format SHUFFLED4x16INT8 is "
                       "not supported");
    return kTfLiteError;
  }
  TF_LITE_ENSURE(context, NumInputs(node) == 2 || NumInputs(node) == 3);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* weights = GetInput(context, node, 1);
  const TfLiteTensor* bias = OptionalBias(context, node);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, input != nullptr && weights != nullptr &&
                              output != nullptr);
  TF_LITE_ENSURE_OK(context, CheckActivation(context, "FULLY_CONNECTED",
                                             params->activation,
                                             input->type == kTfLiteFloat32));

  if (NumDimensions(weights) != 2 || NumDimensions(input) < 1) {
    TF_LITE_KERNEL_LOG(context,
                       "FULLY_CONNECTED: weights %s must have rank 2 and "
                       "input %s rank 1 or more",
                       ShapeString(weights->dims).c_str(),
                       ShapeString(input->dims).c_str());
    return kTfLiteError;
  }
  const int units = weights->dims->data[0];
  const int in_features = weights->dims->data[1];
  const int inner = input->dims->data[NumDimensions(input) - 1];
  const int64_t total = NumElements(input);
  const bool fits = params->keep_num_dims
                        ? inner == in_features
                        : in_features > 0 && total % in_features == 0;
  if (!fits) {
    TF_LITE_KERNEL_LOG(context,
                       "FULLY_CONNECTED: weights %s dimension 1 differs from "
                       "the inner size of input %s",
                       ShapeString(weights->dims).c_str(),
                       ShapeString(input->dims).c_str());
    return kTfLiteError;
  }
  if (bias != nullptr && NumElements(bias) != units) {
    TF_LITE_KERNEL_LOG(context,
                       "FULLY_CONNECTED: bias %s does not have %d elements",
                       ShapeString(bias->dims).c_str(), units);
    return kTfLiteError;
  }

  const FcMode mode = FullyConnectedMode(input, weights);
  bool types_ok = false;
  switch (mode) {
    case FcMode::kFloat:
      types_ok = output->type == kTfLiteFloat32 &&
                 (bias == nullptr || bias->type == kTfLiteFloat32);
      break;
    case FcMode::kHybrid:
      types_ok = weights->type == kTfLiteInt8 && output->type == kTfLiteFloat32 &&
                 (bias == nullptr || bias->type == kTfLiteFloat32);
      break;
    case FcMode::kQuantized: {
      float scale;
      int32_t zero_point;
      types_ok = (input->type == kTfLiteUInt8 || input->type == kTfLiteInt8) &&
                 weights->type == input->type && output->type == input->type &&
                 (bias == nullptr || bias->type == kTfLiteInt32) &&
                 PerTensorParams(input, &scale, &zero_point) &&
                 PerTensorParams(output, &scale, &zero_point);
      break;
    }
  }
  std::vector<float> scales;
  std::vector<int32_t> zero_points;
  int axis = 0;
  if (types_ok && mode != FcMode::kFloat) {
    types_ok = AffineParams(weights, &scales, &zero_points, &axis) &&
               (scales.size() == 1 ||
                (axis == 0 && static_cast<int>(scales.size()) == units));
  }
  if (!types_ok) {
    TF_LITE_KERNEL_LOG(context,
                       "FULLY_CONNECTED: unsupported types or quantisation: "
                       "input %s, weights %s, bias %s, output %s",
                       TfLiteTypeGetName(input->type),
                       TfLiteTypeGetName(weights->type),
                       bias == nullptr ? "none" : TfLiteTypeGetName(bias->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  if (mode == FcMode::kHybrid && IsConstantTensor(weights)) {
    if (!static_cast<DequantizedWeights*>(node->user_data)->Refresh(weights)) {
      TF_LITE_KERNEL_LOG(context, "FULLY_CONNECTED: cannot dequantise weights");
      return kTfLiteError;
    }
  }

  TF_LITE_ENSURE_OK(context, CheckWork(context, "FULLY_CONNECTED",
                                       {total, units}));
  std::vector<int> shape;
  if (params->keep_num_dims) {
    shape = ShapeVector(input->dims);
    shape.back() = units;
  } else {
    shape = {static_cast<int>(in_features == 0 ? 0 : total / in_features),
             units};
  }
  return ResizeOutput(context, output, shape);
}

template <typename T>
void QuantizedFullyConnected(const TfLiteTensor* input,
                             const TfLiteTensor* weights,
                             const TfLiteTensor* bias, TfLiteTensor* output,
                             TfLiteFusedActivation activation, int batches,
                             int units, int in_features) {
  float in_scale, out_scale;
  int32_t in_zero, out_zero;
  PerTensorParams(input, &in_scale, &in_zero);
  PerTensorParams(output, &out_scale, &out_zero);
  std::vector<float> w_scales;
  std::vector<int32_t> w_zeros;
  int axis;
  AffineParams(weights, &w_scales, &w_zeros, &axis);
  const T* in = reinterpret_cast<const T*>(input->data.raw_const);
  const T* w = reinterpret_cast<const T*>(weights->data.raw_const);
  std::vector<float> values(static_cast<size_t>(batches) * units);
  for (int b = 0; b < batches; ++b) {
    for (int u = 0; u < units; ++u) {
      const size_t c = w_scales.size() == 1 ? 0 : u;
      int64_t acc = 0;
      for (int k = 0; k < in_features; ++k) {
        acc += static_cast<int64_t>(in[b * in_features + k] - in_zero) *
               (w[static_cast<int64_t>(u) * in_features + k] - w_zeros[c]);
      }
      if (bias != nullptr) acc += bias->data.i32[u];
      values[static_cast<size_t>(b) * units + u] = static_cast<float>(
          static_cast<double>(acc) * in_scale * w_scales[c]);
    }
  }
  float lo, hi;
  ActivationRange(activation, &lo, &hi);
  FloatToTensor(values.data(), lo, hi, output);
}

TfLiteStatus FullyConnectedInvoke(TfLiteContext* context, TfLiteNode* node) {
  const auto* params =
      static_cast<const TfLiteFullyConnectedParams*>(node->builtin_data);
  const TfLiteFusedActivation activation =
      params == nullptr ? kTfLiteActNone : params->activation;
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* weights = GetInput(context, node, 1);
  const TfLiteTensor* bias = OptionalBias(context, node);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const int units = weights->dims->data[0];
  const int in_features = weights->dims->data[1];
  const int batches =
      units > 0 ? static_cast<int>(NumElements(output) / units) : 0;

  switch (FullyConnectedMode(input, weights)) {
    case FcMode::kQuantized:
      if (input->type == kTfLiteUInt8) {
        QuantizedFullyConnected<uint8_t>(input, weights, bias, output,
                                         activation, batches, units,
                                         in_features);
      } else {
        QuantizedFullyConnected<int8_t>(input, weights, bias, output,
                                        activation, batches, units,
                                        in_features);
      }
      return kTfLiteOk;
    case FcMode::kHybrid:
    case FcMode::kFloat:
      break;
  }
  const float* w = weights->data.f;
  if (weights->type != kTfLiteFloat32) {
    auto* cache = static_cast<DequantizedWeights*>(node->user_data);
    if (!cache->Refresh(weights)) {
      TF_LITE_KERNEL_LOG(context, "FULLY_CONNECTED: cannot dequantise weights");
      return kTfLiteError;
    }
    w = cache->values.data();
  }
  Eigen::Map<const RowMatrix> in(input->data.f, batches, in_features);
  Eigen::Map<const RowMatrix> weight_matrix(w, units, in_features);
  Eigen::Map<RowMatrix> out(output->data.f, batches, units);
  out.noalias() = in * weight_matrix.transpose();
  if (bias != nullptr) {
    out.rowwise() += Eigen::Map<const RowVector>(bias->data.f, units);
  }
  ApplyActivation(activation, output->data.f, NumElements(output));
  return kTfLiteOk;
}

// ---------------------------------------------------------------- BATCH_MATMUL

constexpr int kMaxBatchMatMulRank = 5;

struct MatMulShape {
  int m, k, n;
  std::vector<int> batch;  // output batch dims
  std::vector<int64_t> x_strides, y_strides;  // in matrices
};

bool BatchMatMulShape(const TfLiteTensor* x, const TfLiteTensor* y, bool adj_x,
                      bool adj_y, MatMulShape* shape) {
  const std::vector<int> xs = ShapeVector(x->dims);
  const std::vector<int> ys = ShapeVector(y->dims);
  const int xr = static_cast<int>(xs.size());
  const int yr = static_cast<int>(ys.size());
  shape->m = adj_x ? xs[xr - 1] : xs[xr - 2];
  const int kx = adj_x ? xs[xr - 2] : xs[xr - 1];
  const int ky = adj_y ? ys[yr - 1] : ys[yr - 2];
  shape->n = adj_y ? ys[yr - 2] : ys[yr - 1];
  shape->k = kx;
  if (kx != ky) return false;
  const std::vector<int> xb(xs.begin(), xs.end() - 2);
  const std::vector<int> yb(ys.begin(), ys.end() - 2);
  if (!BroadcastShapes(xb, yb, &shape->batch)) return false;
  shape->x_strides = BroadcastStrides(xb, shape->batch);
  shape->y_strides = BroadcastStrides(yb, shape->batch);
  return true;
}

TfLiteStatus BatchMatMulPrepare(TfLiteContext* context, TfLiteNode* node) {
  const auto* params =
      static_cast<const TfLiteBatchMatMulParams*>(node->builtin_data);
  const TfLiteBatchMatMulParams defaults = {};
  if (params == nullptr) params = &defaults;
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 2);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* x = GetInput(context, node, 0);
  const TfLiteTensor* y = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, x != nullptr && y != nullptr && output != nullptr);
  const int xr = NumDimensions(x), yr = NumDimensions(y);
  if (xr < 2 || yr < 2 || xr > kMaxBatchMatMulRank ||
      yr > kMaxBatchMatMulRank) {
    TF_LITE_KERNEL_LOG(context,
                       "BATCH_MATMUL: operand ranks must be 2 to %d, got %s "
                       "and %s",
                       kMaxBatchMatMulRank, ShapeString(x->dims).c_str(),
                       ShapeString(y->dims).c_str());
    return kTfLiteError;
  }
  MatMulShape shape;
  if (!BatchMatMulShape(x, y, params->adj_x, params->adj_y, &shape)) {
    TF_LITE_KERNEL_LOG(context,
                       "BATCH_MATMUL: operands %s and %s (adj_x %d, adj_y %d) "
                       "differ in inner dimension or do not broadcast",
                       ShapeString(x->dims).c_str(),
                       ShapeString(y->dims).c_str(), params->adj_x,
                       params->adj_y);
    return kTfLiteError;
  }
  const bool hybrid = x->type == kTfLiteFloat32 && y->type == kTfLiteInt8;
  std::vector<float> scales;
  std::vector<int32_t> zero_points;
  int axis = 0;
  const bool types_ok =
      x->type == kTfLiteFloat32 && output->type == kTfLiteFloat32 &&
      (y->type == kTfLiteFloat32 ||
       (hybrid && IsConstantTensor(y) &&
        AffineParams(y, &scales, &zero_points, &axis)));
  if (!types_ok) {
    TF_LITE_KERNEL_LOG(context,
                       "BATCH_MATMUL: unsupported types: %s x %s -> %s (an "
                       "int8 second operand must be a quantised constant)",
                       TfLiteTypeGetName(x->type), TfLiteTypeGetName(y->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  if (hybrid &&
      !static_cast<DequantizedWeights*>(node->user_data)->Refresh(y)) {
    TF_LITE_KERNEL_LOG(context, "BATCH_MATMUL: cannot dequantise operand %s",
                       ShapeString(y->dims).c_str());
    return kTfLiteError;
  }
  std::vector<int64_t> factors(shape.batch.begin(), shape.batch.end());
  factors.insert(factors.end(), {shape.m, shape.n, shape.k});
  TF_LITE_ENSURE_OK(context, CheckWork(context, "BATCH_MATMUL", factors));
  std::vector<int> out_shape = shape.batch;
  out_shape.push_back(shape.m);
  out_shape.push_back(shape.n);
  return ResizeOutput(context, output, out_shape);
}

TfLiteStatus BatchMatMulInvoke(TfLiteContext* context, TfLiteNode* node) {
  const auto* params =
      static_cast<const TfLiteBatchMatMulParams*>(node->builtin_data);
  const bool adj_x = params != nullptr && params->adj_x;
  const bool adj_y = params != nullptr && params->adj_y;
  const TfLiteTensor* x = GetInput(context, node, 0);
  const TfLiteTensor* y = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  MatMulShape shape;
  BatchMatMulShape(x, y, adj_x, adj_y, &shape);
  const float* y_data = y->data.f;
  if (y->type != kTfLiteFloat32) {
    auto* cache = static_cast<DequantizedWeights*>(node->user_data);
    if (!cache->Refresh(y)) {
      TF_LITE_KERNEL_LOG(context, "BATCH_MATMUL: cannot dequantise operand");
      return kTfLiteError;
    }
    y_data = cache->values.data();
  }
  const int64_t x_matrix = static_cast<int64_t>(shape.m) * shape.k;
  const int64_t y_matrix = static_cast<int64_t>(shape.k) * shape.n;
  const int64_t out_matrix = static_cast<int64_t>(shape.m) * shape.n;
  ForEachBroadcast(
      shape.batch, shape.x_strides, shape.y_strides,
      [&](int64_t b, int64_t xb, int64_t yb) {
        const float* xp = x->data.f + xb * x_matrix;
        const float* yp = y_data + yb * y_matrix;
        Eigen::Map<const RowMatrix> xm(xp, adj_x ? shape.k : shape.m,
                                       adj_x ? shape.m : shape.k);
        Eigen::Map<const RowMatrix> ym(yp, adj_y ? shape.n : shape.k,
                                       adj_y ? shape.k : shape.n);
        Eigen::Map<RowMatrix> out(output->data.f + b * out_matrix, shape.m,
                                  shape.n);
        if (adj_x && adj_y) {
          out.noalias() = xm.transpose() * ym.transpose();
        } else if (adj_x) {
          out.noalias() = xm.transpose() * ym;
        } else if (adj_y) {
          out.noalias() = xm * ym.transpose();
        } else {
          out.noalias() = xm * ym;
        }
      });
  return kTfLiteOk;
}

}  // namespace

TfLiteRegistration* Register_FULLY_CONNECTED() {
  static TfLiteRegistration r = {InitWeights, FreeWeights,
                                 FullyConnectedPrepare, FullyConnectedInvoke};
  return &r;
}

TfLiteRegistration* Register_BATCH_MATMUL() {
  static TfLiteRegistration r = {InitWeights, FreeWeights, BatchMatMulPrepare,
                                 BatchMatMulInvoke};
  return &r;
}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
