#include "net/base/ipaddress.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <ostream>
#include <utility>

#include "absl/base/internal/endian.h"
#include "absl/hash/hash.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/random/distributions.h"
#include "absl/random/internal/pool_urbg.h"
#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "strings/hostport.h"
#include "util/hash/hash.h"
#include "util/task/errno_mapping.h"

namespace net_base {

// Raw views of the storage for this file's helpers.
class IPAddressRawAccess {
 public:
  static const uint8_t* Bytes(const IPAddress& a) {
    return a.addr_.addr6.s6_addr;
  }
};

namespace {

constexpr uint32_t kCoercionHashSeed = 314159265;
constexpr size_t kMaxAddressText = INET6_ADDRSTRLEN;  // 46
// Interface names hold at most IF_NAMESIZE - 1 characters.
constexpr size_t kMaxInterfaceName = IF_NAMESIZE - 1;

using Raw = IPAddressRawAccess;

// The random pool Abseil shares between threads.
using SharedRandom = absl::random_internal::RandenPool<uint64_t>;

absl::uint128 BytesToUInt128(const uint8_t* bytes) {
  return absl::MakeUint128(absl::big_endian::Load64(bytes),
                           absl::big_endian::Load64(bytes + 8));
}

in6_addr UInt128ToIn6(absl::uint128 value) {
  in6_addr addr;
  absl::big_endian::Store64(addr.s6_addr, absl::Uint128High64(value));
  absl::big_endian::Store64(addr.s6_addr + 8, absl::Uint128Low64(value));
  return addr;
}

uint32_t IPv4ToHostUInt32(const IPAddress& address) {
  return ntohl(address.ipv4_address().s_addr);
}

absl::uint128 IPv6ToUInt128(const IPAddress& address) {
  const in6_addr addr = address.ipv6_address();
  return BytesToUInt128(addr.s6_addr);
}

// The address uses scope ids: link-local unicast, or link-scoped multicast
// whose flags are not 3.
bool UsesScopeIds(const uint8_t* b) {
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;
  return b[0] == 0xff && (b[1] & 0x0f) == 2 && (b[1] >> 4) != 3;
}

// First group fe80 or ff02 and second group 0.
bool CanCompactScopeId(const uint8_t* b) {
  return ((b[0] == 0xfe && b[1] == 0x80) || (b[0] == 0xff && b[1] == 0x02)) &&
         b[2] == 0 && b[3] == 0;
}

[[noreturn]] void UnknownFamily(int family) {
  LOG(FATAL) << "Unknown address family " << family;
  abort();
}

bool HasNul(absl::string_view text) {
  return text.find('\0') != absl::string_view::npos;
}

// A NUL-terminated copy of a view for the C functions, on the stack for
// texts of address size; null when the view holds a NUL, where the C
// functions would stop and take what precedes it.
class CText {
 public:
  explicit CText(absl::string_view text) {
    if (HasNul(text)) return;
    if (text.size() <= kMaxAddressText) {
      std::memcpy(buffer_, text.data(), text.size());
      buffer_[text.size()] = '\0';
      c_str_ = buffer_;
    } else {
      heap_.reset(new char[text.size() + 1]);
      std::memcpy(heap_.get(), text.data(), text.size());
      heap_[text.size()] = '\0';
      c_str_ = heap_.get();
    }
  }
  CText(const CText&) = delete;
  CText& operator=(const CText&) = delete;

  const char* c_str() const { return c_str_; }

 private:
  char buffer_[kMaxAddressText + 1];
  std::unique_ptr<char[]> heap_;
  const char* c_str_ = nullptr;
};

bool InetPton(int family, absl::string_view text, void* out) {
  const CText c_text(text);
  return c_text.c_str() != nullptr &&
         inet_pton(family, c_text.c_str(), out) == 1;
}

int FamilyBits(int family) { return family == AF_INET ? 32 : 128; }

}  // namespace

// ---------------------------------------------------------------- IPAddress

IPAddress::IPAddress(const in6_addr& addr, uint32_t scope_id)
    : family_(AF_INET6) {
  addr_.addr6 = addr;
  uint8_t* b = addr_.addr6.s6_addr;
  if (!UsesScopeIds(b)) return;
  if (CanCompactScopeId(b)) {
    absl::big_endian::Store32(b + 4, scope_id);
  } else if (scope_id != 0) {
    LOG(WARNING) << "Discarding scope_id; cannot be compactly stored.";
  }
}

IPAddress IPAddress::Any4() { return HostUInt32ToIPAddress(INADDR_ANY); }
IPAddress IPAddress::Loopback4() {
  return HostUInt32ToIPAddress(INADDR_LOOPBACK);
}
IPAddress IPAddress::Any6() { return IPAddress(in6addr_any); }
IPAddress IPAddress::Loopback6() { return IPAddress(in6addr_loopback); }

in_addr IPAddress::ipv4_address_slow() const {
  if (family_ == AF_INET6) {
    LOG(ERROR) << "Trying to call ipv4_address() on the IPv6 address "
               << ToString()
               << " -- returning IPv4-coerced address as a last measure.";
    return GetCoercedIPv4Address(*this).addr_.addr4;
  }
  if (family_ == AF_UNSPEC) {
    LOG(ERROR) << "Calling ipv4_address() on an empty IPAddress";
    in_addr zero;
    zero.s_addr = 0;
    return zero;
  }
  UnknownFamily(family_);
}

in6_addr IPAddress::ipv6_address_slow() const {
  if (family_ == AF_INET6) {  // compact-scoped: without the scope bytes
    in6_addr addr = addr_.addr6;
    std::memset(addr.s6_addr + 4, 0, 4);
    return addr;
  }
  if (family_ == AF_INET) {
    LOG(ERROR) << "Trying to call ipv6_address() on the IPv4 address "
               << ToString()
               << " -- returning IPv6 mapped address as a last measure.";
    return DualstackIPAddress(*this).addr_.addr6;
  }
  if (family_ == AF_UNSPEC) {
    LOG(ERROR) << "Calling ipv6_address() on an empty IPAddress";
    return in6addr_any;
  }
  UnknownFamily(family_);
}

uint32_t IPAddress::scope_id() const {
  if (!IsCompactScoped()) return 0;
  return absl::big_endian::Load32(addr_.addr6.s6_addr + 4);
}

char* IPAddress::ToCharBuf(char* buffer) const {
  static constexpr char kHex[] = "0123456789abcdef";
  char* p = buffer;
  if (family_ == AF_INET) {
    const uint8_t* b = addr_.addr6.s6_addr;
    p += absl::SNPrintF(p, kMaxAddressText, "%d.%d.%d.%d", b[0], b[1], b[2],
                        b[3]);
    return p;
  }
  if (family_ == AF_UNSPEC) {
    LOG(ERROR) << "Calling ToCharBuf() on an empty IPAddress";
    *p = '\0';
    return p;
  }
  if (family_ != AF_INET6) UnknownFamily(family_);

  const in6_addr addr = ipv6_address();
  const uint8_t* b = addr.s6_addr;
  uint16_t groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = b[2 * i] << 8 | b[2 * i + 1];
  const auto put_group = [&p](uint16_t group) {
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (group >> shift) & 0xf;
      if (digit != 0 || started || shift == 0) {
        *p++ = kHex[digit];
        started = true;
      }
    }
  };
  const auto put_dotted_tail = [&p, b] {
    p += absl::SNPrintF(p, kMaxAddressText, "%d.%d.%d.%d", b[12], b[13], b[14],
                        b[15]);
  };

