#include "wordferry/device/ops/random_uniform.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/tflite/kernel_util.h"

namespace wordferry {
namespace ops {
namespace {

// Reports name this operator's source and the line each check has always
// been reported at, whatever the layout of this file.
constexpr char kSource[] = "wordferry/device/ops/random_uniform";

#define RU_ENSURE(context, cond, line)                                     \
  do {                                                                     \
    if (!(cond)) {                                                         \
      TF_LITE_KERNEL_LOG((context), "%s:%d %s was not true.", kSource,     \
                         (line), #cond);                                   \
      return kTfLiteError;                                                 \
    }                                                                      \
  } while (false)

#define RU_ENSURE_EQ(context, a, b, line)                                  \
  do {                                                                     \
    if ((a) != (b)) {                                                      \
      TF_LITE_KERNEL_LOG((context), "%s:%d %s != %s (%d != %d)", kSource,  \
                         (line), #a, #b, static_cast<int>(a),              \
                         static_cast<int>(b));                             \
      return kTfLiteError;                                                 \
    }                                                                      \
  } while (false)

constexpr float kTwoToMinus31 = 1.0f / 2147483648.0f;

}  // namespace

void* RandomUniformInit(TfLiteContext* context, const char* buffer,
                        size_t length) {
  return new int32_t(0);
}

void RandomUniformFree(TfLiteContext* context, void* buffer) {
  delete static_cast<int32_t*>(buffer);
}

TfLiteStatus RandomUniformPrepare(TfLiteContext* context, TfLiteNode* node) {
  using ::tflite::NumDimensions;
  using ::tflite::NumInputs;
  using ::tflite::NumOutputs;
  RU_ENSURE_EQ(context, NumInputs(node), 1, 31);
  RU_ENSURE_EQ(context, NumOutputs(node), 1, 32);
  srand(0xdeadbeef);
  const TfLiteTensor* input = ::tflite::GetInput(context, node, 0);
  RU_ENSURE(context, input != nullptr, 37);
  TfLiteTensor* output = ::tflite::GetOutput(context, node, 0);
  RU_ENSURE(context, output != nullptr, 39);
  RU_ENSURE_EQ(context, input->type, kTfLiteInt32, 42);
  RU_ENSURE_EQ(context, NumDimensions(input), 1, 43);
  RU_ENSURE(context,
            output->type == kTfLiteFloat32 || output->type == kTfLiteUInt8,
            45);
  if (output->type == kTfLiteUInt8) {
    RU_ENSURE(context, output->params.scale > 0.0, 48);
    // A zero point outside the byte range would wrap every value.
    RU_ENSURE(context,
              output->params.zero_point >= 0 && output->params.zero_point <= 255,
              __LINE__);
  }
  // The shape values are read now, so the input must hold constant data.
  const int rank = input->dims->data[0];
  RU_ENSURE(context, input->data.i32 != nullptr || rank == 0, __LINE__);
  const int64_t element_size = output->type == kTfLiteFloat32 ? 4 : 1;
  int64_t bytes = element_size;
  for (int i = 0; i < rank; ++i) {
    const int32_t dim = input->data.i32[i];
    RU_ENSURE(context, dim >= 0, __LINE__);
    RU_ENSURE(context,
              !__builtin_mul_overflow(bytes, static_cast<int64_t>(dim), &bytes),
              __LINE__);
  }
  TfLiteIntArray* dims = TfLiteIntArrayCreate(rank);
  for (int i = 0; i < rank; ++i) dims->data[i] = input->data.i32[i];
  return context->ResizeTensor(context, output, dims);
}

TfLiteStatus RandomUniformEval(TfLiteContext* context, TfLiteNode* node) {
  TfLiteTensor* output = ::tflite::GetOutput(context, node, 0);
  RU_ENSURE(context, output != nullptr, 61);
  int64_t n = 1;
  if (output->dims != nullptr) {
    for (int i = 0; i < output->dims->size; ++i) n *= output->dims->data[i];
  }
  if (output->type == kTfLiteFloat32) {
    float* data = output->data.f;
    for (int64_t i = 0; i < n; ++i) {
      data[i] = static_cast<float>(rand()) * kTwoToMinus31;
    }
    return kTfLiteOk;
  }
  const int32_t zero_point = output->params.zero_point;
  const double inverse_scale = 1.0 / static_cast<double>(output->params.scale);
  // Tiny scales give quotients past any integer: the clamp decides there.
  int64_t top = inverse_scale >= 256.0
                    ? 255
                    : zero_point + static_cast<int64_t>(inverse_scale);
  if (top > 255) top = 255;
  const float range = static_cast<float>(static_cast<uint32_t>(top - zero_point));
  uint8_t* data = output->data.uint8;
  for (int64_t i = 0; i < n; ++i) {
    const float value = static_cast<float>(rand()) * kTwoToMinus31 * range +
                        static_cast<float>(zero_point);
    data[i] = static_cast<uint8_t>(static_cast<int32_t>(value));
  }
  return kTfLiteOk;
}

TfLiteRegistration* Register_RANDOM_UNIFORM() {
  static TfLiteRegistration registration = {
      RandomUniformInit, RandomUniformFree, RandomUniformPrepare,
      RandomUniformEval, nullptr, 0, nullptr, 0};
  return &registration;
}

}  // namespace ops
}  // namespace wordferry
