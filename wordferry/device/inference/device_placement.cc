#include "wordferry/device/inference/device_placement.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <utility>

#include "absl/strings/str_cat.h"
#include "strings/ostringstream.h"
#include "wordferry/device/base/bitfield.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

// Like atoi without its undefined overflow: whitespace, one sign, the
// leading digits; no digits give 0 and out-of-range values saturate.
int32_t ParseQueueIndex(absl::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<int32_t>(-value);
  return value > std::numeric_limits<int32_t>::max()
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(value);
}

constexpr std::pair<DeviceQueueCaps, const char*> kCapsNames[] = {
    {DeviceQueueCaps::kTransfer, "kTransfer"},
    {DeviceQueueCaps::kDispatch, "kDispatch"},
};

}  // namespace

DevicePlacement DevicePlacement::FromString(absl::string_view text) {
  DevicePlacement placement;
  const size_t colon = text.find(':');
  if (colon == absl::string_view::npos) {
    placement.driver = std::string(text);
    return placement;
  }
  placement.driver = std::string(text.substr(0, colon));
  const absl::string_view rest = text.substr(colon + 1);
  placement.queue = rest == "t" ? kTransferQueue : ParseQueueIndex(rest);
  return placement;
}

std::string DevicePlacement::ToString() const {
  if (driver.empty()) return "";
  if (queue == kTransferQueue) return absl::StrCat(driver, ":t");
  if (queue == kDefaultQueue) return driver;
  return absl::StrCat(driver, ":", queue);
}

void FormatDeviceQueueCaps(VANTRx_strings::OStringStream* out,
                           DeviceQueueCaps caps) {
  FormatBitfieldValue<DeviceQueueCaps>(out, caps, kCapsNames);
}

std::string DeviceQueueCapsString(DeviceQueueCaps caps) {
  return FormatBitfieldValue<DeviceQueueCaps>(caps, kCapsNames);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
