#include "wordferry/device/inference/data_type.h"

#include "absl/log/log.h"
#include "util/task/status_builder.h"

namespace wordferry {
namespace device {
namespace inference {

bool IsValidDataType(int value) {
  switch (value) {
    case kBool:
    case kUint8:
    case kInt16:
    case kInt32:
    case kFloat32:
      return true;
    default:
      return false;
  }
}

absl::Status CheckSupportedDataType(DataType type) {
  if (IsValidDataType(type)) return absl::OkStatus();
  return util::InvalidArgumentErrorBuilder()
         << "Unsupported data type: " << static_cast<int>(type);
}

const char* DataTypeString(DataType type) {
  switch (type) {
    case kBool:
      return "bool";
    case kUint8:
      return "uint8";
    case kInt16:
      return "int16";
    case kInt32:
      return "int32";
    case kFloat32:
      return "float32";
    default:
      return "invalid";
  }
}

size_t DataTypeSize(DataType type) {
  switch (type) {
    case kBool:
    case kUint8:
      return 1;
    case kInt16:
      return 2;
    case kInt32:
    case kFloat32:
      return 4;
    default:
      LOG(FATAL) << "Unsupported data type";
      return 0;
  }
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
