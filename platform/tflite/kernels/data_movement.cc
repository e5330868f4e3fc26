// Kernels that move data without computing on it: GATHER, RESHAPE,
// TRANSPOSE, CONCATENATION, SLICE, STRIDED_SLICE, EXPAND_DIMS, SQUEEZE,
// PACK, UNPACK, TILE and BROADCAST_TO. They work on element size alone.
// Shapes that depend on input values not known at prepare make the output
// dynamic; it is sized during Invoke.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/kernel_util.h"
#include "platform/tflite/kernels/op_util.h"

namespace tflite {
namespace ops {
namespace builtin {
namespace {

int64_t Product(const std::vector<int>& dims, size_t from, size_t to) {
  int64_t p = 1;
  for (size_t i = from; i < to; ++i) p *= dims[i];
  return p;
}

// ---------------------------------------------------------------- GATHER

namespace gather {

constexpr char kOp[] = "GATHER";

struct Geometry {
  int axis;
  int batch_dims;
};

TfLiteStatus GetGeometry(TfLiteContext* context, TfLiteNode* node,
                         Geometry* g) {
  const auto* params = static_cast<const TfLiteGatherParams*>(node->builtin_data);
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* indices = GetInput(context, node, 1);
  const int rank = NumDimensions(input);
  const int index_rank = NumDimensions(indices);
  int axis = params ? params->axis : 0;
  int batch_dims = params ? params->batch_dims : 0;
  if (axis < 0) axis += rank;
  if (batch_dims < 0) batch_dims += index_rank;
  if (axis < 0 || axis >= rank) {
    TF_LITE_KERNEL_LOG(context, "%s: axis %d is outside the input's rank %d",
                       kOp, params ? params->axis : 0, rank);
    return kTfLiteError;
  }
  if (batch_dims < 0 || batch_dims > axis || batch_dims > index_rank) {
    TF_LITE_KERNEL_LOG(context, "%s: batch_dims %d is invalid for axis %d", kOp,
                       params ? params->batch_dims : 0, axis);
    return kTfLiteError;
  }
  for (int i = 0; i < batch_dims; ++i) {
    if (input->dims->data[i] != indices->dims->data[i]) {
      TF_LITE_KERNEL_LOG(context,
                         "%s: batch dimension %d differs (%d vs %d)", kOp, i,
                         input->dims->data[i], indices->dims->data[i]);
      return kTfLiteError;
    }
  }
  g->axis = axis;
  g->batch_dims = batch_dims;
  return kTfLiteOk;
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 2, 2, 1));
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* indices = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, input, output));
  if (indices->type != kTfLiteInt32 && indices->type != kTfLiteInt64) {
    TF_LITE_KERNEL_LOG(context, "%s: indices must be INT32 or INT64, not %s",
                       kOp, TfLiteTypeGetName(indices->type));
    return kTfLiteError;
  }
  Geometry g;
  TF_LITE_ENSURE_OK(context, GetGeometry(context, node, &g));
  const std::vector<int> in_dims = GetDims(input);
  const std::vector<int> index_dims = GetDims(indices);
  std::vector<int> dims(in_dims.begin(), in_dims.begin() + g.axis);
  dims.insert(dims.end(), index_dims.begin() + g.batch_dims, index_dims.end());
  dims.insert(dims.end(), in_dims.begin() + g.axis + 1, in_dims.end());
  return ResizeOutput(context, output, dims);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* indices = GetInput(context, node, 1);
  TfLiteTensor* output = GetOutput(context, node, 0);
  Geometry g;
  TF_LITE_ENSURE_OK(context, GetGeometry(context, node, &g));
  std::vector<int64_t> index_values;
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "indices", indices,
                                             &index_values));
  const std::vector<int> in_dims = GetDims(input);
  const int64_t axis_size = in_dims[g.axis];
  // Every index is checked before anything is written.
  for (int64_t v : index_values) {
    if (v < 0 || v >= axis_size) {
      TF_LITE_KERNEL_LOG(context, "%s: index %lld is outside [0, %lld)", kOp,
                         static_cast<long long>(v),
                         static_cast<long long>(axis_size));
      return kTfLiteError;
    }
  }
  const size_t element = TfLiteTypeGetSize(input->type);
  const int64_t batch = Product(in_dims, 0, g.batch_dims);
  const int64_t outer = Product(in_dims, g.batch_dims, g.axis);
  const int64_t inner =
      Product(in_dims, g.axis + 1, in_dims.size()) * static_cast<int64_t>(element);
  const int64_t coords =
      batch == 0 ? 0 : static_cast<int64_t>(index_values.size()) / batch;
  for (int64_t b = 0; b < batch; ++b) {
    for (int64_t o = 0; o < outer; ++o) {
      for (int64_t i = 0; i < coords; ++i) {
        const int64_t idx = index_values[b * coords + i];
        std::memcpy(output->data.raw + ((b * outer + o) * coords + i) * inner,
                    input->data.raw_const +
                        ((b * outer + o) * axis_size + idx) * inner,
                    inner);
      }
    }
  }
  return kTfLiteOk;
}

}  // namespace gather

