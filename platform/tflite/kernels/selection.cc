// Conversion, comparison and selection kernels: CAST, LESS, EQUAL,
// SELECT_V2, ARG_MAX and TOPK_V2.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>
#include <vector>

#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/kernel_util.h"
#include "platform/tflite/kernels/op_util.h"

namespace tflite {
namespace ops {
namespace builtin {
namespace {

// Calls fn(T{}) with the C++ type of a numeric or bool tensor type; false
// for other types.
template <typename Fn>
bool DispatchNumeric(TfLiteType type, Fn&& fn) {
  switch (type) {
    case kTfLiteBool: fn(bool{}); return true;
    case kTfLiteUInt8: fn(uint8_t{}); return true;
    case kTfLiteInt8: fn(int8_t{}); return true;
    case kTfLiteInt16: fn(int16_t{}); return true;
    case kTfLiteUInt16: fn(uint16_t{}); return true;
    case kTfLiteInt32: fn(int32_t{}); return true;
    case kTfLiteUInt32: fn(uint32_t{}); return true;
    case kTfLiteInt64: fn(int64_t{}); return true;
    case kTfLiteUInt64: fn(uint64_t{}); return true;
    case kTfLiteFloat32: fn(float{}); return true;
    case kTfLiteFloat64: fn(double{}); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- CAST

namespace cast {

constexpr char kOp[] = "CAST";

// Floats truncate toward zero and saturate at the target's limits (NaN
// gives 0); numbers become bools by comparing with zero.
template <typename To, typename From>
To Convert(From v) {
  if constexpr (std::is_same<To, bool>::value) {
    return v != From(0);
  } else if constexpr (std::is_floating_point<From>::value &&
                std::is_integral<To>::value) {
    const double d = static_cast<double>(v);
    if (std::isnan(d)) return To(0);
    if (d <= static_cast<double>(std::numeric_limits<To>::lowest())) {
      return std::numeric_limits<To>::lowest();
    }
    if (d >= static_cast<double>(std::numeric_limits<To>::max())) {
      return std::numeric_limits<To>::max();
    }
    return static_cast<To>(std::trunc(d));
  } else {
    return static_cast<To>(v);
  }
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 1, 1, 1));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const bool ok = DispatchNumeric(input->type, [](auto) {}) &&
                  DispatchNumeric(output->type, [](auto) {});
  if (!ok) {
    TF_LITE_KERNEL_LOG(context, "%s: cannot cast %s to %s", kOp,
                       TfLiteTypeGetName(input->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  return ResizeOutput(context, output, GetDims(input));
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const int64_t n = NumElements(input);
  DispatchNumeric(input->type, [&](auto from) {
    using From = decltype(from);
    const auto* in = reinterpret_cast<const From*>(input->data.raw_const);
    DispatchNumeric(output->type, [&](auto to) {
      using To = decltype(to);
      auto* out = reinterpret_cast<To*>(output->data.raw);
      for (int64_t i = 0; i < n; ++i) out[i] = Convert<To>(in[i]);
    });
  });
  return kTfLiteOk;
}

}  // namespace cast

// ---------------------------------------------------------------- LESS, EQUAL

namespace comparison {

bool Quantized(const TfLiteTensor* t) {
  return (t->type == kTfLiteUInt8 || t->type == kTfLiteInt8 ||
          t->type == kTfLiteInt16) &&
         t->params.scale > 0;
}

template <bool kLess>
TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  const char* op = kLess ? "LESS" : "EQUAL";
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, op, 2, 2, 1));
  const TfLiteTensor* a = GetInput(context, node, 0);
  const TfLiteTensor* b = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const bool supported = a->type == kTfLiteFloat32 || a->type == kTfLiteInt32 ||
                         a->type == kTfLiteInt64 || a->type == kTfLiteUInt8 ||
                         a->type == kTfLiteInt8 || a->type == kTfLiteInt16 ||
                         (!kLess && a->type == kTfLiteBool);
  if (!supported || a->type != b->type || output->type != kTfLiteBool) {
    TF_LITE_KERNEL_LOG(context, "%s: cannot compare %s with %s into %s", op,
                       TfLiteTypeGetName(a->type), TfLiteTypeGetName(b->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  std::vector<int> dims;
  if (!BroadcastShapes({GetDims(a), GetDims(b)}, &dims)) {
    TF_LITE_KERNEL_LOG(context, "%s: input shapes do not broadcast", op);
    return kTfLiteError;
  }
  return ResizeOutput(context, output, dims);
}

template <bool kLess>
TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* a = GetInput(context, node, 0);
  const TfLiteTensor* b = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const std::vector<int> out_dims = GetDims(output);
  const std::vector<int64_t> ia = BroadcastIndices(GetDims(a), out_dims);
  const std::vector<int64_t> ib = BroadcastIndices(GetDims(b), out_dims);
  // Quantised inputs compare their real values.
  const bool real = Quantized(a) || Quantized(b);
  DispatchNumeric(a->type, [&](auto tag) {
    using T = decltype(tag);
    const auto* pa = reinterpret_cast<const T*>(a->data.raw_const);
    const auto* pb = reinterpret_cast<const T*>(b->data.raw_const);
    for (size_t n = 0; n < ia.size(); ++n) {
      bool r;
      if (real) {
        const double va = Quantized(a) ? a->params.scale *
                              (static_cast<double>(pa[ia[n]]) - a->params.zero_point)
                                       : static_cast<double>(pa[ia[n]]);
        const double vb = Quantized(b) ? b->params.scale *
                              (static_cast<double>(pb[ib[n]]) - b->params.zero_point)
                                       : static_cast<double>(pb[ib[n]]);
        r = kLess ? va < vb : va == vb;
      } else {
        r = kLess ? pa[ia[n]] < pb[ib[n]] : pa[ia[n]] == pb[ib[n]];
      }
      output->data.b[n] = r;
    }
  });
  return kTfLiteOk;
}

}  // namespace comparison

// ---------------------------------------------------------------- SELECT_V2

namespace select_v2 {

constexpr char kOp[] = "SELECT_V2";

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 3, 3, 1));
  const TfLiteTensor* cond = GetInput(context, node, 0);
  const TfLiteTensor* x = GetInput(context, node, 1);
  const TfLiteTensor* y = GetInput(context, node, 2);
  TfLiteTensor* output = GetOutput(context, node, 0);
  if (cond->type != kTfLiteBool) {
    TF_LITE_KERNEL_LOG(context, "%s: condition must be BOOL, not %s", kOp,
                       TfLiteTypeGetName(cond->type));
    return kTfLiteError;
  }
  TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, x, output));
  TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, y, output));
  std::vector<int> dims;
  if (!BroadcastShapes({GetDims(cond), GetDims(x), GetDims(y)}, &dims)) {
    TF_LITE_KERNEL_LOG(context, "%s: input shapes do not broadcast", kOp);
    return kTfLiteError;
  }
  return ResizeOutput(context, output, dims);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* cond = GetInput(context, node, 0);
  const TfLiteTensor* x = GetInput(context, node, 1);
  const TfLiteTensor* y = GetInput(context, node, 2);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const std::vector<int> out_dims = GetDims(output);
  const std::vector<int64_t> ic = BroadcastIndices(GetDims(cond), out_dims);
  const std::vector<int64_t> ix = BroadcastIndices(GetDims(x), out_dims);
  const std::vector<int64_t> iy = BroadcastIndices(GetDims(y), out_dims);
  const size_t element = TfLiteTypeGetSize(output->type);
  for (size_t n = 0; n < ic.size(); ++n) {
    const char* src = cond->data.b[ic[n]] ? x->data.raw_const + ix[n] * element
                                          : y->data.raw_const + iy[n] * element;
    std::memcpy(output->data.raw + n * element, src, element);
  }
  return kTfLiteOk;
}

}  // namespace select_v2

