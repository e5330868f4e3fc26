// Placement texts as pipeline references and flags carry them: parsing never
// fails, and printing a parsed placement gives a text that parses back to
// the same placement.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "wordferry/device/inference/device_placement.h"

using wordferry::device::inference::DevicePlacement;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const absl::string_view text(reinterpret_cast<const char*>(data), size);
  const DevicePlacement placement = DevicePlacement::FromString(text);
  CHECK_EQ(placement.driver.find(':'), std::string::npos);
  const std::string printed = placement.ToString();
  const DevicePlacement reparsed = DevicePlacement::FromString(printed);
  CHECK_EQ(reparsed.ToString(), printed);
  if (!placement.driver.empty()) {
    CHECK_EQ(reparsed.driver, placement.driver);
    CHECK_EQ(reparsed.queue, placement.queue);
  }
  return 0;
}