// ---------------------------------------------------------------- RESHAPE

namespace reshape {

constexpr char kOp[] = "RESHAPE";

// The shape input counts when present and 1-D integer.
const TfLiteTensor* ShapeInput(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* shape = GetInput(context, node, 1);
  if (shape == nullptr || NumDimensions(shape) != 1 ||
      (shape->type != kTfLiteInt32 && shape->type != kTfLiteInt64)) {
    return nullptr;
  }
  return shape;
}

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  const TfLiteTensor* shape = ShapeInput(context, node);
  std::vector<int64_t> target;
  if (shape != nullptr) {
    TF_LITE_ENSURE_OK(context,
                      ReadIndexValues(context, kOp, "shape", shape, &target));
  } else {
    const auto* params =
        static_cast<const TfLiteReshapeParams*>(node->builtin_data);
    if (params != nullptr) {
      target.assign(params->shape, params->shape + params->num_dimensions);
    }
    // The legacy [0] stands for a scalar.
    if (target.size() == 1 && target[0] == 0) target.clear();
  }
  const int64_t count = NumElements(input);
  int unknown = -1;
  int64_t known = 1;
  for (size_t i = 0; i < target.size(); ++i) {
    if (target[i] == -1) {
      if (unknown >= 0) {
        TF_LITE_KERNEL_LOG(context, "%s: more than one -1 in the shape", kOp);
        return kTfLiteError;
      }
      unknown = static_cast<int>(i);
    } else if (target[i] < 0 || target[i] > INT32_MAX) {
      TF_LITE_KERNEL_LOG(context, "%s: dimension %lld is invalid", kOp,
                         static_cast<long long>(target[i]));
      return kTfLiteError;
    } else {
      known *= target[i];
      if (known > INT32_MAX) {
        TF_LITE_KERNEL_LOG(context, "%s: the shape holds too many elements",
                           kOp);
        return kTfLiteError;
      }
    }
  }
  if (unknown >= 0) {
    if (known == 0 || count % known != 0) {
      TF_LITE_KERNEL_LOG(context,
                         "%s: cannot infer the -1 dimension of %lld elements",
                         kOp, static_cast<long long>(count));
      return kTfLiteError;
    }
    target[unknown] = count / known;
    known = count;
  }
  if (known != count) {
    TF_LITE_KERNEL_LOG(context,
                       "%s: the shape holds %lld elements, the input %lld", kOp,
                       static_cast<long long>(known),
                       static_cast<long long>(count));
    return kTfLiteError;
  }
  return CheckDims(context, kOp, target, dims);
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 1, 2, 1));
  TF_LITE_ENSURE_OK(context,
                    CheckSameElements(context, kOp, GetInput(context, node, 0),
                                      GetOutput(context, node, 0)));
  const TfLiteTensor* shape = ShapeInput(context, node);
  return SizeOrDefer(context, node, shape == nullptr || ValuesKnown(shape),
                     OutputShape);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  CopyBytes(GetInput(context, node, 0), GetOutput(context, node, 0));
  return kTfLiteOk;
}

}  // namespace reshape

// ---------------------------------------------------------------- TRANSPOSE

namespace transpose {

constexpr char kOp[] = "TRANSPOSE";
constexpr int kMaxRank = 6;

TfLiteStatus ReadPerm(TfLiteContext* context, TfLiteNode* node,
                      std::vector<int>* perm) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  std::vector<int64_t> values;
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "perm",
                                             GetInput(context, node, 1), &values));
  const int rank = NumDimensions(input);
  if (static_cast<int>(values.size()) != rank) {
    TF_LITE_KERNEL_LOG(context, "%s: perm has %zu entries for rank %d", kOp,
                       values.size(), rank);
    return kTfLiteError;
  }
  std::vector<bool> seen(rank, false);
  perm->clear();
  for (int64_t v : values) {
    if (v < 0 || v >= rank || seen[v]) {
      TF_LITE_KERNEL_LOG(context, "%s: perm is not a permutation (entry %lld)",
                         kOp, static_cast<long long>(v));
      return kTfLiteError;
    }
    seen[v] = true;
    perm->push_back(static_cast<int>(v));
  }
  return kTfLiteOk;
}

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  std::vector<int> perm;
  TF_LITE_ENSURE_OK(context, ReadPerm(context, node, &perm));
  const TfLiteTensor* input = GetInput(context, node, 0);
  dims->clear();
  for (int p : perm) dims->push_back(input->dims->data[p]);
  return kTfLiteOk;
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 2, 2, 1));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, input,
                                               GetOutput(context, node, 0)));
  if (NumDimensions(input) > kMaxRank) {
    TF_LITE_KERNEL_LOG(context, "%s: rank %d is above %d", kOp,
                       NumDimensions(input), kMaxRank);
    return kTfLiteError;
  }
  return SizeOrDefer(context, node, ValuesKnown(GetInput(context, node, 1)),
                     OutputShape);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  std::vector<int> perm;
  TF_LITE_ENSURE_OK(context, ReadPerm(context, node, &perm));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const std::vector<int> in_dims = GetDims(input);
  const int rank = static_cast<int>(in_dims.size());
  // Walking the output in order reads the input with permuted strides.
  std::vector<int64_t> in_stride(rank, 1);
  for (int d = rank - 1; d > 0; --d) in_stride[d - 1] = in_stride[d] * in_dims[d];
  std::vector<int> out_dims;
  std::vector<int64_t> stride;
  for (int p : perm) {
    out_dims.push_back(in_dims[p]);
    stride.push_back(in_stride[p]);
  }
  const std::vector<int64_t> count(out_dims.begin(), out_dims.end());
  const size_t element = TfLiteTypeGetSize(input->type);
  const int64_t total = NumElements(output);
  std::vector<int64_t> counter(rank, 0);
  int64_t offset = 0;
  for (int64_t n = 0; n < total; ++n) {
    std::memcpy(output->data.raw + n * element,
                input->data.raw_const + offset * element, element);
    for (int d = rank - 1; d >= 0; --d) {
      if (++counter[d] < count[d]) {
        offset += stride[d];
        break;
      }
      offset -= stride[d] * (count[d] - 1);
      counter[d] = 0;
    }
  }
  return kTfLiteOk;
}

}  // namespace transpose

