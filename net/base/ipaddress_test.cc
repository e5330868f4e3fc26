#include "net/base/ipaddress.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace net_base {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

IPAddress Ip(absl::string_view text) {
  IPAddress address;
  EXPECT_TRUE(StringToIPAddress(text, &address)) << text;
  return address;
}

IPRange Range(absl::string_view text) {
  IPRange range;
  EXPECT_TRUE(StringToIPRange(text, &range)) << text;
  return range;
}

in6_addr In6(absl::string_view text) { return Ip(text).ipv6_address(); }

std::string Logged(const absl::CaptureLogSink& capture) {
  return absl::StrJoin(capture.Messages(), "\n");
}

// The loopback interface's index, or 0 where it is missing.
unsigned LoopbackIndex() { return if_nametoindex("lo"); }

TEST(IPAddressTest, CanonicalIPv6Text) {
  const struct {
    const char* input;
    const char* printed;
  } kCases[] = {
      {"::ffff:1.2.3.4", "::ffff:1.2.3.4"},
      {"::1.2.3.4", "::1.2.3.4"},
      {"::1:2", "::0.1.0.2"},
      {"::102", "::102"},
      {"::1", "::1"},
      {"::", "::"},
      {"0:0:1:0:0:0:0:0", "0:0:1::"},
      {"0:0:0:1:2:3:4:5", "::1:2:3:4:5"},
      {"1:0:0:1:0:0:0:1", "1:0:0:1::1"},
      {"1:0:0:1:0:0:1:1", "1::1:0:0:1:1"},
      {"1:0:1:1:1:1:1:1", "1:0:1:1:1:1:1:1"},
      {"2001:DB8:0:0:0:0:0:ABCD", "2001:db8::abcd"},
      {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
       "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
      {"::1:0:0:5", "::1:0:0:5"},
      {"1.2.3.4", "1.2.3.4"},
      {"0.0.0.0", "0.0.0.0"},
  };
  for (const auto& c : kCases) {
    const IPAddress address = Ip(c.input);
    EXPECT_EQ(address.ToString(), c.printed) << c.input;
    char buffer[INET6_ADDRSTRLEN];
    const char* end = address.ToCharBuf(buffer);
    EXPECT_EQ(std::string(buffer, end - buffer), c.printed);
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(Ip(address.ToString()), address);  // prints back to itself
  }
}

TEST(IPAddressTest, ParsingAcceptsOnlyPlainAddresses) {
  for (const char* bad :
       {"", " 1.2.3.4", "1.2.3.4 ", "1.2.3", "1.2.3.256", "[::1]", "::1/128",
        "fe80::1%1", "1.2.3.4.5", "::g", "01.2.3.4"}) {
    IPAddress address = IPAddress::Loopback4();
    EXPECT_FALSE(StringToIPAddress(absl::string_view(bad), &address)) << bad;
    EXPECT_FALSE(StringToIPAddress(bad, &address)) << bad;
    EXPECT_EQ(address, IPAddress::Loopback4());
  }
  EXPECT_FALSE(StringToIPAddress(static_cast<const char*>(nullptr), nullptr));
  EXPECT_TRUE(StringToIPAddress("1.2.3.4", nullptr));
  // Longer than the stack buffer: still parsed (and refused) whole.
  EXPECT_FALSE(StringToIPAddress(std::string(100, '1'), nullptr));
}

TEST(IPAddressTest, TextHoldingANulIsRefused) {
  const std::string text("1.2.3.4\0x", 9);
  EXPECT_FALSE(StringToIPAddress(absl::string_view(text), nullptr));
  const std::string scoped("fe80::1%\0lo", 11);
  EXPECT_THAT(
      StringToIPAddressWithOptionalScope(scoped),
      StatusIs(absl::StatusCode::kInvalidArgument, "bad IP string literal"));
  EXPECT_FALSE(StringToSocketAddress(std::string("1.2.3.4\0:80", 11), nullptr));
  EXPECT_FALSE(StringToIPRange(std::string("10.0.0.0\0/8", 11), nullptr));
  EXPECT_FALSE(StringToIPRange(std::string("10.0.0.0/255.0.0.0\0"
                                           "9",
                                           20),
                               nullptr));
  EXPECT_FALSE(
      PTRStringToIPAddress(std::string("4.3.2.1\0.in-addr.arpa", 21), nullptr));
  EXPECT_THAT(MakeIPAddressWithScopeId(In6("fe80::"), std::string("lo\0x", 4)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("bad interface: ")));
}

TEST(IPAddressTest, PackedAndNumericForms) {
  IPAddress address;
  EXPECT_TRUE(
      PackedStringToIPAddress(std::string("\x01\x02\x03\x04"), &address));
  EXPECT_EQ(address, Ip("1.2.3.4"));
  EXPECT_EQ(address.ToPackedString(), "\x01\x02\x03\x04");
  EXPECT_EQ(address, HostUInt32ToIPAddress(0x01020304));
  EXPECT_FALSE(PackedStringToIPAddress("abc", &address));
  const IPAddress v6 = Ip("2001:db8::1");
  EXPECT_TRUE(PackedStringToIPAddress(v6.ToPackedString(), &address));
  EXPECT_EQ(address, v6);
  EXPECT_EQ(UInt128ToIPAddress(absl::MakeUint128(0x20010db800000000, 1)), v6);

  EXPECT_TRUE(
      ColonlessHexToIPv6Address("20010DB8000000000000000000000001", &address));
  EXPECT_EQ(address, v6);
  for (const char* bad :
       {"20010db800000000000000000000001", "20010db80000000000000000000000001",
        "+0010db8000000000000000000000001",
        "20010db800000000000000000000000g"}) {
    EXPECT_FALSE(ColonlessHexToIPv6Address(bad, nullptr)) << bad;
  }
}

TEST(IPAddressTest, ReverseLookupNames) {
  const IPAddress v6 = Ip("2001:db8::1");
  const std::string name = IPAddressToPTRString(v6);
  EXPECT_EQ(name.size(), 72u);
  EXPECT_EQ(name.substr(0, 8), "1.0.0.0.");
  IPAddress back;
  EXPECT_TRUE(PTRStringToIPAddress(name, &back));
  EXPECT_EQ(back, v6);
  EXPECT_TRUE(PTRStringToIPAddress(name + ".", &back));

  EXPECT_EQ(IPAddressToPTRString(Ip("1.2.3.4")), "4.3.2.1.in-addr.arpa");
  EXPECT_TRUE(PTRStringToIPAddress("4.3.2.1.in-addr.arpa.", &back));
  EXPECT_EQ(back, Ip("1.2.3.4"));

  IPAddress untouched = IPAddress::Loopback4();
  for (const std::string& bad :
       {std::string(), std::string("."), name.substr(2),  // 31 nibbles
        name.substr(0, 71) + "x", std::string("in-addr.arpa"),
        std::string("1.2.3.in-addr.arpa"), std::string("1.0.0.0.ip6.arpa")}) {
    EXPECT_FALSE(PTRStringToIPAddress(bad, &untouched)) << bad;
  }
  EXPECT_EQ(untouched, IPAddress::Loopback4());
  EXPECT_EQ(IPAddressToPTRString(IPAddress()), "unspecified.arpa");
}

TEST(IPAddressTest, UriTextBracketsIPv6Only) {
  EXPECT_EQ(IPAddressToURIString(Ip("::1")), "[::1]");
  EXPECT_EQ(IPAddressToURIString(Ip("1.2.3.4")), "1.2.3.4");
  EXPECT_EQ(IPAddressToURIString(IPAddress()), "");
}

TEST(IPAddressTest, ScopeIdsFromZoneTexts) {
  const unsigned lo = LoopbackIndex();
  if (lo == 0) GTEST_SKIP() << "no interface \"lo\" on this machine";
  absl::StatusOr<IPAddress> named =
      StringToIPAddressWithOptionalScope("fe80::1%lo");
  ASSERT_TRUE(named.ok()) << named.status();
  EXPECT_EQ(named->scope_id(), lo);
  EXPECT_EQ(named->ToString(), "fe80::1");
  EXPECT_EQ(IPAddressToStringWithScopeId(*named), absl::StrCat("fe80::1%", lo));
  EXPECT_EQ(IPAddressToStringWithInterfaceName(*named), "fe80::1%lo");

  absl::StatusOr<IPAddress> numeric =
      StringToIPAddressWithOptionalScope(absl::StrCat("fe80::1%", lo));
  ASSERT_TRUE(numeric.ok()) << numeric.status();
  EXPECT_EQ(*numeric, *named);

  absl::StatusOr<IPAddress> by_name =
      MakeIPAddressWithScopeId(In6("fe80::1"), "lo");
  ASSERT_TRUE(by_name.ok());
  EXPECT_EQ(*by_name, *named);
}

TEST(IPAddressTest, ScopeIdErrors) {
  EXPECT_THAT(StringToIPAddressWithOptionalScope("fe80::1%"),
              StatusIs(absl::StatusCode::kInvalidArgument, "missing zone_id"));
  EXPECT_THAT(StringToIPAddressWithOptionalScope("2001:db8::1%1"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "address does not use scope_ids"));
  EXPECT_THAT(
      StringToIPAddressWithOptionalScope("not an address"),
      StatusIs(absl::StatusCode::kInvalidArgument, "bad IP string literal"));
  EXPECT_FALSE(StringToIPAddressWithOptionalScope("fe80::1%nosuchif0").ok());
  EXPECT_TRUE(StringToIPAddressWithOptionalScope("1.2.3.4").ok());

  // Bytes 4-7 set: building drops them; a scope id cannot go there safely.
  in6_addr raw;
  ASSERT_EQ(inet_pton(AF_INET6, "fe80:0:0:5::1", &raw), 1);
  EXPECT_EQ(IPAddress(raw).ToString(), "fe80::1");
  EXPECT_THAT(MakeIPAddressWithScopeId(raw, 3u),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "address cannot safely compact scope_id"));
  EXPECT_TRUE(MakeIPAddressWithScopeId(raw, 0u).ok());
  EXPECT_THAT(MakeIPAddressWithScopeId(In6("fe81::1"), 3u),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "address cannot use compact scope_ids"));
  EXPECT_THAT(MakeIPAddressWithScopeId(In6("ff32::1"), 3u),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "address does not use scope_ids"));
  EXPECT_EQ(MakeIPAddressWithScopeId(In6("ff02::1"), 3u)->scope_id(), 3u);

  const std::string sixteen(16, 'e');
  EXPECT_THAT(MakeIPAddressWithScopeId(In6("fe80::1"), sixteen),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "bad interface: " + sixteen));
  EXPECT_THAT(
      MakeIPAddressWithScopeId(In6("fe80::1"), "nosuchif0"),
      StatusIs(absl::StatusCode::kInvalidArgument, "bad interface: nosuchif0"));
}