// ---------------------------------------------------------------- ARG_MAX

namespace arg_max {

constexpr char kOp[] = "ARG_MAX";

TfLiteStatus Axis(TfLiteContext* context, TfLiteNode* node, int* axis) {
  std::vector<int64_t> values;
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "axis",
                                             GetInput(context, node, 1), &values));
  if (values.size() != 1) {
    TF_LITE_KERNEL_LOG(context, "%s: axis must hold one value, not %zu", kOp,
                       values.size());
    return kTfLiteError;
  }
  return NormalizeAxis(context, kOp, values[0],
                       NumDimensions(GetInput(context, node, 0)), false, axis);
}

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  int axis;
  TF_LITE_ENSURE_OK(context, Axis(context, node, &axis));
  *dims = GetDims(GetInput(context, node, 0));
  if ((*dims)[axis] == 0) {
    TF_LITE_KERNEL_LOG(context, "%s: axis %d is empty", kOp, axis);
    return kTfLiteError;
  }
  dims->erase(dims->begin() + axis);
  return kTfLiteOk;
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 2, 2, 1));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const auto* params = static_cast<const TfLiteArgMaxParams*>(node->builtin_data);
  // The options' default (FLOAT32) is no choice: the output's type holds.
  TfLiteType type = output->type;
  if (params != nullptr && (params->output_type == kTfLiteInt32 ||
                            params->output_type == kTfLiteInt64)) {
    type = params->output_type;
  }
  if (type != output->type ||
      (type != kTfLiteInt32 && type != kTfLiteInt64)) {
    TF_LITE_KERNEL_LOG(context, "%s: output type %s with output_type %s", kOp,
                       TfLiteTypeGetName(output->type), TfLiteTypeGetName(type));
    return kTfLiteError;
  }
  if (input->type == kTfLiteBool ||
      !DispatchNumeric(input->type, [](auto) {})) {
    TF_LITE_KERNEL_LOG(context, "%s: type %s is not supported", kOp,
                       TfLiteTypeGetName(input->type));
    return kTfLiteError;
  }
  return SizeOrDefer(context, node, ValuesKnown(GetInput(context, node, 1)),
                     OutputShape);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  int axis;
  TF_LITE_ENSURE_OK(context, Axis(context, node, &axis));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const std::vector<int> dims = GetDims(input);
  int64_t outer = 1, inner = 1;
  for (int d = 0; d < axis; ++d) outer *= dims[d];
  for (size_t d = axis + 1; d < dims.size(); ++d) inner *= dims[d];
  const int64_t size = dims[axis];
  DispatchNumeric(input->type, [&](auto tag) {
    using T = decltype(tag);
    const auto* in = reinterpret_cast<const T*>(input->data.raw_const);
    for (int64_t o = 0; o < outer; ++o) {
      for (int64_t i = 0; i < inner; ++i) {
        int64_t best = 0;
        for (int64_t k = 1; k < size; ++k) {
          // Strictly greater: ties keep the lowest index.
          if (in[(o * size + k) * inner + i] > in[(o * size + best) * inner + i]) {
            best = k;
          }
        }
        if (output->type == kTfLiteInt32) {
          output->data.i32[o * inner + i] = static_cast<int32_t>(best);
        } else {
          output->data.i64[o * inner + i] = best;
        }
      }
    }
  });
  return kTfLiteOk;
}

}  // namespace arg_max