// ---------------------------------------------------------------- CONCATENATION

namespace concatenation {

constexpr char kOp[] = "CONCATENATION";

bool IsQuantizedType(TfLiteType t) {
  return t == kTfLiteUInt8 || t == kTfLiteInt8 || t == kTfLiteInt16;
}

TfLiteStatus Axis(TfLiteContext* context, TfLiteNode* node, int* axis) {
  const auto* params =
      static_cast<const TfLiteConcatenationParams*>(node->builtin_data);
  return NormalizeAxis(context, kOp, params ? params->axis : 0,
                       NumDimensions(GetInput(context, node, 0)), false, axis);
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  if (NumInputs(node) < 1) {
    TF_LITE_KERNEL_LOG(context, "%s: no inputs", kOp);
    return kTfLiteError;
  }
  TF_LITE_ENSURE_OK(context,
                    CheckArity(context, node, kOp, NumInputs(node),
                               NumInputs(node), 1));
  const auto* params =
      static_cast<const TfLiteConcatenationParams*>(node->builtin_data);
  const TfLiteFusedActivation act = params ? params->activation : kTfLiteActNone;
  TfLiteTensor* output = GetOutput(context, node, 0);
  if (act != kTfLiteActNone && act != kTfLiteActRelu &&
      act != kTfLiteActReluN1To1 && act != kTfLiteActRelu6 &&
      !(act == kTfLiteActTanh && output->type == kTfLiteFloat32)) {
    TF_LITE_KERNEL_LOG(context, "%s: activation %d is not supported", kOp, act);
    return kTfLiteError;
  }
  if (act != kTfLiteActNone && output->type != kTfLiteFloat32 &&
      !IsQuantizedType(output->type)) {
    TF_LITE_KERNEL_LOG(context, "%s: activation on type %s", kOp,
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  int axis;
  TF_LITE_ENSURE_OK(context, Axis(context, node, &axis));
  const TfLiteTensor* first = GetInput(context, node, 0);
  std::vector<int> dims = GetDims(first);
  int64_t axis_total = 0;
  for (int i = 0; i < NumInputs(node); ++i) {
    const TfLiteTensor* t = GetInput(context, node, i);
    if (t->type != output->type) {
      TF_LITE_KERNEL_LOG(context, "%s: input %d has type %s, output %s", kOp, i,
                         TfLiteTypeGetName(t->type),
                         TfLiteTypeGetName(output->type));
      return kTfLiteError;
    }
    if (!IsQuantizedType(t->type)) {
      TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, t, output));
    }
    const std::vector<int> d = GetDims(t);
    bool agree = d.size() == dims.size();
    for (size_t k = 0; agree && k < d.size(); ++k) {
      if (static_cast<int>(k) != axis && d[k] != dims[k]) agree = false;
    }
    if (!agree) {
      TF_LITE_KERNEL_LOG(context,
                         "%s: input %d's shape disagrees with input 0's", kOp, i);
      return kTfLiteError;
    }
    axis_total += d[axis];
  }
  dims[axis] = static_cast<int>(std::min<int64_t>(axis_total, INT32_MAX));
  if (axis_total > INT32_MAX || CheckedCount(dims) < 0) {
    TF_LITE_KERNEL_LOG(context, "%s: output is too large", kOp);
    return kTfLiteError;
  }
  return ResizeOutput(context, output, dims);
}

template <typename T>
void Requantize(const T* in, int64_t n, float in_scale, int32_t in_zero,
                float out_scale, int32_t out_zero, int32_t lo, int32_t hi,
                T* out) {
  for (int64_t i = 0; i < n; ++i) {
    const double real = static_cast<double>(in_scale) * (in[i] - in_zero);
    double q = std::round(real / out_scale) + out_zero;  // half away from 0
    q = std::max<double>(lo, std::min<double>(hi, q));
    out[i] = static_cast<T>(q);
  }
}

// Bounds of the activation in the output's quantised domain.
void QuantizedBounds(const TfLiteTensor* output, TfLiteFusedActivation act,
                     int32_t* lo, int32_t* hi) {
  switch (output->type) {
    case kTfLiteUInt8: *lo = 0; *hi = 255; break;
    case kTfLiteInt8: *lo = -128; *hi = 127; break;
    default: *lo = -32768; *hi = 32767; break;
  }
  auto quantize = [&](double v) {
    return static_cast<double>(std::round(v / output->params.scale) +
                               output->params.zero_point);
  };
  double a_lo = *lo, a_hi = *hi;
  if (act == kTfLiteActRelu) a_lo = quantize(0);
  if (act == kTfLiteActRelu6) { a_lo = quantize(0); a_hi = quantize(6); }
  if (act == kTfLiteActReluN1To1) { a_lo = quantize(-1); a_hi = quantize(1); }
  *lo = static_cast<int32_t>(std::max<double>(*lo, a_lo));
  *hi = static_cast<int32_t>(std::min<double>(*hi, a_hi));
}

template <typename T>
void CopyQuantized(const TfLiteTensor* in, int64_t from, int64_t n,
                   const TfLiteTensor* out, int32_t lo, int32_t hi, T* dst) {
  const T* src = reinterpret_cast<const T*>(in->data.raw_const) + from;
  Requantize(src, n, in->params.scale, in->params.zero_point,
             out->params.scale, out->params.zero_point, lo, hi, dst);
}

float ApplyFloat(TfLiteFusedActivation act, float v) {
  switch (act) {
    case kTfLiteActRelu: return std::max(0.0f, v);
    case kTfLiteActRelu6: return std::min(6.0f, std::max(0.0f, v));
    case kTfLiteActReluN1To1: return std::min(1.0f, std::max(-1.0f, v));
    case kTfLiteActTanh: return std::tanh(v);
    default: return v;
  }
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  const auto* params =
      static_cast<const TfLiteConcatenationParams*>(node->builtin_data);
  const TfLiteFusedActivation act = params ? params->activation : kTfLiteActNone;
  int axis;
  TF_LITE_ENSURE_OK(context, Axis(context, node, &axis));
  TfLiteTensor* output = GetOutput(context, node, 0);
  const std::vector<int> out_dims = GetDims(output);
  const size_t element = TfLiteTypeGetSize(output->type);
  const int64_t outer = Product(out_dims, 0, axis);
  const bool quantized = IsQuantizedType(output->type) &&
                         output->params.scale > 0;
  int32_t lo = 0, hi = 0;
  if (quantized) QuantizedBounds(output, act, &lo, &hi);
  int64_t out_offset = 0;  // in elements
  for (int64_t o = 0; o < outer; ++o) {
    for (int i = 0; i < NumInputs(node); ++i) {
      const TfLiteTensor* in = GetInput(context, node, i);
      const std::vector<int> d = GetDims(in);
      const int64_t chunk = Product(d, axis, d.size());
      const bool same = in->params.scale == output->params.scale &&
                        in->params.zero_point == output->params.zero_point;
      if (quantized && (!same || act != kTfLiteActNone) && in->params.scale > 0) {
        char* dst = output->data.raw + out_offset * element;
        if (output->type == kTfLiteUInt8) {
          CopyQuantized(in, o * chunk, chunk, output, lo, hi,
                        reinterpret_cast<uint8_t*>(dst));
        } else if (output->type == kTfLiteInt8) {
          CopyQuantized(in, o * chunk, chunk, output, lo, hi,
                        reinterpret_cast<int8_t*>(dst));
        } else {
          CopyQuantized(in, o * chunk, chunk, output, lo, hi,
                        reinterpret_cast<int16_t*>(dst));
        }
      } else {
        std::memcpy(output->data.raw + out_offset * element,
                    in->data.raw_const + o * chunk * element, chunk * element);
      }
      out_offset += chunk;
    }
  }
  if (output->type == kTfLiteFloat32 && act != kTfLiteActNone) {
    const int64_t n = NumElements(output);
    for (int64_t i = 0; i < n; ++i) output->data.f[i] = ApplyFloat(act, output->data.f[i]);
  }
  return kTfLiteOk;
}

}  // namespace concatenation

