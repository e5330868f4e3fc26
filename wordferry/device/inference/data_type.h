// Element types of tensors. Stored in one byte in structures and pipeline
// files; only five values are element types.

#ifndef WORDFERRY_DEVICE_INFERENCE_DATA_TYPE_H_
#define WORDFERRY_DEVICE_INFERENCE_DATA_TYPE_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "absl/status/status.h"

namespace wordferry {
namespace device {
namespace inference {

enum DataType : uint8_t {
  kInvalid = 0,
  kBool = 1,
  kUint8 = 3,
  kInt16 = 4,
  kInt32 = 6,
  kFloat32 = 8,
};

// "invalid" for every value that is not an element type.
const char* DataTypeString(DataType type);
// Bytes per element; only for element types (anything else is fatal).
size_t DataTypeSize(DataType type);
// True for the five element types.
bool IsValidDataType(int value);
// InvalidArgument "Unsupported data type: N" for anything but the five
// element types, whose sizes are known.
absl::Status CheckSupportedDataType(DataType type);

// Streams the type's name.
inline std::ostream& operator<<(std::ostream& os, DataType type) {
  return os << DataTypeString(type);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DATA_TYPE_H_
