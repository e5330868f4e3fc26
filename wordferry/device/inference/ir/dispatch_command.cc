#include "wordferry/device/inference/ir/dispatch_command.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "absl/strings/string_view.h"
#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/value_allocator.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

// Keeps an executable set alive in a resource set while a submission that
// dispatches it is in flight.
class ExecutableSetResource : public Resource {
 public:
  explicit ExecutableSetResource(std::shared_ptr<DeviceExecutableSet> set)
      : set_(std::move(set)) {}

 private:
  std::shared_ptr<DeviceExecutableSet> set_;
};

absl::string_view ExecutableName(const DeviceExecutable* executable) {
  const flatbuffers::String* name = executable->def()->name();
  if (name == nullptr) return absl::string_view();
  return absl::string_view(name->data(), name->size());
}

// Every variant must present the set's edges; the set takes them from the
// first variant only.
absl::Status CheckVariantsMatchEdges(const DeviceExecutableSet& set,
                                     const DeviceExecutable& executable) {
  const std::vector<DeviceExecutable::Variant>& variants =
      executable.variants();
  for (size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].input_attrs.size() != set.inputs().size() ||
        variants[i].output_attrs.size() != set.outputs().size()) {
      return util::InvalidArgumentErrorBuilder()
             << "Executable set " << set.name() << " variant " << i
             << " does not match the set's edges";
    }
  }
  return absl::OkStatus();
}

// The first variant whose dimension on a strided input's axis e satisfies
// w / e == 1, trying the strided inputs in order; -1 when none matches.
absl::StatusOr<int> ChooseVariantByStride(const DeviceExecutableSet& set,
                                          const DeviceExecutable& executable,
                                          absl::Span<Value* const> inputs) {
  const std::vector<DeviceExecutable::Variant>& variants =
      executable.variants();
  for (const auto& entry : set.edge_map().input_dispatch_stride_axes) {
    const int input = entry.first;
    const Shape& shape = inputs[input]->attr().shape;
    ASSIGN_OR_RETURN(const int axis, shape.ResolveAxis(entry.second));
    const int64_t width = shape[axis];
    for (size_t v = 0; v < variants.size(); ++v) {
      const Shape& expected = variants[v].input_attrs[input].shape;
      if (axis >= expected.rank()) continue;
      const int64_t stride = expected[axis];
      if (stride > 0 && width / stride == 1) return static_cast<int>(v);
    }
  }
  return -1;
}

}  // namespace

absl::StatusOr<DispatchCommand*> DispatchCommand::Append(
    Block* block, std::shared_ptr<DeviceExecutableSet> executable_set,
    Value* predicate, absl::Span<Value* const> inputs,
    const DevicePlacement& placement) {
  const DeviceExecutableSet& set = *executable_set;
  ASSIGN_OR_RETURN(DeviceExecutable * executable, set.Find(placement));
  ASSIGN_OR_RETURN(DeviceQueue * queue,
                   executable->driver()->ResolvePlacement(placement));
  if (inputs.size() != set.inputs().size()) {
    return util::InvalidArgumentErrorBuilder()
           << "Executable requires " << set.inputs().size()
           << " inputs but only " << inputs.size() << " were provided";
  }
  RETURN_IF_ERROR(CheckVariantsMatchEdges(set, *executable));
  if (executable->variants().empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "Executable set " << set.name() << " has no variant";
  }
  ASSIGN_OR_RETURN(const int stride_variant,
                   ChooseVariantByStride(set, *executable, inputs));
  const bool chosen_by_stride = stride_variant >= 0;
  const int variant_index = chosen_by_stride ? stride_variant : 0;
  const DeviceExecutable::Variant& variant =
      executable->variants()[variant_index];

  for (size_t i = 0; i < inputs.size(); ++i) {
    RETURN_IF_ERROR(
        CheckTensorCompatibility(inputs[i]->attr(), variant.input_attrs[i]))
        << "Input " << set.inputs()[i].name()
        << " attributes do not match the expectations of the executable";
  }

  if (predicate != nullptr) {
    if (!predicate->is_constant_true()) {
      return util::InvalidArgumentErrorBuilder()
             << "Executable set " << ExecutableName(executable)
             << " does not support predication but a non-constant predicate "
                "value was specified during dispatch";
    }
    Command* definition = predicate->definition();
    if (predicate->uses().empty() && definition != nullptr) {
      RETURN_IF_ERROR(block->EraseCommand(definition));
    }
  }

  const int output_count = static_cast<int>(set.outputs().size());
  ASSIGN_OR_RETURN(DispatchCommand * command,
                   block->AppendCommand<DispatchCommand>(
                       static_cast<int>(inputs.size()), output_count));
  for (size_t i = 0; i < inputs.size(); ++i) {
    command->set_input(static_cast<int>(i), inputs[i]);
  }
  for (int j = 0; j < output_count; ++j) {
    const TensorAttr& attr = variant.output_attrs[j];
    if (chosen_by_stride) {
      const std::optional<int> axis =
          set.edge_map().GetOutputDispatchStrideAxis(j);
      if (axis.has_value()) {
        RETURN_IF_ERROR(attr.shape.ResolveAxis(*axis).status());
      }
    }
    ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
    command->set_output(j, output);
  }
  command->set_placement(placement);
  command->set_queue(queue);
  command->executable_set_ = std::move(executable_set);
  command->predicated_ = false;
  command->variant_index_ = variant_index;
  return command;
}