// ---------------------------------------------------------------- SLICE

namespace slice {

constexpr char kOp[] = "SLICE";

TfLiteStatus Ranges(TfLiteContext* context, TfLiteNode* node,
                    std::vector<int64_t>* begin, std::vector<int64_t>* size) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "begin",
                                             GetInput(context, node, 1), begin));
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "size",
                                             GetInput(context, node, 2), size));
  const int rank = NumDimensions(input);
  if (static_cast<int>(begin->size()) != rank ||
      static_cast<int>(size->size()) != rank) {
    TF_LITE_KERNEL_LOG(context, "%s: begin and size need %d entries", kOp, rank);
    return kTfLiteError;
  }
  for (int d = 0; d < rank; ++d) {
    const int64_t dim = input->dims->data[d];
    int64_t& b = (*begin)[d];
    int64_t& s = (*size)[d];
    if (b < 0 || b > dim) {
      TF_LITE_KERNEL_LOG(context, "%s: begin %lld is outside dimension %d of "
                         "size %lld", kOp, static_cast<long long>(b), d,
                         static_cast<long long>(dim));
      return kTfLiteError;
    }
    if (s == -1) s = dim - b;
    if (s < 0 || s > dim - b) {
      TF_LITE_KERNEL_LOG(context, "%s: size %lld from %lld runs past dimension "
                         "%d of size %lld", kOp, static_cast<long long>(s),
                         static_cast<long long>(b), d,
                         static_cast<long long>(dim));
      return kTfLiteError;
    }
  }
  return kTfLiteOk;
}

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  std::vector<int64_t> begin, size;
  TF_LITE_ENSURE_OK(context, Ranges(context, node, &begin, &size));
  return CheckDims(context, kOp, size, dims);
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 3, 3, 1));
  TF_LITE_ENSURE_OK(context,
                    CheckSameElements(context, kOp, GetInput(context, node, 0),
                                      GetOutput(context, node, 0)));
  return SizeOrDefer(context, node,
                     ValuesKnown(GetInput(context, node, 1)) &&
                         ValuesKnown(GetInput(context, node, 2)),
                     OutputShape);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  std::vector<int64_t> begin, size;
  TF_LITE_ENSURE_OK(context, Ranges(context, node, &begin, &size));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  StridedCopy(input->data.raw_const, GetDims(input), begin,
              std::vector<int64_t>(begin.size(), 1), size,
              TfLiteTypeGetSize(input->type), output->data.raw);
  return kTfLiteOk;
}

}  // namespace slice