  if ((groups[0] | groups[1] | groups[2] | groups[3]) == 0) {
    *p++ = ':';
    *p++ = ':';
    if (groups[4] == 0 && groups[5] == 0xffff) {
      std::memcpy(p, "ffff:", 5);
      p += 5;
      put_dotted_tail();
      return p;
    }
    if (groups[4] == 0 && groups[5] == 0 && groups[6] != 0) {
      put_dotted_tail();
      return p;
    }
    int first = 4;
    while (first < 8 && groups[first] == 0) ++first;
    for (int i = first; i < 8; ++i) {
      if (i > first) *p++ = ':';
      put_group(groups[i]);
    }
    *p = '\0';
    return p;
  }

  // The longest run of two or more zero groups (the first on a tie).
  int best_start = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      *p++ = ':';
      *p++ = ':';
      i += best_length - 1;
      continue;
    }
    if (i > 0 && i != best_start + best_length) *p++ = ':';
    put_group(groups[i]);
  }
  *p = '\0';
  return p;
}

std::string IPAddress::ToString() const {
  char buffer[kMaxAddressText];
  const char* end = ToCharBuf(buffer);
  return std::string(buffer, end - buffer);
}

std::string IPAddress::ToPackedString() const {
  if (family_ == AF_INET) {
    return std::string(reinterpret_cast<const char*>(&addr_.addr4), 4);
  }
  if (family_ == AF_INET6) {
    if (IsCompactScoped()) VLOG(2) << "ToPackedString() dropping scope ID";
    const in6_addr addr = ipv6_address();
    return std::string(reinterpret_cast<const char*>(addr.s6_addr), 16);
  }
  if (family_ == AF_UNSPEC) {
    LOG(ERROR) << "Calling ToPackedString() on an empty IPAddress";
    return std::string();
  }
  UnknownFamily(family_);
}

bool operator==(const IPAddress& a, const IPAddress& b) {
  if (a.family_ != b.family_) return false;
  if (a.family_ == AF_INET) return a.addr_.addr4.s_addr == b.addr_.addr4.s_addr;
  if (a.family_ == AF_INET6) {
    return std::memcmp(a.addr_.addr6.s6_addr, b.addr_.addr6.s6_addr, 16) == 0;
  }
  return true;
}

bool operator<(const IPAddress& a, const IPAddress& b) {
  if (a.family_ != b.family_) return a.family_ < b.family_;
  switch (a.family_) {
    case AF_UNSPEC:
      return false;
    case AF_INET:
      return IPv4ToHostUInt32(a) < IPv4ToHostUInt32(b);
    case AF_INET6: {
      const absl::uint128 x = IPv6ToUInt128(a), y = IPv6ToUInt128(b);
      if (x != y) return x < y;
      return a.scope_id() < b.scope_id();
    }
    default:
      UnknownFamily(a.family_);
  }
}

size_t IPAddressHash::operator()(const IPAddress& address) const {
  switch (address.address_family()) {
    case AF_UNSPEC:
      return 0;
    case AF_INET:
      return absl::Hash<uint32_t>()(address.ipv4_address().s_addr);
    case AF_INET6: {
      const absl::uint128 value = IPv6ToUInt128(address);
      size_t hash = absl::Hash<std::pair<uint64_t, uint64_t>>()(
          {absl::Uint128High64(value), absl::Uint128Low64(value)});
      if (address.scope_id() != 0) {
        hash ^= absl::Hash<uint32_t>()(address.scope_id());
      }
      return hash;
    }
    default:
      UnknownFamily(address.address_family());
  }
}

std::ostream& operator<<(std::ostream& os, const IPAddress& address) {
  switch (address.address_family()) {
    case AF_UNSPEC:
      return os << "<uninitialized IPAddress>";
    case AF_INET:
    case AF_INET6:
      return os << address.ToString();
    default:
      return os << "<corrupt IPAddress with family=" << address.address_family()
                << ">";
  }
}

IPAddress HostUInt32ToIPAddress(uint32_t address) {
  in_addr addr;
  addr.s_addr = htonl(address);
  return IPAddress(addr);
}

IPAddress UInt128ToIPAddress(absl::uint128 address) {
  return IPAddress(UInt128ToIn6(address));
}

std::string AddressFamilyToString(int family) {
  switch (family) {
    case AF_UNSPEC:
      return "unspecified";
    case AF_INET:
      return "IPv4";
    case AF_INET6:
      return "IPv6";
    default:
      return "unknown";
  }
}

// --------------------------------------------------------------- Scope ids

absl::StatusOr<IPAddress> MakeIPAddressWithScopeId(const in6_addr& address,
                                                   uint32_t scope_id) {
  if (scope_id != 0) {
    const uint8_t* b = address.s6_addr;
    if (!UsesScopeIds(b)) {
      return absl::InvalidArgumentError("address does not use scope_ids");
    }
    if (!CanCompactScopeId(b)) {
      return absl::InvalidArgumentError("address cannot use compact scope_ids");
    }
    if ((b[4] | b[5] | b[6] | b[7]) != 0) {
      return absl::InvalidArgumentError(
          "address cannot safely compact scope_id");
    }
  }
  return IPAddress(address, scope_id);
}

absl::StatusOr<IPAddress> MakeIPAddressWithScopeId(
    const in6_addr& address, absl::string_view interface_name) {
  // A longer name would be cut to another interface's; a NUL would end it.
  if (interface_name.size() > kMaxInterfaceName || HasNul(interface_name)) {
    return absl::InvalidArgumentError(
        absl::StrCat("bad interface: ", absl::CHexEscape(interface_name)));
  }
  const std::string name(interface_name);
  const unsigned index = if_nametoindex(name.c_str());
  if (index == 0) {
    return absl::InvalidArgumentError(absl::StrCat("bad interface: ", name));
  }
  return MakeIPAddressWithScopeId(address, index);
}

std::string IPAddressToStringWithScopeId(const IPAddress& address) {
  std::string text = address.ToString();
  if (address.scope_id() != 0) absl::StrAppend(&text, "%", address.scope_id());
  return text;
}

std::string IPAddressToStringWithInterfaceName(const IPAddress& address) {
  std::string text = address.ToString();
  const uint32_t scope_id = address.scope_id();
  if (scope_id == 0) return text;
  char name[IF_NAMESIZE];
  if (if_indextoname(scope_id, name) != nullptr) {
    absl::StrAppend(&text, "%", name);
  } else {
    absl::StrAppend(&text, "%", scope_id);
  }
  return text;
}

// ----------------------------------------------------------------- Parsing

bool StringToIPAddress(const char* text, IPAddress* out) {
  if (text == nullptr) return false;
  in_addr addr4;
  if (inet_pton(AF_INET, text, &addr4) == 1) {
    if (out != nullptr) *out = IPAddress(addr4);
    return true;
  }
  in6_addr addr6;
  if (inet_pton(AF_INET6, text, &addr6) == 1) {
    if (out != nullptr) *out = IPAddress(addr6);
    return true;
  }
  return false;
}

