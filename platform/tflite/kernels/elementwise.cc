// Element-wise kernels: binary arithmetic with NumPy broadcasting and unary
// functions. Quantised operands are dequantised, computed in float and
// requantised to the output's parameters.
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

// ---------------------------------------------------------------- binary

constexpr int kMaxBroadcastRank = 6;

enum class BinaryOp { kAdd, kSub, kMul, kDiv, kSquaredDifference, kMax, kMin };

const char* BinaryName(BinaryOp op) {
  switch (op) {
    case BinaryOp::kAdd: return "ADD";
    case BinaryOp::kSub: return "SUB";
    case BinaryOp::kMul: return "MUL";
    case BinaryOp::kDiv: return "DIV";
    case BinaryOp::kSquaredDifference: return "SQUARED_DIFFERENCE";
    case BinaryOp::kMax: return "MAXIMUM";
    case BinaryOp::kMin: return "MINIMUM";
  }
  return "";
}

bool AllowsInt32(BinaryOp op) { return op != BinaryOp::kSquaredDifference; }
bool AllowsQuantized(BinaryOp op) {
  return op == BinaryOp::kAdd || op == BinaryOp::kSub || op == BinaryOp::kMul;
}

// ADD, SUB, MUL and DIV options all start with the activation.
TfLiteFusedActivation BinaryActivation(BinaryOp op, const TfLiteNode* node) {
  if (node->builtin_data == nullptr) return kTfLiteActNone;
  switch (op) {
    case BinaryOp::kAdd:
      return static_cast<const TfLiteAddParams*>(node->builtin_data)->activation;
    case BinaryOp::kSub:
      return static_cast<const TfLiteSubParams*>(node->builtin_data)->activation;
    case BinaryOp::kMul:
      return static_cast<const TfLiteMulParams*>(node->builtin_data)->activation;
    case BinaryOp::kDiv:
      return static_cast<const TfLiteDivParams*>(node->builtin_data)->activation;
    default:
      return kTfLiteActNone;
  }
}

template <BinaryOp op>
float ApplyFloat(float a, float b) {
  switch (op) {
    case BinaryOp::kAdd: return a + b;
    case BinaryOp::kSub: return a - b;
    case BinaryOp::kMul: return a * b;
    case BinaryOp::kDiv: return a / b;
    case BinaryOp::kSquaredDifference: return (a - b) * (a - b);
    case BinaryOp::kMax: return std::isnan(a) || a > b ? a : b;
    case BinaryOp::kMin: return std::isnan(a) || a < b ? a : b;
  }
  return 0;
}

// Wraps on overflow, as two's-complement hardware does.
template <BinaryOp op>
int32_t ApplyInt(int32_t a, int32_t b) {
  const int64_t x = a, y = b;
  int64_t r = 0;
  switch (op) {
    case BinaryOp::kAdd: r = x + y; break;
    case BinaryOp::kSub: r = x - y; break;
    case BinaryOp::kMul: r = x * y; break;
    case BinaryOp::kDiv: r = x / y; break;  // y != 0, checked by the caller
    case BinaryOp::kSquaredDifference: r = (x - y) * (x - y); break;
    case BinaryOp::kMax: r = std::max(x, y); break;
    case BinaryOp::kMin: r = std::min(x, y); break;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(r));
}