// ---------------------------------------------------------------- STRIDED_SLICE

namespace strided_slice {

constexpr char kOp[] = "STRIDED_SLICE";

struct Plan {
  std::vector<int64_t> start, stride, count;  // per input dimension
  std::vector<int> out_dims;
};

TfLiteStatus MakePlan(TfLiteContext* context, TfLiteNode* node, Plan* plan) {
  const auto* params =
      static_cast<const TfLiteStridedSliceParams*>(node->builtin_data);
  TfLiteStridedSliceParams p{};
  if (params != nullptr) p = *params;
  const TfLiteTensor* input = GetInput(context, node, 0);
  std::vector<int64_t> begin, end, strides;
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "begin",
                                             GetInput(context, node, 1), &begin));
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "end",
                                             GetInput(context, node, 2), &end));
  TF_LITE_ENSURE_OK(context,
                    ReadIndexValues(context, kOp, "strides",
                                    GetInput(context, node, 3), &strides));
  const int n = static_cast<int>(begin.size());
  if (static_cast<int>(end.size()) != n ||
      static_cast<int>(strides.size()) != n || n > 31) {
    TF_LITE_KERNEL_LOG(context,
                       "%s: begin, end and strides have %zu, %zu and %zu "
                       "entries", kOp, begin.size(), end.size(), strides.size());
    return kTfLiteError;
  }
  const std::vector<int> in_dims = GetDims(input);
  const int rank = static_cast<int>(in_dims.size());
  auto bit = [](int mask, int i) { return (mask >> i) & 1; };
  int ellipsis = -1;
  int consuming = 0;  // spec positions that take an input dimension
  for (int i = 0; i < n; ++i) {
    if (bit(p.ellipsis_mask, i)) {
      if (ellipsis >= 0) {
        TF_LITE_KERNEL_LOG(context, "%s: more than one ellipsis", kOp);
        return kTfLiteError;
      }
      ellipsis = i;
    } else if (!bit(p.new_axis_mask, i)) {
      ++consuming;
    }
  }
  if (consuming > rank) {
    TF_LITE_KERNEL_LOG(context, "%s: %d slice entries for rank %d", kOp,
                       consuming, rank);
    return kTfLiteError;
  }
  plan->start.clear();
  plan->stride.clear();
  plan->count.clear();
  plan->out_dims.clear();
  auto whole = [&](int d) {
    plan->start.push_back(0);
    plan->stride.push_back(1);
    plan->count.push_back(in_dims[d]);
    plan->out_dims.push_back(in_dims[d]);
  };
  int d = 0;  // input dimension
  for (int i = 0; i < n; ++i) {
    if (i == ellipsis) {
      const int covered = rank - consuming;
      for (int k = 0; k < covered; ++k) whole(d++);
      continue;
    }
    if (bit(p.new_axis_mask, i)) {
      plan->out_dims.push_back(1);
      continue;
    }
    const int64_t dim = in_dims[d];
    const int64_t s = strides[i];
    if (s == 0) {
      TF_LITE_KERNEL_LOG(context, "%s: stride 0 at position %d", kOp, i);
      return kTfLiteError;
    }
    int64_t b = begin[i];
    int64_t e = p.offset ? begin[i] + end[i] : end[i];
    if (bit(p.shrink_axis_mask, i)) {
      if (b < 0) b += dim;
      if (b < 0 || b >= dim) {
        TF_LITE_KERNEL_LOG(context, "%s: index %lld is outside dimension %d of "
                           "size %lld", kOp, static_cast<long long>(begin[i]),
                           d, static_cast<long long>(dim));
        return kTfLiteError;
      }
      plan->start.push_back(b);
      plan->stride.push_back(1);
      plan->count.push_back(1);
      ++d;
      continue;
    }
    auto clamp = [&](int64_t v) {
      if (v < 0) v += dim;
      return s > 0 ? std::max<int64_t>(0, std::min(dim, v))
                   : std::max<int64_t>(-1, std::min(dim - 1, v));
    };
    const int64_t start =
        bit(p.begin_mask, i) ? (s > 0 ? 0 : dim - 1) : clamp(b);
    const int64_t stop = bit(p.end_mask, i) ? (s > 0 ? dim : -1) : clamp(e);
    int64_t count = 0;
    if (s > 0 && stop > start) count = (stop - start + s - 1) / s;
    if (s < 0 && stop < start) count = (start - stop + (-s) - 1) / (-s);
    plan->start.push_back(count > 0 ? start : 0);
    plan->stride.push_back(s);
    plan->count.push_back(count);
    plan->out_dims.push_back(static_cast<int>(count));
    ++d;
  }
  while (d < rank) whole(d++);
  return kTfLiteOk;
}

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  Plan plan;
  TF_LITE_ENSURE_OK(context, MakePlan(context, node, &plan));
  *dims = plan.out_dims;
  return kTfLiteOk;
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 4, 4, 1));
  TF_LITE_ENSURE_OK(context,
                    CheckSameElements(context, kOp, GetInput(context, node, 0),
                                      GetOutput(context, node, 0)));
  bool known = true;
  for (int i = 1; i < 4; ++i) known &= ValuesKnown(GetInput(context, node, i));
  return SizeOrDefer(context, node, known, OutputShape);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  Plan plan;
  TF_LITE_ENSURE_OK(context, MakePlan(context, node, &plan));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  StridedCopy(input->data.raw_const, GetDims(input), plan.start, plan.stride,
              plan.count, TfLiteTypeGetSize(input->type), output->data.raw);
  return kTfLiteOk;
}

}  // namespace strided_slice