void DispatchCommand::AppendDebugStringAttribs(
    VANTRx_strings::OStringStream* out) const {
  if (predicated_) *out << "_pred";
}

void DispatchCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  if (executable_set_ != nullptr) *out << executable_set_->name();
  *out << "." << variant_index_ << ", ";
  Command::AppendDebugStringInputs(out);
}

void DispatchCommand::AppendDebugStringInputName(
    int index, VANTRx_strings::OStringStream* out) const {
  if (predicated_ && index == inputs().size() - 1) {
    *out << "_pred";
    return;
  }
  if (executable_set_ != nullptr &&
      index < static_cast<int>(executable_set_->inputs().size())) {
    *out << executable_set_->inputs()[index].name();
  }
}

void DispatchCommand::AppendDebugStringOutputName(
    int index, VANTRx_strings::OStringStream* out) const {
  if (executable_set_ != nullptr &&
      index < static_cast<int>(executable_set_->outputs().size())) {
    *out << executable_set_->outputs()[index].name();
  }
}

void DispatchCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  *out << "\"isPredicated\": " << (predicated_ ? "true" : "false") << ", ";
  if (executable_set_ != nullptr) {
    *out << "\"executableSet\": ";
    executable_set_->SerializeDebugJson(out);
    *out << ", ";
  }
}

absl::Status DispatchCommand::AddUsedResources(ResourceSet* resources) const {
  RETURN_IF_ERROR(Command::AddUsedResources(resources));
  if (executable_set_ != nullptr) {
    resources->Add(std::make_shared<ExecutableSetResource>(executable_set_));
  }
  return absl::OkStatus();
}

absl::Status DispatchCommand::Evaluate(DeviceQueue* queue) const {
  ASSIGN_OR_RETURN(DeviceExecutable * executable,
                   executable_set_->Find(placement()));
  DeviceQueue::DispatchRequest request;
  request.executable = executable;
  request.variant = variant_index_;
  int input_count = inputs().size();
  if (predicated_) {
    const Value* predicate = inputs()[input_count - 1];
    request.predication = BufferBinding{predicate->buffer().get(),
                                        predicate->attr()};
    --input_count;
  }
  absl::InlinedVector<BufferBinding, 8> input_bindings;
  for (int i = 0; i < input_count; ++i) {
    input_bindings.push_back(
        BufferBinding{inputs()[i]->buffer().get(), inputs()[i]->attr()});
  }
  absl::InlinedVector<BufferBinding, 8> output_bindings;
  for (int i = 0; i < outputs().size(); ++i) {
    output_bindings.push_back(
        BufferBinding{outputs()[i]->buffer().get(), outputs()[i]->attr()});
  }
  request.inputs = input_bindings;
  request.outputs = output_bindings;
  RETURN_IF_ERROR(queue->Dispatch(request));
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
