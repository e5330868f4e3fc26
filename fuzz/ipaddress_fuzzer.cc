// Addresses, zone ids, socket addresses, ranges, reverse-lookup names and
// packed forms from untrusted text and bytes: whatever parses prints as a
// text that parses back to the same value, and a range that packs unpacks
// to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "net/base/ipaddress.h"

namespace nb = net_base;

namespace {

void CheckAddress(const nb::IPAddress& address) {
  nb::IPAddress back;
  CHECK(nb::StringToIPAddress(address.ToString(), &back)) << address;
  CHECK(back == nb::IPAddress(address.address_family() == AF_INET6
                                  ? nb::IPAddress(address.ipv6_address())
                                  : address))
      << address;
  CHECK(nb::PackedStringToIPAddress(address.ToPackedString(), &back));
  CHECK(nb::PTRStringToIPAddress(nb::IPAddressToPTRString(address), &back));
  CHECK(back.ToString() == address.ToString()) << address;
  CHECK(nb::GetCoercedIPv4Address(address).address_family() == AF_INET);
}

void CheckRange(const nb::IPRange& range) {
  nb::IPRange back;
  CHECK(nb::StringToIPRange(range.ToString(), &back)) << range;
  CHECK(back == range) << range;
  CHECK(nb::PackedStringToIPRange(range.ToPackedString(), &back)) << range;
  CHECK(back == range) << range;
  CHECK(nb::IndexInRange(range, range.network_address()) == 0) << range;
  CHECK(nb::NthAddressInRange(range, 0) == range.network_address());
}

void CheckSocketAddress(const nb::SocketAddress& address) {
  nb::SocketAddress back;
  CHECK(nb::StringToSocketAddress(address.ToString(), &back)) << address;
  CHECK(back.ToString() == address.ToString());
  CHECK(nb::PackedStringToSocketAddress(address.ToPackedString(), &back));
  sockaddr_storage storage;
  socklen_t size;
  CHECK(nb::SocketAddressToFamily(AF_INET6, address, &storage, &size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const uint16_t default_port = static_cast<uint16_t>(in.Below(65536));
  const std::string text(in.TakeRest());

  nb::IPAddress address;
  if (nb::StringToIPAddress(text, &address)) CheckAddress(address);
  if (nb::PTRStringToIPAddress(text, &address)) CheckAddress(address);
  if (nb::PackedStringToIPAddress(text, &address)) CheckAddress(address);
  if (nb::ColonlessHexToIPv6Address(text, &address)) CheckAddress(address);

  const absl::StatusOr<nb::IPAddress> scoped =
      nb::StringToIPAddressWithOptionalScope(text);
  if (scoped.ok()) {
    const absl::StatusOr<nb::IPAddress> back =
        nb::StringToIPAddressWithOptionalScope(
            nb::IPAddressToStringWithScopeId(*scoped));
    CHECK(back.ok()) << back.status();
    CHECK(*back == *scoped) << *scoped;
  }

  nb::SocketAddress socket_address;
  if (nb::StringToSocketAddress(text, &socket_address)) {
    CheckSocketAddress(socket_address);
  }
  if (nb::StringToSocketAddressWithDefaultPort(text, default_port,
                                               &socket_address)) {
    CheckSocketAddress(socket_address);
  }
  if (nb::PackedStringToSocketAddress(text, &socket_address)) {
    CheckSocketAddress(socket_address);
  }
  const absl::StatusOr<nb::SocketAddress> scoped_socket =
      nb::StringToSocketAddressWithOptionalScope(text);
  if (scoped_socket.ok()) {
    const absl::StatusOr<nb::SocketAddress> back =
        nb::StringToSocketAddressWithOptionalScope(
            scoped_socket->ToStringWithScopeId());
    CHECK(back.ok()) << back.status();
    CHECK(*back == *scoped_socket) << *scoped_socket;
  }

  nb::IPRange range;
  if (nb::StringToIPRange(text, &range)) CheckRange(range);
  if (nb::StringToIPRangeAndTruncate(text, &range)) CheckRange(range);
  if (nb::PackedStringToIPRange(text, &range)) CheckRange(range);
  return 0;
}
