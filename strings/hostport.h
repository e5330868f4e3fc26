// Text forms of network endpoints: host with an optional port (IPv6 hosts
// in square brackets), lists of endpoints, printing with brackets where
// needed, and IPv4 ranges ("a-b", "a/bits", "10.1.*.*"). Only text is
// handled; nothing is resolved.
#ifndef STRINGS_HOSTPORT_H_
#define STRINGS_HOSTPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace VANTRx_strings {

struct HostPortPair {
  char* host;  // malloc'ed (strdup); the holder frees it
  uint16_t port;
};

// "host", "host:port", "[v6]:port" or a bare IPv6 address. Without a port
// text the port is `default_port`, which must be in 0..65535 (so a negative
// default makes the port mandatory). `*host` views into `text`. Outputs are
// untouched on failure.
bool ParseHostOptionalPort(absl::string_view text, int default_port,
                           absl::string_view* host, uint16_t* port);
bool ParseHostOptionalPortString(absl::string_view text, int default_port,
                                 std::string* host, uint16_t* port);

// Endpoints separated by spaces, tabs, newlines or commas, each with an
// explicit port. Returns the count, or 0 (and `pairs` cleared) at the first
// bad one. `pairs` may be null.
int ParseHostPortList(const char* text, std::vector<HostPortPair>* pairs);
void HostPortPairVectorClear(std::vector<HostPortPair>* pairs);

std::string HostOnlyString(absl::string_view host);
std::string HostPortString(absl::string_view host, uint16_t port);

// Four '.'-separated fields ("*" takes `wildcard_value`, values above 255
// become 255), packed with the first field in the top byte.
bool ParseIpQuarduple(absl::string_view text, uint32_t wildcard_value,
                      uint32_t* address);
// "a-b", "a/bits" (bits 8..32) or a wildcard address.
bool ParseIpRange(const std::string& text, uint32_t* low, uint32_t* high);

}  // namespace VANTRx_strings

#endif  // STRINGS_HOSTPORT_H_