// ---------------------------------------------------------------- EXPAND_DIMS

namespace expand_dims {

constexpr char kOp[] = "EXPAND_DIMS";

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  std::vector<int64_t> axis_values;
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "axis",
                                             GetInput(context, node, 1),
                                             &axis_values));
  if (axis_values.size() != 1) {
    TF_LITE_KERNEL_LOG(context, "%s: axis must hold one value, not %zu", kOp,
                       axis_values.size());
    return kTfLiteError;
  }
  *dims = GetDims(GetInput(context, node, 0));
  int axis;
  TF_LITE_ENSURE_OK(context, NormalizeAxis(context, kOp, axis_values[0],
                                           static_cast<int>(dims->size()), true,
                                           &axis));
  dims->insert(dims->begin() + axis, 1);
  return kTfLiteOk;
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 2, 2, 1));
  TF_LITE_ENSURE_OK(context,
                    CheckSameElements(context, kOp, GetInput(context, node, 0),
                                      GetOutput(context, node, 0)));
  return SizeOrDefer(context, node, ValuesKnown(GetInput(context, node, 1)),
                     OutputShape);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  CopyBytes(GetInput(context, node, 0), GetOutput(context, node, 0));
  return kTfLiteOk;
}

}  // namespace expand_dims

// ---------------------------------------------------------------- SQUEEZE

namespace squeeze {

constexpr char kOp[] = "SQUEEZE";

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 1, 1, 1));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, input, output));
  const auto* params = static_cast<const TfLiteSqueezeParams*>(node->builtin_data);
  const std::vector<int> in_dims = GetDims(input);
  const int rank = static_cast<int>(in_dims.size());
  std::vector<bool> drop(rank, false);
  if (params == nullptr || params->num_squeeze_dims == 0) {
    for (int d = 0; d < rank; ++d) drop[d] = in_dims[d] == 1;
  } else {
    for (int i = 0; i < params->num_squeeze_dims; ++i) {
      int axis;
      TF_LITE_ENSURE_OK(context, NormalizeAxis(context, kOp,
                                               params->squeeze_dims[i], rank,
                                               false, &axis));
      if (in_dims[axis] != 1) {
        TF_LITE_KERNEL_LOG(context, "%s: dimension %d has size %d, not 1", kOp,
                           axis, in_dims[axis]);
        return kTfLiteError;
      }
      drop[axis] = true;
    }
  }
  std::vector<int> dims;
  for (int d = 0; d < rank; ++d) {
    if (!drop[d]) dims.push_back(in_dims[d]);
  }
  return ResizeOutput(context, output, dims);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  CopyBytes(GetInput(context, node, 0), GetOutput(context, node, 0));
  return kTfLiteOk;
}

}  // namespace squeeze

// ---------------------------------------------------------------- PACK