// ---------------------------------------------------------------- TOPK_V2

namespace topk_v2 {

constexpr char kOp[] = "TOPK_V2";

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* k_tensor = GetInput(context, node, 1);
  if (k_tensor->type != kTfLiteInt32 || NumElements(k_tensor) != 1) {
    TF_LITE_KERNEL_LOG(context, "%s: k must be an INT32 scalar", kOp);
    return kTfLiteError;
  }
  const int k = k_tensor->data.i32[0];
  *dims = GetDims(input);
  const int last = dims->back();
  if (k < 0 || k > last) {
    TF_LITE_KERNEL_LOG(context, "%s: k %d is outside [0, %d]", kOp, k, last);
    return kTfLiteError;
  }
  dims->back() = k;
  return kTfLiteOk;
}

TfLiteStatus ResizeBoth(TfLiteContext* context, TfLiteNode* node) {
  std::vector<int> dims;
  TF_LITE_ENSURE_OK(context, OutputShape(context, node, &dims));
  TF_LITE_ENSURE_OK(context,
                    ResizeOutput(context, GetOutput(context, node, 0), dims));
  return ResizeOutput(context, GetOutput(context, node, 1), dims);
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 2, 2, 2));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* values = GetOutput(context, node, 0);
  TfLiteTensor* indices = GetOutput(context, node, 1);
  TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, input, values));
  if (NumDimensions(input) < 1 || indices->type != kTfLiteInt32 ||
      input->type == kTfLiteBool ||
      !DispatchNumeric(input->type, [](auto) {})) {
    TF_LITE_KERNEL_LOG(context, "%s: needs a numeric input of rank 1 or more "
                       "and INT32 indices", kOp);
    return kTfLiteError;
  }
  if (!ValuesKnown(GetInput(context, node, 1))) {
    SetTensorToDynamic(values);
    SetTensorToDynamic(indices);
    return kTfLiteOk;
  }
  return ResizeBoth(context, node);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TfLiteTensor* values = GetOutput(context, node, 0);
  TfLiteTensor* indices = GetOutput(context, node, 1);
  if (IsDynamicTensor(values) || IsDynamicTensor(indices)) {
    TF_LITE_ENSURE_OK(context, ResizeBoth(context, node));
  }
  const TfLiteTensor* input = GetInput(context, node, 0);
  const std::vector<int> dims = GetDims(input);
  const int64_t row = dims.back();
  const int64_t rows = row == 0 ? 0 : NumElements(input) / row;
  const int64_t k = values->dims->data[values->dims->size - 1];
  DispatchNumeric(input->type, [&](auto tag) {
    using T = decltype(tag);
    const auto* in = reinterpret_cast<const T*>(input->data.raw_const);
    auto* out = reinterpret_cast<T*>(values->data.raw);
    std::vector<int32_t> order(row);
    for (int64_t r = 0; r < rows; ++r) {
      const T* v = in + r * row;
      std::iota(order.begin(), order.end(), 0);
      // Descending; equal values keep the lower index first. NaN ranks
      // lowest so that the order stays strict.
      auto rank_before = [v](int32_t a, int32_t b) {
        const bool a_nan = v[a] != v[a], b_nan = v[b] != v[b];
        if (a_nan || b_nan) return !a_nan || (b_nan && a < b);
        return v[a] > v[b] || (v[a] == v[b] && a < b);
      };
      std::partial_sort(order.begin(), order.begin() + k, order.end(),
                        rank_before);
      for (int64_t i = 0; i < k; ++i) {
        out[r * k + i] = v[order[i]];
        indices->data.i32[r * k + i] = order[i];
      }
    }
  });
  return kTfLiteOk;
}

}  // namespace topk_v2

}  // namespace

TfLiteRegistration* Register_CAST() {
  static TfLiteRegistration r = MakeRegistration(cast::Prepare, cast::Eval);
  return &r;
}
TfLiteRegistration* Register_LESS() {
  static TfLiteRegistration r = MakeRegistration(
      comparison::Prepare<true>, comparison::Eval<true>);
  return &r;
}
TfLiteRegistration* Register_EQUAL() {
  static TfLiteRegistration r = MakeRegistration(
      comparison::Prepare<false>, comparison::Eval<false>);
  return &r;
}
TfLiteRegistration* Register_SELECT_V2() {
  static TfLiteRegistration r =
      MakeRegistration(select_v2::Prepare, select_v2::Eval);
  return &r;
}
TfLiteRegistration* Register_ARG_MAX() {
  static TfLiteRegistration r = MakeRegistration(arg_max::Prepare, arg_max::Eval);
  return &r;
}
TfLiteRegistration* Register_TOPK_V2() {
  static TfLiteRegistration r = MakeRegistration(topk_v2::Prepare, topk_v2::Eval);
  return &r;
}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
