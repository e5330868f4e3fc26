#include "wordferry/device/inference/command_encoder.h"

#include <utility>

#include "absl/log/log.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/ir/bitcast_command.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/cast_command.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/discard_command.h"
#include "wordferry/device/inference/ir/dispatch_command.h"
#include "wordferry/device/inference/ir/gather_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/reshape_command.h"
#include "wordferry/device/inference/ir/scatter_update_command.h"
#include "wordferry/device/inference/ir/signal_events_command.h"
#include "wordferry/device/inference/ir/split_command.h"
#include "wordferry/device/inference/ir/stack_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/ir/unstack_command.h"
#include "wordferry/device/inference/ir/wait_events_command.h"
#include "wordferry/device/inference/tensor.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr size_t kArenaBlockSize = 32768;

// Zero point 0 and scale 0.
QuantizationParams Unquantized() { return QuantizationParams(0, 0.0); }

TensorAttr ScalarAttr(DataType type, QuantizationParams qparams) {
  return TensorAttr(type, Shape(), qparams);
}

TensorAttr IndicesAttr(absl::Span<const int> indices) {
  const int count = static_cast<int>(indices.size());
  return TensorAttr(kInt32, Shape(&count, 1), Unquantized());
}

}  // namespace

CommandEncoder::CommandEncoder()
    : arena_(kArenaBlockSize, false), value_allocator_(&arena_) {
  void* memory = arena_.GetMemory(sizeof(Block), 8);
  block_ = new (memory) Block(&arena_, &value_allocator_, 0);
}

CommandEncoder::~CommandEncoder() {
  base::DeleteInArena(&arena_, block_);
  block_ = nullptr;
}

std::string CommandEncoder::DebugString() const {
  return block_->DebugString();
}

std::string CommandEncoder::DebugStringShort() const {
  return block_->DebugStringShort();
}

absl::Span<Value* const> CommandEncoder::TensorRefValues(
    absl::Span<const TensorRef> refs) {
  return absl::Span<Value* const>(
      reinterpret_cast<Value* const*>(refs.data()), refs.size());
}

std::vector<TensorRef> CommandEncoder::ValueTensorRefs(
    const Command::OutputList& outputs) {
  std::vector<TensorRef> refs;
  refs.reserve(outputs.size());
  for (int i = 0; i < outputs.size(); ++i) refs.emplace_back(outputs[i]);
  return refs;
}

// Data movement.

absl::StatusOr<TensorRef> CommandEncoder::Load(const Tensor& tensor) {
  return Load(tensor.attributes(), tensor.buffer(), 0);
}

