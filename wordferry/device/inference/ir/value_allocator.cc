#include "wordferry/device/inference/ir/value_allocator.h"

#include <cstring>
#include <new>

#include "absl/hash/hash.h"
#include "base/arena.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

uint64_t KeyBase(const TensorAttr& attr) {
  uint64_t key = static_cast<uint64_t>(attr.data_type) << 24;
  if (attr.qparams.scale != 0.0) key |= 1;
  return key;
}

}  // namespace

ValueAllocator::ValueAllocator(UnsafeArena* arena) : arena_(arena) {}

ValueAllocator::~ValueAllocator() { Reclaim(); }

absl::StatusOr<Value*> ValueAllocator::Allocate(const TensorAttr& attr) {
  if (!attr.is_shape_complete()) {
    return util::InvalidArgumentErrorBuilder()
           << "Value is unshaped: " << attr.DebugStringShort();
  }
  RETURN_IF_ERROR(CheckSupportedDataType(attr.data_type));
  void* memory = arena_->GetMemory(sizeof(Value), 8);
  Value* value = new (memory) Value(next_ordinal_++, attr);
  value->next_ = chain_;
  chain_ = value;
  return value;
}

uint64_t ValueAllocator::MakeScalarValueKey(const TensorAttr& attr,
                                            const ScalarValue& scalar) {
  uint32_t word = 0;
  std::memcpy(&word, scalar.value, sizeof(word));
  return KeyBase(attr) | (static_cast<uint64_t>(word) << 32);
}

uint64_t ValueAllocator::MakeArrayValueKey(const TensorAttr& attr,
                                           const ArrayValue& array) {
  const uint64_t hash = absl::Hash<ArrayValue>()(array);
  return KeyBase(attr) | (static_cast<uint64_t>(hash & 0xFFFFFFFFu) << 32);
}

absl::StatusOr<Value*> ValueAllocator::AllocateConstant(
    const TensorAttr& attr, const ScalarValue& scalar) {
  RETURN_IF_ERROR(CheckSupportedDataType(attr.data_type));
  // A one-element buffer must not stand for a larger tensor.
  if (attr.shape.element_count() > 1 || scalar.type != attr.data_type) {
    return util::InvalidArgumentErrorBuilder()
           << "Scalar constant does not fit " << attr.DebugStringShort();
  }
  std::vector<Value*>& bucket =
      scalar_constants_[MakeScalarValueKey(attr, scalar)];
  for (Value* candidate : bucket) {
    if (TensorAttr::Equal(candidate->attr(), attr)) return candidate;
  }
  ASSIGN_OR_RETURN(Value * value, Allocate(attr));
  RETURN_IF_ERROR(value->MakeConstant(scalar));
  bucket.push_back(value);
  return value;
}

absl::StatusOr<Value*> ValueAllocator::AllocateConstant(
    const TensorAttr& attr, const ArrayValue& array) {
  RETURN_IF_ERROR(CheckSupportedDataType(attr.data_type));
  const uint8_t* data = nullptr;
  size_t length = 0;
  GetArrayValue(array, &data, &length);
  const uint64_t needed = static_cast<uint64_t>(attr.shape.element_count()) *
                          DataTypeSize(attr.data_type);
  if (length != needed) {
    return util::InvalidArgumentErrorBuilder()
           << "Constant data has " << length << " bytes but "
           << attr.DebugStringShort() << " needs " << needed;
  }
  std::vector<Value*>& bucket =
      array_constants_[MakeArrayValueKey(attr, array)];
  for (Value* candidate : bucket) {
    if (!TensorAttr::Equal(candidate->attr(), attr)) continue;
    Buffer* buffer = candidate->buffer().get();
    if (buffer->byte_length() != length) continue;
    ASSIGN_OR_RETURN(MappedMemory<unsigned char> mapping,
                     buffer->MapMemory<unsigned char>(MemoryAccess::kRead, 0,
                                                      length));
    if (length == 0 || std::memcmp(mapping.data(), data, length) == 0) {
      return candidate;
    }
  }
  ASSIGN_OR_RETURN(Value * value, Allocate(attr));
  RETURN_IF_ERROR(value->MakeConstant(array));
  bucket.push_back(value);
  return value;
}

void ValueAllocator::Reclaim() {
  Value** link = &chain_;
  while (*link != nullptr) {
    Value* value = *link;
    if (value->definition() == nullptr && value->uses().empty()) {
      *link = value->next_;
      base::DeleteInArena(arena_, value);
    } else {
      link = &value->next_;
    }
  }
  scalar_constants_.clear();
  array_constants_.clear();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
