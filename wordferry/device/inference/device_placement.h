// Placements: which driver, and which of its queues, a piece of work runs
// on. Written "driver", "driver:N" (dispatch queue N) or "driver:t" (the
// transfer queue).

#ifndef WORDFERRY_DEVICE_INFERENCE_DEVICE_PLACEMENT_H_
#define WORDFERRY_DEVICE_INFERENCE_DEVICE_PLACEMENT_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace VANTRx_strings {
class OStringStream;
}  // namespace VANTRx_strings

namespace wordferry {
namespace device {
namespace inference {

struct DevicePlacement {
  // The driver's first dispatch queue.
  static constexpr int32_t kDefaultQueue = -1;
  static constexpr int32_t kTransferQueue = -2;

  // Never fails: an unreadable queue reads as 0, a huge one saturates.
  static DevicePlacement FromString(absl::string_view text);
  std::string ToString() const;
  std::string DebugString() const { return ToString(); }
  std::string DebugStringShort() const { return ToString(); }

  // Empty: the default placement, no driver named.
  std::string driver;
  int32_t queue = kDefaultQueue;
};

enum class DeviceQueueCaps : uint32_t {
  kNone = 0,
  kTransfer = 1,
  kDispatch = 2,
};

inline constexpr DeviceQueueCaps operator|(DeviceQueueCaps a,
                                           DeviceQueueCaps b) {
  return static_cast<DeviceQueueCaps>(static_cast<uint32_t>(a) |
                                      static_cast<uint32_t>(b));
}
inline constexpr DeviceQueueCaps operator&(DeviceQueueCaps a,
                                           DeviceQueueCaps b) {
  return static_cast<DeviceQueueCaps>(static_cast<uint32_t>(a) &
                                      static_cast<uint32_t>(b));
}
// Whether every bit of `bits` is in `caps`.
inline constexpr bool AllBitsSet(DeviceQueueCaps caps, DeviceQueueCaps bits) {
  return (caps & bits) == bits;
}

std::string DeviceQueueCapsString(DeviceQueueCaps caps);
void FormatDeviceQueueCaps(VANTRx_strings::OStringStream* out,
                           DeviceQueueCaps caps);

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DEVICE_PLACEMENT_H_
