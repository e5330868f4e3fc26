// The /proc texts that system information reads: the boot time of a
// /proc/stat text and the tracer of a /proc/self/status text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "base/sysinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int64_t seconds = 0;
  if (base::sysinfo_internal::ParseBootTime(text, &seconds)) {
    // Only a line that starts with the key counts.
    CHECK(text.compare(0, 6, "btime ") == 0 ||
          text.find("\nbtime ") != std::string::npos)
        << text;
  }
  const bool traced = base::sysinfo_internal::StatusShowsTracer(text);
  if (text.find("TracerPid:\t") == std::string::npos) CHECK(!traced);
  return 0;
}
