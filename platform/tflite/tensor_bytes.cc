#include "platform/tflite/tensor_bytes.h"

#include <cstring>
#include <limits>

namespace tflite {
namespace internal {

bool ElementCount(const int* dims, int rank, int64_t* count) {
  int64_t n = 1;
  for (int i = 0; i < rank; ++i) {
    if (dims[i] < 0) return false;
    if (dims[i] != 0 &&
        n > std::numeric_limits<int64_t>::max() / 16 / dims[i]) {
      return false;
    }
    n *= dims[i];
  }
  *count = n;
  return true;
}

bool BytesRequired(TfLiteType type, const int* dims, int rank, size_t* bytes) {
  int64_t count;
  if (!ElementCount(dims, rank, &count)) return false;
  if (type == kTfLiteInt4) {
    *bytes = static_cast<size_t>((count + 1) / 2);
    return true;
  }
  const size_t element = TfLiteTypeGetSize(type);
  if (element == 0) return false;
  *bytes = static_cast<size_t>(count) * element;
  return true;
}

bool IsSizedType(TfLiteType type) {
  return type == kTfLiteInt4 || TfLiteTypeGetSize(type) != 0;
}

size_t ElementAlignment(TfLiteType type) {
  switch (type) {
    case kTfLiteString:
      return 4;
    case kTfLiteComplex64:
      return 4;
    case kTfLiteComplex128:
      return 8;
    case kTfLiteInt4:
      return 1;
    default: {
      const size_t size = TfLiteTypeGetSize(type);
      return size == 0 ? 1 : size;
    }
  }
}

bool IsValidStringBuffer(const uint8_t* data, size_t size, int64_t count) {
  if (size < 4) return false;
  int32_t stored;
  std::memcpy(&stored, data, 4);
  if (stored < 0 || stored != count) return false;
  const size_t header = 4 * (static_cast<size_t>(stored) + 2);
  if (header > size) return false;
  int32_t previous = static_cast<int32_t>(header);
  for (int32_t i = 0; i <= stored; ++i) {
    int32_t offset;
    std::memcpy(&offset, data + 4 + 4 * static_cast<size_t>(i), 4);
    if (offset < previous || static_cast<size_t>(offset) > size) return false;
    previous = offset;
  }
  return static_cast<size_t>(previous) == size;
}

}  // namespace internal
}  // namespace tflite
