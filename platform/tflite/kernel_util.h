// Helpers and checks for kernels.
#ifndef PLATFORM_TFLITE_KERNEL_UTIL_H_
#define PLATFORM_TFLITE_KERNEL_UTIL_H_

#include "platform/tflite/common.h"

namespace tflite {

inline int NumInputs(const TfLiteNode* node) {
  return node->inputs == nullptr ? 0 : node->inputs->size;
}
inline int NumOutputs(const TfLiteNode* node) {
  return node->outputs == nullptr ? 0 : node->outputs->size;
}
inline int NumDimensions(const TfLiteTensor* t) {
  return t->dims == nullptr ? 0 : t->dims->size;
}
inline int SizeOfDimension(const TfLiteTensor* t, int dim) {
  return t->dims->data[dim];
}

// The node's input `index`; null when the index is past the node's inputs or
// the input is an absent optional one (-1).
const TfLiteTensor* GetInput(const TfLiteContext* context,
                             const TfLiteNode* node, int index);
// Same for outputs.
TfLiteTensor* GetOutput(TfLiteContext* context, const TfLiteNode* node,
                        int index);
// A writable view of an input (variable tensors).
TfLiteTensor* GetVariableInput(TfLiteContext* context, const TfLiteNode* node,
                               int index);

inline bool IsConstantTensor(const TfLiteTensor* t) {
  return t->allocation_type == kTfLiteMmapRo;
}
inline bool IsDynamicTensor(const TfLiteTensor* t) {
  return t->allocation_type == kTfLiteDynamic;
}
// Marks an output whose shape depends on values known only at Invoke: the
// interpreter then gives it memory when the kernel resizes it there.
void SetTensorToDynamic(TfLiteTensor* tensor);

// Number of elements (product of dims; 1 for a scalar).
int64_t NumElements(const TfLiteTensor* t);
int64_t NumElements(const TfLiteIntArray* dims);

}  // namespace tflite

#define TF_LITE_KERNEL_LOG(context, ...)               \
  do {                                                 \
    (context)->ReportError((context), __VA_ARGS__);    \
  } while (false)

#define TF_LITE_ENSURE(context, a)                                        \
  do {                                                                    \
    if (!(a)) {                                                           \
      TF_LITE_KERNEL_LOG((context), "%s:%d %s was not true.", __FILE__,   \
                         __LINE__, #a);                                   \
      return kTfLiteError;                                                \
    }                                                                     \
  } while (false)

#define TF_LITE_ENSURE_EQ(context, a, b)                                   \
  do {                                                                     \
    if ((a) != (b)) {                                                      \
      TF_LITE_KERNEL_LOG((context), "%s:%d %s != %s (%d != %d)", __FILE__, \
                         __LINE__, #a, #b, static_cast<int>(a),            \
                         static_cast<int>(b));                             \
      return kTfLiteError;                                                 \
    }                                                                      \
  } while (false)

// Types are reported as their numeric codes.
#define TF_LITE_ENSURE_TYPES_EQ(context, a, b) TF_LITE_ENSURE_EQ(context, a, b)

#define TF_LITE_ENSURE_OK(context, status)              \
  do {                                                  \
    const TfLiteStatus lw_tflite_status = (status);     \
    if (lw_tflite_status != kTfLiteOk) {                \
      return lw_tflite_status;                          \
    }                                                   \
  } while (false)

#endif  // PLATFORM_TFLITE_KERNEL_UTIL_H_