bool StringToIPAddress(absl::string_view text, IPAddress* out) {
  const CText c_text(text);
  return StringToIPAddress(c_text.c_str(), out);
}

namespace {

absl::Status GetAddrInfoError(int code) {
  const std::string reason = gai_strerror(code);
  switch (code) {
    case EAI_AGAIN:
      return absl::UnavailableError(absl::StrCat("EAI_AGAIN: ", reason));
    case EAI_BADFLAGS:
      return absl::InvalidArgumentError(absl::StrCat("EAI_BADFLAGS: ", reason));
    case EAI_FAIL:
      return absl::NotFoundError(absl::StrCat("EAI_FAIL: ", reason));
    case EAI_FAMILY:
      return absl::InvalidArgumentError(absl::StrCat("EAI_FAMILY: ", reason));
    case EAI_MEMORY:
      return absl::ResourceExhaustedError(absl::StrCat("EAI_MEMORY: ", reason));
    case EAI_NONAME:
      return absl::NotFoundError(absl::StrCat("EAI_NONAME: ", reason));
    case EAI_SERVICE:
      return absl::InvalidArgumentError(absl::StrCat("EAI_SERVICE: ", reason));
    case EAI_SOCKTYPE:
      return absl::InvalidArgumentError(absl::StrCat("EAI_SOCKTYPE: ", reason));
    case EAI_SYSTEM:
      return util::ErrnoToCanonicalStatus(errno, "getaddrinfo EAI_SYSTEM");
    default:
      return absl::UnknownError(
          absl::StrCat("getaddrinfo returned ", code, " (", reason, ")"));
  }
}

}  // namespace

absl::StatusOr<IPAddress> StringToIPAddressWithOptionalScope(
    absl::string_view text) {
  // The resolver would stop at a NUL and read the rest as nothing.
  if (HasNul(text)) return absl::InvalidArgumentError("bad IP string literal");
  const size_t percent = text.rfind('%');
  if (percent == absl::string_view::npos) {
    IPAddress address;
    if (!StringToIPAddress(text, &address)) {
      return absl::InvalidArgumentError("bad IP string literal");
    }
    return address;
  }
  if (percent + 1 == text.size()) {
    return absl::InvalidArgumentError("missing zone_id");
  }
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* result = nullptr;
  const int code =
      getaddrinfo(std::string(text).c_str(), nullptr, &hints, &result);
  if (code != 0) return GetAddrInfoError(code);
  struct FreeResult {
    addrinfo* list;
    ~FreeResult() { freeaddrinfo(list); }
  } free_result{result};
  if (result == nullptr || result->ai_addr == nullptr ||
      result->ai_addrlen < sizeof(sockaddr_in6)) {
    return absl::InternalError("getaddrinfo returned nonsensical response");
  }
  sockaddr_in6 sin6;
  std::memcpy(&sin6, result->ai_addr, sizeof(sin6));
  return MakeIPAddressWithScopeId(sin6.sin6_addr, sin6.sin6_scope_id);
}

bool PackedStringToIPAddress(absl::string_view bytes, IPAddress* out) {
  if (bytes.size() == 4) {
    in_addr addr;
    std::memcpy(&addr, bytes.data(), 4);
    if (out != nullptr) *out = IPAddress(addr);
    return true;
  }
  if (bytes.size() == 16) {
    in6_addr addr;
    std::memcpy(addr.s6_addr, bytes.data(), 16);
    if (out != nullptr) *out = IPAddress(addr);
    return true;
  }
  return false;
}

bool ColonlessHexToIPv6Address(absl::string_view text, IPAddress* out) {
  if (text.size() != 32) return false;
  uint8_t bytes[16] = {};
  for (int i = 0; i < 32; ++i) {
    const char c = text[i];
    int nibble;
    if (c >= '0' && c <= '9') {
      nibble = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      nibble = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      nibble = c - 'A' + 10;
    } else {
      return false;
    }
    bytes[i / 2] |= nibble << (i % 2 == 0 ? 4 : 0);
  }
  if (out != nullptr) *out = UInt128ToIPAddress(BytesToUInt128(bytes));
  return true;
}

bool PTRStringToIPAddress(absl::string_view text, IPAddress* out) {
  if (text.empty()) return false;
  if (text.back() == '.') text.remove_suffix(1);
  static constexpr absl::string_view kIPv4Suffix = ".in-addr.arpa";
  static constexpr absl::string_view kIPv6Suffix = ".ip6.arpa";
  if (text.size() > 12 && absl::EndsWith(text, kIPv4Suffix)) {
    in_addr addr;
    if (!InetPton(AF_INET, text.substr(0, text.size() - kIPv4Suffix.size()),
                  &addr)) {
      return false;
    }
    addr.s_addr = __builtin_bswap32(addr.s_addr);
    if (out != nullptr) *out = IPAddress(addr);
    return true;
  }
  if (!absl::EndsWith(text, kIPv6Suffix)) return false;
  const absl::string_view nibbles =
      text.substr(0, text.size() - kIPv6Suffix.size());
  if (nibbles.size() != 63) return false;
  char hex[32];
  for (int i = 0; i < 63; ++i) {
    if (i % 2 == 1) {
      if (nibbles[i] != '.') return false;
    } else {
      hex[31 - i / 2] = nibbles[i];
    }
  }
  return ColonlessHexToIPv6Address(absl::string_view(hex, 32), out);
}

// ---------------------------------------------------------------- Printing

std::string IPAddressToURIString(const IPAddress& address) {
  if (address.address_family() == AF_INET6) {
    return absl::StrCat("[", address.ToString(), "]");
  }
  return address.ToString();
}

std::string IPAddressToPTRString(const IPAddress& address) {
  switch (address.address_family()) {
    case AF_INET: {
      const uint8_t* b = Raw::Bytes(address);
      return absl::StrFormat("%d.%d.%d.%d.in-addr.arpa", b[3], b[2], b[1],
                             b[0]);
    }
    case AF_INET6: {
      static constexpr char kHex[] = "0123456789abcdef";
      const in6_addr addr = address.ipv6_address();
      std::string text;
      text.reserve(72);
      for (int i = 15; i >= 0; --i) {
        text += kHex[addr.s6_addr[i] & 0xf];
        text += '.';
        text += kHex[addr.s6_addr[i] >> 4];
        text += '.';
      }
      text += "ip6.arpa";
      return text;
    }
    case AF_UNSPEC:
      LOG(ERROR) << "Calling IPAddressToPTRString() on an empty IPAddress";
      return "unspecified.arpa";
    default:
      UnknownFamily(address.address_family());
  }
}

bool AbslParseFlag(absl::string_view text, IPAddress* out, std::string* error) {
  if (text.empty()) {
    *out = IPAddress();
    return true;
  }
  if (StringToIPAddress(text, out)) return true;
  *error = absl::StrCat("bad IP address: ", absl::CHexEscape(text));
  return false;
}

std::string AbslUnparseFlag(const IPAddress& address) {
  if (address.address_family() == AF_UNSPEC) return std::string();
  return address.ToString();
}

// ---------------------------------------------------------- Classification

bool IsAnyIPAddress(const IPAddress& address) {
  switch (address.address_family()) {
    case AF_INET:
      return address.ipv4_address().s_addr == INADDR_ANY;
    case AF_INET6:
      return BytesToUInt128(Raw::Bytes(address)) == 0;
    case AF_UNSPEC:
      LOG(ERROR) << "Calling IsAnyIPAddress() on an empty IPAddress";
      return false;
    default:
      LOG(ERROR) << "Calling IsAnyIPAddress() on an IPAddress "
                 << "with unknown address family " << address.address_family();
      return false;
  }
}