template <BinaryOp op>
TfLiteStatus BinaryPrepare(TfLiteContext* context, TfLiteNode* node) {
  const char* name = BinaryName(op);
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 2);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* a = GetInput(context, node, 0);
  const TfLiteTensor* b = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, a != nullptr && b != nullptr && output != nullptr);

  bool types_ok = a->type == b->type && a->type == output->type;
  if (types_ok) {
    if (a->type == kTfLiteInt32) {
      types_ok = AllowsInt32(op);
    } else if (IsQuantizedType(a->type)) {
      float scale;
      int32_t zero_point;
      types_ok = AllowsQuantized(op) && PerTensorParams(a, &scale, &zero_point) &&
                 PerTensorParams(b, &scale, &zero_point) &&
                 PerTensorParams(output, &scale, &zero_point);
    } else {
      types_ok = a->type == kTfLiteFloat32;
    }
  }
  if (!types_ok) {
    TF_LITE_KERNEL_LOG(context,
                       "%s: unsupported types or quantisation: %s, %s -> %s",
                       name, TfLiteTypeGetName(a->type),
                       TfLiteTypeGetName(b->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  TF_LITE_ENSURE_OK(context,
                    CheckActivation(context, name, BinaryActivation(op, node),
                                    a->type == kTfLiteFloat32));
  std::vector<int> shape;
  if (!BroadcastShapes(ShapeVector(a->dims), ShapeVector(b->dims), &shape)) {
    TF_LITE_KERNEL_LOG(context, "%s: operands %s and %s do not broadcast", name,
                       ShapeString(a->dims).c_str(),
                       ShapeString(b->dims).c_str());
    return kTfLiteError;
  }
  if (static_cast<int>(shape.size()) > kMaxBroadcastRank) {
    TF_LITE_KERNEL_LOG(context, "%s: operands %s and %s exceed rank %d", name,
                       ShapeString(a->dims).c_str(),
                       ShapeString(b->dims).c_str(), kMaxBroadcastRank);
    return kTfLiteError;
  }
  return ResizeOutput(context, output, shape);
}

template <BinaryOp op>
TfLiteStatus BinaryInvoke(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* a = GetInput(context, node, 0);
  const TfLiteTensor* b = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const TfLiteFusedActivation activation = BinaryActivation(op, node);
  const std::vector<int> shape = ShapeVector(output->dims);
  const std::vector<int64_t> a_strides =
      BroadcastStrides(ShapeVector(a->dims), shape);
  const std::vector<int64_t> b_strides =
      BroadcastStrides(ShapeVector(b->dims), shape);

  if (a->type == kTfLiteInt32) {
    if (op == BinaryOp::kDiv) {
      const int64_t count = NumElements(b);
      for (int64_t i = 0; i < count; ++i) {
        if (b->data.i32[i] == 0) {
          TF_LITE_KERNEL_LOG(context, "DIV: division by zero");
          return kTfLiteError;
        }
      }
    }
    float lo, hi;
    ActivationRange(activation, &lo, &hi);
    const int32_t ilo = std::isinf(lo) ? std::numeric_limits<int32_t>::min()
                                       : static_cast<int32_t>(lo);
    const int32_t ihi = std::isinf(hi) ? std::numeric_limits<int32_t>::max()
                                       : static_cast<int32_t>(hi);
    const int32_t* x = a->data.i32;
    const int32_t* y = b->data.i32;
    int32_t* out = output->data.i32;
    ForEachBroadcast(shape, a_strides, b_strides,
                     [&](int64_t o, int64_t i, int64_t j) {
                       out[o] = std::min(ihi, std::max(ilo, ApplyInt<op>(x[i], y[j])));
                     });
    return kTfLiteOk;
  }

  if (a->type == kTfLiteFloat32) {
    const float* x = a->data.f;
    const float* y = b->data.f;
    float* out = output->data.f;
    ForEachBroadcast(shape, a_strides, b_strides,
                     [&](int64_t o, int64_t i, int64_t j) {
                       out[o] = ApplyFloat<op>(x[i], y[j]);
                     });
    ApplyActivation(activation, out, NumElements(output));
    return kTfLiteOk;
  }

  // Quantised: through float.
  std::vector<float> x(NumElements(a)), y(NumElements(b)),
      out(NumElements(output));
  TensorToFloat(a, x.data());
  TensorToFloat(b, y.data());
  ForEachBroadcast(shape, a_strides, b_strides,
                   [&](int64_t o, int64_t i, int64_t j) {
                     out[o] = ApplyFloat<op>(x[i], y[j]);
                   });
  float lo, hi;
  ActivationRange(activation, &lo, &hi);
  FloatToTensor(out.data(), lo, hi, output);
  return kTfLiteOk;
}

template <BinaryOp op>
TfLiteRegistration* BinaryRegistration() {
  static TfLiteRegistration r = {nullptr, nullptr, BinaryPrepare<op>,
                                 BinaryInvoke<op>};
  return &r;
}

// ---------------------------------------------------------------- unary

enum class UnaryOp {
  kRsqrt, kSqrt, kExp, kLog, kTanh, kLogistic, kRelu, kNeg, kSin, kCos, kGelu
};

const char* UnaryName(UnaryOp op) {
  switch (op) {
    case UnaryOp::kRsqrt: return "RSQRT";
    case UnaryOp::kSqrt: return "SQRT";
    case UnaryOp::kExp: return "EXP";
    case UnaryOp::kLog: return "LOG";
    case UnaryOp::kTanh: return "TANH";
    case UnaryOp::kLogistic: return "LOGISTIC";
    case UnaryOp::kRelu: return "RELU";
    case UnaryOp::kNeg: return "NEG";
    case UnaryOp::kSin: return "SIN";
    case UnaryOp::kCos: return "COS";
    case UnaryOp::kGelu: return "GELU";
  }
  return "";
}

bool UnaryAllowsQuantized(UnaryOp op) {
  return op == UnaryOp::kTanh || op == UnaryOp::kLogistic;
}

template <UnaryOp op>
float ApplyUnary(float x, bool approximate) {
  switch (op) {
    case UnaryOp::kRsqrt: return 1.0f / std::sqrt(x);
    case UnaryOp::kSqrt: return std::sqrt(x);
    case UnaryOp::kExp: return std::exp(x);
    case UnaryOp::kLog: return std::log(x);
    case UnaryOp::kTanh: return std::tanh(x);
    case UnaryOp::kLogistic: return 1.0f / (1.0f + std::exp(-x));
    case UnaryOp::kRelu: return x < 0.0f ? 0.0f : x;
    case UnaryOp::kNeg: return -x;
    case UnaryOp::kSin: return std::sin(x);
    case UnaryOp::kCos: return std::cos(x);
    case UnaryOp::kGelu:
      if (approximate) {
        constexpr float kSqrt2OverPi = 0.7978845608028654f;
        return 0.5f * x *
               (1.0f + std::tanh(kSqrt2OverPi * (x + 0.044715f * x * x * x)));
      }
      return 0.5f * x * (1.0f + std::erf(x * 0.7071067811865476f));
  }
  return 0;
}

template <UnaryOp op>
TfLiteStatus UnaryPrepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 1);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, input != nullptr && output != nullptr);
  bool types_ok = input->type == output->type;
  if (types_ok && input->type != kTfLiteFloat32) {
    float scale;
    int32_t zero_point;
    types_ok = UnaryAllowsQuantized(op) && IsQuantizedType(input->type) &&
               PerTensorParams(input, &scale, &zero_point) &&
               PerTensorParams(output, &scale, &zero_point);
  }
  if (!types_ok) {
    TF_LITE_KERNEL_LOG(context, "%s: unsupported types or quantisation: %s -> %s",
                       UnaryName(op), TfLiteTypeGetName(input->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  return ResizeOutput(context, output, ShapeVector(input->dims));
}

template <UnaryOp op>
TfLiteStatus UnaryInvoke(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const bool approximate =
      op == UnaryOp::kGelu && node->builtin_data != nullptr &&
      static_cast<const TfLiteGeluParams*>(node->builtin_data)->approximate;
  const int64_t count = NumElements(input);
  if (input->type == kTfLiteFloat32) {
    for (int64_t i = 0; i < count; ++i) {
      output->data.f[i] = ApplyUnary<op>(input->data.f[i], approximate);
    }
    return kTfLiteOk;
  }
  std::vector<float> values(count);
  TensorToFloat(input, values.data());
  for (float& v : values) v = ApplyUnary<op>(v, approximate);
  FloatToTensor(values.data(), -std::numeric_limits<float>::infinity(),
                std::numeric_limits<float>::infinity(), output);
  return kTfLiteOk;
}

template <UnaryOp op>
TfLiteRegistration* UnaryRegistration() {
  static TfLiteRegistration r = {nullptr, nullptr, UnaryPrepare<op>,
                                 UnaryInvoke<op>};
  return &r;
}

}  // namespace

TfLiteRegistration* Register_ADD() { return BinaryRegistration<BinaryOp::kAdd>(); }
TfLiteRegistration* Register_SUB() { return BinaryRegistration<BinaryOp::kSub>(); }
TfLiteRegistration* Register_MUL() { return BinaryRegistration<BinaryOp::kMul>(); }
TfLiteRegistration* Register_DIV() { return BinaryRegistration<BinaryOp::kDiv>(); }
TfLiteRegistration* Register_SQUARED_DIFFERENCE() {
  return BinaryRegistration<BinaryOp::kSquaredDifference>();
}
TfLiteRegistration* Register_MAXIMUM() { return BinaryRegistration<BinaryOp::kMax>(); }
TfLiteRegistration* Register_MINIMUM() { return BinaryRegistration<BinaryOp::kMin>(); }

TfLiteRegistration* Register_RSQRT() { return UnaryRegistration<UnaryOp::kRsqrt>(); }
TfLiteRegistration* Register_SQRT() { return UnaryRegistration<UnaryOp::kSqrt>(); }
TfLiteRegistration* Register_EXP() { return UnaryRegistration<UnaryOp::kExp>(); }
TfLiteRegistration* Register_LOG() { return UnaryRegistration<UnaryOp::kLog>(); }
TfLiteRegistration* Register_TANH() { return UnaryRegistration<UnaryOp::kTanh>(); }
TfLiteRegistration* Register_LOGISTIC() {
  return UnaryRegistration<UnaryOp::kLogistic>();
}
TfLiteRegistration* Register_RELU() { return UnaryRegistration<UnaryOp::kRelu>(); }
TfLiteRegistration* Register_NEG() { return UnaryRegistration<UnaryOp::kNeg>(); }
TfLiteRegistration* Register_SIN() { return UnaryRegistration<UnaryOp::kSin>(); }
TfLiteRegistration* Register_COS() { return UnaryRegistration<UnaryOp::kCos>(); }
TfLiteRegistration* Register_GELU() { return UnaryRegistration<UnaryOp::kGelu>(); }

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
