// The custom interpreter operator "RandomUniform": fills its output, whose
// shape is given by a constant int32 input, with values of the C library's
// rand() scaled to [0, 1) (float32) or to the output's quantised range
// (uint8). Every prepare reseeds the generator, so each run after a prepare
// repeats the same values while nothing else calls rand().

#ifndef WORDFERRY_DEVICE_OPS_RANDOM_UNIFORM_H_
#define WORDFERRY_DEVICE_OPS_RANDOM_UNIFORM_H_

#include <cstddef>

#include "platform/tflite/common.h"

namespace wordferry {
namespace ops {

void* RandomUniformInit(TfLiteContext* context, const char* buffer,
                        size_t length);
void RandomUniformFree(TfLiteContext* context, void* buffer);
TfLiteStatus RandomUniformPrepare(TfLiteContext* context, TfLiteNode* node);
TfLiteStatus RandomUniformEval(TfLiteContext* context, TfLiteNode* node);

// The static registration record (init, free, prepare and invoke only).
TfLiteRegistration* Register_RANDOM_UNIFORM();

}  // namespace ops
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_OPS_RANDOM_UNIFORM_H_
