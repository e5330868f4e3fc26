// Device targets: "device_type:device_arch:inference_type".

#ifndef WORDFERRY_DEVICE_INFERENCE_TARGET_H_
#define WORDFERRY_DEVICE_INFERENCE_TARGET_H_

#include <cstdint>
#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace wordferry {
namespace device {
namespace inference {

struct TargetDef;

enum InferenceType : uint8_t {
  kFloat = 0,
  kFixed = 1,
  kMixed = 2,
  kFloat16 = 3,
};

// "unknown" above 3.
const char* InferenceTypeString(InferenceType type);
// Case-sensitive; "quint" and "quint8" are kFixed.
absl::StatusOr<InferenceType> ParseInferenceType(absl::string_view text);

struct Target {
  static absl::StatusOr<Target> FromParts(std::string device_type,
                                          std::string device_arch,
                                          InferenceType inference_type);
  static absl::StatusOr<Target> FromString(absl::string_view text);
  // A null table fails: the executable has no target.
  static absl::StatusOr<Target> FromDef(const TargetDef* def);
  static bool Equal(const Target& a, const Target& b);
  static bool Equal(const Target& a, const TargetDef* def);
  std::string ToString() const;

  std::string device_type;
  std::string device_arch;
  InferenceType inference_type = kFloat;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_TARGET_H_
