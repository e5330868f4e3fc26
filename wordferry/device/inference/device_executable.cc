#include "wordferry/device/inference/device_executable.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

// Missing lists read as empty.
template <typename T>
uint32_t ListSize(const flatbuffers::Vector<T>* list) {
  return list == nullptr ? 0 : list->size();
}

absl::string_view StringOf(const flatbuffers::String* text) {
  return text == nullptr ? absl::string_view()
                         : absl::string_view(text->c_str(), text->size());
}

// Definitions reach the constructors only after ValidateExecutableDef.
const TensorAttrDef& AttrOf(const ExecutableEdgeDef* edge) {
  CHECK(edge->attr() != nullptr) << "Edge without attributes";
  return *edge->attr();
}

absl::Status ValidateEdges(
    absl::string_view executable, int variant, const char* kind,
    const flatbuffers::Vector<flatbuffers::Offset<ExecutableEdgeDef>>*
        edges) {
  for (uint32_t i = 0; i < ListSize(edges); ++i) {
    const ExecutableEdgeDef* edge = edges->Get(i);
    const std::string where =
        absl::StrCat("Executable '", executable, "' variant ", variant, " ",
                     kind, " ", i, " ('", StringOf(edge->name()), "'): ");
    if (edge->attr() == nullptr) {
      return util::InvalidArgumentErrorBuilder() << where << "no attributes";
    }
    absl::StatusOr<TensorAttr> attr = TensorAttr::FromDef(*edge->attr());
    if (!attr.ok()) {
      return util::InvalidArgumentErrorBuilder() << where
             << "attributes: " << attr.status().message();
    }
    // Buffers for the edge hold element count times element size bytes;
    // a product past int64 would wrap into a buffer smaller than the tensor.
    uint64_t byte_size = DataTypeSize(attr->data_type);
    for (int dim : attr->shape) {
      if (dim == -1) {
        byte_size = 0;
        break;
      }
      if (__builtin_mul_overflow(byte_size, static_cast<uint64_t>(dim),
                                 &byte_size) ||
          byte_size > static_cast<uint64_t>(
                          std::numeric_limits<int64_t>::max())) {
        return util::InvalidArgumentErrorBuilder()
               << where << "tensor " << attr->DebugStringShort()
               << " is too large";
      }
    }
    const int32_t axis = edge->dispatch_stride_axis();
    const int rank = attr->shape.rank();
    if (axis != -1 && (axis < 0 || axis >= rank)) {
      return util::InvalidArgumentErrorBuilder() << where
             << "dispatch_stride_axis " << axis << " is outside rank " << rank;
    }
  }
  return absl::OkStatus();
}

}  // namespace

absl::Status ValidateExecutableDef(const ExecutableDef* def) {
  if (def == nullptr) {
    return util::InvalidArgumentErrorBuilder() << "Executable is missing";
  }
  const absl::string_view name = StringOf(def->name());
  VLOG(3) << "ValidateExecutableDef('" << name << "')";
  absl::StatusOr<Target> target = Target::FromDef(def->target());
  if (!target.ok()) {
    return util::InvalidArgumentErrorBuilder()
           << "Executable '" << name
           << "' target: " << target.status().message();
  }
  for (uint32_t v = 0; v < ListSize(def->variants()); ++v) {
    const ExecutableVariantDef* variant = def->variants()->Get(v);
    const int32_t stride = variant->dispatch_stride();
    if (stride < 1 || stride > kMaxDispatchStride) {
      return util::InvalidArgumentErrorBuilder()
             << "Executable '" << name << "' variant " << v
             << ": dispatch_stride " << stride << " is not in 1 to "
             << kMaxDispatchStride;
    }
    RETURN_IF_ERROR(ValidateEdges(name, v, "input", variant->inputs()));
    RETURN_IF_ERROR(ValidateEdges(name, v, "output", variant->outputs()));
  }
  return absl::OkStatus();
}

DeviceExecutable::Variant::Variant(const ExecutableVariantDef* def)
    : def(def) {
  input_attrs.reserve(ListSize(def->inputs()));
  for (uint32_t i = 0; i < ListSize(def->inputs()); ++i) {
    input_attrs.emplace_back(AttrOf(def->inputs()->Get(i)));
  }
  output_attrs.reserve(ListSize(def->outputs()));
  for (uint32_t i = 0; i < ListSize(def->outputs()); ++i) {
    output_attrs.emplace_back(AttrOf(def->outputs()->Get(i)));
  }
}

