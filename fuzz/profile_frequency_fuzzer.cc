// The profiling frequency read from "CPUPROFILE_FREQUENCY": any text gives a
// frequency from 1 to the maximum, and a plain number in range gives itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "absl/log/check.h"
#include "base/profile-handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Environment values end at the first NUL.
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  const int32_t frequency = ProfileHandler::ParseFrequency(text.c_str());
  CHECK_GE(frequency, 1);
  CHECK_LE(frequency, ProfileHandler::kMaxFrequency);
  if (!text.empty() && text.size() <= 4 &&
      text.find_first_not_of("0123456789") == std::string::npos) {
    const int32_t value = atoi(text.c_str());
    if (value >= 1) {
      CHECK_EQ(frequency, std::min(value, ProfileHandler::kMaxFrequency))
          << text;
    }
    if (value == 0) CHECK_EQ(frequency, ProfileHandler::kDefaultFrequency);
  }
  return 0;
}
