#include "sdk_common/vnr_common.h"

#include <cmath>
#include <utility>

#include "absl/strings/match.h"
#include "platform/device_info/device_info.h"

void VNRSafeDispatchOnMain(platform::dispatch::Block block) {
  if (!block) return;
  if (platform::dispatch::IsMainThread()) {
    block();
  } else {
    platform::dispatch::MainQueue()->Async(std::move(block));
  }
}

bool VNRAreStringsEqualOrBothEmpty(const absl::optional<std::string>& a,
                                   const absl::optional<std::string>& b) {
  size_t a_length = a.has_value() ? a->size() : 0;
  size_t b_length = b.has_value() ? b->size() : 0;
  if (a_length == 0 && b_length == 0) return true;
  return VNRAreEqualOrBothNil(a, b);
}

bool VNRAreFloatsEqual(float a, float b) { return std::fabs(a - b) <= 1e-5f; }

bool VNRIsConfidenceValid(float x) { return x >= 0 && x <= 1; }

bool VNRIs32BitApp() { return sizeof(void*) == 4; }

bool VNRIs32BitCPU() {
  std::string machine = platform::DeviceInfo::MachineName();
  // 32-bit x86: i386 to i686 (and "x86"); 32-bit ARM: armv6l, armv7l,
  // armv8l (a 32-bit user space), armhf ... but not arm64.
  if (machine == "x86") return true;
  if (machine.size() == 4 && machine[0] == 'i' && machine[1] >= '3' &&
      machine[1] <= '6' && absl::EndsWith(machine, "86")) {
    return true;
  }
  return absl::StartsWith(machine, "arm") && !absl::StartsWith(machine, "arm64");
}
