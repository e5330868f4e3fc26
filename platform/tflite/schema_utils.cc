#include "platform/tflite/schema_utils.h"

#include <algorithm>

namespace tflite {

bool ConvertTensorType(TensorType file_type, TfLiteType* type) {
  static constexpr TfLiteType kTable[] = {
      kTfLiteFloat32, kTfLiteFloat16,    kTfLiteInt32,     kTfLiteUInt8,
      kTfLiteInt64,   kTfLiteString,     kTfLiteBool,      kTfLiteInt16,
      kTfLiteComplex64, kTfLiteInt8,     kTfLiteFloat64,   kTfLiteComplex128,
      kTfLiteUInt64,  kTfLiteResource,   kTfLiteVariant,   kTfLiteUInt32,
      kTfLiteUInt16,  kTfLiteInt4,       kTfLiteBFloat16,
  };
  const int value = static_cast<int>(file_type);
  if (value < 0 || value >= static_cast<int>(sizeof(kTable) / sizeof(kTable[0]))) {
    return false;
  }
  *type = kTable[value];
  return true;
}

int32_t GetBuiltinCode(const OperatorCode* op_code) {
  return std::max<int32_t>(op_code->deprecated_builtin_code(),
                           static_cast<int32_t>(op_code->builtin_code()));
}

std::string BuiltinOperatorName(int32_t code) {
  if (code >= BuiltinOperator_MIN && code <= BuiltinOperator_MAX) {
    const char* name = EnumNameBuiltinOperator(static_cast<BuiltinOperator>(code));
    if (name != nullptr && name[0] != '\0') return name;
  }
  return std::to_string(code);
}

namespace {

ByteRange OutOfLine(uint64_t offset, uint64_t length, const uint8_t* base,
                    size_t size) {
  ByteRange range;
  if (offset > size || length > size - offset) {
    range.in_range = false;
    return range;
  }
  range.data = base + offset;
  range.size = static_cast<size_t>(length);
  return range;
}

}  // namespace

ByteRange GetBufferBytes(const Buffer* buffer, const uint8_t* base,
                         size_t size) {
  if (buffer == nullptr) return {};
  if (buffer->data() != nullptr) {
    return {buffer->data()->data(), buffer->data()->size(), true};
  }
  if (buffer->offset() > 1) {
    return OutOfLine(buffer->offset(), buffer->size(), base, size);
  }
  return {};
}

ByteRange GetCustomOptionBytes(const Operator* op, const uint8_t* base,
                               size_t size) {
  if (op->custom_options() != nullptr) {
    return {op->custom_options()->data(), op->custom_options()->size(), true};
  }
  if (op->large_custom_options_offset() > 1) {
    return OutOfLine(op->large_custom_options_offset(),
                     op->large_custom_options_size(), base, size);
  }
  return {};
}

}  // namespace tflite
