#include "webutil/url/tld.h"

#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "webutil/url/known_tlds.h"

namespace webutil_url {
namespace {

TEST(TldTest, MembershipIsExact) {
  EXPECT_TRUE(IsTLD("com"));
  EXPECT_TRUE(IsTLD("de"));
  EXPECT_FALSE(IsTLD("COM"));
  EXPECT_FALSE(IsTLD(""));
  EXPECT_FALSE(IsTLD("invalidtld"));
  EXPECT_FALSE(IsTLD(absl::string_view("com\0", 4)));
}

TEST(TldTest, GeneratedListIsSortedLowerCaseAscii) {
  ASSERT_GT(kNumKnownTLDs, 0u);
  for (size_t i = 0; i < kNumKnownTLDs; ++i) {
    const absl::string_view tld = kKnownTLDs[i];
    for (char c : tld) {
      EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
          << tld;
    }
    if (i > 0) {
      EXPECT_LT(absl::string_view(kKnownTLDs[i - 1]), tld);
    }
    EXPECT_TRUE(IsTLD(tld)) << tld;
  }
}

TEST(TldTest, ExtractTLD) {
  const struct {
    const char* host;
    const char* tld;
  } kCases[] = {
      {"Shop.Example.COM.", "com"},
      {"example.invalidtld", ""},
      {"a.de:8080", "de"},
      {"::1", ""},
      {"com", "com"},
      {"bücher.de", "de"},
      {"[::1]:80", ""},
      {"1.2.3.4", ""},
      {"a..com", ""},
      {"", ""},
      {".", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(ExtractTLD(c.host), c.tld) << c.host;
}

TEST(TldTest, FirstUseFromManyThreads) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([] { EXPECT_TRUE(IsTLD("org")); });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace webutil_url
