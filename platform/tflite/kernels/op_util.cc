#include "platform/tflite/kernels/op_util.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/tflite/kernel_util.h"

namespace tflite {
namespace ops {
namespace builtin {

std::vector<int> GetDims(const TfLiteTensor* t) {
  if (t->dims == nullptr) return {};
  return std::vector<int>(t->dims->data, t->dims->data + t->dims->size);
}

TfLiteStatus ReadIndexValues(TfLiteContext* context, const char* op,
                             const char* what, const TfLiteTensor* t,
                             std::vector<int64_t>* values) {
  const int64_t count = NumElements(t);
  values->clear();
  if (t->type != kTfLiteInt32 && t->type != kTfLiteInt64) {
    TF_LITE_KERNEL_LOG(context, "%s: %s must be INT32 or INT64, not %s", op,
                       what, TfLiteTypeGetName(t->type));
    return kTfLiteError;
  }
  const size_t element = t->type == kTfLiteInt32 ? 4 : 8;
  if (count < 0 || static_cast<size_t>(count) * element > t->bytes ||
      (count > 0 && t->data.raw == nullptr)) {
    TF_LITE_KERNEL_LOG(context, "%s: %s has no data", op, what);
    return kTfLiteError;
  }
  values->resize(count);
  for (int64_t i = 0; i < count; ++i) {
    (*values)[i] = t->type == kTfLiteInt32 ? t->data.i32[i] : t->data.i64[i];
  }
  return kTfLiteOk;
}

bool ValuesKnown(const TfLiteTensor* t) { return IsConstantTensor(t); }

TfLiteStatus ElementSize(TfLiteContext* context, const char* op,
                         const TfLiteTensor* t, size_t* size) {
  *size = TfLiteTypeGetSize(t->type);
  if (*size == 0) {
    TF_LITE_KERNEL_LOG(context, "%s: type %s is not supported", op,
                       TfLiteTypeGetName(t->type));
    return kTfLiteError;
  }
  return kTfLiteOk;
}

TfLiteStatus CheckSameElements(TfLiteContext* context, const char* op,
                               const TfLiteTensor* input,
                               const TfLiteTensor* output) {
  if (input->type != output->type) {
    TF_LITE_KERNEL_LOG(context, "%s: input type %s differs from output type %s",
                       op, TfLiteTypeGetName(input->type),
                       TfLiteTypeGetName(output->type));
    return kTfLiteError;
  }
  if (input->params.scale != output->params.scale ||
      input->params.zero_point != output->params.zero_point) {
    TF_LITE_KERNEL_LOG(context,
                       "%s: input and output quantisation differ (scale %g "
                       "zero point %d vs scale %g zero point %d)",
                       op, input->params.scale, input->params.zero_point,
                       output->params.scale, output->params.zero_point);
    return kTfLiteError;
  }
  size_t size;
  return ElementSize(context, op, input, &size);
}

int64_t CheckedCount(const std::vector<int>& dims) {
  int64_t count = 1;
  for (int d : dims) {
    if (d < 0) return -1;
    count *= d;
    if (count > std::numeric_limits<int32_t>::max()) return -1;
  }
  return count;
}

TfLiteStatus CheckDims(TfLiteContext* context, const char* op,
                       const std::vector<int64_t>& dims, std::vector<int>* out) {
  out->clear();
  int64_t count = 1;
  for (int64_t d : dims) {
    if (d < 0 || d > std::numeric_limits<int32_t>::max()) {
      TF_LITE_KERNEL_LOG(context, "%s: dimension %lld is invalid", op,
                         static_cast<long long>(d));
      return kTfLiteError;
    }
    count *= d;
    if (count > std::numeric_limits<int32_t>::max()) {
      TF_LITE_KERNEL_LOG(context, "%s: output is too large", op);
      return kTfLiteError;
    }
    out->push_back(static_cast<int>(d));
  }
  return kTfLiteOk;
}

bool BroadcastShapes(const std::vector<std::vector<int>>& shapes,
                     std::vector<int>* out) {
  out->clear();
  for (const std::vector<int>& shape : shapes) {
    std::vector<int> joined;
    if (!BroadcastShapes(*out, shape, &joined)) return false;
    *out = std::move(joined);
  }
  return true;
}

std::vector<int64_t> BroadcastIndices(const std::vector<int>& in_dims,
                                      const std::vector<int>& out_dims) {
  const size_t rank = out_dims.size();
  const std::vector<int64_t> stride = BroadcastStrides(in_dims, out_dims);
  const int64_t total = CheckedCount(out_dims);
  std::vector<int64_t> indices;
  if (total <= 0) return indices;
  indices.reserve(total);
  std::vector<int> counter(rank, 0);
  int64_t offset = 0;
  for (int64_t n = 0; n < total; ++n) {
    indices.push_back(offset);
    for (size_t d = rank; d-- > 0;) {
      if (++counter[d] < out_dims[d]) {
        offset += stride[d];
        break;
      }
      offset -= stride[d] * (out_dims[d] - 1);
      counter[d] = 0;
    }
  }
  return indices;
}

void StridedCopy(const char* in, const std::vector<int>& in_dims,
                 const std::vector<int64_t>& start,
                 const std::vector<int64_t>& stride,
                 const std::vector<int64_t>& count, size_t element_size,
                 char* out) {
  const size_t rank = in_dims.size();
  int64_t total = 1;
  for (int64_t c : count) total *= c;
  if (total == 0) return;
  std::vector<int64_t> in_stride(rank, 1);
  for (size_t d = rank; d-- > 1;) in_stride[d - 1] = in_stride[d] * in_dims[d];
  std::vector<int64_t> counter(rank, 0);
  int64_t offset = 0;
  for (size_t d = 0; d < rank; ++d) offset += start[d] * in_stride[d];
  for (int64_t n = 0; n < total; ++n) {
    std::memcpy(out + n * element_size, in + offset * element_size,
                element_size);
    for (size_t d = rank; d-- > 0;) {
      if (++counter[d] < count[d]) {
        offset += stride[d] * in_stride[d];
        break;
      }
      offset -= stride[d] * in_stride[d] * (count[d] - 1);
      counter[d] = 0;
    }
  }
}

void CopyBytes(const TfLiteTensor* input, TfLiteTensor* output) {
  const size_t bytes = std::min(input->bytes, output->bytes);
  if (bytes > 0 && input->data.raw != output->data.raw) {
    std::memmove(output->data.raw, input->data.raw_const, bytes);
  }
}

TfLiteRegistration MakeRegistration(
    TfLiteStatus (*prepare)(TfLiteContext*, TfLiteNode*),
    TfLiteStatus (*invoke)(TfLiteContext*, TfLiteNode*)) {
  TfLiteRegistration r{};
  r.prepare = prepare;
  r.invoke = invoke;
  r.version = 1;
  return r;
}

// Checks the node's input and output counts.
TfLiteStatus CheckArity(TfLiteContext* context, const TfLiteNode* node,
                        const char* op, int min_inputs, int max_inputs,
                        int outputs) {
  const int n = NumInputs(node);
  if (n < min_inputs || n > max_inputs ||
      (outputs >= 0 && NumOutputs(node) != outputs)) {
    TF_LITE_KERNEL_LOG(context, "%s: wrong number of inputs (%d) or outputs (%d)",
                       op, n, NumOutputs(node));
    return kTfLiteError;
  }
  for (int i = 0; i < min_inputs; ++i) {
    if (GetInput(context, node, i) == nullptr) {
      TF_LITE_KERNEL_LOG(context, "%s: input %d is missing", op, i);
      return kTfLiteError;
    }
  }
  for (int i = 0; i < NumOutputs(node); ++i) {
    if (GetOutput(context, node, i) == nullptr) {
      TF_LITE_KERNEL_LOG(context, "%s: output %d is missing", op, i);
      return kTfLiteError;
    }
  }
  return kTfLiteOk;
}

// At prepare: sizes the output now, or marks it dynamic.
TfLiteStatus SizeOrDefer(TfLiteContext* context, TfLiteNode* node,
                         bool values_known, ShapeFn shape_fn) {
  TfLiteTensor* output = GetOutput(context, node, 0);
  if (!values_known) {
    SetTensorToDynamic(output);
    return kTfLiteOk;
  }
  std::vector<int> dims;
  TF_LITE_ENSURE_OK(context, shape_fn(context, node, &dims));
  return ResizeOutput(context, output, dims);
}

// At Invoke: sizes a dynamic output.
TfLiteStatus SizeIfDynamic(TfLiteContext* context, TfLiteNode* node,
                           ShapeFn shape_fn) {
  TfLiteTensor* output = GetOutput(context, node, 0);
  if (!IsDynamicTensor(output)) return kTfLiteOk;
  std::vector<int> dims;
  TF_LITE_ENSURE_OK(context, shape_fn(context, node, &dims));
  return ResizeOutput(context, output, dims);
}

// Axis in [-rank, rank) (or [-(rank+1), rank] with `inserting`), made
// non-negative.
TfLiteStatus NormalizeAxis(TfLiteContext* context, const char* op,
                           int64_t axis, int rank, bool inserting, int* out) {
  const int limit = inserting ? rank + 1 : rank;
  if (axis < -limit || axis >= limit) {
    TF_LITE_KERNEL_LOG(context, "%s: axis %lld is outside [%d, %d)", op,
                       static_cast<long long>(axis), -limit, limit);
    return kTfLiteError;
  }
  *out = static_cast<int>(axis < 0 ? axis + limit : axis);
  return kTfLiteOk;
}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
