// IP addresses, socket addresses (address and port) and address ranges
// (CIDR blocks): value types with their text, packed and socket-structure
// forms, comparison, hashing, classification and range arithmetic.
//
// Plain parsers return bool and write their output only on success (a null
// output only tests); parsers that can say why they fail return a StatusOr.
// Bad input never stops the process: accessors used on an empty or
// wrong-family value log an error and return a neutral value.
//
// An IPv6 link-local or link-scoped multicast address keeps its scope (zone)
// id inside the address bytes 4-7 ("compact scope id"), which fe80::/64 and
// ff02::/64 leave zero.
#ifndef NET_BASE_IPADDRESS_H_
#define NET_BASE_IPADDRESS_H_

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <vector>

#include "absl/numeric/int128.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

struct hostent;

namespace net_base {

// The two /64 prefixes of the deployment network's unique-local space that
// count as this machine's loopback: the first for every loopback test, the
// second only for IsMachineLoopbackIPAddress.
inline constexpr char kLoopbackIPv6Prefix[] = "fd4c:7767:6c6f:1::";
inline constexpr char kMachineLoopbackIPv6Prefix[] = "fd4c:7767:6c6f:2::";

class IPAddress {
 public:
  // An empty address (family AF_UNSPEC).
  IPAddress() : family_(AF_UNSPEC) { std::memset(&addr_, 0, sizeof(addr_)); }
  explicit IPAddress(const in_addr& addr) : family_(AF_INET) {
    std::memset(&addr_, 0, sizeof(addr_));
    addr_.addr4 = addr;
  }
  // Stores `scope_id` compactly when the address uses scope ids and starts
  // fe80:0 or ff02:0 (bytes 4-7 are overwritten, so 0 clears them); drops it
  // with a warning when the address uses scope ids but cannot store it.
  explicit IPAddress(const in6_addr& addr, uint32_t scope_id = 0);

  static IPAddress Any4();
  static IPAddress Loopback4();
  static IPAddress Any6();
  static IPAddress Loopback6();

  int address_family() const { return family_; }

  // On an IPv6 address: an error and the coerced IPv4 address; on an empty
  // one: an error and 0.0.0.0.
  in_addr ipv4_address() const {
    if (family_ == AF_INET) return addr_.addr4;
    return ipv4_address_slow();
  }
  // Without the compact scope bytes. On an IPv4 address: an error and the
  // IPv4-mapped address; on an empty one: an error and ::.
  in6_addr ipv6_address() const {
    if (family_ == AF_INET6 && !IsCompactScoped()) return addr_.addr6;
    return ipv6_address_slow();
  }
  uint32_t scope_id() const;

  // IPv4 dotted decimal or canonical IPv6 text, never with the scope id;
  // empty for an empty address.
  std::string ToString() const;
  // Writes the text and its NUL into `buffer` (at least INET6_ADDRSTRLEN
  // bytes); returns the position of the NUL.
  char* ToCharBuf(char* buffer) const;
  // The 4 or 16 address bytes in network order, without the scope bytes.
  std::string ToPackedString() const;

  friend bool operator==(const IPAddress& a, const IPAddress& b);
  friend bool operator!=(const IPAddress& a, const IPAddress& b) {
    return !(a == b);
  }
  // Empty before IPv4 before IPv6; IPv6 by address, then scope id.
  friend bool operator<(const IPAddress& a, const IPAddress& b);

 private:
  friend class IPAddressRawAccess;

  bool IsCompactScoped() const {
    const uint8_t* b = addr_.addr6.s6_addr;
    return family_ == AF_INET6 &&
           ((b[0] == 0xfe && b[1] == 0x80) || (b[0] == 0xff && b[1] == 0x02)) &&
           b[2] == 0 && b[3] == 0 && (b[4] | b[5] | b[6] | b[7]) != 0;
  }
  in_addr ipv4_address_slow() const;
  in6_addr ipv6_address_slow() const;

