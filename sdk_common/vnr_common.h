// Small helpers every SDK class uses: main-queue dispatch, comparisons and
// platform tests.
#ifndef SDK_COMMON_VNR_COMMON_H_
#define SDK_COMMON_VNR_COMMON_H_

#include <memory>
#include <string>

#include "absl/types/optional.h"
#include "platform/dispatch/dispatch.h"

// Runs `block` at once on the main thread, else submits it to the main
// queue; an empty block is ignored.
void VNRSafeDispatchOnMain(platform::dispatch::Block block);

// True when both are the same object or both missing; else true only when
// both are present and equal.
template <typename T>
bool VNRAreEqualOrBothNil(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return *a == *b;
}
template <typename T>
bool VNRAreEqualOrBothNil(const absl::optional<T>& a, const absl::optional<T>& b) {
  if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
  return *a == *b;
}

// A missing string counts as empty.
bool VNRAreStringsEqualOrBothEmpty(const absl::optional<std::string>& a,
                                   const absl::optional<std::string>& b);
// |a - b| <= 1e-5 in single precision.
bool VNRAreFloatsEqual(float a, float b);
bool VNRIsConfidenceValid(float x);
// Whether this program is a 32-bit build.
bool VNRIs32BitApp();
// Whether the machine is 32-bit x86 or 32-bit ARM (by its uname name).
bool VNRIs32BitCPU();

#endif  // SDK_COMMON_VNR_COMMON_H_