TEST(IPAddressTest, ScopeIdTakesPartInEqualityAndOrder) {
  const IPAddress one(In6("fe80::1"), 1);
  const IPAddress two(In6("fe80::1"), 2);
  EXPECT_NE(one, two);
  EXPECT_TRUE(one < two);
  EXPECT_FALSE(two < one);
  EXPECT_EQ(one.ipv6_address().s6_addr[7], 0);  // accessor drops the bytes
  EXPECT_EQ(one.ToPackedString(), Ip("fe80::1").ToPackedString());
  EXPECT_TRUE(Ip("fe80::1") < one);
  EXPECT_TRUE(Ip("fe80::1") < Ip("fe80::2"));
  // Scope ids of addresses that cannot hold them are dropped.
  EXPECT_EQ(IPAddress(In6("2001:db8::1"), 7).scope_id(), 0u);
  EXPECT_EQ(IPAddress(In6("fe80:1::1"), 7).scope_id(), 0u);
}

TEST(IPAddressTest, OrderAndHash) {
  const std::vector<IPAddress> ordered = {
      IPAddress(), Ip("0.0.0.0"), Ip("1.2.3.4"), Ip("255.0.0.0"),
      Ip("::"),    Ip("::1"),     Ip("8000::")};
  for (size_t i = 0; i < ordered.size(); ++i) {
    for (size_t j = 0; j < ordered.size(); ++j) {
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
      EXPECT_EQ(ordered[i] == ordered[j], i == j);
    }
  }
  absl::flat_hash_set<IPAddress, IPAddressHash> set(ordered.begin(),
                                                    ordered.end());
  set.insert(IPAddress(In6("fe80::1"), 1));
  set.insert(IPAddress(In6("fe80::1"), 2));
  EXPECT_EQ(set.size(), ordered.size() + 2);
  EXPECT_EQ(IPAddressHash()(IPAddress()), 0u);
}