namespace pack {

constexpr char kOp[] = "PACK";

TfLiteStatus Axis(TfLiteContext* context, TfLiteNode* node, int* axis) {
  const auto* params = static_cast<const TfLitePackParams*>(node->builtin_data);
  return NormalizeAxis(context, kOp, params ? params->axis : 0,
                       NumDimensions(GetInput(context, node, 0)), true, axis);
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  const auto* params = static_cast<const TfLitePackParams*>(node->builtin_data);
  const int n = NumInputs(node);
  if (n < 1 || (params != nullptr && params->values_count != n)) {
    TF_LITE_KERNEL_LOG(context, "%s: values_count %d but %d inputs", kOp,
                       params ? params->values_count : 0, n);
    return kTfLiteError;
  }
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, n, n, 1));
  TfLiteTensor* output = GetOutput(context, node, 0);
  const std::vector<int> dims0 = GetDims(GetInput(context, node, 0));
  for (int i = 0; i < n; ++i) {
    const TfLiteTensor* t = GetInput(context, node, i);
    TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, t, output));
    if (GetDims(t) != dims0) {
      TF_LITE_KERNEL_LOG(context, "%s: input %d's shape disagrees with input 0's",
                         kOp, i);
      return kTfLiteError;
    }
  }
  int axis;
  TF_LITE_ENSURE_OK(context, Axis(context, node, &axis));
  std::vector<int> dims = dims0;
  dims.insert(dims.begin() + axis, n);
  return ResizeOutput(context, output, dims);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  int axis;
  TF_LITE_ENSURE_OK(context, Axis(context, node, &axis));
  TfLiteTensor* output = GetOutput(context, node, 0);
  const std::vector<int> dims = GetDims(GetInput(context, node, 0));
  const size_t element = TfLiteTypeGetSize(output->type);
  const int64_t outer = Product(dims, 0, axis);
  const int64_t inner = Product(dims, axis, dims.size()) * element;
  const int n = NumInputs(node);
  for (int64_t o = 0; o < outer; ++o) {
    for (int i = 0; i < n; ++i) {
      std::memcpy(output->data.raw + (o * n + i) * inner,
                  GetInput(context, node, i)->data.raw_const + o * inner, inner);
    }
  }
  return kTfLiteOk;
}

}  // namespace pack

// ---------------------------------------------------------------- UNPACK

namespace unpack {

constexpr char kOp[] = "UNPACK";

TfLiteStatus Axis(TfLiteContext* context, TfLiteNode* node, int* axis) {
  const auto* params = static_cast<const TfLiteUnpackParams*>(node->builtin_data);
  return NormalizeAxis(context, kOp, params ? params->axis : 0,
                       NumDimensions(GetInput(context, node, 0)), false, axis);
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 1, 1, -1));
  const TfLiteTensor* input = GetInput(context, node, 0);
  int axis;
  TF_LITE_ENSURE_OK(context, Axis(context, node, &axis));
  std::vector<int> dims = GetDims(input);
  const auto* params = static_cast<const TfLiteUnpackParams*>(node->builtin_data);
  const int num = NumOutputs(node);
  if (num != dims[axis] || (params != nullptr && params->num != 0 &&
                            params->num != num)) {
    TF_LITE_KERNEL_LOG(context, "%s: %d outputs for an axis of size %d", kOp,
                       num, dims[axis]);
    return kTfLiteError;
  }
  dims.erase(dims.begin() + axis);
  for (int i = 0; i < num; ++i) {
    TfLiteTensor* output = GetOutput(context, node, i);
    TF_LITE_ENSURE_OK(context, CheckSameElements(context, kOp, input, output));
    TF_LITE_ENSURE_OK(context, ResizeOutput(context, output, dims));
  }
  return kTfLiteOk;
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  int axis;
  TF_LITE_ENSURE_OK(context, Axis(context, node, &axis));
  const TfLiteTensor* input = GetInput(context, node, 0);
  const std::vector<int> dims = GetDims(input);
  const size_t element = TfLiteTypeGetSize(input->type);
  const int64_t outer = Product(dims, 0, axis);
  const int64_t inner = Product(dims, axis + 1, dims.size()) * element;
  const int n = NumOutputs(node);
  for (int64_t o = 0; o < outer; ++o) {
    for (int i = 0; i < n; ++i) {
      std::memcpy(GetOutput(context, node, i)->data.raw + o * inner,
                  input->data.raw_const + (o * n + i) * inner, inner);
    }
  }
  return kTfLiteOk;
}

}  // namespace unpack

// ---------------------------------------------------------------- TILE

namespace tile {

constexpr char kOp[] = "TILE";

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  std::vector<int64_t> multiples;
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "multiples",
                                             GetInput(context, node, 1),
                                             &multiples));
  const std::vector<int> in_dims = GetDims(input);
  if (multiples.size() != in_dims.size()) {
    TF_LITE_KERNEL_LOG(context, "%s: %zu multiples for rank %zu", kOp,
                       multiples.size(), in_dims.size());
    return kTfLiteError;
  }
  std::vector<int64_t> out(in_dims.size());
  for (size_t d = 0; d < in_dims.size(); ++d) {
    if (multiples[d] < 0 || multiples[d] > INT32_MAX) {
      TF_LITE_KERNEL_LOG(context, "%s: multiple %lld is invalid", kOp,
                         static_cast<long long>(multiples[d]));
      return kTfLiteError;
    }
    out[d] = in_dims[d] * multiples[d];
  }
  return CheckDims(context, kOp, out, dims);
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 2, 2, 1));
  TF_LITE_ENSURE_OK(context,
                    CheckSameElements(context, kOp, GetInput(context, node, 0),
                                      GetOutput(context, node, 0)));
  return SizeOrDefer(context, node, ValuesKnown(GetInput(context, node, 1)),
                     OutputShape);
}

