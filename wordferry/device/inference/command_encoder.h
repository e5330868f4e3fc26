// The recording front of the inference runtime: one encoder per submission
// collects commands into its block and hands out TensorRefs naming the
// values they make. Recording does no device work.

#ifndef WORDFERRY_DEVICE_INFERENCE_COMMAND_ENCODER_H_
#define WORDFERRY_DEVICE_INFERENCE_COMMAND_ENCODER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "absl/types/span.h"
#include "base/arena.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/ir/command.h"
#include "wordferry/device/inference/ir/print_command.h"
#include "wordferry/device/inference/ir/value_allocator.h"
#include "wordferry/device/inference/scalar_value.h"
#include "wordferry/device/inference/tensor_attr.h"

namespace wordferry {
namespace device {
namespace inference {

class Block;
class Buffer;
class DeviceExecutableSet;
class DeviceQueue;
class Event;
class Tensor;

// A non-owning handle on one value of an encoder's block, valid as long as
// the encoder. Laid out as a bare Value*, so spans convert without copying.
class TensorRef {
 public:
  TensorRef() = default;
  explicit TensorRef(Value* value) : value_(value) {}

  Value* value() const { return value_; }
  Value* operator->() const { return value_; }
  const TensorAttr& attr() const { return value_->attr(); }

 private:
  Value* value_ = nullptr;
};
static_assert(sizeof(TensorRef) == sizeof(Value*),
              "TensorRef must be laid out as a Value*");

class CommandEncoder {
 public:
  using TensorRefMap = absl::flat_hash_map<std::string, TensorRef>;

  CommandEncoder();
  CommandEncoder(const CommandEncoder&) = delete;
  CommandEncoder& operator=(const CommandEncoder&) = delete;
  ~CommandEncoder();

  Block* block() const { return block_; }
  std::string DebugString() const;
  std::string DebugStringShort() const;

  static absl::Span<Value* const> TensorRefValues(
      absl::Span<const TensorRef> refs);
  static std::vector<TensorRef> ValueTensorRefs(
      const Command::OutputList& outputs);

  // Data movement.
  absl::StatusOr<TensorRef> Load(const Tensor& tensor);
  absl::StatusOr<TensorRef> Load(const TensorAttr& attr,
                                 std::shared_ptr<Buffer> buffer,
                                 uint64_t offset);
  // The sub-tensor at the leading indices, those dimensions kept as 1.
  absl::StatusOr<TensorRef> Load(const Tensor& tensor,
                                 absl::Span<const int> indices);
  absl::Status Store(const TensorRef& ref, const Tensor& tensor);
  absl::Status Store(const TensorRef& ref, const Tensor& tensor,
                     absl::Span<const int> indices);
  // A rank-0 value fills the whole buffer.
  absl::Status Store(const TensorRef& ref, std::shared_ptr<Buffer> buffer,
                     uint64_t offset);
  absl::Status StoreZeros(const Tensor& tensor);
  absl::Status StoreConstant(const ScalarValue& scalar,
                             std::shared_ptr<Buffer> buffer, uint64_t offset,
                             uint64_t length);
  absl::Status Discard(const Tensor& tensor);
  absl::Status Discard(std::shared_ptr<Buffer> buffer);
  absl::Status Copy(const Tensor& source,
                    absl::Span<const int> source_indices,
                    const Tensor& target,
                    absl::Span<const int> target_indices);
  absl::StatusOr<TensorRef> Constant(const TensorAttr& attr,
                                     const ScalarValue& scalar);
  absl::StatusOr<TensorRef> Constant(const TensorAttr& attr,
                                     const ArrayValue& array);
  // The tensor's buffer itself when it is constant, otherwise a host copy.
  absl::StatusOr<TensorRef> Constant(const Tensor& tensor);
  // Every byte the attributes describe is zero.
  absl::StatusOr<TensorRef> Zeros(const TensorAttr& attr);
  absl::StatusOr<TensorRef> ZerosLike(const TensorRef& ref);
  absl::StatusOr<TensorRef> Identity(const TensorRef& ref);
  absl::StatusOr<TensorRef> Bitcast(const TensorRef& ref, DataType type);
  absl::StatusOr<TensorRef> Bitcast(const TensorRef& ref, DataType type,
                                    QuantizationParams qparams);
  absl::StatusOr<TensorRef> Cast(const TensorRef& ref, DataType type);
  absl::StatusOr<TensorRef> Cast(const TensorRef& ref, DataType type,
                                 QuantizationParams qparams);
  absl::StatusOr<TensorRef> Reshape(const TensorRef& ref, const Shape& shape);
  // Inserts a dimension 1 before the resolved axis.
  absl::StatusOr<TensorRef> ExpandDims(const TensorRef& ref, int axis);

  // Restructuring.
  absl::StatusOr<TensorRef> Gather(const TensorRef& params,
                                   const TensorRef& indices, int axis);
  absl::StatusOr<TensorRef> Gather(const TensorRef& params,
                                   absl::Span<const int> indices, int axis);
  absl::StatusOr<TensorRef> ScatterUpdate(const TensorRef& target,
                                          const TensorRef& indices,
                                          const TensorRef& updates);
  absl::StatusOr<TensorRef> ScatterUpdate(const TensorRef& target,
                                          absl::Span<const int> indices,
                                          const TensorRef& updates);
  absl::StatusOr<TensorRef> Concat(absl::Span<const TensorRef> parts,
                                   int axis);
  absl::StatusOr<std::vector<TensorRef>> Split(const TensorRef& ref,
                                               int num_splits, int axis);
  absl::StatusOr<std::vector<TensorRef>> Split(const TensorRef& ref,
                                               std::vector<int> sizes,
                                               int axis);
  absl::StatusOr<TensorRef> Stack(absl::Span<const TensorRef> parts,
                                  int axis);
  absl::StatusOr<std::vector<TensorRef>> Unstack(const TensorRef& ref,
                                                 int axis);

  // Dispatch, print and events. The map forms take inputs by edge name
  // (extra entries are ignored) and name outputs by edge.
  absl::StatusOr<TensorRefMap> Dispatch(
      std::shared_ptr<DeviceExecutableSet> executable_set,
      const TensorRefMap& inputs, const DevicePlacement& placement);
  absl::StatusOr<TensorRefMap> DispatchPredicated(
      std::shared_ptr<DeviceExecutableSet> executable_set,
      const TensorRef& predicate, const TensorRefMap& inputs,
      const DevicePlacement& placement);
  absl::StatusOr<std::vector<TensorRef>> Dispatch(
      std::shared_ptr<DeviceExecutableSet> executable_set,
      absl::Span<const TensorRef> inputs, const DevicePlacement& placement);
  absl::StatusOr<std::vector<TensorRef>> DispatchPredicated(
      std::shared_ptr<DeviceExecutableSet> executable_set,
      const TensorRef& predicate, absl::Span<const TensorRef> inputs,
      const DevicePlacement& placement);
  absl::StatusOr<TensorRef> Print(PrintDisplayMode mode, std::string label,
                                  const TensorRef& ref);
  absl::Status SignalEvents(std::vector<ref_ptr<Event>> events,
                            DeviceQueue* queue);
  absl::Status WaitEvents(std::vector<ref_ptr<Event>> events,
                          absl::Duration timeout, DeviceQueue* queue);

 private:
  absl::StatusOr<TensorRef> TrueConstant();

  UnsafeArena arena_;
  ValueAllocator value_allocator_;
  Block* block_;

 public:
  // How a command buffer's pending list holds the encoder; unlinked while
  // it is recorded.
  IntrusiveListLink pending_link;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_COMMAND_ENCODER_H_
