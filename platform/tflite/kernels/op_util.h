// Shared pieces of the shape, index and selection kernels: reading index
// tensors, output sizing, broadcasting and strided copies. Kernels report
// every refused value with the operator's name.
#ifndef PLATFORM_TFLITE_KERNELS_OP_UTIL_H_
#define PLATFORM_TFLITE_KERNELS_OP_UTIL_H_

#include <cstdint>
#include <vector>

#include "platform/tflite/common.h"
#include "platform/tflite/kernels/arith_util.h"

namespace tflite {
namespace ops {
namespace builtin {

// A registration with these two functions, version 1.
TfLiteRegistration MakeRegistration(
    TfLiteStatus (*prepare)(TfLiteContext*, TfLiteNode*),
    TfLiteStatus (*invoke)(TfLiteContext*, TfLiteNode*));

// Checks the input count (between min and max, the first `min_inputs`
// present) and the output count (`outputs` < 0: any, all present).
TfLiteStatus CheckArity(TfLiteContext* context, const TfLiteNode* node,
                        const char* op, int min_inputs, int max_inputs,
                        int outputs);

// Shape functions compute the output dims of a node from its inputs; they
// read input values, so they run at prepare only when those are constant.
using ShapeFn = TfLiteStatus (*)(TfLiteContext*, TfLiteNode*,
                                 std::vector<int>*);

// At prepare: sizes output 0 now, or marks it dynamic.
TfLiteStatus SizeOrDefer(TfLiteContext* context, TfLiteNode* node,
                         bool values_known, ShapeFn shape_fn);
// At Invoke: sizes output 0 when dynamic.
TfLiteStatus SizeIfDynamic(TfLiteContext* context, TfLiteNode* node,
                           ShapeFn shape_fn);

// Axis in [-rank, rank) (or [-(rank+1), rank] with `inserting`), made
// non-negative; a report naming `op` otherwise.
TfLiteStatus NormalizeAxis(TfLiteContext* context, const char* op,
                           int64_t axis, int rank, bool inserting, int* out);

std::vector<int> GetDims(const TfLiteTensor* t);

// The elements of an INT32 or INT64 tensor; a report naming `op` and `what`
// for other types.
TfLiteStatus ReadIndexValues(TfLiteContext* context, const char* op,
                             const char* what, const TfLiteTensor* t,
                             std::vector<int64_t>* values);

// Whether the values of `t` are known at prepare (a model constant).
bool ValuesKnown(const TfLiteTensor* t);

// Element size for the data movers; a report for types without one.
TfLiteStatus ElementSize(TfLiteContext* context, const char* op,
                         const TfLiteTensor* t, size_t* size);

// Input and output must have one type and, for quantised types, equal
// parameters.
TfLiteStatus CheckSameElements(TfLiteContext* context, const char* op,
                               const TfLiteTensor* input,
                               const TfLiteTensor* output);

// Product of dims; -1 on overflow past int32.
int64_t CheckedCount(const std::vector<int>& dims);
// A dims product that fits the interpreter's int dimensions; reports
// otherwise.
TfLiteStatus CheckDims(TfLiteContext* context, const char* op,
                       const std::vector<int64_t>& dims, std::vector<int>* out);

// BroadcastShapes of arith_util.h over several shapes.
bool BroadcastShapes(const std::vector<std::vector<int>>& shapes,
                     std::vector<int>* out);

// For each element of `out_dims` (row-major), the element index in a tensor
// of `in_dims` broadcast to it (in_dims aligned at the trailing end).
std::vector<int64_t> BroadcastIndices(const std::vector<int>& in_dims,
                                      const std::vector<int>& out_dims);

// Copies elements of size `element_size` from `in` (shape `in_dims`) taking
// along each dimension `count[d]` elements from `start[d]` with `stride[d]`.
// The caller has checked that every touched index lies inside the input.
void StridedCopy(const char* in, const std::vector<int>& in_dims,
                 const std::vector<int64_t>& start,
                 const std::vector<int64_t>& stride,
                 const std::vector<int64_t>& count, size_t element_size,
                 char* out);

// Copies `bytes` from input to output unless they share memory.
void CopyBytes(const TfLiteTensor* input, TfLiteTensor* output);

}  // namespace builtin
}  // namespace ops
}  // namespace tflite

#endif  // PLATFORM_TFLITE_KERNELS_OP_UTIL_H_