  union {
    in_addr addr4;
    in6_addr addr6;
  } addr_;
  uint16_t family_;
};

struct IPAddressHash {
  size_t operator()(const IPAddress& address) const;
};

std::ostream& operator<<(std::ostream& os, const IPAddress& address);

IPAddress HostUInt32ToIPAddress(uint32_t address);
// Most significant byte first.
IPAddress UInt128ToIPAddress(absl::uint128 address);

// "unspecified", "IPv4", "IPv6" or "unknown".
std::string AddressFamilyToString(int family);

// Scope ids. Id 0 always succeeds; otherwise INVALID_ARGUMENT when the
// address does not use scope ids or cannot store this one compactly.
absl::StatusOr<IPAddress> MakeIPAddressWithScopeId(const in6_addr& address,
                                                   uint32_t scope_id);
// The id of a network interface by name (at most 15 characters).
absl::StatusOr<IPAddress> MakeIPAddressWithScopeId(
    const in6_addr& address, absl::string_view interface_name);
// ToString() and, for a non-zero scope id, "%" and the id (or the
// interface's name).
std::string IPAddressToStringWithScopeId(const IPAddress& address);
std::string IPAddressToStringWithInterfaceName(const IPAddress& address);

// Exactly the platform's inet_pton syntaxes for IPv4, then IPv6: no blanks,
// brackets, prefix lengths or zone ids. Texts holding a NUL are refused.
bool StringToIPAddress(const char* text, IPAddress* out);
bool StringToIPAddress(absl::string_view text, IPAddress* out);
// An address with an optional "%zone" (an interface name or number),
// resolved numerically only.
absl::StatusOr<IPAddress> StringToIPAddressWithOptionalScope(
    absl::string_view text);
// 4 bytes: IPv4; 16 bytes: IPv6.
bool PackedStringToIPAddress(absl::string_view bytes, IPAddress* out);
// Exactly 32 hexadecimal digits.
bool ColonlessHexToIPv6Address(absl::string_view text, IPAddress* out);
// A reverse-lookup name ("4.3.2.1.in-addr.arpa", "...ip6.arpa"), with or
// without one trailing dot.
bool PTRStringToIPAddress(absl::string_view text, IPAddress* out);

// "[" ToString() "]" for IPv6, else ToString().
std::string IPAddressToURIString(const IPAddress& address);
// The reverse-lookup name; "unspecified.arpa" for an empty address.
std::string IPAddressToPTRString(const IPAddress& address);

// Flags: the empty text is the empty address.
bool AbslParseFlag(absl::string_view text, IPAddress* out, std::string* error);
std::string AbslUnparseFlag(const IPAddress& address);

// Classification; false (or an unchanged copy) for the other family.
bool IsAnyIPAddress(const IPAddress& address);
// Exactly 127.0.0.1 or ::1.
bool IsCanonicalLoopbackIPAddress(const IPAddress& address);
// 127.0.0.0/8, ::1 and kLoopbackIPv6Prefix/64.
bool IsLoopbackIPAddress(const IPAddress& address);
// As IsLoopbackIPAddress, and kMachineLoopbackIPv6Prefix/64.
bool IsMachineLoopbackIPAddress(const IPAddress& address);
// The IPv4 address inside an IPv4-compatible (::a.b.c.d, not :: or ::1),
// IPv4-mapped, 6to4 or ISATAP address.
bool GetCompatIPv4Address(const IPAddress& address, IPAddress* ipv4);
bool GetMappedIPv4Address(const IPAddress& address, IPAddress* ipv4);
bool Get6to4IPv4Address(const IPAddress& address, IPAddress* ipv4);
bool GetIsatapIPv4Address(const IPAddress& address, IPAddress* ipv4);
// The parts of a Teredo address (2001:0::/32); each output may be null.
bool GetTeredoInfo(const IPAddress& address, IPAddress* server, uint16_t* flags,
                   uint16_t* port, IPAddress* client);
// The first of compat, mapped, 6to4 and the Teredo client.
bool GetEmbeddedIPv4ClientAddress(const IPAddress& address, IPAddress* ipv4);
// An IPv4-mapped IPv6 address as IPv4; anything else unchanged.
IPAddress NormalizeIPAddress(const IPAddress& address);
// IPv4 as its IPv4-mapped IPv6 address; IPv6 unchanged.
IPAddress DualstackIPAddress(const IPAddress& address);
// A stable IPv4 stand-in for an IPv6 address, in 224.0.0.0/3 (:: and ::1
// give 0.0.0.0 and 127.0.0.1); IPv4 unchanged.
IPAddress GetCoercedIPv4Address(const IPAddress& address);
// Contiguous one bits from the top; their count.
bool NetMaskToMaskLength(const IPAddress& mask, int* length);
bool MaskLengthToIPAddress(int family, int length, IPAddress* mask);
// `address` + n, written even when it wraps; false when it wraps.
bool IPAddressPlusN(const IPAddress& address, absl::int128 n, IPAddress* out);

// A uniformly chosen entry; an empty address (and an error) for a null or
// empty list, and for a host entry whose family or address length is not
// IPv4's or IPv6's.
IPAddress ChooseRandomAddress(const hostent* host);
IPAddress ChooseRandomIPAddress(const std::vector<IPAddress>* addresses);

class SocketAddress {
 public:
  SocketAddress() : port_(0) {}
  SocketAddress(const IPAddress& host, uint16_t port)
      : host_(host), port_(port) {}
  // The `length` bytes at `address`, as the socket calls give them: AF_INET
  // or AF_INET6 (with its scope id). AF_UNSPEC, unknown families and a
  // length shorter than the family's structure give an empty socket
  // address (the last two with an error).
  SocketAddress(const sockaddr& address, socklen_t length);

  const IPAddress& host() const { return host_; }
  uint16_t port() const;

  // "1.2.3.4:80", "[::1]:80"; empty for an empty socket address.
  std::string ToString() const;
  // As ToString(), with "%" and a non-zero scope id inside the brackets.
  std::string ToStringWithScopeId() const;
  // The packed address and the port, big-endian.
  std::string ToPackedString() const;
  // The structure for the address's own family; for an empty socket address
  // an error and the storage of a failed conversion (family 255).
  sockaddr_storage generic_address() const;

