// Flags that narrow and order the executables a pipeline file offers, and
// the tracing level of inference steps. List flags are comma-separated;
// empty pieces are dropped, pieces compare exactly, and an empty list means
// no restriction.

#ifndef WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_FLAGS_H_
#define WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_FLAGS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/target.h"

ABSL_DECLARE_FLAG(int32_t, trace_inference);
ABSL_DECLARE_FLAG(std::string, inference_device);
ABSL_DECLARE_FLAG(std::string, inference_engine);
ABSL_DECLARE_FLAG(std::string, inference_arch);
ABSL_DECLARE_FLAG(std::string, inference_type);

namespace wordferry {
namespace device {
namespace inference {

class DeviceExecutableSet;
struct ExecutableDef;
struct PipelineDef;

namespace flags {

// The targets of the pipeline's executables, in file order, whose device
// type has a registered driver and that the flags allow. Fails when an
// executable has no readable target.
absl::StatusOr<std::vector<Target>> FindTargetsMatchingFlags(
    const PipelineDef& pipeline);

// Keeps, in order, the executables whose target equals one of `targets`.
void FilterExecutablesToTargets(std::vector<const ExecutableDef*>* executables,
                                absl::Span<const Target> targets);

// Orders by the position of each target's architecture in --inference_arch,
// then of its inference type in --inference_type. Stable: equal ranks keep
// their order. Values missing from a list rank after every listed value;
// type pieces that do not parse are ignored.
void RankExecutablesByFlags(std::vector<const ExecutableDef*>* executables);

// The placements the set can serve; a default placement becomes one naming
// the driver of the executable that serves it.
std::vector<DevicePlacement> FilterPlacementsToExecutables(
    absl::Span<const DevicePlacement> placements,
    const DeviceExecutableSet& set);

// The position of the first element equal to `value`; the list's size when
// there is none.
template <typename T>
size_t IndexOf(const std::vector<T>& list, const T& value) {
  return static_cast<size_t>(std::find(list.begin(), list.end(), value) -
                             list.begin());
}

}  // namespace flags
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_FLAGS_H_
