#include "wordferry/device/inference/inference_session_state.h"

#include <utility>

#include "absl/log/log.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_manager.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr MemoryType kDeviceVisibleMemory = MemoryType::kHostVisible |
                                            MemoryType::kHostCoherent |
                                            MemoryType::kDeviceVisible;

}  // namespace

InferenceSessionState::InferenceSessionState(
    std::shared_ptr<DeviceManager> manager, std::string name,
    absl::Span<const DevicePlacement> placements)
    : manager_(std::move(manager)),
      name_(std::move(name)),
      placements_(placements.begin(), placements.end()) {}

InferenceSessionState::~InferenceSessionState() {
  fetches_.clear();
  feeds_.clear();
}

absl::Status InferenceSessionState::Initialize(
    std::shared_ptr<DeviceExecutableSet> executable_set) {
  executable_set_ = std::move(executable_set);
  absl::StatusOr<Allocator*> allocator = manager_->FindCompatibleAllocator(
      kDeviceVisibleMemory, BufferUsage::kAll, placements_);
  if (allocator.ok() && *allocator != nullptr) {
    allocator_ = *allocator;
  } else {
    VLOG(2) << "Unable to find compatible allocator for device-visible "
               "buffers; using host-only memory";
    allocator_ = Allocator::host_local();
  }
  return PopulateTensors(&feeds_, &fetches_);
}

namespace {

// Edge shapes come from pipeline files: a size that does not fit in 64 bits
// would wrap into a buffer smaller than the tensor.
absl::StatusOr<uint64_t> TensorBytes(const TensorAttr& attr) {
  uint64_t byte_size = DataTypeSize(attr.data_type);
  for (int dim : attr.shape) {
    if (dim == -1) return 0;
    if (__builtin_mul_overflow(byte_size, static_cast<uint64_t>(dim),
                               &byte_size)) {
      return util::InvalidArgumentErrorBuilder()
             << "Tensor " << attr.DebugStringShort() << " is too large";
    }
  }
  return byte_size;
}

absl::Status CheckMemoryLimit(const TensorAttr& attr, uint64_t held,
                              uint64_t bytes) {
  const uint64_t limit = InferenceSessionState::kMemoryLimit;
  if (held > limit || bytes > limit - held) {
    return util::ResourceExhaustedErrorBuilder()
           << "Tensor " << attr.DebugStringShort() << " needs " << bytes
           << " bytes, which with the " << held
           << " bytes of the session's other tensors exceeds the memory "
              "limit of "
           << limit << " bytes";
  }
  return absl::OkStatus();
}

}  // namespace

absl::StatusOr<std::unique_ptr<Tensor>> InferenceSessionState::AllocateTensor(
    const TensorAttr& attr) const {
  ASSIGN_OR_RETURN(const uint64_t byte_size, TensorBytes(attr));
  RETURN_IF_ERROR(CheckMemoryLimit(attr, 0, byte_size));
  MemoryType memory_type = kDeviceVisibleMemory;
  if (!allocator_->CanAllocate(memory_type, BufferUsage::kAll, byte_size)) {
    memory_type = MemoryType::kHostLocal;
  }
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                   allocator_->Allocate(memory_type, BufferUsage::kAll,
                                        byte_size));
  return Tensor::Wrap(attr, std::move(buffer));
}

absl::Status InferenceSessionState::PopulateTensors(TensorList* feeds,
                                                    TensorList* fetches) {
  // All edges are sized before the first allocation.
  uint64_t held = 0;
  for (const auto* edges :
       {&executable_set_->inputs(), &executable_set_->outputs()}) {
    for (const ExecutableEdge& edge : *edges) {
      ASSIGN_OR_RETURN(const uint64_t bytes, TensorBytes(edge.attr));
      RETURN_IF_ERROR(CheckMemoryLimit(edge.attr, held, bytes));
      held += bytes;
    }
  }
  for (const ExecutableEdge& edge : executable_set_->inputs()) {
    ASSIGN_OR_RETURN(std::unique_ptr<Tensor> tensor, AllocateTensor(edge.attr));
    tensor->set_name(edge.name());
    feeds->push_back(std::move(tensor));
  }
  for (const ExecutableEdge& edge : executable_set_->outputs()) {
    ASSIGN_OR_RETURN(std::unique_ptr<Tensor> tensor, AllocateTensor(edge.attr));
    tensor->set_name(edge.name());
    fetches->push_back(std::move(tensor));
  }
  return absl::OkStatus();
}

absl::optional<size_t> InferenceSessionState::FindTensorIndex(
    const TensorList& tensors, absl::string_view name) const {
  for (size_t i = 0; i < tensors.size(); ++i) {
    if (tensors[i]->name() == name) return i;
  }
  return absl::nullopt;
}

Tensor* InferenceSessionState::FindTensor(const TensorList& tensors,
                                          absl::string_view name) const {
  absl::optional<size_t> index = FindTensorIndex(tensors, name);
  return index.has_value() ? tensors[*index].get() : nullptr;
}

absl::StatusOr<const Tensor*> InferenceSessionState::LookupFeed(
    absl::string_view name) const {
  const Tensor* tensor = FindTensor(feeds_, name);
  if (tensor == nullptr) {
    return util::NotFoundErrorBuilder()
           << "Feed tensor '" << name << "' not found on pipeline " << name_;
  }
  return tensor;
}

absl::StatusOr<Tensor*> InferenceSessionState::LookupFeed(
    absl::string_view name) {
  ASSIGN_OR_RETURN(const Tensor* tensor,
                   static_cast<const InferenceSessionState*>(this)->LookupFeed(
                       name));
  return const_cast<Tensor*>(tensor);
}

absl::StatusOr<const Tensor*> InferenceSessionState::LookupFetch(
    absl::string_view name) const {
  const Tensor* tensor = FindTensor(fetches_, name);
  if (tensor == nullptr) {
    return util::NotFoundErrorBuilder()
           << "Fetch tensor '" << name << "' not found on pipeline " << name_;
  }
  return tensor;
}

absl::StatusOr<Tensor*> InferenceSessionState::LookupFetch(
    absl::string_view name) {
  ASSIGN_OR_RETURN(const Tensor* tensor,
                   static_cast<const InferenceSessionState*>(this)->LookupFetch(
                       name));
  return const_cast<Tensor*>(tensor);
}

bool InferenceSessionState::HasFeed(absl::string_view name) const {
  return FindTensorIndex(feeds_, name).has_value();
}

bool InferenceSessionState::HasFetch(absl::string_view name) const {
  return FindTensorIndex(fetches_, name).has_value();
}

absl::Status InferenceSessionState::WriteFeedTensor(absl::string_view name,
                                                    const Tensor& source) {
  ASSIGN_OR_RETURN(Tensor * feed, LookupFeed(name));
  return feed->WriteTensorRange(
      source, 0, 0, static_cast<size_t>(source.attributes().shape.element_count()));
}

absl::Status InferenceSessionState::ReadFetchTensor(absl::string_view name,
                                                    Tensor* target) const {
  ASSIGN_OR_RETURN(const Tensor* fetch, LookupFetch(name));
  return fetch->ReadTensorRange(
      0, 0, static_cast<size_t>(fetch->attributes().shape.element_count()),
      target);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
