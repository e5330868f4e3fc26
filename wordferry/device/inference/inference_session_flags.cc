#include "wordferry/device/inference/inference_session_flags.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "absl/flags/flag.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

ABSL_FLAG(int32_t, trace_inference, 0,
          "Tracing level of inference steps; 0 disables tracing, higher "
          "levels print each step, its feeds and its fetches.");
ABSL_FLAG(std::string, inference_device, "",
          "Comma-separated device types allowed for inference targets.");
ABSL_FLAG(std::string, inference_engine, "",
          "Comma-separated device types allowed for inference targets; "
          "consulted only while --inference_device is empty.");
ABSL_FLAG(std::string, inference_arch, "",
          "Comma-separated device architectures allowed, in order of "
          "preference.");
ABSL_FLAG(std::string, inference_type, "",
          "Comma-separated inference types allowed (float, fixed, quint, "
          "quint8, mixed, float16), in order of preference.");

namespace wordferry {
namespace device {
namespace inference {
namespace flags {
namespace {

std::vector<std::string> ListPieces(const std::string& text) {
  return absl::StrSplit(text, ',', absl::SkipEmpty());
}

std::vector<std::string> DeviceList() {
  std::string devices = absl::GetFlag(FLAGS_inference_device);
  if (devices.empty()) devices = absl::GetFlag(FLAGS_inference_engine);
  return ListPieces(devices);
}

// The pieces that parse, in order.
std::vector<InferenceType> TypeList(const std::vector<std::string>& pieces) {
  std::vector<InferenceType> types;
  for (const std::string& piece : pieces) {
    absl::StatusOr<InferenceType> type = ParseInferenceType(piece);
    if (type.ok()) types.push_back(*type);
  }
  return types;
}

}  // namespace

absl::StatusOr<std::vector<Target>> FindTargetsMatchingFlags(
    const PipelineDef& pipeline) {
  const std::vector<std::string> devices = DeviceList();
  const std::vector<std::string> archs =
      ListPieces(absl::GetFlag(FLAGS_inference_arch));
  const std::vector<std::string> type_pieces =
      ListPieces(absl::GetFlag(FLAGS_inference_type));
  const std::vector<InferenceType> types = TypeList(type_pieces);
  std::vector<Target> targets;
  if (pipeline.executables() == nullptr) return targets;
  for (const ExecutableDef* executable : *pipeline.executables()) {
    ASSIGN_OR_RETURN(Target target, Target::FromDef(executable->target()));
    if (!DeviceDriverRegistry::Get()->HasDriver(target.device_type)) continue;
    if (!devices.empty() &&
        IndexOf(devices, target.device_type) == devices.size()) {
      continue;
    }
    if (!archs.empty() && IndexOf(archs, target.device_arch) == archs.size()) {
      continue;
    }
    if (!type_pieces.empty() &&
        IndexOf(types, target.inference_type) == types.size()) {
      continue;
    }
    targets.push_back(std::move(target));
  }
  return targets;
}

void FilterExecutablesToTargets(std::vector<const ExecutableDef*>* executables,
                                absl::Span<const Target> targets) {
  executables->erase(
      std::remove_if(executables->begin(), executables->end(),
                     [targets](const ExecutableDef* executable) {
                       absl::StatusOr<Target> target =
                           Target::FromDef(executable->target());
                       if (!target.ok()) return true;
                       for (const Target& wanted : targets) {
                         if (Target::Equal(wanted, *target)) return false;
                       }
                       return true;
                     }),
      executables->end());
}

void RankExecutablesByFlags(std::vector<const ExecutableDef*>* executables) {
  const std::vector<std::string> archs =
      ListPieces(absl::GetFlag(FLAGS_inference_arch));
  const std::vector<InferenceType> types =
      TypeList(ListPieces(absl::GetFlag(FLAGS_inference_type)));
  if (archs.empty() && types.empty()) return;
  // (architecture rank, type rank) per executable; an unreadable target
  // ranks last.
  std::vector<std::pair<size_t, size_t>> ranks;
  ranks.reserve(executables->size());
  for (const ExecutableDef* executable : *executables) {
    absl::StatusOr<Target> target = Target::FromDef(executable->target());
    if (!target.ok()) {
      ranks.emplace_back(archs.size(), types.size());
      continue;
    }
    ranks.emplace_back(
        archs.empty() ? 0 : IndexOf(archs, target->device_arch),
        types.empty() ? 0 : IndexOf(types, target->inference_type));
  }
  std::vector<size_t> order(executables->size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&ranks](size_t a, size_t b) {
    return ranks[a] < ranks[b];
  });
  std::vector<const ExecutableDef*> ranked;
  ranked.reserve(order.size());
  for (size_t index : order) ranked.push_back((*executables)[index]);
  *executables = std::move(ranked);
}

std::vector<DevicePlacement> FilterPlacementsToExecutables(
    absl::Span<const DevicePlacement> placements,
    const DeviceExecutableSet& set) {
  std::vector<DevicePlacement> kept;
  for (const DevicePlacement& placement : placements) {
    absl::StatusOr<DeviceExecutable*> executable = set.Find(placement);
    if (!executable.ok() || *executable == nullptr) continue;
    if (!placement.driver.empty()) {
      kept.push_back(placement);
    } else {
      kept.push_back(
          DevicePlacement::FromString((*executable)->driver()->name()));
    }
  }
  return kept;
}

}  // namespace flags
}  // namespace inference
}  // namespace device
}  // namespace wordferry