TEST(IPAddressTest, StreamAndFamilyNames) {
  std::ostringstream os;
  os << IPAddress() << " " << Ip("::1");
  EXPECT_EQ(os.str(), "<uninitialized IPAddress> ::1");
  EXPECT_EQ(AddressFamilyToString(AF_UNSPEC), "unspecified");
  EXPECT_EQ(AddressFamilyToString(AF_INET), "IPv4");
  EXPECT_EQ(AddressFamilyToString(AF_INET6), "IPv6");
  EXPECT_EQ(AddressFamilyToString(12345), "unknown");
}

TEST(IPAddressTest, FlagsRoundTrip) {
  IPAddress address = Ip("1.2.3.4");
  std::string error;
  EXPECT_TRUE(AbslParseFlag("", &address, &error));
  EXPECT_EQ(address, IPAddress());
  EXPECT_EQ(AbslUnparseFlag(address), "");
  EXPECT_TRUE(AbslParseFlag("::1", &address, &error));
  EXPECT_EQ(AbslUnparseFlag(address), "::1");
  EXPECT_FALSE(AbslParseFlag("nonsense", &address, &error));
  EXPECT_FALSE(error.empty());
}

TEST(IPAddressTest, WrongFamilyAndEmptyAccessorsLogAndReturnNeutralValues) {
  absl::CaptureLogSink capture;
  const IPAddress v4 = Ip("1.2.3.4");
  EXPECT_EQ(IPAddress(v4.ipv6_address()), Ip("::ffff:1.2.3.4"));
  EXPECT_THAT(Logged(capture),
              HasSubstr("Trying to call ipv6_address() on the IPv4 address "
                        "1.2.3.4 -- returning IPv6 mapped address"));
  const IPAddress v6 = Ip("2001:db8::1");
  EXPECT_EQ(IPAddress(v6.ipv4_address()), GetCoercedIPv4Address(v6));
  EXPECT_THAT(Logged(capture),
              HasSubstr("Trying to call ipv4_address() on the IPv6 address "
                        "2001:db8::1 -- returning IPv4-coerced address"));

  const IPAddress empty;
  EXPECT_EQ(IPAddress(empty.ipv4_address()), IPAddress::Any4());
  EXPECT_EQ(IPAddress(empty.ipv6_address()), IPAddress::Any6());
  EXPECT_EQ(DualstackIPAddress(empty), IPAddress());
  EXPECT_EQ(GetCoercedIPv4Address(empty), IPAddress());
  EXPECT_EQ(empty.ToString(), "");
  EXPECT_EQ(empty.ToPackedString(), "");
  EXPECT_FALSE(IsAnyIPAddress(empty));
  EXPECT_FALSE(IsLoopbackIPAddress(empty));
  EXPECT_THAT(Logged(capture),
              HasSubstr("Calling ToCharBuf() on an empty IPAddress"));
  EXPECT_THAT(Logged(capture),
              HasSubstr("Calling ToPackedString() on an empty IPAddress"));
}

