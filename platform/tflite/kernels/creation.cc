// Kernels that make tensors from shapes and scalars: FILL, SHAPE and RANGE.
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/kernel_util.h"
#include "platform/tflite/kernels/op_util.h"

namespace tflite {
namespace ops {
namespace builtin {
namespace {

// ---------------------------------------------------------------- FILL

namespace fill {

constexpr char kOp[] = "FILL";

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  const TfLiteTensor* dims_tensor = GetInput(context, node, 0);
  if (NumDimensions(dims_tensor) != 1) {
    TF_LITE_KERNEL_LOG(context, "%s: dims must be 1-D, not rank %d", kOp,
                       NumDimensions(dims_tensor));
    return kTfLiteError;
  }
  std::vector<int64_t> values;
  TF_LITE_ENSURE_OK(context,
                    ReadIndexValues(context, kOp, "dims", dims_tensor, &values));
  return CheckDims(context, kOp, values, dims);
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 2, 2, 1));
  const TfLiteTensor* value = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  if (NumElements(value) != 1) {
    TF_LITE_KERNEL_LOG(context, "%s: value must be a scalar", kOp);
    return kTfLiteError;
  }
  TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, value, output));
  return SizeOrDefer(context, node, ValuesKnown(GetInput(context, node, 0)),
                     OutputShape);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  const TfLiteTensor* value = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const size_t element = TfLiteTypeGetSize(output->type);
  const int64_t n = NumElements(output);
  for (int64_t i = 0; i < n; ++i) {
    std::memcpy(output->data.raw + i * element, value->data.raw_const, element);
  }
  return kTfLiteOk;
}

}  // namespace fill

// ---------------------------------------------------------------- SHAPE

namespace shape {

constexpr char kOp[] = "SHAPE";

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 1, 1, 1));
  TfLiteTensor* output = GetOutput(context, node, 0);
  const auto* params = static_cast<const TfLiteShapeParams*>(node->builtin_data);
  // The options' default (FLOAT32) is no choice: the output's type holds.
  TfLiteType type = output->type;
  if (params != nullptr &&
      (params->out_type == kTfLiteInt32 || params->out_type == kTfLiteInt64)) {
    type = params->out_type;
  }
  if (type != kTfLiteInt32 && type != kTfLiteInt64) {
    TF_LITE_KERNEL_LOG(context, "%s: output type %s is not INT32 or INT64", kOp,
                       TfLiteTypeGetName(type));
    return kTfLiteError;
  }
  if (type != output->type) {
    TF_LITE_KERNEL_LOG(context, "%s: out_type %s but the output is %s", kOp,
                       TfLiteTypeGetName(type), TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  return ResizeOutput(context, output,
                      {NumDimensions(GetInput(context, node, 0))});
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  const std::vector<int> dims = GetDims(GetInput(context, node, 0));
  TfLiteTensor* output = GetOutput(context, node, 0);
  for (size_t i = 0; i < dims.size(); ++i) {
    if (output->type == kTfLiteInt32) {
      output->data.i32[i] = dims[i];
    } else {
      output->data.i64[i] = dims[i];
    }
  }
  return kTfLiteOk;
}

}  // namespace shape

// ---------------------------------------------------------------- RANGE