bool IsCanonicalLoopbackIPAddress(const IPAddress& address) {
  return address == IPAddress::Loopback4() || address == IPAddress::Loopback6();
}

namespace {

enum class LoopbackMode { kCanonical, kNormal, kMachine };

uint64_t PrefixOf(const char* text) {
  IPAddress address;
  CHECK(StringToIPAddress(text, &address)) << text;
  return absl::Uint128High64(IPv6ToUInt128(address));
}

bool IsLoopback(const IPAddress& address, LoopbackMode mode) {
  static const uint64_t loopback_prefix = PrefixOf(kLoopbackIPv6Prefix);
  static const uint64_t machine_prefix = PrefixOf(kMachineLoopbackIPv6Prefix);
  if (mode == LoopbackMode::kCanonical) {
    return IsCanonicalLoopbackIPAddress(address);
  }
  switch (address.address_family()) {
    case AF_INET:
      return (IPv4ToHostUInt32(address) >> 24) == 127;
    case AF_INET6: {
      const absl::uint128 value = IPv6ToUInt128(address);
      if (value == 1) return true;
      const uint64_t prefix = absl::Uint128High64(value);
      return prefix == loopback_prefix ||
             (mode == LoopbackMode::kMachine && prefix == machine_prefix);
    }
    case AF_UNSPEC:
      LOG(ERROR) << "Calling IsLoopbackIPAddress() on an empty IPAddress";
      return false;
    default:
      LOG(ERROR) << "Calling IsLoopbackIPAddress() on an IPAddress "
                 << "with unknown address family " << address.address_family();
      return false;
  }
}

IPAddress IPv4FromBytes(const uint8_t* bytes) {
  in_addr addr;
  std::memcpy(&addr, bytes, 4);
  return IPAddress(addr);
}

bool SetIPv4(const uint8_t* bytes, IPAddress* out) {
  if (out != nullptr) *out = IPv4FromBytes(bytes);
  return true;
}

}  // namespace

bool IsLoopbackIPAddress(const IPAddress& address) {
  return IsLoopback(address, LoopbackMode::kNormal);
}

bool IsMachineLoopbackIPAddress(const IPAddress& address) {
  return IsLoopback(address, LoopbackMode::kMachine);
}

bool GetCompatIPv4Address(const IPAddress& address, IPAddress* ipv4) {
  if (address.address_family() != AF_INET6) return false;
  const in6_addr addr = address.ipv6_address();
  const uint8_t* b = addr.s6_addr;
  for (int i = 0; i < 12; ++i) {
    if (b[i] != 0) return false;
  }
  if (absl::big_endian::Load32(b + 12) <= 1) return false;
  return SetIPv4(b + 12, ipv4);
}

bool GetMappedIPv4Address(const IPAddress& address, IPAddress* ipv4) {
  if (address.address_family() != AF_INET6) return false;
  const in6_addr addr = address.ipv6_address();
  if (!IN6_IS_ADDR_V4MAPPED(&addr)) return false;
  return SetIPv4(addr.s6_addr + 12, ipv4);
}

bool Get6to4IPv4Address(const IPAddress& address, IPAddress* ipv4) {
  if (address.address_family() != AF_INET6) return false;
  const in6_addr addr = address.ipv6_address();
  if (addr.s6_addr[0] != 0x20 || addr.s6_addr[1] != 0x02) return false;
  return SetIPv4(addr.s6_addr + 2, ipv4);
}

namespace {

bool IsTeredo(const uint8_t* b) {
  return b[0] == 0x20 && b[1] == 0x01 && b[2] == 0 && b[3] == 0;
}

}  // namespace

bool GetIsatapIPv4Address(const IPAddress& address, IPAddress* ipv4) {
  if (address.address_family() != AF_INET6) return false;
  const in6_addr addr = address.ipv6_address();
  const uint8_t* b = addr.s6_addr;
  if (IsTeredo(b)) return false;
  if ((b[8] & 0xfc) != 0 || b[9] != 0 || b[10] != 0x5e || b[11] != 0xfe) {
    return false;
  }
  return SetIPv4(b + 12, ipv4);
}

bool GetTeredoInfo(const IPAddress& address, IPAddress* server, uint16_t* flags,
                   uint16_t* port, IPAddress* client) {
  if (address.address_family() != AF_INET6) return false;
  const in6_addr addr = address.ipv6_address();
  const uint8_t* b = addr.s6_addr;
  if (!IsTeredo(b)) return false;
  if (server != nullptr) *server = IPv4FromBytes(b + 4);
  if (flags != nullptr) *flags = absl::big_endian::Load16(b + 8);
  if (port != nullptr) *port = ~absl::big_endian::Load16(b + 10);
  if (client != nullptr) {
    uint8_t inverted[4];
    for (int i = 0; i < 4; ++i) inverted[i] = ~b[12 + i];
    *client = IPv4FromBytes(inverted);
  }
  return true;
}

bool GetEmbeddedIPv4ClientAddress(const IPAddress& address, IPAddress* ipv4) {
  return GetCompatIPv4Address(address, ipv4) ||
         GetMappedIPv4Address(address, ipv4) ||
         Get6to4IPv4Address(address, ipv4) ||
         GetTeredoInfo(address, nullptr, nullptr, nullptr, ipv4);
}

IPAddress NormalizeIPAddress(const IPAddress& address) {
  IPAddress ipv4;
  if (GetMappedIPv4Address(address, &ipv4)) return ipv4;
  return address;
}

IPAddress DualstackIPAddress(const IPAddress& address) {
  switch (address.address_family()) {
    case AF_INET: {
      in6_addr addr = in6addr_any;
      addr.s6_addr[10] = addr.s6_addr[11] = 0xff;
      std::memcpy(addr.s6_addr + 12, Raw::Bytes(address), 4);
      return IPAddress(addr);
    }
    case AF_INET6:
      return address;
    case AF_UNSPEC:
      LOG(ERROR) << "Calling DualstackIPAddress() on an empty IPAddress";
      return IPAddress();
    default:
      UnknownFamily(address.address_family());
  }
}

IPAddress GetCoercedIPv4Address(const IPAddress& address) {
  switch (address.address_family()) {
    case AF_INET:
      return address;
    case AF_INET6:
      break;
    case AF_UNSPEC:
      LOG(ERROR) << "Calling GetCoercedIPv4Address() on an empty IPAddress";
      return IPAddress();
    default:
      UnknownFamily(address.address_family());
  }
  if (address == IPAddress::Any6()) return IPAddress::Any4();
  if (address == IPAddress::Loopback6()) return IPAddress::Loopback4();

  uint32_t hash;
  IPAddress embedded;
  if (GetEmbeddedIPv4ClientAddress(address, &embedded)) {
    hash = VANTRx_Hash32StringWithSeed(
        reinterpret_cast<const char*>(Raw::Bytes(embedded)), 4,
        kCoercionHashSeed);
  } else {
    const in6_addr addr = address.ipv6_address();
    hash = VANTRx_Hash32StringWithSeed(
        reinterpret_cast<const char*>(addr.s6_addr), 8, kCoercionHashSeed);
  }
  if (hash == 0xffffffff) hash = 0xfffffffe;
  // The word in memory order is the address: its first byte, the first
  // octet, goes into 224.0.0.0/3.
  uint8_t bytes[4];
  std::memcpy(bytes, &hash, 4);
  bytes[0] |= 0xe0;
  if ((bytes[0] & bytes[1] & bytes[2] & bytes[3]) == 0xff) bytes[3] = 0xfe;
  return IPv4FromBytes(bytes);
}

