#include "wordferry/device/inference/inference_session_encoder.h"

#include <string>
#include <utility>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/command_encoder.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/inference_session_flags.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr MemoryType kPackedStateMemory = MemoryType::kHostVisible |
                                          MemoryType::kHostCoherent |
                                          MemoryType::kDeviceVisible;
constexpr BufferUsage kPackedStateUsage =
    BufferUsage::kTransfer | BufferUsage::kDispatch;

// Print display modes: the message alone; the value described and
// dequantised; also the raw stored data.
constexpr PrintDisplayMode kPrintMessage = 1;
constexpr PrintDisplayMode kPrintValue = 3;
constexpr PrintDisplayMode kPrintRawValue = 7;

uint64_t ByteSize(const TensorAttr& attr) {
  return static_cast<uint64_t>(attr.shape.element_count()) *
         DataTypeSize(attr.data_type);
}

bool SameShape(const Shape& a, const Shape& b) {
  if (a.rank() != b.rank()) return false;
  for (int i = 0; i < a.rank(); ++i) {
    if (a.begin()[i] != b.begin()[i]) return false;
  }
  return true;
}

absl::Status DefaultStep(CommandEncoder* encoder,
                         const ExecutableStateEdge& edge, const Tensor& source,
                         Tensor* target) {
  RETURN_IF_ERROR(encoder->Copy(source, {}, *target, {}));
  RETURN_IF_ERROR(encoder->Discard(source));
  return absl::OkStatus();
}

}  // namespace

InferenceSessionEncoder::InferenceSessionEncoder(
    std::shared_ptr<DeviceManager> manager, std::string name,
    absl::Span<const DevicePlacement> placements)
    : InferenceSessionState(std::move(manager), std::move(name), placements) {}

InferenceSessionEncoder::~InferenceSessionEncoder() = default;

absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
InferenceSessionEncoder::CreateDefaultSession(
    std::shared_ptr<DeviceManager> manager,
    std::unique_ptr<FlatBufferFile<PipelineDef>> file) {
  const DevicePlacement placement;
  return CreateSession(std::move(manager), std::move(file), {&placement, 1});
}

absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
InferenceSessionEncoder::CreateSession(
    std::shared_ptr<DeviceManager> manager,
    std::unique_ptr<FlatBufferFile<PipelineDef>> file,
    absl::Span<const DevicePlacement> placements) {
  ASSIGN_OR_RETURN(std::vector<Target> targets,
                   flags::FindTargetsMatchingFlags(*file->root()));
  if (targets.empty()) {
    const flatbuffers::String* name = file->root()->name();
    return util::NotFoundErrorBuilder()
           << "No compatible targets found for pipeline "
           << (name == nullptr ? "" : name->str())
           << " based on current --inference_* flags";
  }
  return CreateSessionWithTargets(std::move(manager), std::move(file),
                                  std::move(targets), placements);
}

absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
InferenceSessionEncoder::CreateSessionWithTargets(
    std::shared_ptr<DeviceManager> manager,
    std::unique_ptr<FlatBufferFile<PipelineDef>> file,
    std::vector<Target> targets,
    absl::Span<const DevicePlacement> placements) {
  const flatbuffers::String* name_string = file->root()->name();
  std::string name = name_string == nullptr ? "" : name_string->str();
  for (const Target& target : targets) {
    RETURN_IF_ERROR(manager->RegisterDeviceType(target.device_type));
  }
  const DeviceManager::RankFn rank =
      [&targets](std::vector<const ExecutableDef*>* executables) {
        flags::FilterExecutablesToTargets(executables, targets);
        flags::RankExecutablesByFlags(executables);
      };
  ASSIGN_OR_RETURN(std::shared_ptr<DeviceExecutableSet> executable_set,
                   manager->LoadPipeline(std::move(file), placements, rank));
  return Finish(std::move(manager), std::move(name), placements,
                std::move(executable_set));
}

absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
InferenceSessionEncoder::CreateSessionWithExecutable(
    std::shared_ptr<DeviceManager> manager,
    std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
    absl::Span<const DevicePlacement> placements) {
  const flatbuffers::String* name_string = file->root()->name();
  std::string name = name_string == nullptr ? "" : name_string->str();
  ASSIGN_OR_RETURN(Target target, Target::FromDef(file->root()->target()));
  RETURN_IF_ERROR(manager->RegisterDeviceType(target.device_type));
  ASSIGN_OR_RETURN(std::shared_ptr<DeviceExecutableSet> executable_set,
                   manager->LoadExecutable(std::move(file), placements));
  return Finish(std::move(manager), std::move(name), placements,
                std::move(executable_set));
}

absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
InferenceSessionEncoder::Finish(
    std::shared_ptr<DeviceManager> manager, std::string name,
    absl::Span<const DevicePlacement> placements,
    std::shared_ptr<DeviceExecutableSet> executable_set) {
  const std::vector<DevicePlacement> narrowed =
      flags::FilterPlacementsToExecutables(placements, *executable_set);
  // A session without a placement could never step.
  if (narrowed.empty()) {
    return util::FailedPreconditionErrorBuilder()
           << "No placement of pipeline " << name
           << " can be served by its executables";
  }
  std::unique_ptr<InferenceSessionEncoder> session(new InferenceSessionEncoder(
      std::move(manager), std::move(name), narrowed));
  RETURN_IF_ERROR(session->Initialize(std::move(executable_set)));
  return session;
}