absl::StatusOr<TensorRef> CommandEncoder::Load(const TensorAttr& attr,
                                               std::shared_ptr<Buffer> buffer,
                                               uint64_t offset) {
  ASSIGN_OR_RETURN(LoadCommand * command,
                   LoadCommand::Append(block_, attr, std::move(buffer),
                                       offset));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::Load(
    const Tensor& tensor, absl::Span<const int> indices) {
  ASSIGN_OR_RETURN(const uint64_t offset,
                   tensor.attributes().CalculateOffset(indices));
  TensorAttr attr = tensor.attributes();
  for (size_t i = 0; i < indices.size(); ++i) attr.shape[i] = 1;
  return Load(attr, tensor.buffer(), offset);
}

absl::Status CommandEncoder::Store(const TensorRef& ref,
                                   const Tensor& tensor) {
  RETURN_IF_ERROR(StoreCommand::Append(block_, ref.value(), tensor).status());
  return absl::OkStatus();
}

absl::Status CommandEncoder::Store(const TensorRef& ref, const Tensor& tensor,
                                   absl::Span<const int> indices) {
  ASSIGN_OR_RETURN(const uint64_t offset,
                   tensor.attributes().CalculateOffset(indices));
  return Store(ref, tensor.buffer(), offset);
}

absl::Status CommandEncoder::Store(const TensorRef& ref,
                                   std::shared_ptr<Buffer> buffer,
                                   uint64_t offset) {
  const TensorAttr& attr = ref.attr();
  const uint64_t length =
      attr.shape.rank() != 0
          ? static_cast<uint64_t>(attr.shape.element_count()) *
                DataTypeSize(attr.data_type)
          : buffer->byte_length();
  RETURN_IF_ERROR(StoreCommand::Append(block_, ref.value(), std::move(buffer),
                                       offset, length)
                      .status());
  return absl::OkStatus();
}

absl::Status CommandEncoder::StoreZeros(const Tensor& tensor) {
  const TensorAttr& attr = tensor.attributes();
  const ScalarValue zero(attr.data_type, attr.qparams, 0.0f);
  ASSIGN_OR_RETURN(TensorRef ref,
                   Constant(ScalarAttr(attr.data_type, attr.qparams), zero));
  return Store(ref, tensor);
}

absl::Status CommandEncoder::StoreConstant(const ScalarValue& scalar,
                                           std::shared_ptr<Buffer> buffer,
                                           uint64_t offset, uint64_t length) {
  ASSIGN_OR_RETURN(
      ConstantCommand * constant,
      ConstantCommand::Append(block_, ScalarAttr(scalar.type, Unquantized()),
                              scalar));
  RETURN_IF_ERROR(StoreCommand::Append(block_, constant->outputs()[0],
                                       std::move(buffer), offset, length)
                      .status());
  return absl::OkStatus();
}

absl::Status CommandEncoder::Discard(const Tensor& tensor) {
  return Discard(tensor.buffer());
}

absl::Status CommandEncoder::Discard(std::shared_ptr<Buffer> buffer) {
  RETURN_IF_ERROR(DiscardCommand::Append(block_, std::move(buffer)).status());
  return absl::OkStatus();
}

absl::Status CommandEncoder::Copy(const Tensor& source,
                                  absl::Span<const int> source_indices,
                                  const Tensor& target,
                                  absl::Span<const int> target_indices) {
  ASSIGN_OR_RETURN(TensorRef ref, Load(source, source_indices));
  return Store(ref, target, target_indices);
}

absl::StatusOr<TensorRef> CommandEncoder::Constant(const TensorAttr& attr,
                                                   const ScalarValue& scalar) {
  ASSIGN_OR_RETURN(ConstantCommand * command,
                   ConstantCommand::Append(block_, attr, scalar));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::Constant(const TensorAttr& attr,
                                                   const ArrayValue& array) {
  ASSIGN_OR_RETURN(ConstantCommand * command,
                   ConstantCommand::Append(block_, attr, array));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::Constant(const Tensor& tensor) {
  if (AnyBitSet(tensor.buffer()->usage(), BufferUsage::kConstant)) {
    return Load(tensor);
  }
  VLOG(1) << "Non-constant buffer provided to a Constant command; copying! "
          << tensor.DebugStringShort();
  absl::StatusOr<std::shared_ptr<Buffer>> copy =
      Allocator::host_local()->AllocateCopy(
          MemoryType::kHostLocal,
          BufferUsage::kConstant | BufferUsage::kTransfer |
              BufferUsage::kMapping | BufferUsage::kDispatch,
          MemoryAccess::kRead, tensor.buffer().get());
  if (!copy.ok()) {
    return util::StatusBuilder(copy.status())
           << "Unable to allocate constant copy of source tensor";
  }
  return Load(tensor.attributes(), *std::move(copy), 0);
}

absl::StatusOr<TensorRef> CommandEncoder::Zeros(const TensorAttr& attr) {
  // The constant covers every byte the attributes describe, so that a store
  // of it writes the whole target.
  if (attr.shape.element_count() == 1) {
    ScalarValue zero;
    zero.type = attr.data_type;
    return Constant(attr, zero);
  }
  RETURN_IF_ERROR(CheckSupportedDataType(attr.data_type));
  const std::vector<uint8_t> bytes(
      static_cast<size_t>(attr.shape.element_count()) *
      DataTypeSize(attr.data_type));
  return Constant(attr, ArrayValue(absl::MakeConstSpan(bytes)));
}

absl::StatusOr<TensorRef> CommandEncoder::ZerosLike(const TensorRef& ref) {
  return Zeros(ref.attr());
}

absl::StatusOr<TensorRef> CommandEncoder::Identity(const TensorRef& ref) {
  ASSIGN_OR_RETURN(IdentityCommand * command,
                   IdentityCommand::Append(block_, ref.value()));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::Bitcast(const TensorRef& ref,
                                                  DataType type) {
  return Bitcast(ref, type, Unquantized());
}

absl::StatusOr<TensorRef> CommandEncoder::Bitcast(const TensorRef& ref,
                                                  DataType type,
                                                  QuantizationParams qparams) {
  ASSIGN_OR_RETURN(TensorAttr attr, ref.attr().AsBitcast(type, qparams));
  if (TensorAttr::Equal(ref.attr(), attr)) return Identity(ref);
  ASSIGN_OR_RETURN(BitcastCommand * command,
                   BitcastCommand::Append(block_, ref.value(), attr));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::Cast(const TensorRef& ref,
                                               DataType type) {
  return Cast(ref, type, Unquantized());
}

absl::StatusOr<TensorRef> CommandEncoder::Cast(const TensorRef& ref,
                                               DataType type,
                                               QuantizationParams qparams) {
  ASSIGN_OR_RETURN(CastCommand * command,
                   CastCommand::Append(block_, ref.value(), type, qparams));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::Reshape(const TensorRef& ref,
                                                  const Shape& shape) {
  ASSIGN_OR_RETURN(ReshapeCommand * command,
                   ReshapeCommand::Append(block_, ref.value(), shape));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::ExpandDims(const TensorRef& ref,
                                                     int axis) {
  Shape shape = ref.attr().shape;
  ASSIGN_OR_RETURN(const int resolved, shape.ResolveAxis(axis),
                   _ << "ExpandDims axis=" << axis << " is out of bounds");
  // A shape holds at most kMaxRank dimensions and insert does not check.
  if (shape.rank() >= Shape::kMaxRank) {
    return util::InvalidArgumentErrorBuilder()
           << "Max rank of " << Shape::kMaxRank << " exceeded";
  }
  shape.insert(shape.begin() + resolved, 1);
  return Reshape(ref, shape);
}

// Restructuring.

absl::StatusOr<TensorRef> CommandEncoder::Gather(const TensorRef& params,
                                                 const TensorRef& indices,
                                                 int axis) {
  ASSIGN_OR_RETURN(
      GatherCommand * command,
      GatherCommand::Append(block_, params.value(), indices.value(), axis));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::Gather(
    const TensorRef& params, absl::Span<const int> indices, int axis) {
  ASSIGN_OR_RETURN(TensorRef constant,
                   Constant(IndicesAttr(indices), ArrayValue(indices)));
  return Gather(params, constant, axis);
}

absl::StatusOr<TensorRef> CommandEncoder::ScatterUpdate(
    const TensorRef& target, const TensorRef& indices,
    const TensorRef& updates) {
  ASSIGN_OR_RETURN(ScatterUpdateCommand * command,
                   ScatterUpdateCommand::Append(block_, target.value(),
                                                indices.value(),
                                                updates.value()));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<TensorRef> CommandEncoder::ScatterUpdate(
    const TensorRef& target, absl::Span<const int> indices,
    const TensorRef& updates) {
  ASSIGN_OR_RETURN(TensorRef constant,
                   Constant(IndicesAttr(indices), ArrayValue(indices)));
  return ScatterUpdate(target, constant, updates);
}

absl::StatusOr<TensorRef> CommandEncoder::Concat(
    absl::Span<const TensorRef> parts, int axis) {
  ASSIGN_OR_RETURN(
      ConcatCommand * command,
      ConcatCommand::Append(block_, TensorRefValues(parts), axis));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<std::vector<TensorRef>> CommandEncoder::Split(
    const TensorRef& ref, int num_splits, int axis) {
  const Shape& shape = ref.attr().shape;
  ASSIGN_OR_RETURN(const int resolved, shape.ResolveAxis(axis));
  // A rank-0 value resolves axis 0 but has no dimension to cut.
  const int dim = shape.rank() == 0 ? 1 : shape[resolved];
  // Refused before the division: a negative count can divide evenly too.
  if (num_splits <= 0 || dim % num_splits != 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Split num_splits must divide evenly into the split axis; "
              "input shape="
           << shape.DebugString() << " axis=" << resolved
           << ", shape[axis]=" << dim;
  }
  return Split(ref, std::vector<int>(num_splits, dim / num_splits), resolved);
}

absl::StatusOr<std::vector<TensorRef>> CommandEncoder::Split(
    const TensorRef& ref, std::vector<int> sizes, int axis) {
  ASSIGN_OR_RETURN(
      SplitCommand * command,
      SplitCommand::Append(block_, ref.value(), std::move(sizes), axis));
  return ValueTensorRefs(command->outputs());
}

absl::StatusOr<TensorRef> CommandEncoder::Stack(
    absl::Span<const TensorRef> parts, int axis) {
  ASSIGN_OR_RETURN(StackCommand * command,
                   StackCommand::Append(block_, TensorRefValues(parts), axis));
  return TensorRef(command->outputs()[0]);
}

absl::StatusOr<std::vector<TensorRef>> CommandEncoder::Unstack(
    const TensorRef& ref, int axis) {
  ASSIGN_OR_RETURN(UnstackCommand * command,
                   UnstackCommand::Append(block_, ref.value(), axis));
  return ValueTensorRefs(command->outputs());
}

// Dispatch, print and events.

absl::StatusOr<TensorRef> CommandEncoder::TrueConstant() {
  ScalarValue true_value;
  true_value.type = kBool;
  true_value.value[0] = 1;
  return Constant(ScalarAttr(kBool, Unquantized()), true_value);
}

absl::StatusOr<CommandEncoder::TensorRefMap> CommandEncoder::Dispatch(
    std::shared_ptr<DeviceExecutableSet> executable_set,
    const TensorRefMap& inputs, const DevicePlacement& placement) {
  ASSIGN_OR_RETURN(TensorRef predicate, TrueConstant());
  return DispatchPredicated(std::move(executable_set), predicate, inputs,
                            placement);
}

absl::StatusOr<CommandEncoder::TensorRefMap>
CommandEncoder::DispatchPredicated(
    std::shared_ptr<DeviceExecutableSet> executable_set,
    const TensorRef& predicate, const TensorRefMap& inputs,
    const DevicePlacement& placement) {
  const DeviceExecutableSet& set = *executable_set;
  std::vector<TensorRef> ordered;
  ordered.reserve(set.inputs().size());
  for (const ExecutableEdge& edge : set.inputs()) {
    auto it = inputs.find(edge.name());
    if (it == inputs.end()) {
      return util::InvalidArgumentErrorBuilder()
             << "Executable set " << set.name() << " required input "
             << edge.name() << " not provided";
    }
    ordered.push_back(it->second);
  }
  ASSIGN_OR_RETURN(std::vector<TensorRef> outputs,
                   DispatchPredicated(executable_set, predicate, ordered,
                                      placement));
  TensorRefMap result;
  for (size_t i = 0; i < outputs.size(); ++i) {
    result.try_emplace(std::string(set.outputs()[i].name()), outputs[i]);
  }
  return result;
}

absl::StatusOr<std::vector<TensorRef>> CommandEncoder::Dispatch(
    std::shared_ptr<DeviceExecutableSet> executable_set,
    absl::Span<const TensorRef> inputs, const DevicePlacement& placement) {
  ASSIGN_OR_RETURN(TensorRef predicate, TrueConstant());
  return DispatchPredicated(std::move(executable_set), predicate, inputs,
                            placement);
}

absl::StatusOr<std::vector<TensorRef>> CommandEncoder::DispatchPredicated(
    std::shared_ptr<DeviceExecutableSet> executable_set,
    const TensorRef& predicate, absl::Span<const TensorRef> inputs,
    const DevicePlacement& placement) {
  ASSIGN_OR_RETURN(
      DispatchCommand * command,
      DispatchCommand::Append(block_, std::move(executable_set),
                              predicate.value(), TensorRefValues(inputs),
                              placement));
  return ValueTensorRefs(command->outputs());
}

absl::StatusOr<TensorRef> CommandEncoder::Print(PrintDisplayMode mode,
                                                std::string label,
                                                const TensorRef& ref) {
  ASSIGN_OR_RETURN(
      PrintCommand * command,
      PrintCommand::Append(block_, mode, std::move(label), ref.value()));
  return TensorRef(command->outputs()[0]);
}

absl::Status CommandEncoder::SignalEvents(std::vector<ref_ptr<Event>> events,
                                          DeviceQueue* queue) {
  ASSIGN_OR_RETURN(SignalEventsCommand * command,
                   SignalEventsCommand::Append(block_, std::move(events)));
  command->set_queue(queue);
  return absl::OkStatus();
}

absl::Status CommandEncoder::WaitEvents(std::vector<ref_ptr<Event>> events,
                                        absl::Duration timeout,
                                        DeviceQueue* queue) {
  ASSIGN_OR_RETURN(
      WaitEventsCommand * command,
      WaitEventsCommand::Append(block_, std::move(events), timeout));
  command->set_queue(queue);
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
