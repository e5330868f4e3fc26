#include "webutil/url/idn.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace webutil_url {
namespace {

bool PunycodeLabel(const char* label) {
  return IsPunycodeLabel(label, static_cast<int>(std::strlen(label)));
}
bool PunycodeHost(const char* host) {
  return IsPunycodeHost(host, static_cast<int>(std::strlen(host)));
}

TEST(IdnTest, ToASCII) {
  std::string out;
  ASSERT_TRUE(ToASCII("bücher.example", &out));
  EXPECT_EQ(out, "xn--bcher-kva.example");
  ASSERT_TRUE(ToASCII("Shop.Example.COM.", &out));
  EXPECT_EQ(out, "shop.example.com.");
  // Not a validator: no STD3 rules.
  ASSERT_TRUE(ToASCII("a b/c", &out));
  EXPECT_EQ(out, "a b/c");

  out = "kept";
  for (const std::string& bad :
       {std::string("a..b"), std::string("xn--a-.de"),
        std::string("\xff\xfe.de"), std::string("-\xd7\x90.de")}) {
    EXPECT_FALSE(ToASCII(bad, &out)) << bad;
  }
  EXPECT_EQ(out, "kept");
}

TEST(IdnTest, ToUTF8) {
  std::string out;
  ASSERT_TRUE(ToUTF8("xn--bcher-kva.de", &out));
  EXPECT_EQ(out, "bücher.de");
  ASSERT_TRUE(ToUTF8("example.com", &out));
  EXPECT_EQ(out, "example.com");

  out = "kept";
  for (const char* bad : {".de", "", "a..b", "xn--zz-", "a--"}) {
    EXPECT_FALSE(ToUTF8(bad, &out)) << bad;
  }
  EXPECT_EQ(out, "kept");
}

TEST(IdnTest, HostTooLongForICUIsRefusedUnread) {
  // ICU counts in 32 bits; the conversion must answer before reading.
  const char byte = 'a';
  const absl::string_view huge(&byte, size_t{1} << 31);
  std::string out = "kept";
  EXPECT_FALSE(ToASCII(huge, &out));
  EXPECT_FALSE(ToUTF8(huge, &out));
  EXPECT_EQ(out, "kept");
}

TEST(IdnTest, PunycodeLabelsAndHosts) {
  EXPECT_TRUE(PunycodeLabel("xn--a"));
  EXPECT_TRUE(PunycodeLabel("XN--bcher-kva"));
  EXPECT_FALSE(PunycodeLabel("xn--"));
  EXPECT_FALSE(PunycodeLabel("x1--ab"));
  EXPECT_FALSE(PunycodeLabel("xn-ab"));
  EXPECT_TRUE(PunycodeHost("shop.xn--bcher-kva.de"));
  EXPECT_TRUE(PunycodeHost("xn--bcher-kva"));
  EXPECT_TRUE(PunycodeHost("xn--bcher-kva.de."));
  EXPECT_FALSE(PunycodeHost("shop.example.de"));
  EXPECT_FALSE(PunycodeHost("xn--.de"));
  EXPECT_FALSE(PunycodeHost(""));
  EXPECT_FALSE(PunycodeHost("."));
}

}  // namespace
}  // namespace webutil_url
