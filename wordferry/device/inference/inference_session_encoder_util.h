// Creates a model's inference sessions by pipeline name, from the pipeline
// files of a model directory or from file contents already in memory.

#ifndef WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_ENCODER_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_ENCODER_UTIL_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"

namespace wordferry {
namespace device {
namespace inference {

class DeviceManager;
class InferenceSessionEncoder;
class PipelineRef;

// Each pair names a pipeline and the caller's slot that receives its
// session; processed in order.
using PipelineSessionRequests =
    std::vector<std::pair<std::string, std::unique_ptr<InferenceSessionEncoder>*>>;

// Maps each ref's file (relative to `model_dir`; absolute names and ".."
// components are refused) and creates its default session. Stops at the
// first error: earlier slots hold their new sessions, later ones keep what
// they held.
absl::Status CreatePipelineSessionEncoders(
    const std::shared_ptr<DeviceManager>& manager, absl::string_view model_dir,
    absl::Span<const PipelineRef* const> refs,
    PipelineSessionRequests* sessions);

// The same over file bytes keyed by the refs' file names; the bytes are not
// copied and must outlive the sessions.
absl::Status CreatePipelineSessionEncoders(
    const std::shared_ptr<DeviceManager>& manager,
    const absl::flat_hash_map<std::string, absl::Span<const unsigned char>>&
        files,
    absl::Span<const PipelineRef* const> refs,
    PipelineSessionRequests* sessions);

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_ENCODER_UTIL_H_
