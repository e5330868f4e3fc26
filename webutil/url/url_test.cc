#include "webutil/url/url.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(UrlEscapeTest, EscapesAllButTheUnreservedSet) {
  EXPECT_EQ(URL::EscapeRFC2396(""), "");
  EXPECT_EQ(URL::EscapeRFC2396("aZ09-_.!~*'()"), "aZ09-_.!~*'()");
  EXPECT_EQ(URL::EscapeRFC2396("a b/+%\xff"), "a%20b%2F%2B%25%FF");
  EXPECT_EQ(URL::EscapeRFC2396(std::string(1, '\0')), "%00");
}

TEST(UrlEscapeTest, Unescapes) {
  std::string out = "stale";
  URL::UnescapeString("a%20b+c%2f%41", &out);
  EXPECT_EQ(out, "a b c/A");
  URL::UnescapeString("100% %4 %zz %", &out);
  EXPECT_EQ(out, "100% %4 %zz %");
  URL::UnescapeString("", &out);
  EXPECT_EQ(out, "");
  const std::string all = [] {
    std::string s;
    for (int c = 0; c < 256; ++c) s.push_back(static_cast<char>(c));
    return s;
  }();
  URL::UnescapeString(URL::EscapeRFC2396(all), &out);
  EXPECT_EQ(out, all);
}

}  // namespace
