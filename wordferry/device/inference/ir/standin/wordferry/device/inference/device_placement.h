// Stand-in for the device placement until the device layer's own header
// exists; the build uses it only while that header is missing.

#ifndef WORDFERRY_DEVICE_INFERENCE_DEVICE_PLACEMENT_H_
#define WORDFERRY_DEVICE_INFERENCE_DEVICE_PLACEMENT_H_

#include <cstdint>
#include <string>

#include "absl/strings/str_cat.h"

namespace wordferry {
namespace device {
namespace inference {

struct DevicePlacement {
  // Empty: the default driver.
  std::string driver;
  // -1 any queue, -2 the transfer queue, 0 and above a dispatch queue.
  int32_t queue = -1;

  std::string ToString() const {
    if (queue == -1) return driver;
    if (queue == -2) return absl::StrCat(driver, ":t");
    return absl::StrCat(driver, ":", queue);
  }
  std::string DebugString() const { return ToString(); }
  std::string DebugStringShort() const { return ToString(); }
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DEVICE_PLACEMENT_H_
