// Reading the generated schema: types, operator codes, buffer bytes.
// Includes the generated header; keep it out of public headers.
#ifndef PLATFORM_TFLITE_SCHEMA_UTILS_H_
#define PLATFORM_TFLITE_SCHEMA_UTILS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/tflite/common.h"
#include "platform/tflite/schema_generated.h"

namespace tflite {

// The file's type numbering to the interpreter's; false for unknown values.
bool ConvertTensorType(TensorType file_type, TfLiteType* type);

// max(deprecated_builtin_code, builtin_code).
int32_t GetBuiltinCode(const OperatorCode* op_code);

// Name of a builtin code ("ADD"); the decimal code when it has none.
std::string BuiltinOperatorName(int32_t code);

struct ByteRange {
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool in_range = true;
};

// The bytes of a buffer: inline data, else out of line (offset > 1) within
// the model bytes [base, base + size); in_range false when they lie outside.
ByteRange GetBufferBytes(const Buffer* buffer, const uint8_t* base,
                         size_t size);
// The same for an operator's custom options.
ByteRange GetCustomOptionBytes(const Operator* op, const uint8_t* base,
                               size_t size);

}  // namespace tflite

#endif  // PLATFORM_TFLITE_SCHEMA_UTILS_H_
