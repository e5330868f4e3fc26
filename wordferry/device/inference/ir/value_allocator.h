// Makes, numbers and keeps the values of one command encoder, and
// de-duplicates constants so that equal constant data yields one value.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_VALUE_ALLOCATOR_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_VALUE_ALLOCATOR_H_

#include <cstdint>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/value.h"
#include "wordferry/device/inference/scalar_value.h"
#include "wordferry/device/inference/tensor_attr.h"

class UnsafeArena;

namespace wordferry {
namespace device {
namespace inference {

class ValueAllocator {
 public:
  explicit ValueAllocator(UnsafeArena* arena);
  ValueAllocator(const ValueAllocator&) = delete;
  ValueAllocator& operator=(const ValueAllocator&) = delete;
  ~ValueAllocator();

  absl::StatusOr<Value*> Allocate(const TensorAttr& attr);
  // The data must fill exactly the value it makes.
  absl::StatusOr<Value*> AllocateConstant(const TensorAttr& attr,
                                          const ScalarValue& scalar);
  absl::StatusOr<Value*> AllocateConstant(const TensorAttr& attr,
                                          const ArrayValue& array);

  static uint64_t MakeScalarValueKey(const TensorAttr& attr,
                                     const ScalarValue& scalar);
  static uint64_t MakeArrayValueKey(const TensorAttr& attr,
                                    const ArrayValue& array);

  // Destroys every value that has neither a definition nor a use.
  void Reclaim();

 private:
  UnsafeArena* arena_;
  int32_t next_ordinal_ = 0;
  Value* chain_ = nullptr;
  absl::flat_hash_map<uint64_t, std::vector<Value*>> scalar_constants_;
  absl::flat_hash_map<uint64_t, std::vector<Value*>> array_constants_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_VALUE_ALLOCATOR_H_
