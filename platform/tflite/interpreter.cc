#include "platform/tflite/interpreter.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/tflite/external_cpu_backend_context.h"
#include "platform/tflite/schema_utils.h"
#include "platform/tflite/tensor_bytes.h"

namespace tflite {
namespace {

constexpr size_t kAlignment = 16;

bool IsAligned(const void* p, size_t alignment) {
  return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

TfLiteIntArray* ToIntArray(const std::vector<int>& values) {
  TfLiteIntArray* a = TfLiteIntArrayCreate(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) a->data[i] = values[i];
  return a;
}

bool HasNegative(const std::vector<int>& dims) {
  for (int d : dims) {
    if (d < 0) return true;
  }
  return false;
}

// Storage for `bytes`, rounded up to the alignment; false when that does
// not fit in a size_t.
bool StorageCapacity(size_t bytes, size_t* capacity) {
  if (bytes > SIZE_MAX - kAlignment) return false;
  *capacity = bytes == 0 ? kAlignment
                         : (bytes + kAlignment - 1) / kAlignment * kAlignment;
  return true;
}

}  // namespace

TfLiteStatus ExternalCpuBackendContext::RefreshContext(TfLiteContext* context) {
  auto* self = static_cast<ExternalCpuBackendContext*>(
      context->GetExternalContext(context, kTfLiteCpuBackendContext));
  if (self != nullptr) self->max_num_threads_ = context->recommended_num_threads;
  return kTfLiteOk;
}

Interpreter::Interpreter(ErrorReporter* error_reporter)
    : error_reporter_(error_reporter != nullptr ? error_reporter
                                                : DefaultErrorReporter()) {
  context_.impl_ = this;
  context_.recommended_num_threads = -1;
  context_.ResizeTensor = ResizeTensorCallback;
  context_.ReportError = ReportErrorCallback;
  context_.GetExternalContext = GetExternalContextCallback;
  context_.memory_limit = options_.GetMemoryLimit();
}

Interpreter::~Interpreter() {
  for (auto& [node, registration] : nodes_) {
    if (registration.free != nullptr) {
      registration.free(&context_, node.user_data);
    }
    TfLiteIntArrayFree(node.inputs);
    TfLiteIntArrayFree(node.outputs);
    TfLiteIntArrayFree(node.intermediates);
    TfLiteIntArrayFree(node.temporaries);
    std::free(node.builtin_data);
  }
  for (size_t i = 0; i < tensors_.size(); ++i) {
    TfLiteTensor& t = tensors_[i];
    TfLiteIntArrayFree(t.dims);
    TfLiteIntArrayFree(t.dims_signature);
    TfLiteQuantizationFree(&t.quantization);
    std::free(tensor_states_[i].storage);
  }
}

TfLiteTensor* Interpreter::tensor(int tensor_index) {
  if (tensor_index < 0 || static_cast<size_t>(tensor_index) >= tensors_.size()) {
    return nullptr;
  }
  return &tensors_[tensor_index];
}

const TfLiteTensor* Interpreter::tensor(int tensor_index) const {
  return const_cast<Interpreter*>(this)->tensor(tensor_index);
}

const std::pair<TfLiteNode, TfLiteRegistration>*
Interpreter::node_and_registration(int node_index) const {
  if (node_index < 0 || static_cast<size_t>(node_index) >= nodes_.size()) {
    return nullptr;
  }
  return &nodes_[node_index];
}

void Interpreter::Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  error_reporter_->Report(format, args);
  va_end(args);
}

void Interpreter::ReportErrorCallback(TfLiteContext* context,
                                      const char* format, ...) {
  auto* self = static_cast<Interpreter*>(context->impl_);
  va_list args;
  va_start(args, format);
  self->error_reporter_->Report(format, args);
  va_end(args);
}

TfLiteExternalContext* Interpreter::GetExternalContextCallback(
    TfLiteContext* context, TfLiteExternalContextType type) {
  auto* self = static_cast<Interpreter*>(context->impl_);
  if (type < 0 || type >= kTfLiteMaxExternalContexts) return nullptr;
  return self->external_contexts_[type];
}

TfLiteStatus Interpreter::ResizeTensorCallback(TfLiteContext* context,
                                               TfLiteTensor* tensor,
                                               TfLiteIntArray* new_size) {
  return static_cast<Interpreter*>(context->impl_)
      ->ResizeTensorImpl(tensor, new_size);
}

void Interpreter::AddTensors(int count) {
  tensors_.assign(count, TfLiteTensor{});
  tensor_states_.assign(count, TensorState{});
  context_.tensors = tensors_.data();
  context_.tensors_size = tensors_.size();
}

void Interpreter::AddNode(TfLiteNode node,
                          const TfLiteRegistration& registration) {
  nodes_.emplace_back(node, registration);
}

TfLiteStatus Interpreter::SetTensorParametersReadWrite(
    int tensor_index, TfLiteType type, const char* name,
    const std::vector<int>& dims, bool is_variable) {
  TfLiteTensor& t = tensors_[tensor_index];
  TensorState& state = tensor_states_[tensor_index];
  state.name = name != nullptr ? name : "";
  t.name = state.name.c_str();
  size_t bytes = 0;
  const bool sized = internal::BytesRequired(
      type, dims.data(), static_cast<int>(dims.size()), &bytes);
  if (!sized && internal::IsSizedType(type)) {
    // A shape with a negative dimension or a byte size beyond 64 bits; it
    // must not pass as a dynamic tensor of no bytes.
    Report("Tensor %d ('%s') has a shape whose byte size cannot be computed",
           tensor_index, state.name.c_str());
    return kTfLiteError;
  }
  t.type = type;
  TfLiteIntArrayFree(t.dims);
  t.dims = ToIntArray(dims);
  t.is_variable = is_variable;
  if (sized) {
    t.bytes = bytes;
    t.allocation_type =
        is_variable ? kTfLiteArenaRwPersistent : kTfLiteArenaRw;
  } else {
    // Strings and other unsized types get memory when a kernel sizes them.
    t.bytes = 0;
    t.allocation_type = kTfLiteDynamic;
  }
  t.data.raw = nullptr;
  return kTfLiteOk;
}

TfLiteStatus Interpreter::SetTensorParametersReadOnly(
    int tensor_index, TfLiteType type, const char* name,
    const std::vector<int>& dims, TfLiteQuantizationParams quantization,
    const char* buffer, size_t bytes, const Allocation* allocation) {
  TfLiteTensor* t = tensor(tensor_index);
  if (t == nullptr) {
    Report("SetTensorParametersReadOnly: tensor index %d out of range (%zu "
           "tensors)", tensor_index, tensors_.size());
    return kTfLiteError;
  }
  if (HasNegative(dims)) {
    Report("SetTensorParametersReadOnly: negative dimension for tensor %d",
           tensor_index);
    return kTfLiteError;
  }
  size_t required = 0;
  if (type == kTfLiteString) {
    int64_t count;
    internal::ElementCount(dims.data(), static_cast<int>(dims.size()), &count);
    if (buffer == nullptr ||
        !internal::IsValidStringBuffer(reinterpret_cast<const uint8_t*>(buffer),
                                       bytes, count)) {
      Report("SetTensorParametersReadOnly: malformed string data for tensor "
             "%d", tensor_index);
      return kTfLiteError;
    }
    required = bytes;
  } else if (!internal::BytesRequired(type, dims.data(),
                                      static_cast<int>(dims.size()),
                                      &required)) {
    Report("SetTensorParametersReadOnly: tensor %d of type %s cannot be "
           "read-only", tensor_index, TfLiteTypeGetName(type));
    return kTfLiteError;
  }
  if (bytes < required || (buffer == nullptr && required > 0)) {
    Report("SetTensorParametersReadOnly: %zu bytes given for tensor %d, which "
           "needs %zu", bytes, tensor_index, required);
    return kTfLiteError;
  }
  TensorState& state = tensor_states_[tensor_index];
  const bool shape_changed = t->type != type ||
                             !TfLiteIntArrayEqualsArray(
                                 t->dims, static_cast<int>(dims.size()),
                                 dims.data());
  const char* data = buffer;
  if (buffer != nullptr && !IsAligned(buffer, internal::ElementAlignment(type))) {
    // Typed reads never go through a misaligned pointer: copy once. The
    // copy is as large as bytes the caller already holds, so the memory
    // limit does not refuse it.
    ReleaseStorage(tensor_index);
    size_t capacity = 0;
    void* storage = StorageCapacity(required, &capacity)
                        ? std::aligned_alloc(kAlignment, capacity)
                        : nullptr;
    if (storage == nullptr) {
      Report("SetTensorParametersReadOnly: out of memory");
      return kTfLiteError;
    }
    state.storage = storage;
    state.capacity = capacity;
    owned_bytes_ += capacity;
    std::memcpy(state.storage, buffer, required);
    data = static_cast<const char*>(state.storage);
  }
  state.read_only = true;
  if (name != nullptr) {
    state.name = name;
    t->name = state.name.c_str();
  }
  t->type = type;
  TfLiteIntArrayFree(t->dims);
  t->dims = ToIntArray(dims);
  t->params = quantization;
  TfLiteQuantizationFree(&t->quantization);
  if (quantization.scale != 0.0f || quantization.zero_point != 0) {
    auto* affine = static_cast<TfLiteAffineQuantization*>(
        std::calloc(1, sizeof(TfLiteAffineQuantization)));
    affine->scale = TfLiteFloatArrayCreate(1);
    affine->scale->data[0] = quantization.scale;
    affine->zero_point = TfLiteIntArrayCreate(1);
    affine->zero_point->data[0] = quantization.zero_point;
    t->quantization.type = kTfLiteAffineQuantization;
    t->quantization.params = affine;
  }
  t->data.raw_const = data;
  t->bytes = required;
  t->allocation_type = kTfLiteMmapRo;
  t->allocation = allocation;
  if (shape_changed) invokable_ = false;
  return kTfLiteOk;
}

TfLiteStatus Interpreter::ResizeInputTensor(int tensor_index,
                                            const std::vector<int>& dims) {
  TfLiteTensor* t = tensor(tensor_index);
  if (t == nullptr) {
    Report("ResizeInputTensor: tensor index %d out of range (%zu tensors)",
           tensor_index, tensors_.size());
    return kTfLiteError;
  }
  if (HasNegative(dims)) {
    Report("ResizeInputTensor: negative dimension for tensor %d",
           tensor_index);
    return kTfLiteError;
  }
  int64_t count;
  if (!internal::ElementCount(dims.data(), static_cast<int>(dims.size()),
                              &count)) {
    Report("ResizeInputTensor: the element count of tensor %d ('%s') "
           "overflows", tensor_index, tensor_states_[tensor_index].name.c_str());
    return kTfLiteError;
  }
  if (TfLiteIntArrayEqualsArray(t->dims, static_cast<int>(dims.size()),
                                dims.data())) {
    return kTfLiteOk;
  }
  size_t bytes = 0;
  const bool sized = internal::BytesRequired(
      t->type, dims.data(), static_cast<int>(dims.size()), &bytes);
  if (tensor_states_[tensor_index].read_only && (!sized || bytes != t->bytes)) {
    Report("ResizeInputTensor: tensor %d is read-only and cannot change size",
           tensor_index);
    return kTfLiteError;
  }
  TfLiteIntArrayFree(t->dims);
  t->dims = ToIntArray(dims);
  if (sized) t->bytes = bytes;
  invokable_ = false;
  return kTfLiteOk;
}

TfLiteStatus Interpreter::EnsureStorage(int tensor_index) {
  TfLiteTensor& t = tensors_[tensor_index];
  TensorState& state = tensor_states_[tensor_index];
  if (state.storage == nullptr || state.capacity < t.bytes) {
    // Shapes come from the model: what they ask for is checked against
    // the limit before anything is allocated.
    const uint64_t limit = options_.GetMemoryLimit();
    const uint64_t others = owned_bytes_ - state.capacity;
    size_t capacity = 0;
    if (!StorageCapacity(t.bytes, &capacity) || others > limit ||
        capacity > limit - others) {
      Report("Tensor %d ('%s') needs %zu bytes, which with the %llu bytes "
             "other tensors hold exceeds the memory limit of %llu bytes",
             tensor_index, state.name.c_str(), t.bytes,
             static_cast<unsigned long long>(others),
             static_cast<unsigned long long>(limit));
      return kTfLiteError;
    }
    void* storage = std::aligned_alloc(kAlignment, capacity);
    if (storage == nullptr) {
      Report("Could not allocate %zu bytes for tensor %d ('%s')", t.bytes,
             tensor_index, state.name.c_str());
      return kTfLiteError;
    }
    std::memset(storage, 0, capacity);
    if (state.storage != nullptr) {
      std::memcpy(storage, state.storage, std::min(state.capacity, capacity));
      std::free(state.storage);
    }
    state.storage = storage;
    owned_bytes_ = others + capacity;
    state.capacity = capacity;
  }
  t.data.data = state.storage;
  return kTfLiteOk;
}

void Interpreter::ReleaseStorage(int tensor_index) {
  TensorState& state = tensor_states_[tensor_index];
  std::free(state.storage);
  owned_bytes_ -= state.capacity;
  state.storage = nullptr;
  state.capacity = 0;
  tensors_[tensor_index].data.raw = nullptr;
}

TfLiteStatus Interpreter::ResizeTensorImpl(TfLiteTensor* tensor,
                                           TfLiteIntArray* new_size) {
  std::unique_ptr<TfLiteIntArray, void (*)(TfLiteIntArray*)> dims(
      new_size, TfLiteIntArrayFree);
  if (tensor < tensors_.data() || tensor >= tensors_.data() + tensors_.size() ||
      new_size == nullptr) {
    Report("ResizeTensor: not a tensor of this interpreter");
    return kTfLiteError;
  }
  const int index = static_cast<int>(tensor - tensors_.data());
  for (int i = 0; i < new_size->size; ++i) {
    if (new_size->data[i] < 0) {
      Report("ResizeTensor: negative dimension for tensor %d", index);
      return kTfLiteError;
    }
  }
  size_t bytes = 0;
  int64_t count;
  if (!internal::ElementCount(new_size->data, new_size->size, &count)) {
    Report("ResizeTensor: the element count of tensor %d ('%s') overflows",
           index, tensor_states_[index].name.c_str());
    return kTfLiteError;
  }
  if (!internal::BytesRequired(tensor->type, new_size->data, new_size->size,
                               &bytes)) {
    bytes = tensor->bytes;  // strings: the kernel sizes the data
  }
  switch (tensor->allocation_type) {
    case kTfLiteMmapRo:
      if (bytes != tensor->bytes) {
        Report("ResizeTensor: tensor %d lives in memory the interpreter does "
               "not own and cannot change size", index);
        return kTfLiteError;
      }
      break;
    case kTfLiteDynamic:
      tensor->bytes = bytes;
      if (EnsureStorage(index) != kTfLiteOk) return kTfLiteError;
      break;
    default:
      tensor->bytes = bytes;
      // Memory follows at once, so that no reader sees a short buffer.
      if (EnsureStorage(index) != kTfLiteOk) return kTfLiteError;
      break;
  }
  TfLiteIntArrayFree(tensor->dims);
  tensor->dims = dims.release();
  return kTfLiteOk;
}

const char* Interpreter::OpName(const TfLiteRegistration& registration) const {
  if (registration.custom_name != nullptr) return registration.custom_name;
  if (registration.builtin_code >= BuiltinOperator_MIN &&
      registration.builtin_code <= BuiltinOperator_MAX) {
    return EnumNameBuiltinOperator(
        static_cast<BuiltinOperator>(registration.builtin_code));
  }
  return "unknown";
}

TfLiteStatus Interpreter::PrepareNode(int node_index) {
  auto& [node, registration] = nodes_[node_index];
  if (registration.prepare == nullptr) return kTfLiteOk;
  if (registration.prepare(&context_, &node) != kTfLiteOk) {
    Report("Node number %d (%s) failed to prepare.", node_index,
           OpName(registration));
    return kTfLiteError;
  }
  return kTfLiteOk;
}

TfLiteStatus Interpreter::AllocateTensors() {
  if (invokable_) return kTfLiteOk;
  if (in_invoke_) {
    Report("AllocateTensors called during Invoke");
    return kTfLiteError;
  }
  // Caller-bound tensors and earlier dynamic outputs go back to interpreter
  // memory; kernels mark outputs dynamic again in prepare when needed.
  for (size_t i = 0; i < tensors_.size(); ++i) {
    TfLiteTensor& t = tensors_[i];
    if (tensor_states_[i].read_only) continue;
    if (t.allocation_type == kTfLiteMmapRo ||
        (t.allocation_type == kTfLiteDynamic &&
         TfLiteTypeGetSize(t.type) != 0)) {
      t.allocation_type = t.is_variable ? kTfLiteArenaRwPersistent : kTfLiteArenaRw;
      t.data.data = tensor_states_[i].storage;
    }
  }
  first_unprepared_node_ = nodes_.size();
  for (size_t n = 0; n < nodes_.size(); ++n) {
    const TfLiteIntArray* node_inputs = nodes_[n].first.inputs;
    bool after_dynamic = false;
    for (int k = 0; node_inputs != nullptr && k < node_inputs->size; ++k) {
      const int index = node_inputs->data[k];
      if (index >= 0 && tensors_[index].allocation_type == kTfLiteDynamic) {
        after_dynamic = true;
      }
    }
    if (after_dynamic) {
      // Its input shapes are known only during Invoke.
      first_unprepared_node_ = n;
      break;
    }
    if (PrepareNode(static_cast<int>(n)) != kTfLiteOk) return kTfLiteError;
  }
  for (size_t i = 0; i < tensors_.size(); ++i) {
    const TfLiteAllocationType type = tensors_[i].allocation_type;
    if (type == kTfLiteArenaRw || type == kTfLiteArenaRwPersistent) {
      if (EnsureStorage(static_cast<int>(i)) != kTfLiteOk) return kTfLiteError;
    }
  }
  invokable_ = true;
  return kTfLiteOk;
}

TfLiteStatus Interpreter::InvokeNode(int node_index) {
  auto& [node, registration] = nodes_[node_index];
  for (int k = 0; node.inputs != nullptr && k < node.inputs->size; ++k) {
    const int index = node.inputs->data[k];
    if (index < 0) continue;
    const TfLiteTensor& input = tensors_[index];
    if (input.data.raw == nullptr && input.bytes > 0) {
      Report("Node number %d (%s): input tensor %d has no data", node_index,
             OpName(registration), index);
      return kTfLiteError;
    }
  }
  uint32_t event = 0;
  if (profiler_ != nullptr) {
    event = profiler_->BeginEvent(
        OpName(registration),
        profiling::ProfileEvent::EventType::OPERATOR_INVOKE_EVENT, node_index);
  }
  const TfLiteStatus status = registration.invoke == nullptr
                                  ? kTfLiteOk
                                  : registration.invoke(&context_, &node);
  if (profiler_ != nullptr) profiler_->EndEvent(event);
  if (status != kTfLiteOk) {
    Report("Node number %d (%s) failed to invoke.", node_index,
           OpName(registration));
    return kTfLiteError;
  }
  return kTfLiteOk;
}

TfLiteStatus Interpreter::Invoke() {
  if (!invokable_) {
    Report("Invoke called on model that is not ready.");
    return kTfLiteError;
  }
  if (in_invoke_) {
    Report("Invoke called during Invoke");
    return kTfLiteError;
  }
  in_invoke_ = true;
  TfLiteStatus status = kTfLiteOk;
  const bool release = options_.GetEnsureDynamicTensorsAreReleased();
  for (size_t n = 0; n < nodes_.size() && status == kTfLiteOk; ++n) {
    const int node_index = static_cast<int>(n);
    if (n >= first_unprepared_node_) {
      status = PrepareNode(node_index);
      const TfLiteIntArray* outs = nodes_[n].first.outputs;
      for (int k = 0; status == kTfLiteOk && outs != nullptr && k < outs->size;
           ++k) {
        const int index = outs->data[k];
        const TfLiteAllocationType type = tensors_[index].allocation_type;
        if (type == kTfLiteArenaRw || type == kTfLiteArenaRwPersistent) {
          status = EnsureStorage(index);
        }
      }
      if (status != kTfLiteOk) break;
    }
    status = InvokeNode(node_index);
    if (status == kTfLiteOk && release) {
      const TfLiteIntArray* ins = nodes_[n].first.inputs;
      for (int k = 0; ins != nullptr && k < ins->size; ++k) {
        const int index = ins->data[k];
        if (index >= 0 && tensor_states_[index].last_reader == node_index &&
            tensors_[index].allocation_type == kTfLiteDynamic) {
          ReleaseStorage(index);
        }
      }
    }
  }
  in_invoke_ = false;
  return status;
}

void Interpreter::ComputeLastReaders() {
  std::unordered_set<int> kept(outputs_.begin(), outputs_.end());
  kept.insert(inputs_.begin(), inputs_.end());
  for (size_t n = 0; n < nodes_.size(); ++n) {
    const TfLiteIntArray* ins = nodes_[n].first.inputs;
    for (int k = 0; ins != nullptr && k < ins->size; ++k) {
      const int index = ins->data[k];
      if (index >= 0 && kept.count(index) == 0 && !tensors_[index].is_variable) {
        tensor_states_[index].last_reader = static_cast<int>(n);
      }
    }
  }
}

TfLiteStatus Interpreter::SetNumThreads(int num_threads) {
  if (num_threads < -1) {
    Report("num_threads should be >= 0 or just -1 to let the interpreter "
           "choose.");
    return kTfLiteError;
  }
  num_threads_ = num_threads == 0 ? 1 : num_threads;
  context_.recommended_num_threads = num_threads_;
  for (TfLiteExternalContext* external : external_contexts_) {
    if (external != nullptr && external->Refresh != nullptr) {
      external->Refresh(&context_);
    }
  }
  return kTfLiteOk;
}

TfLiteStatus Interpreter::ApplyOptions(InterpreterOptions* options) {
  if (options == nullptr) {
    Report("ApplyOptions: no options given");
    return kTfLiteError;
  }
  options_ = *options;
  context_.memory_limit = options_.GetMemoryLimit();
  return kTfLiteOk;
}

void Interpreter::SetExternalContext(TfLiteExternalContextType type,
                                     TfLiteExternalContext* context) {
  if (type < 0 || type >= kTfLiteMaxExternalContexts) return;
  external_contexts_[type] = context;
  if (context != nullptr && context->Refresh != nullptr) {
    context->Refresh(&context_);
  }
}

const Interpreter::SignatureDef* Interpreter::FindSignature(
    const char* key) const {
  if (key == nullptr) return nullptr;
  for (const SignatureDef& signature : signatures_) {
    if (signature.key == key) return &signature;
  }
  return nullptr;
}

std::vector<const std::string*> Interpreter::signature_keys() const {
  std::vector<const std::string*> keys;
  for (const SignatureDef& signature : signatures_) keys.push_back(&signature.key);
  return keys;
}

const std::map<std::string, uint32_t>& Interpreter::signature_inputs(
    const char* signature_key) const {
  static const auto* kEmpty = new std::map<std::string, uint32_t>;
  const SignatureDef* signature = FindSignature(signature_key);
  return signature == nullptr ? *kEmpty : signature->inputs;
}

const std::map<std::string, uint32_t>& Interpreter::signature_outputs(
    const char* signature_key) const {
  static const auto* kEmpty = new std::map<std::string, uint32_t>;
  const SignatureDef* signature = FindSignature(signature_key);
  return signature == nullptr ? *kEmpty : signature->outputs;
}

TfLiteTensor* Interpreter::input_tensor_by_signature(
    const char* signature_input_name, const char* signature_key) {
  const SignatureDef* signature = FindSignature(signature_key);
  if (signature == nullptr || signature_input_name == nullptr) return nullptr;
  auto it = signature->inputs.find(signature_input_name);
  return it == signature->inputs.end() ? nullptr : tensor(it->second);
}

const TfLiteTensor* Interpreter::output_tensor_by_signature(
    const char* signature_output_name, const char* signature_key) const {
  const SignatureDef* signature = FindSignature(signature_key);
  if (signature == nullptr || signature_output_name == nullptr) return nullptr;
  auto it = signature->outputs.find(signature_output_name);
  return it == signature->outputs.end() ? nullptr : tensor(it->second);
}

}  // namespace tflite