TEST(IPAddressTest, Classification) {
  EXPECT_TRUE(IsAnyIPAddress(Ip("0.0.0.0")));
  EXPECT_TRUE(IsAnyIPAddress(Ip("::")));
  EXPECT_FALSE(IsAnyIPAddress(Ip("::1")));

  EXPECT_TRUE(IsCanonicalLoopbackIPAddress(Ip("127.0.0.1")));
  EXPECT_FALSE(IsCanonicalLoopbackIPAddress(Ip("127.0.0.2")));
  EXPECT_TRUE(IsLoopbackIPAddress(Ip("127.1.2.3")));
  EXPECT_TRUE(IsLoopbackIPAddress(Ip("::1")));
  IPAddress prefix = Ip(kLoopbackIPv6Prefix);
  IPAddress machine = Ip(kMachineLoopbackIPv6Prefix);
  EXPECT_NE(prefix, machine);
  EXPECT_EQ(prefix.ToPackedString()[0], '\xfd');
  IPAddressPlusN(prefix, 77, &prefix);
  IPAddressPlusN(machine, 77, &machine);
  EXPECT_TRUE(IsLoopbackIPAddress(prefix));
  EXPECT_TRUE(IsMachineLoopbackIPAddress(prefix));
  EXPECT_FALSE(IsLoopbackIPAddress(machine));
  EXPECT_TRUE(IsMachineLoopbackIPAddress(machine));
  EXPECT_FALSE(IsLoopbackIPAddress(Ip("::2")));

  IPAddress v4;
  EXPECT_TRUE(GetCompatIPv4Address(Ip("::1.2.3.4"), &v4));
  EXPECT_EQ(v4, Ip("1.2.3.4"));
  EXPECT_FALSE(GetCompatIPv4Address(Ip("::1"), nullptr));
  EXPECT_FALSE(GetCompatIPv4Address(Ip("::"), nullptr));
  EXPECT_TRUE(GetMappedIPv4Address(Ip("::ffff:5.6.7.8"), &v4));
  EXPECT_EQ(v4, Ip("5.6.7.8"));
  EXPECT_TRUE(Get6to4IPv4Address(Ip("2002:c000:22d::1"), &v4));
  EXPECT_EQ(v4, Ip("192.0.2.45"));
  EXPECT_TRUE(GetIsatapIPv4Address(Ip("fe80::5efe:1.2.3.4"), &v4));
  EXPECT_EQ(v4, Ip("1.2.3.4"));
  EXPECT_TRUE(GetIsatapIPv4Address(Ip("fe80::200:5efe:1.2.3.4"), nullptr));
  EXPECT_FALSE(GetIsatapIPv4Address(Ip("fe80::400:5efe:1.2.3.4"), nullptr));
  EXPECT_FALSE(GetIsatapIPv4Address(Ip("2001:0::5efe:1.2.3.4"), nullptr));
  EXPECT_FALSE(GetMappedIPv4Address(Ip("1.2.3.4"), nullptr));

  IPAddress server, client;
  uint16_t flags = 0, port = 0;
  const IPAddress teredo = Ip("2001:0:4136:e378:8000:63bf:3fff:fdd2");
  ASSERT_TRUE(GetTeredoInfo(teredo, &server, &flags, &port, &client));
  EXPECT_EQ(server, Ip("65.54.227.120"));
  EXPECT_EQ(flags, 0x8000);
  EXPECT_EQ(port, 40000);
  EXPECT_EQ(client, Ip("192.0.2.45"));
  EXPECT_TRUE(GetTeredoInfo(teredo, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(GetEmbeddedIPv4ClientAddress(teredo, &v4));
  EXPECT_EQ(v4, Ip("192.0.2.45"));

  EXPECT_EQ(NormalizeIPAddress(Ip("::ffff:1.2.3.4")), Ip("1.2.3.4"));
  EXPECT_EQ(NormalizeIPAddress(Ip("::1.2.3.4")), Ip("::1.2.3.4"));
  EXPECT_EQ(DualstackIPAddress(Ip("1.2.3.4")), Ip("::ffff:1.2.3.4"));
  EXPECT_EQ(DualstackIPAddress(Ip("::1")), Ip("::1"));
}

TEST(IPAddressTest, CoercedIPv4AddressesStayInTheTopBlock) {
  EXPECT_EQ(GetCoercedIPv4Address(Ip("::")), Ip("0.0.0.0"));
  EXPECT_EQ(GetCoercedIPv4Address(Ip("::1")), Ip("127.0.0.1"));
  EXPECT_EQ(GetCoercedIPv4Address(Ip("9.9.9.9")), Ip("9.9.9.9"));
  // Stable, and equal for equal /64 prefixes or equal embedded clients.
  EXPECT_EQ(GetCoercedIPv4Address(Ip("2001:db8::1")),
            GetCoercedIPv4Address(Ip("2001:db8::2")));
  EXPECT_EQ(GetCoercedIPv4Address(Ip("::ffff:1.2.3.4")),
            GetCoercedIPv4Address(Ip("2002:102:304::9")));

  std::mt19937_64 random(7);
  for (int i = 0; i < 4000; ++i) {
    const IPAddress address =
        UInt128ToIPAddress(absl::MakeUint128(random(), random()));
    if (address == Ip("::") || address == Ip("::1")) continue;
    const IPAddress coerced = GetCoercedIPv4Address(address);
    ASSERT_EQ(coerced.address_family(), AF_INET);
    EXPECT_NE(coerced, Ip("255.255.255.255"));
    EXPECT_GE(static_cast<uint8_t>(coerced.ToPackedString()[0]), 224);
  }
}

TEST(IPAddressTest, MasksAndArithmetic) {
  int length = -1;
  EXPECT_FALSE(NetMaskToMaskLength(Ip("255.255.0.255"), &length));
  EXPECT_TRUE(NetMaskToMaskLength(Ip("0.0.0.0"), &length));
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(NetMaskToMaskLength(Ip("255.255.255.255"), &length));
  EXPECT_EQ(length, 32);
  EXPECT_TRUE(NetMaskToMaskLength(Ip("ffff:fe00::"), &length));
  EXPECT_EQ(length, 23);
  EXPECT_FALSE(NetMaskToMaskLength(IPAddress(), &length));

  IPAddress mask;
  EXPECT_FALSE(MaskLengthToIPAddress(AF_INET, 33, &mask));
  EXPECT_FALSE(MaskLengthToIPAddress(AF_INET, -1, &mask));
  EXPECT_FALSE(MaskLengthToIPAddress(AF_INET6, 129, &mask));
  EXPECT_FALSE(MaskLengthToIPAddress(AF_UNSPEC, 0, &mask));
  EXPECT_TRUE(MaskLengthToIPAddress(AF_INET, 20, &mask));
  EXPECT_EQ(mask, Ip("255.255.240.0"));
  EXPECT_TRUE(MaskLengthToIPAddress(AF_INET6, 0, &mask));
  EXPECT_EQ(mask, Ip("::"));
  EXPECT_TRUE(MaskLengthToIPAddress(AF_INET6, 128, &mask));
  EXPECT_EQ(mask, Ip("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"));

  IPAddress out = Ip("1.1.1.1");
  EXPECT_FALSE(IPAddressPlusN(Ip("255.255.255.255"), 1, &out));
  EXPECT_EQ(out, Ip("0.0.0.0"));
  EXPECT_FALSE(IPAddressPlusN(Ip("::"), -1, &out));
  EXPECT_EQ(out, Ip("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"));
  EXPECT_TRUE(IPAddressPlusN(Ip("10.0.0.255"), 1, &out));
  EXPECT_EQ(out, Ip("10.0.1.0"));
  EXPECT_TRUE(IPAddressPlusN(Ip("10.0.1.0"), -256, &out));
  EXPECT_EQ(out, Ip("10.0.0.0"));
  out = Ip("1.1.1.1");
  EXPECT_FALSE(IPAddressPlusN(Ip("0.0.0.0"), absl::int128(1) << 32, &out));
  EXPECT_EQ(out, Ip("1.1.1.1"));  // out of range: nothing written
  EXPECT_TRUE(IPAddressPlusN(Ip("::ffff:ffff:ffff:ffff"), 1, &out));
  EXPECT_EQ(out, Ip("0:0:0:1::"));
  EXPECT_TRUE(IPAddressPlusN(IPAddress(In6("fe80::1"), 4), 1, &out));
  EXPECT_EQ(out, IPAddress(In6("fe80::2"), 4));
  EXPECT_TRUE(IPAddressPlusN(IPAddress(), 0, &out));
  EXPECT_FALSE(IPAddressPlusN(IPAddress(), 1, &out));
}

TEST(IPAddressTest, RandomChoice) {
  absl::CaptureLogSink capture;
  std::vector<IPAddress> addresses;
  EXPECT_EQ(ChooseRandomIPAddress(&addresses), IPAddress());
  EXPECT_THAT(Logged(capture), HasSubstr("Cannot choose from an empty list"));
  addresses = {Ip("1.1.1.1"), Ip("2.2.2.2"), Ip("::3")};
  absl::flat_hash_set<IPAddress, IPAddressHash> seen;
  for (int i = 0; i < 200; ++i) seen.insert(ChooseRandomIPAddress(&addresses));
  EXPECT_EQ(seen.size(), 3u);

  in_addr one, two;
  inet_pton(AF_INET, "9.8.7.6", &one);
  inet_pton(AF_INET, "5.4.3.2", &two);
  char* list[] = {reinterpret_cast<char*>(&one), reinterpret_cast<char*>(&two),
                  nullptr};
  hostent host{};
  host.h_addrtype = AF_INET;
  host.h_length = 4;
  host.h_addr_list = list;
  const IPAddress chosen = ChooseRandomAddress(&host);
  EXPECT_TRUE(chosen == Ip("9.8.7.6") || chosen == Ip("5.4.3.2"));
  list[1] = nullptr;
  EXPECT_EQ(ChooseRandomAddress(&host), Ip("9.8.7.6"));
  list[0] = nullptr;
  EXPECT_EQ(ChooseRandomAddress(&host), IPAddress());
}

// Null lists and host entries whose length does not match their family give
// an empty address with an error, without reading the entries.
TEST(IPAddressTest, RandomChoiceFromBadArguments) {
  absl::CaptureLogSink capture;
  EXPECT_EQ(ChooseRandomIPAddress(nullptr), IPAddress());
  EXPECT_EQ(ChooseRandomAddress(nullptr), IPAddress());
  hostent host{};
  EXPECT_EQ(ChooseRandomAddress(&host), IPAddress());  // no list
  EXPECT_THAT(Logged(capture), HasSubstr("Cannot choose from an empty list"));

  // Four bytes at the end of a heap block, announced as IPv6.
  auto four = std::make_unique<char[]>(4);
  std::memcpy(four.get(), "\x09\x08\x07\x06", 4);
  char* list[] = {four.get(), nullptr};
  host.h_addr_list = list;
  struct Case {
    int family;
    int length;
    const char* logged;
  };
  for (const Case& c : {Case{AF_INET6, 4, "Address length 4"},
                        Case{AF_INET, 16, "Address length 16"},
                        Case{AF_UNIX, 4, "Unknown address family"}}) {
    SCOPED_TRACE(c.logged);
    host.h_addrtype = c.family;
    host.h_length = c.length;
    absl::CaptureLogSink bad;
    EXPECT_EQ(ChooseRandomAddress(&host), IPAddress());
    EXPECT_THAT(Logged(bad), HasSubstr(c.logged));
  }
  host.h_addrtype = AF_INET;
  host.h_length = 4;
  EXPECT_EQ(ChooseRandomAddress(&host), Ip("9.8.7.6"));
}

// ----------------------------------------------------------- SocketAddress

TEST(SocketAddressTest, TextForms) {
  SocketAddress address;
  ASSERT_TRUE(StringToSocketAddress("1.2.3.4:65535", &address));
  EXPECT_EQ(address.host(), Ip("1.2.3.4"));
  EXPECT_EQ(address.port(), 65535);
  EXPECT_EQ(address.ToString(), "1.2.3.4:65535");
  ASSERT_TRUE(StringToSocketAddress("[::1]:80", &address));
  EXPECT_EQ(address.ToString(), "[::1]:80");

  const SocketAddress untouched(Ip("9.9.9.9"), 9);
  for (const char* bad :
       {"1.2.3.4:65536", "1.2.3.4:", "[1.2.3.4]:80", "::1", "[::1]", "1.2.3.4",
        "host:80", "[::1]:", "1.2.3.4:-1", "1.2.3.4:+80"}) {
    address = untouched;
    EXPECT_FALSE(StringToSocketAddress(bad, &address)) << bad;
    EXPECT_EQ(address, untouched);
  }
  EXPECT_FALSE(StringToSocketAddressWithDefaultPort("::1", 80, &address));
  ASSERT_TRUE(StringToSocketAddressWithDefaultPort("[::1]", 80, &address));
  EXPECT_EQ(address.ToString(), "[::1]:80");
  ASSERT_TRUE(StringToSocketAddressWithDefaultPort("1.2.3.4", 7, &address));
  EXPECT_EQ(address.port(), 7);
}

TEST(SocketAddressTest, OptionalScope) {
  EXPECT_THAT(StringToSocketAddressWithOptionalScope("1.2.3.4:"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "bad port specification in socket string literal"));
  // The split itself wants a ":" inside brackets.
  EXPECT_THAT(StringToSocketAddressWithOptionalScope("[1.2.3.4]:80"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "bad port specification in socket string literal"));
  EXPECT_THAT(StringToSocketAddressWithOptionalScope("[fe80::1%]:80"),
              StatusIs(absl::StatusCode::kInvalidArgument, "missing zone_id"));
  const unsigned lo = LoopbackIndex();
  if (lo == 0) GTEST_SKIP() << "no interface \"lo\" on this machine";
  absl::StatusOr<SocketAddress> address =
      StringToSocketAddressWithOptionalScope("[fe80::1%lo]:53");
  ASSERT_TRUE(address.ok()) << address.status();
  EXPECT_EQ(address->host().scope_id(), lo);
  EXPECT_EQ(address->ToString(), "[fe80::1]:53");
  EXPECT_EQ(address->ToStringWithScopeId(),
            absl::StrCat("[fe80::1%", lo, "]:53"));

  SocketAddress flag;
  std::string error;
  EXPECT_TRUE(AbslParseFlag(address->ToStringWithScopeId(), &flag, &error));
  EXPECT_EQ(flag, *address);
  EXPECT_EQ(AbslUnparseFlag(flag), address->ToStringWithScopeId());
}

TEST(SocketAddressTest, FlagsAndPackedForm) {
  SocketAddress address(Ip("1.2.3.4"), 80);
  std::string error;
  EXPECT_FALSE(AbslParseFlag("1.2.3.4", &address, &error));
  EXPECT_EQ(address, SocketAddress());
  EXPECT_TRUE(AbslParseFlag("", &address, &error));
  EXPECT_EQ(AbslUnparseFlag(address), "");

  address = SocketAddress(Ip("1.2.3.4"), 0x1234);
  EXPECT_EQ(address.ToPackedString(), "\x01\x02\x03\x04\x12\x34");
  SocketAddress back;
  EXPECT_TRUE(PackedStringToSocketAddress(address.ToPackedString(), &back));
  EXPECT_EQ(back, address);
  const SocketAddress v6(Ip("2001:db8::5"), 443);
  EXPECT_TRUE(PackedStringToSocketAddress(v6.ToPackedString(), &back));
  EXPECT_EQ(back, v6);
  EXPECT_FALSE(PackedStringToSocketAddress("\x01", &back));
  EXPECT_FALSE(PackedStringToSocketAddress("\x01\x02\x03\x12\x34", &back));
}

TEST(SocketAddressTest, SocketStructures) {
  sockaddr_storage storage;
  socklen_t size = 99;
  SocketAddress address;
  ASSERT_TRUE(StringToSocketAddress("[::]:53", &address));
  ASSERT_TRUE(SocketAddressToFamily(AF_INET, address, &storage, &size));
  EXPECT_EQ(size, sizeof(sockaddr_in));
  EXPECT_EQ(
      SocketAddress(reinterpret_cast<const sockaddr&>(storage), size).ToString(),
      "0.0.0.0:53");

  ASSERT_TRUE(StringToSocketAddress("[::1]:53", &address));
  EXPECT_FALSE(SocketAddressToFamily(AF_INET, address, &storage, &size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(storage.ss_family, 255);

  ASSERT_TRUE(StringToSocketAddress("0.0.0.0:80", &address));
  ASSERT_TRUE(SocketAddressToFamilyForBind(AF_INET6, address, &storage, &size));
  EXPECT_EQ(size, sizeof(sockaddr_in6));
  EXPECT_EQ(
      SocketAddress(reinterpret_cast<const sockaddr&>(storage), size).ToString(),
      "[::]:80");
  ASSERT_TRUE(SocketAddressToFamily(AF_INET6, address, &storage, &size));
  EXPECT_EQ(
      SocketAddress(reinterpret_cast<const sockaddr&>(storage), size).ToString(),
      "[::ffff:0.0.0.0]:80");

  const SocketAddress scoped(IPAddress(In6("fe80::1"), 5), 8080);
  storage = scoped.generic_address();
  sockaddr_in6 sin6;
  std::memcpy(&sin6, &storage, sizeof(sin6));
  EXPECT_EQ(sin6.sin6_family, AF_INET6);
  EXPECT_EQ(sin6.sin6_scope_id, 5u);
  EXPECT_EQ(ntohs(sin6.sin6_port), 8080);
  EXPECT_EQ(IPAddress(sin6.sin6_addr), Ip("fe80::1"));
  EXPECT_EQ(SocketAddress(reinterpret_cast<const sockaddr&>(storage),
                          sizeof(sockaddr_in6)),
            scoped);

  sockaddr unspecified{};
  unspecified.sa_family = AF_UNSPEC;
  EXPECT_EQ(SocketAddress(unspecified, sizeof(unspecified)), SocketAddress());
}

// A structure shorter than its family's is refused, not read past its end
// (the bytes sit at the end of a heap block, so a sanitizer sees an
// over-read).
TEST(SocketAddressTest, ShortStructureIsEmpty) {
  const SocketAddress scoped(IPAddress(In6("fe80::1"), 5), 8080);
  const sockaddr_storage storage = scoped.generic_address();
  struct Case {
    int family;
    size_t length;
  };
  for (const Case& c : {Case{AF_INET6, sizeof(sockaddr)},
                        Case{AF_INET6, sizeof(sockaddr_in6) - 1},
                        Case{AF_INET, sizeof(sockaddr_in) - 1},
                        Case{AF_INET, 1}, Case{AF_INET6, 0}}) {
    SCOPED_TRACE(c.length);
    auto bytes = std::make_unique<char[]>(c.length);
    std::memcpy(bytes.get(), &storage, c.length);
    if (c.length >= sizeof(sa_family_t)) {
      const sa_family_t family = static_cast<sa_family_t>(c.family);
      std::memcpy(bytes.get() + offsetof(sockaddr, sa_family), &family,
                  sizeof(family));
    }
    absl::CaptureLogSink capture;
    EXPECT_EQ(SocketAddress(*reinterpret_cast<const sockaddr*>(bytes.get()),
                            static_cast<socklen_t>(c.length)),
              SocketAddress());
    EXPECT_THAT(Logged(capture), HasSubstr("Socket address of "));
  }
  EXPECT_EQ(SocketAddress(reinterpret_cast<const sockaddr&>(storage),
                          sizeof(sockaddr_in6)),
            scoped);
}

TEST(SocketAddressTest, EmptySocketAddressLogsAndGivesNeutralValues) {
  absl::CaptureLogSink capture;
  const SocketAddress empty;
  EXPECT_EQ(empty.generic_address().ss_family, 255);
  EXPECT_THAT(Logged(capture), HasSubstr("Called generic_address() on "
                                         "<uninitialized SocketAddress>"));
  EXPECT_EQ(empty.ToString(), "");
  EXPECT_EQ(empty.port(), 0);
  EXPECT_THAT(Logged(capture),
              HasSubstr("Trying to take port() of an empty SocketAddress"));
}

TEST(SocketAddressTest, OrderAndHash) {
  const std::vector<SocketAddress> ordered = {
      SocketAddress(), SocketAddress(Ip("1.2.3.4"), 1),
      SocketAddress(Ip("1.2.3.4"), 2), SocketAddress(Ip("1.2.3.5"), 0),
      SocketAddress(Ip("::1"), 0)};
  for (size_t i = 0; i < ordered.size(); ++i) {
    for (size_t j = 0; j < ordered.size(); ++j) {
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
    }
  }
  absl::flat_hash_set<SocketAddress, SocketAddressHash> set(ordered.begin(),
                                                            ordered.end());
  EXPECT_EQ(set.size(), ordered.size());
}

// ------------------------------------------------------------------ IPRange

TEST(IPRangeTest, TextForms) {
  EXPECT_EQ(Range("192.168.1.0/24").ToString(), "192.168.1.0/24");
  EXPECT_FALSE(StringToIPRange("192.168.1.1/24", nullptr));
  IPRange range;
  ASSERT_TRUE(StringToIPRangeAndTruncate("192.168.1.1/24", &range));
  EXPECT_EQ(range, Range("192.168.1.0/24"));
  EXPECT_EQ(Range("10.0.0.0/255.0.0.0"), Range("10.0.0.0/8"));
  EXPECT_EQ(Range("0.0.0.0/0.0.0.0").length(), 0);
  EXPECT_EQ(Range("1.2.3.4").length(), 32);
  EXPECT_EQ(Range("::1").length(), 128);
  EXPECT_EQ(Range("2001:db8::/32").ToString(), "2001:db8::/32");

  const IPRange untouched = Range("1.0.0.0/8");
  for (const char* bad :
       {"10.0.0.0/ 8", "10.0.0.0/+8", "10.0.0.0/33", "::/129",
        "10.0.0.0/255.0.255.0", "::/ffff::", "::/255.0.0.0", "10.0.0.0/",
        "10.0.0.0/8 ", "10.0.0.0/4294967304", "10.0.0.0/99999999999999999999",
        "/8", "10.0.0.0/8/8", "x/8"}) {
    range = untouched;
    EXPECT_FALSE(StringToIPRange(bad, &range)) << bad;
    EXPECT_FALSE(StringToIPRangeAndTruncate(bad, &range)) << bad;
    EXPECT_EQ(range, untouched);
  }

  std::string error;
  EXPECT_TRUE(AbslParseFlag("", &range, &error));
  EXPECT_EQ(range, IPRange());
  EXPECT_EQ(AbslUnparseFlag(range), "");
  EXPECT_TRUE(AbslParseFlag("10.0.0.0/8", &range, &error));
  EXPECT_EQ(AbslUnparseFlag(range), "10.0.0.0/8");
  std::ostringstream os;
  os << IPRange() << " " << range;
  EXPECT_EQ(os.str(), "<uninitialized IPRange> 10.0.0.0/8");
}

TEST(IPRangeTest, PackedForm) {
  EXPECT_EQ(Range("192.168.0.0/16").ToPackedString(), "\xd8\xc0\xa8");
  EXPECT_EQ(Range("::/0").ToPackedString(), std::string(1, '\0'));
  EXPECT_EQ(Range("0.0.0.0/0").ToPackedString(), "\xc8");
  EXPECT_EQ(Range("10.0.0.0/8").ToPackedString(), "\xd0\x0a");
  for (const char* text : {"192.168.0.0/16", "::/0", "10.0.0.0/8", "1.2.3.4/32",
                           "2001:db8::/33", "2001:db8::1/128"}) {
    IPRange back;
    ASSERT_TRUE(PackedStringToIPRange(Range(text).ToPackedString(), &back))
        << text;
    EXPECT_EQ(back, Range(text));
  }
  IPRange range;
  EXPECT_TRUE(PackedStringToIPRange("\xd0\x0a\x00", &range));  // missing = 0
  EXPECT_EQ(range, Range("10.0.0.0/8"));

  absl::CaptureLogSink capture;
  IPRange untouched = Range("1.0.0.0/8");
  range = untouched;
  EXPECT_FALSE(PackedStringToIPRange("\x96", &range));
  EXPECT_THAT(Logged(capture),
              HasSubstr("Invalid netmask 150 passed to PackedStringToIPRange. "
                        "Valid ranges are: 0-128 and 200-232."));
  for (const std::string& bad :
       {std::string(), std::string("\xd0\x0a\x01"),  // bits after /8
        std::string("\xe9"), std::string("\xd0\x01\x02\x03\x04\x05"),
        std::string(18, '\x80')}) {
    EXPECT_FALSE(PackedStringToIPRange(bad, &range));
  }
  EXPECT_EQ(range, untouched);
  EXPECT_EQ(IPRange().ToPackedString(), "");
}

TEST(IPRangeTest, TruncationKeepsFamilyLimits) {
  using ipaddress_internal::TruncateIPAndLength;
  int length = 200;
  EXPECT_EQ(TruncateIPAndLength(Ip("1.2.3.4"), &length), Ip("1.2.3.4"));
  EXPECT_EQ(length, 32);
  length = 0;
  EXPECT_EQ(TruncateIPAndLength(Ip("1.2.3.4"), &length), Ip("0.0.0.0"));
  length = 12;
  EXPECT_EQ(TruncateIPAndLength(Ip("ffff::1"), &length), Ip("fff0::"));
  length = 64;
  const IPAddress scoped(In6("fe80::1"), 9);
  EXPECT_EQ(TruncateIPAndLength(scoped, &length), IPAddress(In6("fe80::"), 9));
  length = -3;
  EXPECT_EQ(TruncateIPAndLength(Ip("1.2.3.4"), &length), IPAddress());
  EXPECT_EQ(length, -1);
  length = 5;
  EXPECT_EQ(TruncateIPAndLength(IPAddress(), &length), IPAddress());
  EXPECT_EQ(length, -1);

  EXPECT_EQ(IPRange(Ip("10.1.2.3"), 8), Range("10.0.0.0/8"));
  EXPECT_EQ(IPRange(Ip("10.1.2.3"), 99), Range("10.1.2.3/32"));
  EXPECT_EQ(IPRange(Ip("10.1.2.3")), Range("10.1.2.3/32"));
}

TEST(IPRangeTest, NetworkAndBroadcast) {
  EXPECT_EQ(Range("10.0.0.0/8").broadcast_address(), Ip("10.255.255.255"));
  EXPECT_EQ(Range("0.0.0.0/0").broadcast_address(), Ip("255.255.255.255"));
  EXPECT_EQ(Range("1.2.3.4/32").broadcast_address(), Ip("1.2.3.4"));
  EXPECT_EQ(Range("::/0").broadcast_address(),
            Ip("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"));
  EXPECT_EQ(Range("2001:db8::/32").broadcast_address(),
            Ip("2001:db8:ffff:ffff:ffff:ffff:ffff:ffff"));
  EXPECT_EQ(Range("2001:db8::/32").network_address(), Ip("2001:db8::"));
  absl::CaptureLogSink capture;
  EXPECT_EQ(IPRange().network_address(), IPAddress());
  EXPECT_EQ(IPRange().broadcast_address(), IPAddress());
  EXPECT_THAT(Logged(capture), HasSubstr("Unknown address family 0"));
}

TEST(IPRangeTest, Indexing) {
  const IPRange ten = Range("10.0.0.0/8");
  EXPECT_EQ(IndexInRange(ten, Ip("10.0.1.2")), 258);
  EXPECT_EQ(IndexInRange(ten, Ip("11.0.0.0")), ~absl::uint128(0));
  EXPECT_EQ(IndexInRange(ten, Ip("::1")), ~absl::uint128(0));
  EXPECT_EQ(NthAddressInRange(ten, 258), Ip("10.0.1.2"));
  EXPECT_TRUE(IsRangeIndexValid(ten, (1 << 24) - 1));
  EXPECT_FALSE(IsRangeIndexValid(ten, 1 << 24));
  EXPECT_EQ(NthAddressInRange(ten, 1 << 24), IPAddress());
  EXPECT_TRUE(IsRangeIndexValid(Range("::/0"), ~absl::uint128(0)));
  EXPECT_FALSE(IsRangeIndexValid(Range("::1/128"), 1));
  EXPECT_FALSE(IsRangeIndexValid(IPRange(), 0));
  EXPECT_EQ(NthAddressInRange(IPRange(), 0), IPAddress());
  const IPRange v6 = Range("2001:db8::/64");
  EXPECT_EQ(IndexInRange(v6, Ip("2001:db8::ffff:0:0:1")),
            absl::MakeUint128(0, 0xffff000000000001));
  EXPECT_EQ(NthAddressInRange(v6, 5), Ip("2001:db8::5"));
}

TEST(IPRangeTest, RandomAddressesFallInTheRange) {
  for (const char* text :
       {"10.0.0.0/8", "0.0.0.0/0", "1.2.3.4/32", "::/0", "2001::/20",
        "2001:db8::/64", "2001:db8::/100", "::1/128"}) {
    const IPRange range = Range(text);
    for (int i = 0; i < 50; ++i) {
      const IPAddress chosen = ChooseRandomIPAddress(range);
      EXPECT_NE(IndexInRange(range, chosen), ~absl::uint128(0)) << text;
    }
  }
  EXPECT_EQ(ChooseRandomIPAddress(IPRange()), IPAddress());
}

TEST(IPRangeTest, IntervalToSubnets) {
  std::vector<IPRange> blocks;
  ASSERT_TRUE(
      IPAddressIntervalToSubnets(Ip("10.0.0.1"), Ip("10.0.0.6"), &blocks));
  EXPECT_THAT(blocks, ElementsAre(Range("10.0.0.1/32"), Range("10.0.0.2/31"),
                                  Range("10.0.0.4/31"), Range("10.0.0.6/32")));
  ASSERT_TRUE(IPAddressIntervalToSubnets(Ip("0.0.0.0"), Ip("255.255.255.255"),
                                         &blocks));
  EXPECT_THAT(blocks, ElementsAre(Range("0.0.0.0/0")));
  ASSERT_TRUE(IPAddressIntervalToSubnets(Ip("::"), Ip("::ffff:ffff:ffff:ffff"),
                                         &blocks));
  EXPECT_THAT(blocks, ElementsAre(Range("::/64")));
  ASSERT_TRUE(IPAddressIntervalToSubnets(Ip("255.255.255.255"),
                                         Ip("255.255.255.255"), &blocks));
  EXPECT_THAT(blocks, ElementsAre(Range("255.255.255.255/32")));
  EXPECT_FALSE(
      IPAddressIntervalToSubnets(Ip("10.0.0.6"), Ip("10.0.0.1"), &blocks));
  EXPECT_TRUE(blocks.empty());
  EXPECT_FALSE(IPAddressIntervalToSubnets(Ip("10.0.0.1"), Ip("::1"), &blocks));
  EXPECT_FALSE(IPAddressIntervalToSubnets(IPAddress(), IPAddress(), &blocks));
}

TEST(IPRangeTest, Subtraction) {
  std::vector<IPRange> blocks;
  ASSERT_TRUE(
      SubtractIPRange(Range("10.0.0.0/8"), Range("10.1.0.0/16"), &blocks));
  EXPECT_THAT(blocks,
              ElementsAre(Range("10.0.0.0/16"), Range("10.2.0.0/15"),
                          Range("10.4.0.0/14"), Range("10.8.0.0/13"),
                          Range("10.16.0.0/12"), Range("10.32.0.0/11"),
                          Range("10.64.0.0/10"), Range("10.128.0.0/9")));
  ASSERT_TRUE(SubtractIPRange(Range("::/0"), Range("8000::/1"), &blocks));
  EXPECT_THAT(blocks, ElementsAre(Range("::/1")));
  EXPECT_FALSE(
      SubtractIPRange(Range("10.0.0.0/8"), Range("10.0.0.0/8"), &blocks));
  EXPECT_FALSE(
      SubtractIPRange(Range("10.0.0.0/8"), Range("11.0.0.0/16"), &blocks));
  EXPECT_FALSE(
      SubtractIPRange(Range("10.0.0.0/16"), Range("10.0.0.0/8"), &blocks));
  EXPECT_FALSE(SubtractIPRange(Range("::/0"), Range("10.0.0.0/8"), &blocks));
  EXPECT_TRUE(blocks.empty());
}

TEST(IPRangeTest, SixToFourAndOrder) {
  IPRange v6;
  ASSERT_TRUE(Get6to4IPv6Range(Range("192.0.2.0/24"), &v6));
  EXPECT_EQ(v6, Range("2002:c000:200::/40"));
  EXPECT_FALSE(Get6to4IPv6Range(Range("::/0"), &v6));

  const std::vector<IPRange> ordered = {IPRange(), Range("10.0.0.0/8"),
                                        Range("10.0.0.0/16"),
                                        Range("11.0.0.0/8"), Range("::/0")};
  for (size_t i = 0; i < ordered.size(); ++i) {
    for (size_t j = 0; j < ordered.size(); ++j) {
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
    }
  }
  absl::flat_hash_set<IPRange, IPRangeHash> set(ordered.begin(), ordered.end());
  EXPECT_EQ(set.size(), ordered.size());
}

}  // namespace
}  // namespace net_base
