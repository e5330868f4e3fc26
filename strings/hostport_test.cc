#include "strings/hostport.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

TEST(HostPortTest, ParseHostOptionalPort) {
  struct Case {
    const char* text;
    int default_port;
    bool ok;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"host:80", -1, true, "host", 80},
      {"host", 443, true, "host", 443},
      {"[::1]:8080", -1, true, "::1", 8080},
      {"[::1]", 53, true, "::1", 53},
      {"::1", 53, true, "::1", 53},
      {"", 7, true, "", 7},
      {"host:65535", -1, true, "host", 65535},
      {"host", -1, false},
      {"host", 65536, false},
      {"host:", 80, false},
      {"host:65536", 80, false},
      {"host:+80", 80, false},
      {"host: 80", 80, false},
      {"[::1]x", 53, false},
      {"[::1]:", 53, false},
      {"[abc]:1", -1, false},
      {"[::1", 53, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    absl::string_view host = "untouched";
    uint16_t port = 1;
    ASSERT_EQ(ParseHostOptionalPort(c.text, c.default_port, &host, &port),
              c.ok);
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    } else {
      EXPECT_EQ(host, "untouched");
      EXPECT_EQ(port, 1);
    }
  }
  std::string host;
  uint16_t port;
  EXPECT_TRUE(ParseHostOptionalPortString("[fe80::1]:9", -1, &host, &port));
  EXPECT_EQ(host, "fe80::1");
}

TEST(HostPortTest, ParseHostPortList) {
  std::vector<HostPortPair> pairs;
  ASSERT_EQ(ParseHostPortList("a:1, b:2\tc:3", &pairs), 3);
  EXPECT_STREQ(pairs[1].host, "b");
  EXPECT_EQ(pairs[2].port, 3);
  HostPortPairVectorClear(&pairs);
  EXPECT_TRUE(pairs.empty());

  EXPECT_EQ(ParseHostPortList("a:1,b", &pairs), 0);
  EXPECT_TRUE(pairs.empty());
  EXPECT_EQ(ParseHostPortList("a:1,,b:2", nullptr), 2);
  EXPECT_EQ(ParseHostPortList(nullptr, &pairs), 0);
  HostPortPairVectorClear(nullptr);
}

TEST(HostPortTest, Printing) {
  EXPECT_EQ(HostPortString("::1", 80), "[::1]:80");
  EXPECT_EQ(HostPortString("[::1]", 80), "[::1]:80");
  EXPECT_EQ(HostPortString("host", 80), "host:80");
  EXPECT_EQ(HostPortString(absl::string_view(), 80), "(null):80");
  EXPECT_EQ(HostOnlyString("fe80::1"), "[fe80::1]");
  EXPECT_EQ(HostOnlyString("host"), "host");
  EXPECT_EQ(HostOnlyString(absl::string_view()), "(null)");
}

TEST(HostPortTest, ParseIpQuarduple) {
  uint32_t a = 0;
  EXPECT_TRUE(ParseIpQuarduple("1.2.3.300", 0, &a));
  EXPECT_EQ(a, Ip(1, 2, 3, 255));
  EXPECT_TRUE(ParseIpQuarduple("1.2.3.4.", 0, &a));
  EXPECT_EQ(a, Ip(1, 2, 3, 4));
  EXPECT_TRUE(ParseIpQuarduple("*.2.3.4", 9, &a));
  EXPECT_EQ(a, Ip(9, 2, 3, 4));
  a = 77;
  for (const char* bad : {"1.2.3", "1.2.3.4.5", "1..3.4", "1.2.3.-4",
                          "1.2.x.4", "", "1.2.3.4.."}) {
    EXPECT_FALSE(ParseIpQuarduple(bad, 0, &a)) << bad;
  }
  EXPECT_EQ(a, 77u);
}

TEST(HostPortTest, ParseIpRange) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t low, high;
  };
  const Case cases[] = {
      {"10.0.0.0/8", true, Ip(10, 0, 0, 0), Ip(10, 255, 255, 255)},
      {"192.168.1.77/24", true, Ip(192, 168, 1, 0), Ip(192, 168, 1, 255)},
      {"10.1.*.*", true, Ip(10, 1, 0, 0), Ip(10, 1, 255, 255)},
      {"1.2.3.4/32", true, Ip(1, 2, 3, 4), Ip(1, 2, 3, 4)},
      {"1.2.3.4-1.2.3.10", true, Ip(1, 2, 3, 4), Ip(1, 2, 3, 10)},
      {"1.2.3.*-1.2.4.*", true, Ip(1, 2, 3, 0), Ip(1, 2, 4, 255)},
      {"1.2.3.10-1.2.3.4", false},
      {"1.2.3.4/7", false},
      {"1.2.3.4/33", false},
      {"1.2.3.4/x", false},
      {"1.2.3/24", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t low = 0, high = 0;
    ASSERT_EQ(ParseIpRange(c.text, &low, &high), c.ok);
    if (c.ok) {
      EXPECT_EQ(low, c.low);
      EXPECT_EQ(high, c.high);
    }
  }
}

}  // namespace
}  // namespace VANTRx_strings
