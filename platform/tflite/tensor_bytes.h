// Byte sizes of tensors, shared by the model checks and the interpreter.
#ifndef PLATFORM_TFLITE_TENSOR_BYTES_H_
#define PLATFORM_TFLITE_TENSOR_BYTES_H_

#include <cstddef>
#include <cstdint>

#include "platform/tflite/common.h"

namespace tflite {
namespace internal {

// Element count of a shape; false on a negative dimension or overflow.
bool ElementCount(const int* dims, int rank, int64_t* count);

// Bytes of a tensor of `type` and shape; false for negative dimensions,
// overflow and types without a fixed size (string, resource, variant).
// Int4 packs two elements per byte.
bool BytesRequired(TfLiteType type, const int* dims, int rank, size_t* bytes);

// Whether the shape fixes the byte size of tensors of `type` (all types
// but string, resource and variant).
bool IsSizedType(TfLiteType type);

// The alignment typed reads of `type` need.
size_t ElementAlignment(TfLiteType type);

// Whether `data` holds a well-formed packed string buffer of `count` strings.
bool IsValidStringBuffer(const uint8_t* data, size_t size, int64_t count);

}  // namespace internal
}  // namespace tflite

#endif  // PLATFORM_TFLITE_TENSOR_BYTES_H_
