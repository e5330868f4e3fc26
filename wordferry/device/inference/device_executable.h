// Executables that drivers build from a pipeline file's definitions, and
// the sets that group one pipeline's executables behind a common interface
// of input, output and state edges.

#ifndef WORDFERRY_DEVICE_INFERENCE_DEVICE_EXECUTABLE_H_
#define WORDFERRY_DEVICE_INFERENCE_DEVICE_EXECUTABLE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "util/bitmap/bitmap.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/target.h"
#include "wordferry/device/inference/tensor_attr.h"

namespace VANTRx_strings {
class OStringStream;
}  // namespace VANTRx_strings

namespace wordferry {
namespace device {
namespace inference {

class DeviceDriver;
struct ExecutableDef;
struct ExecutableEdgeDef;
struct ExecutableVariantDef;

// Largest dispatch stride a variant may declare; the supported strides are
// a bit set indexed by stride.
constexpr int32_t kMaxDispatchStride = 65536;

// Checks what executables and sets read of a definition, before anything
// is built from it: a target, strides in 1 to kMaxDispatchStride, edge
// attributes that TensorAttr::FromDef accepts, stride axes of -1 or within
// the edge's rank. Missing lists read as empty.
absl::Status ValidateExecutableDef(const ExecutableDef* def);

class DeviceExecutable {
 public:
  struct Variant {
    explicit Variant(const ExecutableVariantDef* def);

    const ExecutableVariantDef* def;
    std::vector<TensorAttr> input_attrs;
    std::vector<TensorAttr> output_attrs;
  };

  // `file` must have passed ValidateExecutableDef.
  DeviceExecutable(DeviceDriver* driver,
                   std::unique_ptr<FlatBufferFile<ExecutableDef>> file);
  DeviceExecutable(const DeviceExecutable&) = delete;
  DeviceExecutable& operator=(const DeviceExecutable&) = delete;
  virtual ~DeviceExecutable();

  DeviceDriver* driver() const { return driver_; }
  const Target& target() const { return target_; }
  const ExecutableDef* def() const { return def_; }
  const std::vector<Variant>& variants() const { return variants_; }

  // Tracing hooks; tracing is never enabled, so they do nothing.
  void AllocateTracingScopes(const std::string& name) {}
  void AllocateRuyProfilerName(const std::string& name) {}
  void AllocateZvtEventScope(const std::string& name) {}

 private:
  DeviceDriver* const driver_;
  Target target_;
  std::unique_ptr<FlatBufferFile<ExecutableDef>> file_;
  const ExecutableDef* def_;
  std::vector<Variant> variants_;
};

struct ExecutableEdge {
  explicit ExecutableEdge(const ExecutableEdgeDef* def);

  absl::string_view name() const;
  absl::string_view graph_node_name() const;

  const ExecutableEdgeDef* def;
  TensorAttr attr;
};

struct ExecutableStateEdge {
  int32_t input;
  const ExecutableEdge* input_edge;
  int32_t output;
  const ExecutableEdge* output_edge;
};

// Index of the first edge named `name`, or -1.
int FindIndexOfEdge(const std::vector<ExecutableEdge>& edges,
                    absl::string_view name);

struct ExecutableEdgeMap {
  using IndexList = absl::InlinedVector<int, 16>;
  using AxisList = absl::InlinedVector<std::pair<int, int>, 16>;

  std::optional<int> GetOutputDispatchStrideAxis(int output_index) const;

  // Neither strided nor state.
  IndexList general_inputs;
  IndexList general_outputs;
  // (edge index, axis).
  AxisList input_dispatch_stride_axes;
  AxisList output_dispatch_stride_axes;
  IndexList state_inputs;
  IndexList state_outputs;
};

class DeviceExecutableSet {
 private:
  struct CtorKey {};

 public:
  using StrideSet = util::bitmap::internal::BasicBitmap<uint32_t>;

  // The edges come from the first variant of the first executable, which
  // must exist; all executables are expected to share that interface.
  static absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> Create(
      std::vector<std::unique_ptr<DeviceExecutable>> executables);

  DeviceExecutableSet(CtorKey,
                      std::vector<std::unique_ptr<DeviceExecutable>> executables);
  DeviceExecutableSet(const DeviceExecutableSet&) = delete;
  DeviceExecutableSet& operator=(const DeviceExecutableSet&) = delete;
  virtual ~DeviceExecutableSet();

  // The first executable, whatever the placement.
  absl::StatusOr<DeviceExecutable*> Find(
      const DevicePlacement& placement) const;
  absl::StatusOr<DeviceExecutable*> Find(DeviceDriver* driver) const;

  void SerializeDebugJson(VANTRx_strings::OStringStream* out) const;

  const std::string& name() const { return name_; }
  const std::vector<ExecutableEdge>& inputs() const { return inputs_; }
  const std::vector<ExecutableEdge>& outputs() const { return outputs_; }
  const std::vector<ExecutableStateEdge>& state_edges() const {
    return state_edges_;
  }
  const ExecutableEdgeMap& edge_map() const { return edge_map_; }
  // Bit s: every executable has a variant of dispatch stride s.
  const StrideSet& supported_dispatch_strides() const {
    return supported_dispatch_strides_;
  }
  const std::vector<std::unique_ptr<DeviceExecutable>>& executables() const {
    return executables_;
  }

 private:
  absl::Status PopulateEdges(const ExecutableVariantDef* variant);
  void PopulateEdgeMap();
  void PopulateSupportedDispatchStrides();

  std::string name_;
  std::vector<ExecutableEdge> inputs_;
  std::vector<ExecutableEdge> outputs_;
  std::vector<ExecutableStateEdge> state_edges_;
  ExecutableEdgeMap edge_map_;
  StrideSet supported_dispatch_strides_;
  std::vector<std::unique_ptr<DeviceExecutable>> executables_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DEVICE_EXECUTABLE_H_