bool NetMaskToMaskLength(const IPAddress& mask, int* length) {
  absl::uint128 value;
  int bits;
  switch (mask.address_family()) {
    case AF_INET:
      value = absl::uint128(IPv4ToHostUInt32(mask)) << 96;
      bits = 32;
      break;
    case AF_INET6:
      value = IPv6ToUInt128(mask);
      bits = 128;
      break;
    default:
      return false;
  }
  // Contiguous ones from the top: the complement is one less than a power
  // of two.
  const absl::uint128 inverted = ~value;
  if ((inverted & (inverted + 1)) != 0) return false;
  int count = 0;
  while (count < bits && ((value >> (127 - count)) & 1) != 0) ++count;
  if (length != nullptr) *length = count;
  return true;
}

namespace {

// `length` leading one bits of 128.
absl::uint128 LeadingOnes(int length) {
  if (length <= 0) return 0;
  if (length >= 128) return ~absl::uint128(0);
  return ~(~absl::uint128(0) >> length);
}

}  // namespace

bool MaskLengthToIPAddress(int family, int length, IPAddress* mask) {
  if (family == AF_INET) {
    if (length < 0 || length > 32) return false;
    const uint32_t value = length == 0 ? 0 : ~uint32_t{0} << (32 - length);
    if (mask != nullptr) *mask = HostUInt32ToIPAddress(value);
    return true;
  }
  if (family == AF_INET6) {
    if (length < 0 || length > 128) return false;
    if (mask != nullptr) *mask = UInt128ToIPAddress(LeadingOnes(length));
    return true;
  }
  return false;
}

bool IPAddressPlusN(const IPAddress& address, absl::int128 n, IPAddress* out) {
  if (n == 0) {
    if (out != nullptr) *out = address;
    return true;
  }
  switch (address.address_family()) {
    case AF_INET6: {
      const absl::uint128 before = IPv6ToUInt128(address);
      const absl::uint128 after = before + static_cast<absl::uint128>(n);
      IPAddress result(UInt128ToIn6(after), address.scope_id());
      if (out != nullptr) *out = result;
      return n > 0 ? after > before : after < before;
    }
    case AF_INET: {
      constexpr int64_t kMax = 0xffffffff;
      if (n > kMax || n < -kMax) return false;
      const uint32_t before = IPv4ToHostUInt32(address);
      const uint32_t after =
          before + static_cast<uint32_t>(static_cast<int64_t>(n));
      if (out != nullptr) *out = HostUInt32ToIPAddress(after);
      return n > 0 ? after > before : after < before;
    }
    default:
      LOG(ERROR) << "Invalid address family " << address.address_family();
      return false;
  }
}

// ----------------------------------------------------------- Random choice

namespace {

size_t RandomIndex(size_t size) {
  SharedRandom random;
  return absl::Uniform<size_t>(random, 0, size);
}

}  // namespace

IPAddress ChooseRandomAddress(const hostent* host) {
  size_t count = 0;
  if (host != nullptr && host->h_addr_list != nullptr) {
    while (host->h_addr_list[count] != nullptr) ++count;
  }
  if (count == 0) {
    LOG(ERROR) << "Cannot choose from an empty list";
    return IPAddress();
  }
  // Each entry holds h_length bytes: read no more than that.
  const int length = host->h_addrtype == AF_INET6  ? 16
                     : host->h_addrtype == AF_INET ? 4
                                                   : 0;
  if (length == 0) {
    LOG(ERROR) << "Unknown address family " << host->h_addrtype;
    return IPAddress();
  }
  if (host->h_length != length) {
    LOG(ERROR) << "Address length " << host->h_length << " for family "
               << host->h_addrtype;
    return IPAddress();
  }
  const char* entry = host->h_addr_list[count == 1 ? 0 : RandomIndex(count)];
  if (length == 16) {
    in6_addr addr;
    std::memcpy(addr.s6_addr, entry, 16);
    return IPAddress(addr);
  }
  return IPv4FromBytes(reinterpret_cast<const uint8_t*>(entry));
}

IPAddress ChooseRandomIPAddress(const std::vector<IPAddress>* ipvec) {
  if (ipvec == nullptr || ipvec->empty()) {
    LOG(ERROR) << "Cannot choose from an empty list";
    return IPAddress();
  }
  const int64_t index =
      ipvec->size() == 1 ? 0 : static_cast<int64_t>(RandomIndex(ipvec->size()));
  CHECK(index >= 0);
  CHECK(index < static_cast<int64_t>(ipvec->size()));
  return (*ipvec)[index];
}

// ----------------------------------------------------------- SocketAddress

namespace {

// The order of socket addresses and ranges: empty ones first, then by
// address and, for equal addresses, by `second`.
template <typename T>
bool LessByAddressThen(const IPAddress& a, T a_second, const IPAddress& b,
                       T b_second) {
  if (b.address_family() == AF_UNSPEC) return false;
  if (a.address_family() == AF_UNSPEC) return true;
  if (a != b) return a < b;
  return a_second < b_second;
}

// The address hash, mixed with `second` unless the address is empty.
template <typename T>
size_t HashWithAddress(const IPAddress& address, T second) {
  const size_t hash = IPAddressHash()(address);
  if (address.address_family() == AF_UNSPEC) return hash;
  return absl::Hash<std::pair<size_t, T>>()({hash, second});
}

}  // namespace

SocketAddress::SocketAddress(const sockaddr& address, socklen_t length)
    : port_(0) {
  if (length < sizeof(address.sa_family)) {
    LOG(ERROR) << "Socket address of " << length << " bytes";
    return;
  }
  const size_t needed = address.sa_family == AF_INET    ? sizeof(sockaddr_in)
                        : address.sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                        : 0;
  if (length < needed) {
    LOG(ERROR) << "Socket address of family " << address.sa_family << " in "
               << length << " bytes, not " << needed;
    return;
  }
  switch (address.sa_family) {
    case AF_INET: {
      sockaddr_in sin;
      std::memcpy(&sin, &address, sizeof(sin));
      host_ = IPAddress(sin.sin_addr);
      port_ = ntohs(sin.sin_port);
      break;
    }
    case AF_INET6: {
      sockaddr_in6 sin6;
      std::memcpy(&sin6, &address, sizeof(sin6));
      port_ = ntohs(sin6.sin6_port);
      absl::StatusOr<IPAddress> host =
          MakeIPAddressWithScopeId(sin6.sin6_addr, sin6.sin6_scope_id);
      if (host.ok()) {
        host_ = *host;
      } else {
        LOG(WARNING) << host.status().ToString()
                     << "; possibly uninitialized sockaddr?";
        host_ = IPAddress(sin6.sin6_addr);
      }
      break;
    }
    case AF_UNSPEC:
      break;
    default:
      LOG(ERROR) << "Unknown address family " << address.sa_family;
      break;
  }
}