// Output index i along a dimension reads input index i mod size.
TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const std::vector<int> in_dims = GetDims(input);
  const std::vector<int> out_dims = GetDims(output);
  const int rank = static_cast<int>(in_dims.size());
  const size_t element = TfLiteTypeGetSize(input->type);
  const int64_t total = NumElements(output);
  if (total == 0) return kTfLiteOk;
  std::vector<int64_t> in_stride(rank, 1);
  for (int d = rank - 1; d > 0; --d) in_stride[d - 1] = in_stride[d] * in_dims[d];
  std::vector<int> counter(rank, 0);
  for (int64_t n = 0; n < total; ++n) {
    int64_t offset = 0;
    for (int d = 0; d < rank; ++d) {
      offset += (counter[d] % in_dims[d]) * in_stride[d];
    }
    std::memcpy(output->data.raw + n * element,
                input->data.raw_const + offset * element, element);
    for (int d = rank - 1; d >= 0; --d) {
      if (++counter[d] < out_dims[d]) break;
      counter[d] = 0;
    }
  }
  return kTfLiteOk;
}

}  // namespace tile

// ---------------------------------------------------------------- BROADCAST_TO

namespace broadcast_to {

constexpr char kOp[] = "BROADCAST_TO";
constexpr int kMaxRank = 8;

TfLiteStatus OutputShape(TfLiteContext* context, TfLiteNode* node,
                         std::vector<int>* dims) {
  const TfLiteTensor* input = GetInput(context, node, 0);
  std::vector<int64_t> shape;
  TF_LITE_ENSURE_OK(context, ReadIndexValues(context, kOp, "shape",
                                             GetInput(context, node, 1), &shape));
  TF_LITE_ENSURE_OK(context, CheckDims(context, kOp, shape, dims));
  const std::vector<int> in_dims = GetDims(input);
  if (dims->size() < in_dims.size() || dims->size() > kMaxRank) {
    TF_LITE_KERNEL_LOG(context, "%s: cannot broadcast rank %zu to rank %zu",
                       kOp, in_dims.size(), dims->size());
    return kTfLiteError;
  }
  const size_t pad = dims->size() - in_dims.size();
  for (size_t i = 0; i < in_dims.size(); ++i) {
    if (in_dims[i] != 1 && in_dims[i] != (*dims)[pad + i]) {
      TF_LITE_KERNEL_LOG(context, "%s: dimension %zu of size %d does not "
                         "broadcast to %d", kOp, i, in_dims[i], (*dims)[pad + i]);
      return kTfLiteError;
    }
  }
  return kTfLiteOk;
}

TfLiteStatus Prepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, CheckArity(context, node, kOp, 2, 2, 1));
  TF_LITE_ENSURE_OK(context,
                    CheckSameElements(context, kOp, GetInput(context, node, 0),
                                      GetOutput(context, node, 0)));
  return SizeOrDefer(context, node, ValuesKnown(GetInput(context, node, 1)),
                     OutputShape);
}

TfLiteStatus Eval(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_OK(context, SizeIfDynamic(context, node, OutputShape));
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const size_t element = TfLiteTypeGetSize(input->type);
  // Indices are walked, not listed: a list would take eight bytes per
  // output element beside the output.
  const std::vector<int> out_dims = GetDims(output);
  const std::vector<int64_t> strides =
      BroadcastStrides(GetDims(input), out_dims);
  ForEachBroadcast(out_dims, strides, strides,
                   [&](int64_t n, int64_t from, int64_t) {
                     std::memcpy(output->data.raw + n * element,
                                 input->data.raw_const + from * element,
                                 element);
                   });
  return kTfLiteOk;
}

}  // namespace broadcast_to

}  // namespace

#define LW_TFLITE_REGISTER(NAME, ns)                                      \
  TfLiteRegistration* Register_##NAME() {                                 \
    static TfLiteRegistration r = MakeRegistration(ns::Prepare, ns::Eval); \
    return &r;                                                            \
  }

LW_TFLITE_REGISTER(GATHER, gather)
LW_TFLITE_REGISTER(RESHAPE, reshape)
LW_TFLITE_REGISTER(TRANSPOSE, transpose)
LW_TFLITE_REGISTER(CONCATENATION, concatenation)
LW_TFLITE_REGISTER(SLICE, slice)
LW_TFLITE_REGISTER(STRIDED_SLICE, strided_slice)
LW_TFLITE_REGISTER(EXPAND_DIMS, expand_dims)
LW_TFLITE_REGISTER(SQUEEZE, squeeze)
LW_TFLITE_REGISTER(PACK, pack)
LW_TFLITE_REGISTER(UNPACK, unpack)
LW_TFLITE_REGISTER(TILE, tile)
LW_TFLITE_REGISTER(BROADCAST_TO, broadcast_to)

#undef LW_TFLITE_REGISTER

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