DeviceExecutable::DeviceExecutable(
    DeviceDriver* driver, std::unique_ptr<FlatBufferFile<ExecutableDef>> file)
    : driver_(driver), file_(std::move(file)), def_(file_->root()) {
  absl::StatusOr<Target> target = Target::FromDef(def_->target());
  CHECK(target.ok()) << target.status();
  target_ = *std::move(target);
  variants_.reserve(ListSize(def_->variants()));
  for (uint32_t v = 0; v < ListSize(def_->variants()); ++v) {
    variants_.emplace_back(def_->variants()->Get(v));
  }
}

DeviceExecutable::~DeviceExecutable() = default;

ExecutableEdge::ExecutableEdge(const ExecutableEdgeDef* def)
    : def(def), attr(AttrOf(def)) {}

absl::string_view ExecutableEdge::name() const { return StringOf(def->name()); }

absl::string_view ExecutableEdge::graph_node_name() const {
  return StringOf(def->graph_node_name());
}

int FindIndexOfEdge(const std::vector<ExecutableEdge>& edges,
                    absl::string_view name) {
  for (size_t i = 0; i < edges.size(); ++i) {
    if (edges[i].name() == name) return static_cast<int>(i);
  }
  return -1;
}

std::optional<int> ExecutableEdgeMap::GetOutputDispatchStrideAxis(
    int output_index) const {
  for (const auto& entry : output_dispatch_stride_axes) {
    if (entry.first == output_index) return entry.second;
  }
  return std::nullopt;
}

absl::StatusOr<std::shared_ptr<DeviceExecutableSet>>
DeviceExecutableSet::Create(
    std::vector<std::unique_ptr<DeviceExecutable>> executables) {
  if (executables.empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "One or more executables required";
  }
  if (executables[0]->variants().empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "Executable '" << StringOf(executables[0]->def()->name())
           << "' has no variants";
  }
  auto set = std::make_shared<DeviceExecutableSet>(CtorKey(),
                                                   std::move(executables));
  RETURN_IF_ERROR(
      set->PopulateEdges(set->executables_[0]->variants()[0].def));
  set->PopulateEdgeMap();
  set->PopulateSupportedDispatchStrides();
  return set;
}

DeviceExecutableSet::DeviceExecutableSet(
    CtorKey, std::vector<std::unique_ptr<DeviceExecutable>> executables)
    : name_(StringOf(executables.at(0)->def()->name())),
      executables_(std::move(executables)) {}

DeviceExecutableSet::~DeviceExecutableSet() = default;

absl::Status DeviceExecutableSet::PopulateEdges(
    const ExecutableVariantDef* variant) {
  inputs_.reserve(ListSize(variant->inputs()));
  for (uint32_t i = 0; i < ListSize(variant->inputs()); ++i) {
    inputs_.emplace_back(variant->inputs()->Get(i));
  }
  outputs_.reserve(ListSize(variant->outputs()));
  for (uint32_t i = 0; i < ListSize(variant->outputs()); ++i) {
    outputs_.emplace_back(variant->outputs()->Get(i));
  }
  for (uint32_t s = 0; s < ListSize(variant->state_edges()); ++s) {
    const ExecutableStateEdgeDef* state = variant->state_edges()->Get(s);
    const absl::string_view input_name = StringOf(state->input());
    const int input = FindIndexOfEdge(inputs_, input_name);
    if (input < 0) {
      return util::NotFoundErrorBuilder()
             << "State edge input '" << input_name
             << "' not found on pipeline " << name_;
    }
    const absl::string_view output_name = StringOf(state->output());
    const int output = FindIndexOfEdge(outputs_, output_name);
    if (output < 0) {
      return util::NotFoundErrorBuilder()
             << "State edge output '" << output_name
             << "' not found on pipeline " << name_;
    }
    state_edges_.push_back(
        {input, &inputs_[input], output, &outputs_[output]});
  }
  return absl::OkStatus();
}