uint16_t SocketAddress::port() const {
  if (host_.address_family() == AF_UNSPEC) {
    LOG(ERROR) << "Trying to take port() of an empty SocketAddress";
  }
  return port_;
}

namespace {

// Address, brackets, "%" and scope id, ":" and port.
constexpr size_t kMaxSocketAddressText = kMaxAddressText + 2 + 11 + 6;

std::string SocketAddressText(const IPAddress& host, uint16_t port,
                              bool with_scope_id) {
  char buffer[kMaxSocketAddressText];
  char* p = buffer;
  const bool ipv6 = host.address_family() == AF_INET6;
  if (ipv6) *p++ = '[';
  p = host.ToCharBuf(p);
  if (ipv6) {
    if (with_scope_id && host.scope_id() != 0) {
      *p++ = '%';
      p = absl::numbers_internal::FastIntToBuffer(host.scope_id(), p);
    }
    *p++ = ']';
  }
  *p++ = ':';
  p = absl::numbers_internal::FastIntToBuffer(static_cast<uint32_t>(port), p);
  return std::string(buffer, p);
}

}  // namespace

std::string SocketAddress::ToString() const {
  if (host_.address_family() == AF_UNSPEC) {
    LOG(ERROR) << "Calling ToString() on an empty SocketAddress";
    return std::string();
  }
  return SocketAddressText(host_, port_, /*with_scope_id=*/false);
}

std::string SocketAddress::ToStringWithScopeId() const {
  if (host_.address_family() == AF_UNSPEC) {
    LOG(ERROR) << "Calling ToStringWithScopeId() on an empty SocketAddress";
    return std::string();
  }
  return SocketAddressText(host_, port_, /*with_scope_id=*/true);
}

std::string SocketAddress::ToPackedString() const {
  std::string packed = host_.ToPackedString();
  packed += static_cast<char>(port_ >> 8);
  packed += static_cast<char>(port_ & 0xff);
  return packed;
}

sockaddr_storage SocketAddress::generic_address() const {
  sockaddr_storage storage;
  socklen_t size;
  if (!SocketAddressToFamily(AF_UNSPEC, *this, &storage, &size)) {
    if (host_.address_family() != AF_UNSPEC)
      UnknownFamily(host_.address_family());
    LOG(ERROR) << "SocketAddressToFamily(AF_UNSPEC, *this, &ret, &size) "
                  "Called generic_address() on "
               << *this;
  }
  return storage;
}

bool operator<(const SocketAddress& a, const SocketAddress& b) {
  return LessByAddressThen(a.host_, a.port_, b.host_, b.port_);
}

size_t SocketAddressHash::operator()(const SocketAddress& address) const {
  return HashWithAddress(address.host(), address.port());
}

std::ostream& operator<<(std::ostream& os, const SocketAddress& address) {
  if (address.host().address_family() == AF_UNSPEC) {
    return os << "<uninitialized SocketAddress>";
  }
  return os << address.ToString();
}

namespace {

// Splits host and port; `*bracketed` tells whether the host was in "[]".
bool SplitSocketAddress(absl::string_view text, int default_port,
                        absl::string_view* host, uint16_t* port,
                        bool* bracketed) {
  if (!VANTRx_strings::ParseHostOptionalPort(text, default_port, host, port)) {
    return false;
  }
  *bracketed = !text.empty() && text.front() == '[';
  return true;
}

bool ParseSocketAddress(absl::string_view text, int default_port,
                        SocketAddress* out) {
  absl::string_view host_text;
  uint16_t port = 0;
  bool bracketed = false;
  if (!SplitSocketAddress(text, default_port, &host_text, &port, &bracketed)) {
    return false;
  }
  IPAddress host;
  if (!StringToIPAddress(host_text, &host)) return false;
  if (bracketed != (host.address_family() == AF_INET6)) return false;
  if (out != nullptr) *out = SocketAddress(host, port);
  return true;
}

}  // namespace

bool StringToSocketAddress(absl::string_view text, SocketAddress* out) {
  return ParseSocketAddress(text, -1, out);
}

bool StringToSocketAddressWithDefaultPort(absl::string_view text,
                                          uint16_t default_port,
                                          SocketAddress* out) {
  return ParseSocketAddress(text, default_port, out);
}

absl::StatusOr<SocketAddress> StringToSocketAddressWithOptionalScope(
    absl::string_view text) {
  absl::string_view host_text;
  uint16_t port = 0;
  bool bracketed = false;
  if (!SplitSocketAddress(text, -1, &host_text, &port, &bracketed)) {
    return absl::InvalidArgumentError(
        "bad port specification in socket string literal");
  }
  absl::StatusOr<IPAddress> host =
      StringToIPAddressWithOptionalScope(host_text);
  if (!host.ok()) return host.status();
  if (bracketed != (host->address_family() == AF_INET6)) {
    return absl::InvalidArgumentError(
        "bad IP string literal: braces can only be used for IPv6 addresses");
  }
  return SocketAddress(*host, port);
}

bool PackedStringToSocketAddress(absl::string_view bytes, SocketAddress* out) {
  if (bytes.size() < 2) return false;
  IPAddress host;
  if (!PackedStringToIPAddress(bytes.substr(0, bytes.size() - 2), &host)) {
    return false;
  }
  const uint16_t port =
      absl::big_endian::Load16(bytes.data() + bytes.size() - 2);
  if (out != nullptr) *out = SocketAddress(host, port);
  return true;
}

namespace {

bool ToFamily(int family, const SocketAddress& address, bool for_bind,
              sockaddr_storage* storage, socklen_t* size) {
  std::memset(storage, 0, sizeof(*storage));
  const IPAddress& host = address.host();
  const int from = host.address_family();
  const int to = family == AF_UNSPEC ? from : family;
  const uint16_t port = htons(address.port());
  if (from == AF_INET || from == AF_INET6) {
    if (to == AF_INET6) {
      sockaddr_in6 sin6;
      std::memset(&sin6, 0, sizeof(sin6));
      sin6.sin6_family = AF_INET6;
      sin6.sin6_port = port;
      if (from == AF_INET6) {
        sin6.sin6_addr = host.ipv6_address();
        sin6.sin6_scope_id = host.scope_id();
      } else if (for_bind && IsAnyIPAddress(host)) {
        sin6.sin6_addr = in6addr_any;
      } else {
        sin6.sin6_addr = DualstackIPAddress(host).ipv6_address();
      }
      std::memcpy(storage, &sin6, sizeof(sin6));
      *size = sizeof(sin6);
      return true;
    }
    if (to == AF_INET && (from == AF_INET || IsAnyIPAddress(host))) {
      sockaddr_in sin;
      std::memset(&sin, 0, sizeof(sin));
      sin.sin_family = AF_INET;
      sin.sin_port = port;
      // From IPv6 only :: gets here: 0.0.0.0.
      if (from == AF_INET) sin.sin_addr = host.ipv4_address();
      std::memcpy(storage, &sin, sizeof(sin));
      *size = sizeof(sin);
      return true;
    }
  }
  LOG(WARNING) << "Can't convert address family " << from << " to " << to;
  storage->ss_family = 255;
  *size = 0;
  return false;
}

}  // namespace