  friend bool operator==(const SocketAddress& a, const SocketAddress& b) {
    return a.host_ == b.host_ && a.port_ == b.port_;
  }
  friend bool operator!=(const SocketAddress& a, const SocketAddress& b) {
    return !(a == b);
  }
  friend bool operator<(const SocketAddress& a, const SocketAddress& b);

 private:
  IPAddress host_;
  uint16_t port_;
};

struct SocketAddressHash {
  size_t operator()(const SocketAddress& address) const;
};

std::ostream& operator<<(std::ostream& os, const SocketAddress& address);

// "1.2.3.4:80" or "[v6]:80" (brackets exactly for IPv6); the port is
// required, or `default_port` is used when it is missing.
bool StringToSocketAddress(absl::string_view text, SocketAddress* out);
bool StringToSocketAddressWithDefaultPort(absl::string_view text,
                                          uint16_t default_port,
                                          SocketAddress* out);
// As StringToSocketAddress, with an optional zone id inside the brackets.
absl::StatusOr<SocketAddress> StringToSocketAddressWithOptionalScope(
    absl::string_view text);
bool PackedStringToSocketAddress(absl::string_view bytes, SocketAddress* out);

// Fills `storage` and `*size` for `family` (0: the address's own family):
// IPv4 to AF_INET6 as IPv4-mapped, :: to AF_INET as 0.0.0.0. On failure the
// storage's family is 255, the size 0, and a warning is logged.
bool SocketAddressToFamily(int family, const SocketAddress& address,
                           sockaddr_storage* storage, socklen_t* size);
// As SocketAddressToFamily, but 0.0.0.0 to AF_INET6 binds to ::.
bool SocketAddressToFamilyForBind(int family, const SocketAddress& address,
                                  sockaddr_storage* storage, socklen_t* size);

// Flags: the empty text is the empty socket address.
bool AbslParseFlag(absl::string_view text, SocketAddress* out,
                   std::string* error);
std::string AbslUnparseFlag(const SocketAddress& address);

class IPRange {
 public:
  // An empty range (family AF_UNSPEC, length -1).
  IPRange() : length_(-1) {}
  // The single-address range.
  explicit IPRange(const IPAddress& host);
  // `host` truncated to `length` bits (an out-of-range length is cut to the
  // family's size; a negative one gives the empty range).
  IPRange(const IPAddress& host, int length);

  const IPAddress& host() const { return host_; }
  int length() const { return length_; }
  IPAddress network_address() const;
  // The address with every bit after the prefix set.
  IPAddress broadcast_address() const;

  // "10.0.0.0/8".
  std::string ToString() const;
  // The length byte (IPv4: length + 200) and the prefix bytes without
  // trailing zero bytes.
  std::string ToPackedString() const;

  friend bool operator==(const IPRange& a, const IPRange& b) {
    return a.host_ == b.host_ && a.length_ == b.length_;
  }
  friend bool operator!=(const IPRange& a, const IPRange& b) {
    return !(a == b);
  }
  friend bool operator<(const IPRange& a, const IPRange& b);

 private:
  friend class IPRangeRawAccess;

  IPAddress host_;
  int16_t length_;
};

struct IPRangeHash {
  size_t operator()(const IPRange& range) const;
};

std::ostream& operator<<(std::ostream& os, const IPRange& range);

// "a.b.c.d/n", "a.b.c.d/m.m.m.m", "v6/n" or a single address. The strict
// form refuses bits after the prefix; the other clears them.
bool StringToIPRange(absl::string_view text, IPRange* out);
bool StringToIPRangeAndTruncate(absl::string_view text, IPRange* out);
bool PackedStringToIPRange(absl::string_view bytes, IPRange* out);

bool AbslParseFlag(absl::string_view text, IPRange* out, std::string* error);
std::string AbslUnparseFlag(const IPRange& range);

// Whether `index` < 2^(host bits).
bool IsRangeIndexValid(const IPRange& range, absl::uint128 index);
// Network address + index; an empty address for an invalid index.
IPAddress NthAddressInRange(const IPRange& range, absl::uint128 index);
// The offset of `address` in `range`; all ones when it is outside.
absl::uint128 IndexInRange(const IPRange& range, const IPAddress& address);
IPAddress ChooseRandomIPAddress(const IPRange& range);
// The fewest blocks that cover first..last inclusive, in order.
bool IPAddressIntervalToSubnets(const IPAddress& first, const IPAddress& last,
                                std::vector<IPRange>* out);
// The blocks of `outer` left when `inner` is removed, smallest first.
bool SubtractIPRange(const IPRange& outer, const IPRange& inner,
                     std::vector<IPRange>* out);
// The 6to4 block 2002:aabb:ccdd::/(length + 16) of an IPv4 range.
bool Get6to4IPv6Range(const IPRange& ipv4_range, IPRange* ipv6_range);

namespace ipaddress_internal {
// `address` with every bit after `*length` cleared; the length is cut to the
// family's size; empty address or negative length: -1 and an empty address.
IPAddress TruncateIPAndLength(const IPAddress& address, int* length);
}  // namespace ipaddress_internal

}  // namespace net_base

#endif  // NET_BASE_IPADDRESS_H_