void DeviceExecutableSet::PopulateEdgeMap() {
  const auto classify = [this](const std::vector<ExecutableEdge>& edges,
                               bool is_input,
                               ExecutableEdgeMap::AxisList* axes,
                               ExecutableEdgeMap::IndexList* states,
                               ExecutableEdgeMap::IndexList* general) {
    for (int i = 0; i < static_cast<int>(edges.size()); ++i) {
      const int32_t axis = edges[i].def->dispatch_stride_axis();
      const bool strided = axis != -1;
      if (strided) axes->emplace_back(i, axis);
      const bool is_state = std::any_of(
          state_edges_.begin(), state_edges_.end(),
          [&](const ExecutableStateEdge& state) {
            return (is_input ? state.input : state.output) == i;
          });
      if (is_state) {
        states->push_back(i);
      } else if (!strided) {
        general->push_back(i);
      }
    }
  };
  classify(inputs_, true, &edge_map_.input_dispatch_stride_axes,
           &edge_map_.state_inputs, &edge_map_.general_inputs);
  classify(outputs_, false, &edge_map_.output_dispatch_stride_axes,
           &edge_map_.state_outputs, &edge_map_.general_outputs);
}

void DeviceExecutableSet::PopulateSupportedDispatchStrides() {
  int32_t max_stride = 0;
  for (const auto& executable : executables_) {
    for (const auto& variant : executable->variants()) {
      const int32_t stride = variant.def->dispatch_stride();
      // Validation keeps strides in 1 to kMaxDispatchStride.
      CHECK(stride >= 1 && stride <= kMaxDispatchStride)
          << "Dispatch stride " << stride;
      max_stride = std::max(max_stride, stride);
    }
  }
  const size_t bits = static_cast<size_t>(max_stride) + 1;
  supported_dispatch_strides_ = StrideSet(bits, false);
  for (const auto& variant : executables_[0]->variants()) {
    supported_dispatch_strides_.Set(variant.def->dispatch_stride(), true);
  }
  for (const auto& executable : executables_) {
    StrideSet strides(bits, false);
    for (const auto& variant : executable->variants()) {
      strides.Set(variant.def->dispatch_stride(), true);
    }
    supported_dispatch_strides_.Intersection(strides);
  }
}

absl::StatusOr<DeviceExecutable*> DeviceExecutableSet::Find(
    const DevicePlacement& placement) const {
  if (executables_.empty()) {
    return util::NotFoundErrorBuilder()
           << "Unable to find a registered executable for the given "
              "placement in set "
           << name_;
  }
  return executables_[0].get();
}

absl::StatusOr<DeviceExecutable*> DeviceExecutableSet::Find(
    DeviceDriver* driver) const {
  for (const auto& executable : executables_) {
    if (executable->driver() == driver) return executable.get();
  }
  return util::NotFoundErrorBuilder()
         << "Unable to find a registered executable for the given device in "
            "set "
         << name_;
}

void DeviceExecutableSet::SerializeDebugJson(
    VANTRx_strings::OStringStream* out) const {
  const auto write_edges = [out](const std::vector<ExecutableEdge>& edges) {
    *out << "[";
    for (size_t i = 0; i < edges.size(); ++i) {
      if (i > 0) *out << ", ";
      *out << "{\"name\": \"" << edges[i].name() << "\", \"graphNodeName\": \""
           << edges[i].graph_node_name() << "\", \"attr\": ";
      edges[i].attr.SerializeDebugJson(out);
      *out << "}";
    }
    *out << "]";
  };
  *out << "{\"name\": \"" << name_ << "\", \"inputs\": ";
  write_edges(inputs_);
  *out << ", \"outputs\": ";
  write_edges(outputs_);
  if (!state_edges_.empty()) {
    *out << ", \"state_edges\": [";
    for (size_t i = 0; i < state_edges_.size(); ++i) {
      if (i > 0) *out << ", ";
      *out << "{\"input\": " << state_edges_[i].input
           << ", \"output\": " << state_edges_[i].output << "}";
    }
    *out << "]";
  }
  *out << ", \"executables\": [";
  for (size_t i = 0; i < executables_.size(); ++i) {
    if (i > 0) *out << ", ";
    *out << "{\"target\": \"" << executables_[i]->target().ToString() << "\"}";
  }
  *out << "]}";
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