bool SocketAddressToFamily(int family, const SocketAddress& address,
                           sockaddr_storage* storage, socklen_t* size) {
  return ToFamily(family, address, /*for_bind=*/false, storage, size);
}

bool SocketAddressToFamilyForBind(int family, const SocketAddress& address,
                                  sockaddr_storage* storage, socklen_t* size) {
  return ToFamily(family, address, /*for_bind=*/true, storage, size);
}

bool AbslParseFlag(absl::string_view text, SocketAddress* out,
                   std::string* error) {
  if (text.empty()) {
    *out = SocketAddress();
    return true;
  }
  absl::StatusOr<SocketAddress> parsed =
      StringToSocketAddressWithOptionalScope(text);
  if (!parsed.ok()) {
    *out = SocketAddress();
    *error = std::string(parsed.status().message());
    return false;
  }
  *out = *parsed;
  return true;
}

std::string AbslUnparseFlag(const SocketAddress& address) {
  if (address.host().address_family() == AF_UNSPEC) return std::string();
  return address.ToStringWithScopeId();
}

// ----------------------------------------------------------------- IPRange

// Builds ranges without truncating again.
class IPRangeRawAccess {
 public:
  static IPRange Make(const IPAddress& host, int length) {
    IPRange range;
    range.host_ = host;
    range.length_ = static_cast<int16_t>(length);
    return range;
  }
};

namespace ipaddress_internal {

IPAddress TruncateIPAndLength(const IPAddress& address, int* length) {
  const int family = address.address_family();
  if (family == AF_UNSPEC) {
    *length = -1;
    return IPAddress();
  }
  if (*length < 0 || (family != AF_INET && family != AF_INET6)) {
    LOG(ERROR) << "Invalid truncation: " << address << "/" << *length;
    *length = -1;
    return IPAddress();
  }
  if (family == AF_INET6) {
    if (*length > 127) {
      *length = 128;
      return address;
    }
    if (*length == 0) return IPAddress::Any6();
    const absl::uint128 value = IPv6ToUInt128(address) & LeadingOnes(*length);
    return IPAddress(UInt128ToIn6(value), address.scope_id());
  }
  if (*length > 31) {
    *length = 32;
    return address;
  }
  if (*length == 0) return IPAddress::Any4();
  return HostUInt32ToIPAddress(IPv4ToHostUInt32(address) &
                               (~uint32_t{0} << (32 - *length)));
}

}  // namespace ipaddress_internal

using ipaddress_internal::TruncateIPAndLength;

IPRange::IPRange(const IPAddress& host)
    : host_(host),
      length_(host.address_family() == AF_UNSPEC
                  ? -1
                  : FamilyBits(host.address_family())) {}

IPRange::IPRange(const IPAddress& host, int length) {
  host_ = TruncateIPAndLength(host, &length);
  length_ = static_cast<int16_t>(length);
}

IPAddress IPRange::network_address() const {
  if (host_.address_family() == AF_UNSPEC) {
    LOG(ERROR) << "Unknown address family " << host_.address_family();
  }
  return host_;
}

IPAddress IPRange::broadcast_address() const {
  switch (host_.address_family()) {
    case AF_INET: {
      if (length_ == 0) return HostUInt32ToIPAddress(0xffffffff);
      const uint32_t host_bits = length_ >= 32 ? 0 : ~uint32_t{0} >> length_;
      return HostUInt32ToIPAddress(IPv4ToHostUInt32(host_) | host_bits);
    }
    case AF_INET6: {
      if (length_ == 0) return UInt128ToIPAddress(~absl::uint128(0));
      const absl::uint128 value = IPv6ToUInt128(host_) | ~LeadingOnes(length_);
      return IPAddress(UInt128ToIn6(value), host_.scope_id());
    }
    default:
      LOG(ERROR) << "Unknown address family " << host_.address_family();
      return IPAddress();
  }
}

std::string IPRange::ToString() const {
  return absl::StrCat(host_.ToString(), "/", length_);
}

std::string IPRange::ToPackedString() const {
  const int family = host_.address_family();
  if (family != AF_INET && family != AF_INET6) {
    LOG(ERROR) << "Uninitialized address in IPRange.";
    return std::string();
  }
  std::string address = host_.ToPackedString();
  address.resize((length_ + 7) / 8);
  while (!address.empty() && address.back() == '\0') address.pop_back();
  const int length_byte = family == AF_INET ? length_ + 200 : length_;
  return std::string(1, static_cast<char>(length_byte)) + address;
}

bool operator<(const IPRange& a, const IPRange& b) {
  return LessByAddressThen(a.host_, a.length_, b.host_, b.length_);
}

size_t IPRangeHash::operator()(const IPRange& range) const {
  return HashWithAddress(range.host(), range.length());
}

std::ostream& operator<<(std::ostream& os, const IPRange& range) {
  if (range.host().address_family() == AF_UNSPEC) {
    return os << "<uninitialized IPRange>";
  }
  return os << range.ToString();
}

namespace {

bool ParseRange(absl::string_view text, bool truncate, IPRange* out) {
  const size_t slash = text.find('/');
  IPAddress host;
  if (!StringToIPAddress(text.substr(0, slash), &host)) return false;
  const int bits = FamilyBits(host.address_family());
  int length = bits;
  if (slash != absl::string_view::npos) {
    const absl::string_view rest = text.substr(slash + 1);
    if (rest.empty() || !absl::ascii_isdigit(rest.front()) ||
        !absl::ascii_isdigit(rest.back())) {
      return false;
    }
    const bool is_number = std::all_of(rest.begin(), rest.end(), [](char c) {
      return absl::ascii_isdigit(c);
    });
    if (is_number) {
      // Checked for overflow: a wrapped length would name another block.
      if (!absl::SimpleAtoi(rest, &length) || length > bits) return false;
    } else {
      if (host.address_family() != AF_INET) return false;
      in_addr mask;
      if (!InetPton(AF_INET, rest, &mask)) return false;
      if (!NetMaskToMaskLength(IPAddress(mask), &length)) return false;
    }
  }
  const IPAddress truncated = TruncateIPAndLength(host, &length);
  if (!truncate && truncated != host) return false;
  if (out != nullptr) *out = IPRangeRawAccess::Make(truncated, length);
  return true;
}

}  // namespace

bool StringToIPRange(absl::string_view text, IPRange* out) {
  return ParseRange(text, /*truncate=*/false, out);
}

bool StringToIPRangeAndTruncate(absl::string_view text, IPRange* out) {
  return ParseRange(text, /*truncate=*/true, out);
}

bool PackedStringToIPRange(absl::string_view bytes, IPRange* out) {
  if (bytes.empty()) return false;
  const int first = static_cast<uint8_t>(bytes[0]);
  int length;
  size_t address_size;
  if (first <= 128) {
    length = first;
    address_size = 16;
  } else if (first >= 200 && first <= 232) {
    length = first - 200;
    address_size = 4;
  } else {
    LOG(ERROR) << "Invalid netmask " << first
               << " passed to PackedStringToIPRange. Valid ranges are: 0-"
               << 128 << " and " << 200 << "-" << 232 << ".";
    return false;
  }
  const absl::string_view address_bytes = bytes.substr(1);
  if (address_bytes.size() > address_size) return false;
  std::string padded(address_bytes);
  padded.resize(address_size, '\0');
  IPAddress host;
  PackedStringToIPAddress(padded, &host);
  const IPAddress truncated = TruncateIPAndLength(host, &length);
  if (truncated != host) return false;
  if (out != nullptr) *out = IPRangeRawAccess::Make(truncated, length);
  return true;
}

