#include "wordferry/device/inference/ir/value.h"

#include <utility>

#include "absl/strings/str_cat.h"
#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/command.h"
#include "wordferry/device/inference/tensor_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

const char* ShortTypeName(DataType type) {
  switch (type) {
    case kBool:
      return "b";
    case kUint8:
      return "q8";
    case kInt16:
      return "q16";
    case kInt32:
      return "i32";
    case kFloat32:
      return "f32";
    default:
      return "?";
  }
}

// Usage of every constant buffer this layer makes.
constexpr BufferUsage kConstantBufferUsage =
    BufferUsage::kConstant | BufferUsage::kTransfer | BufferUsage::kMapping |
    BufferUsage::kDispatch;

absl::Status BindConstantCopy(Value* value, const uint8_t* data,
                              size_t length) {
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                   Allocator::host_local()->AllocateCopy(
                       MemoryType::kHostLocal, kConstantBufferUsage,
                       MemoryAccess::kRead, data, length));
  return value->MakeBuffer(std::move(buffer));
}

}  // namespace

Value::Value(int32_t ordinal, TensorAttr attr)
    : ordinal_(ordinal), attr_(std::move(attr)) {}

bool Value::IsLastUse(Command* command) const {
  for (Use* use : uses_) {
    if (use->command->block()->CompareCommandOrder(command, use->command) <
        0) {
      return false;
    }
  }
  return true;
}

BufferUsage Value::ComputeBufferUsage() const {
  BufferUsage usage = static_cast<BufferUsage>(0);
  for (Use* use : uses_) usage |= use->command->buffer_usage();
  return usage;
}

bool Value::is_constant() const {
  return buffer_ != nullptr &&
         AnyBitSet(buffer_->usage(), BufferUsage::kConstant);
}

bool Value::is_constant_true() const {
  absl::StatusOr<bool> result = AsScalar<bool>();
  return result.ok() && *result;
}

absl::Status Value::ReadScalar(DataType type, void* out) const {
  if (!is_constant()) {
    return util::FailedPreconditionErrorBuilder()
           << "Value is not constant or does not yet have a buffer assigned: "
           << DebugString();
  }
  if (attr_.shape.element_count() != 1) {
    return util::FailedPreconditionErrorBuilder()
           << "Value is non-scalar: " << DebugStringShort();
  }
  if (type != attr_.data_type) {
    return util::UnimplementedErrorBuilder()
           << "Implicit conversion from " << DataTypeString(attr_.data_type)
           << " to " << DataTypeString(type) << " not yet implemented";
  }
  RETURN_IF_ERROR(buffer_->ReadData(0, out, DataTypeSize(type)));
  return absl::OkStatus();
}

absl::StatusOr<ScalarValue> Value::AsScalarValue() const {
  if (!is_constant()) {
    return util::FailedPreconditionErrorBuilder()
           << "Value is not constant or does not yet have a buffer assigned: "
           << DebugString();
  }
  if (attr_.shape.element_count() != 1) {
    return util::FailedPreconditionErrorBuilder()
           << "Value is non-scalar: " << DebugStringShort();
  }
  switch (attr_.data_type) {
    case kBool:
      return ReadToScalarValue<bool>(buffer_.get());
    case kUint8:
      return ReadToScalarValue<uint8_t>(buffer_.get());
    case kInt16:
      return ReadToScalarValue<int16_t>(buffer_.get());
    case kInt32:
      return ReadToScalarValue<int32_t>(buffer_.get());
    case kFloat32:
      return ReadToScalarValue<float>(buffer_.get());
    default:
      return util::InvalidArgumentErrorBuilder() << "Invalid data type";
  }
}

template <typename T>
absl::StatusOr<ScalarValue> ReadToScalarValue(Buffer* buffer) {
  ScalarValue scalar;
  scalar.type = value_internal::DataTypeOf<T>::kType;
  RETURN_IF_ERROR(buffer->ReadData(0, scalar.value, sizeof(T)));
  return scalar;
}

template absl::StatusOr<ScalarValue> ReadToScalarValue<bool>(Buffer*);
template absl::StatusOr<ScalarValue> ReadToScalarValue<uint8_t>(Buffer*);
template absl::StatusOr<ScalarValue> ReadToScalarValue<int16_t>(Buffer*);
template absl::StatusOr<ScalarValue> ReadToScalarValue<int32_t>(Buffer*);
template absl::StatusOr<ScalarValue> ReadToScalarValue<float>(Buffer*);

absl::Status Value::MakeConstant(const ScalarValue& scalar) {
  absl::Span<const uint8_t> bytes = scalar.GetSpan();
  return BindConstantCopy(this, bytes.data(), bytes.size());
}

absl::Status Value::MakeConstant(const ArrayValue& array) {
  const uint8_t* data = nullptr;
  size_t length = 0;
  GetArrayValue(array, &data, &length);
  return BindConstantCopy(this, data, length);
}

absl::Status Value::MakeBuffer(std::shared_ptr<Buffer> buffer) {
  buffer_ = std::move(buffer);
  return absl::OkStatus();
}

bool Value::AreBuffersIdentical(const Value* a, const Value* b) {
  return AreBuffersIdentical(a->buffer_.get(), b->buffer_.get());
}

bool Value::AreBuffersIdentical(Buffer* a, Buffer* b) {
  if (a == nullptr || b == nullptr) return false;
  return Buffer::TestOverlap(a, 0, ~uint64_t{0}, b, 0, ~uint64_t{0}) ==
         BufferOverlap::kSameRange;
}

std::string Value::DebugStringShort() const {
  return absl::StrCat("%", is_constant() ? "c" : "v", ordinal_, ".",
                      ShortTypeName(attr_.data_type));
}

std::string Value::DebugString() const {
  std::string text =
      absl::StrCat(DebugStringShort(), " {", attr_.DebugStringShort(), "}");
  if (buffer_ != nullptr) {
    absl::StrAppend(&text, " ", buffer_->DebugString());
    if (is_constant()) {
      absl::StrAppend(&text, " = ",
                      SummarizeBuffer(attr_.data_type, attr_.shape,
                                      buffer_.get(), 32));
    }
  }
  return text;
}

void Value::SerializeDebugJson(VANTRx_strings::OStringStream* out) const {
  *out << "{\"ordinal\": " << ordinal_ << ", \"attr\": ";
  attr_.SerializeDebugJson(out);
  if (buffer_ != nullptr) {
    *out << ", \"buffer\": ";
    buffer_->SerializeDebugJson(out);
  }
  *out << "}";
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
