#include "platform/tflite/kernel_util.h"

namespace tflite {
namespace {

int TensorIndex(const TfLiteContext* context, const TfLiteIntArray* list,
                int index) {
  if (list == nullptr || index < 0 || index >= list->size) return -1;
  const int tensor = list->data[index];
  if (tensor < 0 || static_cast<size_t>(tensor) >= context->tensors_size) {
    return -1;
  }
  return tensor;
}

}  // namespace

const TfLiteTensor* GetInput(const TfLiteContext* context,
                             const TfLiteNode* node, int index) {
  const int tensor = TensorIndex(context, node->inputs, index);
  return tensor < 0 ? nullptr : &context->tensors[tensor];
}

TfLiteTensor* GetVariableInput(TfLiteContext* context, const TfLiteNode* node,
                               int index) {
  const int tensor = TensorIndex(context, node->inputs, index);
  if (tensor < 0 || !context->tensors[tensor].is_variable) return nullptr;
  return &context->tensors[tensor];
}

TfLiteTensor* GetOutput(TfLiteContext* context, const TfLiteNode* node,
                        int index) {
  const int tensor = TensorIndex(context, node->outputs, index);
  return tensor < 0 ? nullptr : &context->tensors[tensor];
}

void SetTensorToDynamic(TfLiteTensor* tensor) {
  if (tensor->allocation_type != kTfLiteDynamic) {
    tensor->allocation_type = kTfLiteDynamic;
    tensor->data.raw = nullptr;
  }
}

int64_t NumElements(const TfLiteIntArray* dims) {
  int64_t n = 1;
  if (dims == nullptr) return n;
  for (int i = 0; i < dims->size; ++i) n *= dims->data[i];
  return n;
}

int64_t NumElements(const TfLiteTensor* t) { return NumElements(t->dims); }

}  // namespace tflite
