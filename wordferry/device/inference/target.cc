#include "wordferry/device/inference/target.h"

#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

std::string StringOrEmpty(const flatbuffers::String* text) {
  return text == nullptr ? std::string() : text->str();
}

}  // namespace

const char* InferenceTypeString(InferenceType type) {
  switch (type) {
    case kFloat:
      return "float";
    case kFixed:
      return "fixed";
    case kMixed:
      return "mixed";
    case kFloat16:
      return "float16";
    default:
      return "unknown";
  }
}

absl::StatusOr<InferenceType> ParseInferenceType(absl::string_view text) {
  if (text == "float") return kFloat;
  if (text == "fixed" || text == "quint" || text == "quint8") return kFixed;
  if (text == "mixed") return kMixed;
  if (text == "float16") return kFloat16;
  return util::InvalidArgumentErrorBuilder()
         << "Invalid inference type '" << text
         << "'; expected fixed|float|mixed";
}

absl::StatusOr<Target> Target::FromParts(std::string device_type,
                                         std::string device_arch,
                                         InferenceType inference_type) {
  Target target;
  target.device_type = std::move(device_type);
  target.device_arch = std::move(device_arch);
  target.inference_type = inference_type;
  return target;
}

absl::StatusOr<Target> Target::FromString(absl::string_view text) {
  std::vector<absl::string_view> parts =
      absl::StrSplit(text, ':', absl::SkipEmpty());
  if (parts.size() != 3) {
    return util::InvalidArgumentErrorBuilder()
           << "Target not valid; expect device_type:device_arch:"
              "inference_type, got '"
           << text << "'";
  }
  ASSIGN_OR_RETURN(InferenceType inference_type,
                   ParseInferenceType(parts[2]));
  return FromParts(std::string(parts[0]), std::string(parts[1]),
                   inference_type);
}

absl::StatusOr<Target> Target::FromDef(const TargetDef* def) {
  if (def == nullptr) {
    return util::InvalidArgumentErrorBuilder() << "No target specified";
  }
  return FromParts(StringOrEmpty(def->device_type()),
                   StringOrEmpty(def->device_arch()),
                   static_cast<InferenceType>(def->inference_type()));
}

bool Target::Equal(const Target& a, const Target& b) {
  return a.device_type == b.device_type && a.device_arch == b.device_arch &&
         a.inference_type == b.inference_type;
}

bool Target::Equal(const Target& a, const TargetDef* def) {
  if (def == nullptr) return false;
  return a.device_type == StringOrEmpty(def->device_type()) &&
         a.device_arch == StringOrEmpty(def->device_arch()) &&
         a.inference_type == def->inference_type();
}

std::string Target::ToString() const {
  return absl::StrCat(device_type, ":", device_arch, ":",
                      InferenceTypeString(inference_type));
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
