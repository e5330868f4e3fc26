// Endpoints and IPv4 ranges from untrusted text: a parsed host and port
// print and parse back to themselves, lists count what they store, and
// parsed ranges are ordered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "strings/hostport.h"

namespace s = VANTRx_strings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const int default_port = static_cast<int>(in.Below(70000)) - 2;
  const std::string text(in.TakeRest());

  absl::string_view host;
  uint16_t port = 0;
  if (s::ParseHostOptionalPort(text, default_port, &host, &port)) {
    CHECK(host.data() >= text.data() &&
          host.data() + host.size() <= text.data() + text.size());
    if (host.empty() || host[0] != '[') {
      const std::string printed = s::HostPortString(host, port);
      absl::string_view host2;
      uint16_t port2 = 0;
      CHECK(s::ParseHostOptionalPort(printed, -1, &host2, &port2)) << printed;
      CHECK_EQ(host2, host);
      CHECK_EQ(port2, port);
    }
  }

  const std::string list = text.substr(0, text.find('\0'));
  std::vector<s::HostPortPair> pairs;
  const int count = s::ParseHostPortList(list.c_str(), &pairs);
  CHECK_EQ(static_cast<size_t>(count), pairs.size());
  CHECK_EQ(s::ParseHostPortList(list.c_str(), nullptr), count);
  s::HostPortPairVectorClear(&pairs);

  uint32_t low = 0, high = 0;
  if (s::ParseIpRange(text, &low, &high)) CHECK_LE(low, high);
  uint32_t address = 0;
  s::ParseIpQuarduple(text, in.Byte(), &address);
  return 0;
}
