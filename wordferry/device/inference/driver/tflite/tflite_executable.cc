#include "wordferry/device/inference/driver/tflite/tflite_executable.h"

#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "absl/base/call_once.h"
#include "absl/cleanup/cleanup.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/model.h"
#include "platform/tflite/op_resolver.h"
#include "platform/tflite/schema_generated.h"
#include "platform/tflite/tensor_writers.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/base/zvt.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace driver {
namespace tflite {
namespace {

// Fatal checks keep the location they have always been reported at.
constexpr char kSource[] = "wordferry/device/inference/driver/tflite/tflite_executable";

template <typename T>
uint32_t ListSize(const flatbuffers::Vector<T>* list) {
  return list == nullptr ? 0 : list->size();
}

std::string Text(const flatbuffers::String* text) {
  return text == nullptr ? std::string() : text->str();
}

absl::Status ValidateArray(absl::string_view name, const TensorAttr& attr,
                           const TfLiteTensor& tensor) {
  DataType data_type;
  if (!ConvertDataType(tensor.type, &data_type)) {
    return util::UnimplementedErrorBuilder()
           << "Unsupported tensor data type: " << name;
  }
  if (data_type != attr.data_type) {
    return util::FailedPreconditionErrorBuilder()
           << "Data type mismatch between Executable and tflite for " << name
           << "; executable has data type " << attr.data_type
           << " but tflite reports " << data_type;
  }
  if (!AreTfLiteShapesEqual(attr.shape, tensor.dims)) {
    std::string dims;
    if (tensor.dims != nullptr) {
      dims = absl::StrJoin(tensor.dims->data,
                           tensor.dims->data + tensor.dims->size, ",");
    }
    return util::FailedPreconditionErrorBuilder()
           << "Shape mismatch between Executable and tflite for " << name
           << "; executable has shape " << attr.shape.DebugString()
           << " but tflite reports " << dims;
  }
  return absl::OkStatus();
}

uint32_t AdjustProfilingTimebase(uint64_t micros) {
  static absl::once_flag once;
  static uint64_t offset = 0;
  absl::call_once(once, [] {
    offset = ::tflite::profiling::time::NowMicros() - zvt::internal::TraceTimeNow();
  });
  return static_cast<uint32_t>(micros) - static_cast<uint32_t>(offset);
}

constexpr int kLastBuiltinCode = ::tflite::BuiltinOperator_MAX;

int32_t GetBuiltinOperatorEventWireId(int builtin_code) {
  static absl::once_flag once;
  static int32_t wire_ids[kLastBuiltinCode + 1];
  absl::call_once(once, [] {
    // Event texts must live as long as the registry.
    auto* names = new std::deque<std::string>();
    for (int code = 0; code <= kLastBuiltinCode; ++code) {
      const char* op = ::tflite::EnumNameBuiltinOperator(
          static_cast<::tflite::BuiltinOperator>(code));
      names->push_back(absl::StrCat(
          "tflite.", op == nullptr || *op == '\0' ? std::to_string(code) : op));
      zvt::EventDefinition definition;
      definition.wire_id = zvt::EventDefinition::next_event_id_++;
      definition.event_class = 1;
      definition.flags = 0;
      definition.text = names->back().c_str();
      definition.zipper = &zvt::EventDefinition::ArgumentZipper<int32_t>::Zip;
      zvt::EventRegistry::GetInstance()->AddEventDefinition(definition);
      wire_ids[code] = definition.wire_id;
    }
  });
  if (builtin_code < 0 || builtin_code > kLastBuiltinCode) return -1;
  return wire_ids[builtin_code];
}

}  // namespace

bool ConvertDataType(TfLiteType tflite_type, DataType* data_type) {
  switch (tflite_type) {
    case kTfLiteFloat32:
      *data_type = kFloat32;
      return true;
    case kTfLiteInt32:
      *data_type = kInt32;
      return true;
    case kTfLiteUInt8:
      *data_type = kUint8;
      return true;
    case kTfLiteBool:
      *data_type = kBool;
      return true;
    case kTfLiteInt16:
      *data_type = kInt16;
      return true;
    default:
      return false;
  }
}

bool ConvertDataType(DataType data_type, TfLiteType* tflite_type) {
  switch (data_type) {
    case kFloat32:
      *tflite_type = kTfLiteFloat32;
      return true;
    case kInt32:
      *tflite_type = kTfLiteInt32;
      return true;
    case kUint8:
      *tflite_type = kTfLiteUInt8;
      return true;
    case kBool:
      *tflite_type = kTfLiteBool;
      return true;
    case kInt16:
      *tflite_type = kTfLiteInt16;
      return true;
    default:
      return false;
  }
}

bool ConvertShape(TfLiteIntArray* dims, Shape* shape) {
  if (dims == nullptr || dims->size < 0 || dims->size > Shape::kMaxRank) {
    return false;
  }
  *shape = Shape(dims->data, dims->size);
  return true;
}

bool AreTfLiteShapesEqual(const Shape& shape, TfLiteIntArray* dims) {
  if (dims == nullptr) return false;
  if (shape.rank() == 0) return dims->size == 0;
  if (shape.rank() != dims->size) return false;
  for (int i = 0; i < shape.rank(); ++i) {
    if (shape[i] == -1 || dims->data[i] == -1 || shape[i] != dims->data[i]) {
      return false;
    }
  }
  return true;
}

TfliteExecutable::TfliteExecutable(
    DeviceDriver* driver, std::unique_ptr<FlatBufferFile<ExecutableDef>> file)
    : DeviceExecutable(driver, std::move(file)) {}

TfliteExecutable::~TfliteExecutable() {
  absl::MutexLock lock(&mutex_);
  while (!loaded_variants_.empty()) loaded_variants_.pop_back();
}

const ::tflite::Interpreter* TfliteExecutable::interpreter_for_testing(
    int variant) const {
  absl::MutexLock lock(&mutex_);
  return loaded_variants_.at(variant).interpreter.get();
}

const char* TfliteExecutable::name() const {
  return def()->name() == nullptr ? "" : def()->name()->c_str();
}

absl::StatusOr<std::unique_ptr<TfliteExecutable>> TfliteExecutable::Create(
    DeviceDriver* driver, std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
    const ::tflite::OpResolver& op_resolver, int kernel_threads) {
  RETURN_IF_ERROR(ValidateExecutableDef(file->root()));
  std::unique_ptr<TfliteExecutable> executable(
      new TfliteExecutable(driver, std::move(file)));
  RETURN_IF_ERROR(executable->CheckDefinition());
  RETURN_IF_ERROR(executable->LoadModel(op_resolver, kernel_threads));
  return executable;
}

absl::Status TfliteExecutable::CheckDefinition() const {
  const auto* buffers = def()->buffer_data();
  for (uint32_t v = 0; v < ListSize(def()->variants()); ++v) {
    const ExecutableVariantDef* variant = def()->variants()->Get(v);
    if (variant->blob() == nullptr) {
      return util::InvalidArgumentErrorBuilder()
             << "Variant " << v << " of executable '" << name()
             << "' has no binary blob record";
    }
    for (uint32_t r = 0; r < ListSize(variant->buffer_refs()); ++r) {
      const int32_t index = variant->buffer_refs()->Get(r)->buffer_index();
      if (index < 0 || static_cast<uint32_t>(index) >= ListSize(buffers)) {
        return util::InvalidArgumentErrorBuilder()
               << "Buffer ref " << r << " of variant " << v << " of executable '"
               << name() << "' names buffer " << index << " of "
               << ListSize(buffers);
      }
      const auto* data = buffers->Get(index)->data();
      if (data == nullptr || data->size() == 0) {
        return util::InvalidArgumentErrorBuilder()
               << "Buffer ref " << r << " of variant " << v << " of executable '"
               << name() << "' names buffer " << index << ", which has no data";
      }
    }
  }
  return absl::OkStatus();
}

absl::StatusOr<std::vector<int>> TfliteExecutable::CheckAgainstModel(
    int index, const ::tflite::FlatBufferModel& model) const {
  const ExecutableVariantDef* variant = def()->variants()->Get(index);
  // A built model has a subgraph 0 that keeps the single-writer rule.
  const ::tflite::Model* root = model.GetModel();
  const ::tflite::SubGraph* subgraph = root->subgraphs()->Get(0);
  std::vector<int> writers;
  std::string error;
  if (!::tflite::internal::FindTensorWriters(
          *root, static_cast<const uint8_t*>(model.allocation()->base()),
          model.allocation()->bytes(), 0, &writers, &error)) {
    return util::InvalidArgumentErrorBuilder()
           << "Variant " << index << " of executable '" << name()
           << "': " << error;
  }
  const uint32_t input_count = ListSize(subgraph->inputs());
  const uint32_t output_count = ListSize(subgraph->outputs());
  const uint32_t tensor_count = static_cast<uint32_t>(writers.size());
  // Tensors whose contents the interpreter itself produces: operator
  // outputs and intermediates, and variables that stateful operators update.
  // None of them may be backed by memory the interpreter does not own.
  const auto interpreter_writes = [&](int32_t t) {
    return writers[t] >= 0 || subgraph->tensors()->Get(t)->is_variable();
  };
  struct EdgeList {
    const char* role;
    const flatbuffers::Vector<flatbuffers::Offset<ExecutableEdgeDef>>* edges;
    uint32_t count;
  };
  for (const EdgeList& list : {EdgeList{"input", variant->inputs(), input_count},
                               EdgeList{"output", variant->outputs(),
                                        output_count}}) {
    for (uint32_t e = 0; e < ListSize(list.edges); ++e) {
      const int32_t k = list.edges->Get(e)->graph_io_index();
      if (k < 0 || static_cast<uint32_t>(k) >= list.count) {
        return util::InvalidArgumentErrorBuilder()
               << "Variant " << index << " of executable '" << name() << "' "
               << list.role << " edge " << e << " has graph node index " << k
               << " but the model has " << list.count << " " << list.role
               << "s";
      }
    }
  }
  // A run points each input tensor at the caller's buffer, mapped for
  // reading only: the interpreter writing it would overwrite the caller's
  // data.
  for (uint32_t e = 0; e < ListSize(variant->inputs()); ++e) {
    const int32_t t =
        subgraph->inputs()->Get(variant->inputs()->Get(e)->graph_io_index());
    if (interpreter_writes(t)) {
      return util::InvalidArgumentErrorBuilder()
             << "Variant " << index << " of executable '" << name()
             << "' input edge " << e << " names tensor " << t
             << ", which the interpreter writes";
    }
  }
  for (uint32_t r = 0; r < ListSize(variant->buffer_refs()); ++r) {
    const int32_t t = variant->buffer_refs()->Get(r)->tensor_index();
    if (t < 0 || static_cast<uint32_t>(t) >= tensor_count) {
      return util::InvalidArgumentErrorBuilder()
             << "Buffer ref " << r << " of variant " << index
             << " of executable '" << name() << "' names tensor " << t
             << " but the model has " << tensor_count << " tensors";
    }
    // The shared constant data is aliased read-only into every variant.
    if (interpreter_writes(t)) {
      return util::InvalidArgumentErrorBuilder()
             << "Buffer ref " << r << " of variant " << index
             << " of executable '" << name() << "' names tensor " << t
             << ", which the interpreter writes";
    }
  }
  return writers;
}

absl::Status TfliteExecutable::LoadModel(
    const ::tflite::OpResolver& op_resolver, int kernel_threads) {
  absl::MutexLock lock(&mutex_);
  for (uint32_t v = 0; v < ListSize(def()->variants()); ++v) {
    ASSIGN_OR_RETURN(LoadedVariant variant,
                     LoadModelVariant(v, op_resolver, kernel_threads));
    loaded_variants_.push_back(std::move(variant));
  }
  return absl::OkStatus();
}

absl::StatusOr<TfliteExecutable::LoadedVariant>
TfliteExecutable::LoadModelVariant(int index,
                                   const ::tflite::OpResolver& op_resolver,
                                   int kernel_threads) {
  const ExecutableVariantDef* variant = def()->variants()->Get(index);
  const ExecutableBinaryBlob* blob = variant->blob();
  const std::string format = Text(blob->format());
  if (format != "tflite_flatbuffer") {
    return util::InvalidArgumentErrorBuilder()
           << "Unsupported executable format '" << format
           << "'; only tflite_flatbuffer is supported";
  }
  if (blob->data() == nullptr || blob->data()->size() == 0) {
    return util::InvalidArgumentErrorBuilder()
           << "No binary blob present for " << name();
  }
  LoadedVariant loaded;
  loaded.model = ::tflite::FlatBufferModel::BuildFromBuffer(
      reinterpret_cast<const char*>(blob->data()->data()), blob->data()->size());
  if (loaded.model == nullptr) {
    return util::InvalidArgumentErrorBuilder()
           << "Unable to load model flatbuffer for " << name();
  }
  ASSIGN_OR_RETURN(const std::vector<int> writers,
                   CheckAgainstModel(index, *loaded.model));
  if (::tflite::InterpreterBuilder(*loaded.model, op_resolver)(
          &loaded.interpreter) != kTfLiteOk ||
      loaded.interpreter == nullptr) {
    return util::InvalidArgumentErrorBuilder()
           << "Failed to initialize interpreter for " << name();
  }
  const auto* buffers = def()->buffer_data();
  for (uint32_t r = 0; r < ListSize(variant->buffer_refs()); ++r) {
    const ExecutableVariantBufferRefDef* ref = variant->buffer_refs()->Get(r);
    const int t = ref->tensor_index();
    const TfLiteTensor* tensor = loaded.interpreter->tensor(t);
    const std::vector<int> dims =
        tensor->dims == nullptr
            ? std::vector<int>()
            : std::vector<int>(tensor->dims->data,
                               tensor->dims->data + tensor->dims->size);
    const std::string tensor_name = tensor->name == nullptr ? "" : tensor->name;
    const auto* data = buffers->Get(ref->buffer_index())->data();
    if (loaded.interpreter->SetTensorParametersReadOnly(
            t, tensor->type, tensor_name.c_str(), dims, tensor->params,
            reinterpret_cast<const char*>(data->data()), data->size(),
            nullptr) != kTfLiteOk) {
      return util::InternalErrorBuilder()
             << "Failed to alias internal tensor buffer to shared data";
    }
  }
  if (loaded.interpreter->AllocateTensors() != kTfLiteOk) {
    return util::ResourceExhaustedErrorBuilder()
           << "Interpreter failed to allocate workspace memory for " << name();
  }
  // An output no operator writes (a constant or a graph input) keeps its
  // data: a run copies it out instead of pointing it at the caller's
  // buffer.
  for (uint32_t e = 0; e < ListSize(variant->outputs()); ++e) {
    const int t = loaded.interpreter->outputs()[variant->outputs()
                                                     ->Get(e)
                                                     ->graph_io_index()];
    loaded.copied_outputs.push_back(writers[t] < 0);
  }
  VLOG(1) << "Using " << kernel_threads << " inference kernel threads";
  loaded.interpreter->SetNumThreads(kernel_threads);
  return loaded;
}

absl::Status TfliteExecutable::Run(
    const DeviceQueue::DispatchRequest& request,
    ::tflite::profiling::NoopProfiler* profiler) const {
  absl::MutexLock lock(&mutex_);
  if (request.variant < 0 ||
      static_cast<size_t>(request.variant) >= loaded_variants_.size()) {
    return util::InvalidArgumentErrorBuilder()
           << "Variant " << request.variant << " of executable '" << name()
           << "' does not exist; it has " << loaded_variants_.size();
  }
  const LoadedVariant& variant = loaded_variants_[request.variant];
  std::vector<MappedMemory<uint8_t>> mappings;
  // Released last to first, before the lock.
  absl::Cleanup release = [&mappings] {
    while (!mappings.empty()) mappings.pop_back();
  };
  mappings.reserve(request.inputs.size() + request.outputs.size());
  std::vector<OutputCopy> copies;
  RETURN_IF_ERROR(BindInputs(variant, request, &mappings));
  RETURN_IF_ERROR(BindOutputs(variant, request, &mappings, &copies));
  variant.interpreter->SetProfiler(profiler);
  const TfLiteStatus invoked = variant.interpreter->Invoke();
  variant.interpreter->SetProfiler(nullptr);
  if (invoked != kTfLiteOk) {
    return util::InternalErrorBuilder() << "Inference failed";
  }
  for (const OutputCopy& copy : copies) {
    // A graph input passed through may share the caller's memory.
    if (copy.tensor->bytes > 0 && copy.tensor->data.raw_const != nullptr) {
      std::memmove(copy.target, copy.tensor->data.raw_const,
                   copy.tensor->bytes);
    }
  }
  ProcessProfilerEvents(
      variant, profiler == nullptr
                   ? std::vector<const ::tflite::profiling::ProfileEvent*>()
                   : profiler->GetProfileEvents());
  return absl::OkStatus();
}

namespace {

// Validates edge by edge, then points each tensor at its binding's memory;
// an edge marked in `copied` instead gets the tensor's data copied into its
// memory after the run (listed in `copies`).
absl::Status BindEdges(
    const char* role,
    const flatbuffers::Vector<flatbuffers::Offset<ExecutableEdgeDef>>* edges,
    const std::vector<int>& graph_list, ::tflite::Interpreter* interpreter,
    absl::Span<const BufferBinding> bindings, MemoryAccess access,
    const std::vector<bool>& copied,
    std::vector<MappedMemory<uint8_t>>* mappings,
    std::vector<TfliteExecutable::OutputCopy>* copies) {
  for (uint32_t i = 0; i < ListSize(edges); ++i) {
    const ExecutableEdgeDef* edge = edges->Get(i);
    const std::string node_name = Text(edge->graph_node_name());
    TfLiteTensor* tensor =
        interpreter->tensor(graph_list[edge->graph_io_index()]);
    if (tensor == nullptr) {
      return util::InternalErrorBuilder()
             << "No tflite tensor for the " << role << " " << node_name;
    }
    RETURN_IF_ERROR(ValidateArray(node_name, bindings[i].attr, *tensor));
    Buffer* buffer = bindings[i].buffer;
    if (buffer->byte_length() < tensor->bytes) {
      // The interpreter would run past the end of the buffer.
      return util::FailedPreconditionErrorBuilder()
             << "The " << role << " buffer for " << node_name << " holds "
             << buffer->byte_length() << " bytes but tflite needs "
             << tensor->bytes;
    }
    ASSIGN_OR_RETURN(MappedMemory<uint8_t> mapping,
                     buffer->MapMemory<uint8_t>(access, 0, kWholeBuffer));
    if (i < copied.size() && copied[i]) {
      copies->push_back({tensor, mapping.mutable_data()});
      mappings->push_back(std::move(mapping));
      continue;
    }
    tensor->allocation_type = kTfLiteMmapRo;
    if (access == MemoryAccess::kRead) {
      tensor->data.raw = const_cast<char*>(
          reinterpret_cast<const char*>(mapping.data()));
    } else {
      tensor->data.raw = reinterpret_cast<char*>(mapping.mutable_data());
    }
    mappings->push_back(std::move(mapping));
  }
  return absl::OkStatus();
}

}  // namespace

absl::Status TfliteExecutable::BindInputs(
    const LoadedVariant& variant, const DeviceQueue::DispatchRequest& request,
    std::vector<MappedMemory<uint8_t>>* mappings) const {
  static const std::vector<bool> kNoCopies;
  const auto* input_edges = def()->variants()->Get(request.variant)->inputs();
  if (ListSize(input_edges) != request.inputs.size()) {
    LOG(FATAL).AtLocation(kSource, 291)
        << "Check failed: input_edges.size() == "
           "dispatch_request.input_buffers.size() ("
        << ListSize(input_edges) << " vs. " << request.inputs.size() << ") ";
  }
  return BindEdges("input", input_edges, variant.interpreter->inputs(),
                   variant.interpreter.get(), request.inputs,
                   MemoryAccess::kRead, kNoCopies, mappings, nullptr);
}

absl::Status TfliteExecutable::BindOutputs(
    const LoadedVariant& variant, const DeviceQueue::DispatchRequest& request,
    std::vector<MappedMemory<uint8_t>>* mappings,
    std::vector<OutputCopy>* copies) const {
  const auto* output_edges = def()->variants()->Get(request.variant)->outputs();
  if (ListSize(output_edges) != request.outputs.size()) {
    LOG(FATAL).AtLocation(kSource, 327)
        << "Check failed: output_edges.size() == "
           "dispatch_request.output_buffers.size() ("
        << ListSize(output_edges) << " vs. " << request.outputs.size() << ") ";
  }
  return BindEdges("output", output_edges, variant.interpreter->outputs(),
                   variant.interpreter.get(), request.outputs,
                   MemoryAccess::kDiscardWrite, variant.copied_outputs,
                   mappings, copies);
}

void TfliteExecutable::ProcessProfilerEvents(
    const LoadedVariant& variant,
    const std::vector<const ::tflite::profiling::ProfileEvent*>& events) const {
  zvt::EventBuffer* buffer = zvt::PlatformGetThreadLocalEventBuffer();
  if (buffer == nullptr) return;
  for (const ::tflite::profiling::ProfileEvent* event : events) {
    if (event->event_type !=
        ::tflite::profiling::ProfileEvent::EventType::OPERATOR_INVOKE_EVENT) {
      continue;
    }
    const int node = static_cast<int>(event->event_metadata);
    const auto* node_and_registration =
        variant.interpreter->node_and_registration(node);
    const int code = node_and_registration == nullptr
                         ? -1
                         : node_and_registration->second.builtin_code;
    uint32_t* slots = buffer->AddSlots(5);
    slots[0] = static_cast<uint32_t>(GetBuiltinOperatorEventWireId(code));
    slots[1] = AdjustProfilingTimebase(event->begin_timestamp_us);
    slots[2] = static_cast<uint32_t>(node);
    slots[3] = 2;  // scope leave
    slots[4] = AdjustProfilingTimebase(event->end_timestamp_us);
  }
}

}  // namespace tflite
}  // namespace driver
}  // namespace inference
}  // namespace device
}  // namespace wordferry