bool AbslParseFlag(absl::string_view text, IPRange* out, std::string* error) {
  if (text.empty()) {
    *out = IPRange();
    return true;
  }
  if (StringToIPRange(text, out)) return true;
  *error = absl::StrCat("bad IP range: ", absl::CHexEscape(text));
  return false;
}

std::string AbslUnparseFlag(const IPRange& range) {
  if (range.host().address_family() == AF_UNSPEC) return std::string();
  return range.ToString();
}

namespace {

// The number of host bits, or -1 for an empty range.
int HostBits(const IPRange& range) {
  switch (range.host().address_family()) {
    case AF_INET:
      return 32 - range.length();
    case AF_INET6:
      return 128 - range.length();
    default:
      return -1;
  }
}

bool Contains(const IPRange& range, const IPAddress& address) {
  const int family = range.host().address_family();
  if (address.address_family() != family) return false;
  if (family == AF_INET) {
    const uint32_t mask =
        range.length() == 0 ? 0 : ~uint32_t{0} << (32 - range.length());
    return (IPv4ToHostUInt32(address) & mask) == IPv4ToHostUInt32(range.host());
  }
  if (family == AF_INET6) {
    return (IPv6ToUInt128(address) & LeadingOnes(range.length())) ==
           IPv6ToUInt128(range.host());
  }
  return false;
}

}  // namespace

bool IsRangeIndexValid(const IPRange& range, absl::uint128 index) {
  const int host_bits = HostBits(range);
  if (host_bits < 0) return false;
  if (host_bits >= 128) return true;
  return index < (absl::uint128(1) << host_bits);
}

IPAddress NthAddressInRange(const IPRange& range, absl::uint128 index) {
  switch (range.host().address_family()) {
    case AF_INET:
    case AF_INET6:
      break;
    default:
      LOG(ERROR) << "NthAddressInRange of IPRange with invalid address family: "
                 << range.host().address_family();
      return IPAddress();
  }
  if (!IsRangeIndexValid(range, index)) {
    LOG(ERROR) << range << " does not contain index " << index;
    return IPAddress();
  }
  const IPAddress& host = range.host();
  if (host.address_family() == AF_INET) {
    return HostUInt32ToIPAddress(IPv4ToHostUInt32(host) +
                                 static_cast<uint32_t>(index));
  }
  return IPAddress(UInt128ToIn6(IPv6ToUInt128(host) + index), host.scope_id());
}

absl::uint128 IndexInRange(const IPRange& range, const IPAddress& address) {
  if (!Contains(range, address)) {
    LOG(ERROR) << address << " is not within " << range;
    return ~absl::uint128(0);
  }
  if (address.address_family() == AF_INET) {
    return IPv4ToHostUInt32(address) - IPv4ToHostUInt32(range.host());
  }
  return IPv6ToUInt128(address) - IPv6ToUInt128(range.host());
}

IPAddress ChooseRandomIPAddress(const IPRange& range) {
  SharedRandom random;
  const int length = range.length();
  absl::uint128 index;
  switch (range.host().address_family()) {
    case AF_INET:
      if (length == 0) {
        index = absl::Uniform<uint32_t>(absl::IntervalClosedClosed, random, 0,
                                        0xffffffff);
      } else if (length >= 32) {
        index = 0;
      } else {
        index = absl::Uniform<uint32_t>(absl::IntervalClosedClosed, random, 0,
                                        (uint32_t{1} << (32 - length)) - 1);
      }
      break;
    case AF_INET6: {
      const auto full = [&random] { return absl::Uniform<uint64_t>(random); };
      const auto below_power = [&random](int bits) {
        return absl::Uniform<uint64_t>(absl::IntervalClosedClosed, random, 0,
                                       (uint64_t{1} << bits) - 1);
      };
      if (length == 0) {
        const uint64_t high = full();
        index = absl::MakeUint128(high, full());
      } else if (length < 64) {
        const uint64_t high = below_power(64 - length);
        index = absl::MakeUint128(high, full());
      } else if (length == 64) {
        index = full();
      } else if (length < 128) {
        index = below_power(128 - length);
      } else {
        index = 0;
      }
      break;
    }
    default:
      LOG(ERROR) << "Cannot choose from uninitialized range";
      return IPAddress();
  }
  return NthAddressInRange(range, index);
}

bool IPAddressIntervalToSubnets(const IPAddress& first, const IPAddress& last,
                                std::vector<IPRange>* out) {
  out->clear();
  const int family = first.address_family();
  if (family != last.address_family() ||
      (family != AF_INET && family != AF_INET6)) {
    return false;
  }
  const int bits = FamilyBits(family);
  IPAddress current = first;
  while (!(last < current)) {
    IPRange block = IPRangeRawAccess::Make(current, bits);
    for (int length = bits - 1; length >= 0; --length) {
      int truncated_length = length;
      if (TruncateIPAndLength(current, &truncated_length) != current) break;
      const IPRange shorter = IPRangeRawAccess::Make(current, length);
      if (last < shorter.broadcast_address()) break;
      block = shorter;
    }
    out->push_back(block);
    if (!IPAddressPlusN(block.broadcast_address(), 1, &current)) break;
  }
  return !out->empty();
}

bool SubtractIPRange(const IPRange& outer, const IPRange& inner,
                     std::vector<IPRange>* out) {
  out->clear();
  const int family = outer.host().address_family();
  if (outer.length() >= inner.length() ||
      family != inner.host().address_family()) {
    return false;
  }
  int outer_length = outer.length();
  if (TruncateIPAndLength(inner.host(), &outer_length) != outer.host()) {
    return false;
  }
  for (int length = inner.length(); length > outer.length(); --length) {
    int truncated_length = length;
    const IPAddress enclosing =
        TruncateIPAndLength(inner.host(), &truncated_length);
    switch (family) {
      case AF_INET: {
        const uint32_t sibling =
            IPv4ToHostUInt32(enclosing) ^ (uint32_t{1} << (32 - length));
        out->push_back(
            IPRangeRawAccess::Make(HostUInt32ToIPAddress(sibling), length));
        break;
      }
      case AF_INET6: {
        const absl::uint128 sibling =
            IPv6ToUInt128(enclosing) ^ (absl::uint128(1) << (128 - length));
        out->push_back(IPRangeRawAccess::Make(
            IPAddress(UInt128ToIn6(sibling), inner.host().scope_id()), length));
        break;
      }
      default:
        UnknownFamily(family);
    }
  }
  return true;
}

bool Get6to4IPv6Range(const IPRange& ipv4_range, IPRange* ipv6_range) {
  if (ipv4_range.host().address_family() != AF_INET) return false;
  in6_addr addr = in6addr_any;
  addr.s6_addr[0] = 0x20;
  addr.s6_addr[1] = 0x02;
  std::memcpy(addr.s6_addr + 2, Raw::Bytes(ipv4_range.host()), 4);
  if (ipv6_range != nullptr) {
    *ipv6_range =
        IPRangeRawAccess::Make(IPAddress(addr), ipv4_range.length() + 16);
  }
  return true;
}

}  // namespace net_base
