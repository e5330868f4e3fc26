// The data unit of the command IR: a tensor-shaped value that at most one
// command defines and any number of commands read. Values live in their
// encoder's arena and are made only by its ValueAllocator.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_VALUE_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_VALUE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/scalar_value.h"
#include "wordferry/device/inference/tensor_attr.h"

namespace VANTRx_strings {
class OStringStream;
}

namespace wordferry {
namespace device {
namespace inference {

class Command;

class Value {
 public:
  // One input slot of a command reading the value. Commands own these; the
  // use list only links them.
  struct Use {
    IntrusiveListLink link;
    Value* value = nullptr;
    Command* command = nullptr;
  };
  using UseList = IntrusiveList<Use, kIntrusiveListLinkAtStart>;

  Value(int32_t ordinal, TensorAttr attr);
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  int32_t ordinal() const { return ordinal_; }
  const TensorAttr& attr() const { return attr_; }
  Command* definition() const { return definition_; }
  const UseList& uses() const { return uses_; }
  UseList* mutable_uses() { return &uses_; }
  const std::shared_ptr<Buffer>& buffer() const { return buffer_; }
  void set_definition(Command* command) { definition_ = command; }

  // No use comes after `command` in its block; a use by `command` itself is
  // not later.
  bool IsLastUse(Command* command) const;
  // What the readers need of the buffer; the definition takes no part.
  BufferUsage ComputeBufferUsage() const;

  bool is_constant() const;
  // A constant scalar bool that reads true.
  bool is_constant_true() const;

  template <typename T>
  absl::StatusOr<T> AsScalar() const;
  absl::Status ReadScalar(DataType type, void* out) const;
  absl::StatusOr<ScalarValue> AsScalarValue() const;

  // Binds a new constant host buffer holding the data.
  absl::Status MakeConstant(const ScalarValue& scalar);
  absl::Status MakeConstant(const ArrayValue& array);
  absl::Status MakeBuffer(std::shared_ptr<Buffer> buffer);

  static bool AreBuffersIdentical(const Value* a, const Value* b);
  static bool AreBuffersIdentical(Buffer* a, Buffer* b);

  std::string DebugStringShort() const;
  std::string DebugString() const;
  void SerializeDebugJson(VANTRx_strings::OStringStream* out) const;

 private:
  friend class ValueAllocator;

  int32_t ordinal_;
  TensorAttr attr_;
  Command* definition_ = nullptr;
  UseList uses_;
  std::shared_ptr<Buffer> buffer_;
  // The allocator's chain of all values, newest first.
  Value* next_ = nullptr;
};

namespace value_internal {
// The data type holding elements of T.
template <typename T>
struct DataTypeOf;
template <>
struct DataTypeOf<bool> { static constexpr DataType kType = kBool; };
template <>
struct DataTypeOf<uint8_t> { static constexpr DataType kType = kUint8; };
template <>
struct DataTypeOf<int16_t> { static constexpr DataType kType = kInt16; };
template <>
struct DataTypeOf<int32_t> { static constexpr DataType kType = kInt32; };
template <>
struct DataTypeOf<float> { static constexpr DataType kType = kFloat32; };
}  // namespace value_internal

// The first element of a buffer as a scalar of T's data type.
template <typename T>
absl::StatusOr<ScalarValue> ReadToScalarValue(Buffer* buffer);

template <typename T>
absl::StatusOr<T> Value::AsScalar() const {
  T result{};
  absl::Status status = ReadScalar(value_internal::DataTypeOf<T>::kType, &result);
  if (!status.ok()) return status;
  return result;
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_VALUE_H_