namespace range {

constexpr char kOp[] = "RANGE";

template <typename T>
TfLiteStatus Count(TfLiteContext* context, T start, T limit, T delta,
                   int64_t* count) {
  if (delta == 0) {
    TF_LITE_KERNEL_LOG(context, "%s: delta is 0", kOp);
    return kTfLiteError;
  }
  if ((start < limit && delta < 0) || (start > limit && delta > 0)) {
    TF_LITE_KERNEL_LOG(context, "%s: delta %g moves %g away from limit %g", kOp,
                       static_cast<double>(delta), static_cast<double>(start),
                       static_cast<double>(limit));
    return kTfLiteError;
  }
  double n;
  if constexpr (std::is_integral<T>::value) {
    // Integer ceiling of |limit - start| / |delta|, in 128 bits for int64.
    const __int128 span = static_cast<__int128>(limit) - start;
    const __int128 step = delta;
    const __int128 a = span < 0 ? -span : span;
    const __int128 b = step < 0 ? -step : step;
    n = static_cast<double>((a + b - 1) / b);
  } else {
    n = std::ceil(std::fabs((static_cast<double>(limit) - start) / delta));
  }
  if (!(n >= 0) || n > std::numeric_limits<int32_t>::max()) {
    TF_LITE_KERNEL_LOG(context, "%s: output is too large", kOp);
    return kTfLiteError;
  }
  *count = static_cast<int64_t>(n);
  return kTfLiteOk;
}

template <typename T>
T Scalar(const TfLiteTensor* t) {
  T v;
  std::memcpy(&v, t->data.raw_const, sizeof(T));
  return v;
}

TfLiteStatus Length(TfLiteContext* context, TfLiteNode* node, int64_t* count) {
  const TfLiteTensor* start = GetInput(context, node, 0);
  const TfLiteTensor* limit = GetInput(context, node, 1);
  const TfLiteTensor* delta = GetInput(context, node, 2);
  switch (start->type) {
    case kTfLiteInt32:
      return Count(context, Scalar<int32_t>(start), Scalar<int32_t>(limit),
                   Scalar<int32_t>(delta), count);
    case kTfLiteInt64:
      return Count(context, Scalar<int64_t>(start), Scalar<int64_t>(limit),
                   Scalar<int64_t>(delta), count);
    default:
      return Count(context, Scalar<float>(start), Scalar<float>(limit),
                   Scalar<float>(delta), count);
  }
}

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  int64_t count;
  TF_LITE_ENSURE_OK(context, Length(context, node, &count));
  *dims = {static_cast<int>(count)};
  return kTfLiteOk;
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 3, 3, 1));
  const TfLiteType type = GetInput(context, node, 0)->type;
  if (type != kTfLiteInt32 && type != kTfLiteInt64 && type != kTfLiteFloat32) {
    TF_LITE_KERNEL_LOG(context, "%s: type %s is not supported", kOp,
                       TfLiteTypeGetName(type));
    return kTfLiteError;
  }
  bool known = true;
  for (int i = 0; i < 3; ++i) {
    const TfLiteTensor* t = GetInput(context, node, i);
    if (t->type != type || NumElements(t) != 1) {
      TF_LITE_KERNEL_LOG(context, "%s: input %d is not a %s scalar", kOp, i,
                         TfLiteTypeGetName(type));
      return kTfLiteError;
    }
    known &= ValuesKnown(t);
  }
  if (GetOutput(context, node, 0)->type != type) {
    TF_LITE_KERNEL_LOG(context, "%s: output type differs from the inputs'", kOp);
    return kTfLiteError;
  }
  return SizeOrDefer(context, node, known, OutputShape);
}

template <typename T>
void Fill(const TfLiteNode* node, TfLiteContext* context, T* out, int64_t n) {
  const T start = Scalar<T>(GetInput(context, node, 0));
  const T delta = Scalar<T>(GetInput(context, node, 2));
  for (int64_t i = 0; i < n; ++i) out[i] = static_cast<T>(start + i * delta);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  TfLiteTensor* output = GetOutput(context, node, 0);
  const int64_t n = NumElements(output);
  switch (output->type) {
    case kTfLiteInt32: Fill(node, context, output->data.i32, n); break;
    case kTfLiteInt64: Fill(node, context, output->data.i64, n); break;
    default: Fill(node, context, output->data.f, n); break;
  }
  return kTfLiteOk;
}

}  // namespace range

}  // namespace

TfLiteRegistration* Register_FILL() {
  static TfLiteRegistration r = MakeRegistration(fill::Prepare, fill::Eval);
  return &r;
}
TfLiteRegistration* Register_SHAPE() {
  static TfLiteRegistration r = MakeRegistration(shape::Prepare, shape::Eval);
  return &r;
}
TfLiteRegistration* Register_RANGE() {
  static TfLiteRegistration r = MakeRegistration(range::Prepare, range::Eval);
  return &r;
}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
