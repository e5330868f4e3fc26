// The tensors through which one loaded pipeline talks to the rest of the
// system: one feed per input edge and one fetch per output edge of its
// executable set, allocated once and reused for every run.

#ifndef WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_STATE_H_
#define WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_STATE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/tensor.h"
#include "wordferry/device/inference/tensor_attr.h"

namespace wordferry {
namespace device {
namespace inference {

class Allocator;
class DeviceExecutableSet;
class DeviceManager;

class InferenceSessionState {
 public:
  using TensorList = std::vector<std::unique_ptr<Tensor>>;

  // Bytes a session's feeds and fetches may take together (one tensor from
  // AllocateTensor alone as well): edge shapes come from pipeline files.
  // The interpreter's default memory limit.
  static constexpr uint64_t kMemoryLimit = uint64_t{2} << 30;

  InferenceSessionState(std::shared_ptr<DeviceManager> manager,
                        std::string name,
                        absl::Span<const DevicePlacement> placements);
  InferenceSessionState(const InferenceSessionState&) = delete;
  InferenceSessionState& operator=(const InferenceSessionState&) = delete;
  virtual ~InferenceSessionState();

  // Chooses the allocator and creates the feeds and fetches; called once.
  // Fails before allocating when they would exceed kMemoryLimit.
  absl::Status Initialize(std::shared_ptr<DeviceExecutableSet> executable_set);
  absl::StatusOr<std::unique_ptr<Tensor>> AllocateTensor(
      const TensorAttr& attr) const;
  absl::Status PopulateTensors(TensorList* feeds, TensorList* fetches);

  // The first tensor named exactly `name`.
  absl::optional<size_t> FindTensorIndex(const TensorList& tensors,
                                         absl::string_view name) const;
  Tensor* FindTensor(const TensorList& tensors, absl::string_view name) const;

  absl::StatusOr<const Tensor*> LookupFeed(absl::string_view name) const;
  absl::StatusOr<Tensor*> LookupFeed(absl::string_view name);
  absl::StatusOr<const Tensor*> LookupFetch(absl::string_view name) const;
  absl::StatusOr<Tensor*> LookupFetch(absl::string_view name);
  bool HasFeed(absl::string_view name) const;
  bool HasFetch(absl::string_view name) const;

  // Host copies of whole tensors, starting at element 0, converting data
  // type and quantisation; done at once, outside any command buffer.
  absl::Status WriteFeedTensor(absl::string_view name, const Tensor& source);
  absl::Status ReadFetchTensor(absl::string_view name, Tensor* target) const;

  const std::shared_ptr<DeviceManager>& manager() const { return manager_; }
  // The pipeline name (or the executable's, for a single-executable
  // session).
  const std::string& name() const { return name_; }
  const std::vector<DevicePlacement>& placements() const {
    return placements_;
  }
  Allocator* allocator() const { return allocator_; }
  const std::shared_ptr<DeviceExecutableSet>& executable_set() const {
    return executable_set_;
  }
  const TensorList& feeds() const { return feeds_; }
  const TensorList& fetches() const { return fetches_; }

 protected:
  std::shared_ptr<DeviceManager> manager_;
  std::string name_;
  std::vector<DevicePlacement> placements_;
  Allocator* allocator_ = nullptr;
  std::shared_ptr<DeviceExecutableSet> executable_set_;
  TensorList feeds_;
  TensorList fetches_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_STATE_H_