absl::Status InferenceSessionEncoder::EncodeCopyOrCast(CommandEncoder* encoder,
                                                       const Tensor& source,
                                                       const Tensor& target) {
  if (!SameShape(source.attributes().shape, target.attributes().shape)) {
    return util::InvalidArgumentErrorBuilder()
           << "Source and target tensors don't have matching shapes; source="
           << source.DebugStringShort()
           << ", target=" << target.DebugStringShort();
  }
  if (TensorAttr::Equal(source.attributes(), target.attributes())) {
    return encoder->Copy(source, {}, target, {});
  }
  ASSIGN_OR_RETURN(TensorRef loaded, encoder->Load(source));
  ASSIGN_OR_RETURN(TensorRef cast,
                   encoder->Cast(loaded, target.attributes().data_type,
                                 target.attributes().qparams));
  RETURN_IF_ERROR(encoder->Store(cast, target));
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeWriteFeedTensor(
    CommandEncoder* encoder, absl::string_view name, const Tensor& source) {
  ASSIGN_OR_RETURN(Tensor * feed, LookupFeed(name));
  RETURN_IF_ERROR(EncodeCopyOrCast(encoder, source, *feed));
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeWriteFeedHostData(
    CommandEncoder* encoder, absl::string_view name, const Shape& shape,
    DataType host_type, const char* host_type_name, const ArrayValue& data) {
  ASSIGN_OR_RETURN(Tensor * feed, LookupFeed(name));
  const TensorAttr& feed_attr = feed->attributes();
  // Data of another type would be stored as its bits, not its values.
  if (host_type != feed_attr.data_type) {
    return util::InvalidArgumentErrorBuilder()
           << "Host data of type " << host_type_name
           << " cannot be written to feed '" << name << "' of type "
           << DataTypeString(feed_attr.data_type);
  }
  ASSIGN_OR_RETURN(
      TensorRef constant,
      encoder->Constant(TensorAttr(feed_attr.data_type, shape,
                                   feed_attr.qparams),
                        data));
  RETURN_IF_ERROR(encoder->Store(constant, *feed));
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeReadFetchTensor(
    CommandEncoder* encoder, absl::string_view name, Tensor* target) {
  ASSIGN_OR_RETURN(const Tensor* fetch,
                   static_cast<const InferenceSessionState*>(this)->LookupFetch(
                       name));
  RETURN_IF_ERROR(EncodeCopyOrCast(encoder, *fetch, *target));
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeRun(CommandEncoder* encoder) {
  RETURN_IF_ERROR(EncodeBegin(encoder));
  RETURN_IF_ERROR(EncodeStep(encoder));
  RETURN_IF_ERROR(EncodeEnd(encoder));
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeBegin(CommandEncoder* encoder) {
  RETURN_IF_ERROR(ZeroStateEdges(encoder));
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeBeginWithStateCopy(
    CommandEncoder* encoder, const InferenceSessionState& state) {
  const InferenceSessionState* states[] = {&state};
  return EncodeBeginWithStateCopies(encoder, states);
}

absl::Status InferenceSessionEncoder::EncodeBeginWithStateCopies(
    CommandEncoder* encoder,
    absl::Span<const InferenceSessionState* const> states) {
  RETURN_IF_ERROR(EncodeBegin(encoder));
  for (const InferenceSessionState* state : states) {
    RETURN_IF_ERROR(EncodeCopyStates(encoder, *state));
  }
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeBeginWithPackedState(
    CommandEncoder* encoder, std::shared_ptr<Buffer> buffer) {
  RETURN_IF_ERROR(EncodeBegin(encoder));
  if (buffer != nullptr) {
    RETURN_IF_ERROR(EncodeUnpackState(encoder, std::move(buffer)));
  }
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeStep(CommandEncoder* encoder) {
  return EncodeStep(encoder, &DefaultStep);
}

absl::Status InferenceSessionEncoder::EncodeStep(CommandEncoder* encoder,
                                                 const StepFn& step_fn) {
  if (placements_.empty()) {
    return util::FailedPreconditionErrorBuilder()
           << "No placement of pipeline " << name_
           << " can be served by its executables";
  }
  RETURN_IF_ERROR(CopyStateEdges(encoder, step_fn));

  const int32_t trace_level = absl::GetFlag(FLAGS_trace_inference);
  const PrintDisplayMode value_mode =
      trace_level < 3 ? kPrintValue : kPrintRawValue;
  const DevicePlacement& placement = placements_.front();
  const DeviceExecutableSet& set = *executable_set_;

  std::vector<TensorRef> inputs;
  inputs.reserve(feeds_.size());
  bool banner_printed = false;
  for (size_t i = 0; i < feeds_.size(); ++i) {
    ASSIGN_OR_RETURN(TensorRef value, encoder->Load(*feeds_[i]));
    if (VLOG_IS_ON(0)) {
      if (trace_level >= 1 && !banner_printed) {
        ASSIGN_OR_RETURN(value, encoder->Print(
                                    kPrintMessage,
                                    absl::StrCat("Stepping inference: ", name_),
                                    value));
        banner_printed = true;
      }
      if (trace_level >= 2) {
        ASSIGN_OR_RETURN(
            value, encoder->Print(value_mode,
                                  absl::StrCat("FEED ", feeds_[i]->name(), " (",
                                               set.inputs()[i].graph_node_name(),
                                               ")"),
                                  value));
      }
    }
    inputs.push_back(value);
  }

  ASSIGN_OR_RETURN(std::vector<TensorRef> outputs,
                   encoder->Dispatch(executable_set_, inputs, placement));

  for (const ExecutableStateEdge& edge : set.state_edges()) {
    RETURN_IF_ERROR(encoder->Discard(*feeds_[edge.input]));
  }

  for (size_t i = 0; i < outputs.size() && i < fetches_.size(); ++i) {
    TensorRef value = outputs[i];
    if (VLOG_IS_ON(0) && trace_level >= 2) {
      ASSIGN_OR_RETURN(
          value, encoder->Print(value_mode,
                                absl::StrCat("FETCH ", fetches_[i]->name(), " (",
                                             set.outputs()[i].graph_node_name(),
                                             ")"),
                                value));
    }
    RETURN_IF_ERROR(encoder->Store(value, *fetches_[i]));
  }
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeEnd(CommandEncoder* encoder) {
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeCopyStates(
    CommandEncoder* encoder, const InferenceSessionState& state) {
  for (const ExecutableEdge& input : executable_set_->inputs()) {
    const absl::string_view name = input.name();
    if (!state.HasFetch(name)) continue;
    VLOG(2) << "Copying state tensor " << name << " from " << state.name()
            << " to " << name_;
    ASSIGN_OR_RETURN(const Tensor* source, state.LookupFetch(name));
    Tensor* feed = FindTensor(feeds_, name);
    if (feed == nullptr) {
      return util::NotFoundErrorBuilder() << "State feed '" << name
                                          << "' not found on pipeline "
                                          << name_;
    }
    RETURN_IF_ERROR(encoder->Copy(*source, {}, *feed, {}));
    if (Tensor* fetch = FindTensor(fetches_, name); fetch != nullptr) {
      RETURN_IF_ERROR(encoder->Copy(*source, {}, *fetch, {}));
    }
  }
  return absl::OkStatus();
}

size_t InferenceSessionEncoder::CalculatePackedStateSize() const {
  size_t size = 0;
  for (const ExecutableStateEdge& edge : executable_set_->state_edges()) {
    size += ByteSize(edge.output_edge->attr);
  }
  return size;
}

absl::StatusOr<std::shared_ptr<Buffer>>
InferenceSessionEncoder::EncodePackState(CommandEncoder* encoder) const {
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                   manager_->AllocateDeviceVisibleBuffer(
                       kPackedStateMemory, kPackedStateUsage,
                       CalculatePackedStateSize(), placements_));
  RETURN_IF_ERROR(EncodePackState(encoder, buffer));
  return buffer;
}

absl::Status InferenceSessionEncoder::EncodePackState(
    CommandEncoder* encoder, std::shared_ptr<Buffer> buffer) const {
  uint64_t offset = 0;
  for (const ExecutableStateEdge& edge : executable_set_->state_edges()) {
    ASSIGN_OR_RETURN(const Tensor* fetch,
                     LookupFetch(edge.output_edge->name()));
    ASSIGN_OR_RETURN(TensorRef value, encoder->Load(*fetch));
    RETURN_IF_ERROR(encoder->Store(value, buffer, offset));
    offset += ByteSize(edge.output_edge->attr);
  }
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::EncodeUnpackState(
    CommandEncoder* encoder, std::shared_ptr<Buffer> buffer) const {
  uint64_t offset = 0;
  for (const ExecutableStateEdge& edge : executable_set_->state_edges()) {
    ASSIGN_OR_RETURN(const Tensor* feed, LookupFeed(edge.input_edge->name()));
    ASSIGN_OR_RETURN(TensorRef value,
                     encoder->Load(feed->attributes(), buffer, offset));
    RETURN_IF_ERROR(encoder->Store(value, *feed));
    // The first step moves each state-output fetch into its feed, so the
    // restored slot must be there too.
    ASSIGN_OR_RETURN(const Tensor* fetch,
                     LookupFetch(edge.output_edge->name()));
    RETURN_IF_ERROR(encoder->Store(value, *fetch));
    offset += ByteSize(edge.input_edge->attr);
  }
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::ZeroStateEdges(CommandEncoder* encoder) {
  const DeviceExecutableSet& set = *executable_set_;
  if (set.state_edges().empty()) return absl::OkStatus();
  for (int index : set.edge_map().state_inputs) {
    VLOG(2) << "Zeroing state edge feed " << feeds_[index]->name();
    RETURN_IF_ERROR(encoder->StoreZeros(*feeds_[index]));
  }
  for (int index : set.edge_map().state_outputs) {
    VLOG(2) << "Zeroing state edge fetch " << fetches_[index]->name();
    RETURN_IF_ERROR(encoder->StoreZeros(*fetches_[index]));
  }
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::CopyStateEdges(CommandEncoder* encoder,
                                                     const StepFn& step_fn) {
  const std::vector<ExecutableStateEdge>& edges =
      executable_set_->state_edges();
  if (!edges.empty()) VLOG(2) << "Copying all model state edges";
  for (const ExecutableStateEdge& edge : edges) {
    RETURN_IF_ERROR(CopyStateEdge(encoder, *this, edge, step_fn));
  }
  return absl::OkStatus();
}

absl::Status InferenceSessionEncoder::CopyStateEdge(
    CommandEncoder* encoder, const InferenceSessionState& state,
    const ExecutableStateEdge& edge, const StepFn& step_fn) {
  ASSIGN_OR_RETURN(const Tensor* source,
                   state.LookupFetch(edge.output_edge->name()),
                   _ << "Unable to find state edge");
  Tensor* target = FindTensor(feeds_, edge.input_edge->name());
  if (target == nullptr) {
    return util::NotFoundErrorBuilder()
           << "State edge feed '" << edge.input_edge->name()
           << "' not found on target model " << name_;
  }
  VLOG(2) << "Copying state edge " << state.name() << "@"
          << edge.output_edge->name() << " -> " << name_ << "@"
          << edge.input_edge->name();
  RETURN_IF_ERROR(step_fn(encoder, edge, *source, target));
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
