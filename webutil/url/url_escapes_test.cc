#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "strings/charmap.h"
#include "webutil/url/buffer.h"
#include "webutil/url/url.h"
#include "webutil/url/url_tables.h"

namespace webutil_url {
namespace {

std::string MungeToString(absl::string_view text, const ztl::Charmap& escape,
                          const ztl::Charmap& unescape) {
  std::string out(URL::kEscapeFactor * text.size(), '\0');
  out.resize(URL::MungeEscapes(text, &out[0], escape, unescape));
  return out;
}

TEST(MungeEscapes, Cases) {
  const ztl::Charmap kPercentAndSpace("% ");
  const ztl::Charmap kLetterA("A");
  struct Case {
    const char* in;
    const ztl::Charmap& escape;
    const ztl::Charmap& unescape;
    const char* out;
  };
  const Case kCases[] = {
      {"a%b%41/", kAuthorityEscape, kNothingCharmap, "a%25b%41%2F"},
      {"%41%2x", kNothingCharmap, kEverythingCharmap, "A%2x"},
      {"%41%42", kNothingCharmap, kLetterA, "A%42"},
      {"%4a%4A", kNothingCharmap, kNothingCharmap, "%4A%4A"},
      {"a b%", kPercentAndSpace, kNothingCharmap, "a%20b%25"},
      {"%4", kPercentAndSpace, kNothingCharmap, "%254"},
      {"%", kNothingCharmap, kEverythingCharmap, "%"},
      {"\xff", kNon7BitASCIICharmap, kNothingCharmap, "%FF"},
      {"", kEverythingCharmap, kEverythingCharmap, ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(MungeToString(c.in, c.escape, c.unescape), c.out) << c.in;
  }
  EXPECT_EQ(MungeToString(absl::string_view("a\0", 2), kAuthorityEscape,
                          kNothingCharmap),
            "a%00");
}

TEST(MungeEscapesIntoBuffer, CutsToCapacity) {
  char bytes[4];
  Buffer buffer{bytes, 0, sizeof(bytes)};
  EXPECT_FALSE(URL::MungeEscapesIntoBuffer("abcdef", &buffer, kNothingCharmap,
                                           kNothingCharmap));
  EXPECT_STREQ(bytes, "abc");
  EXPECT_EQ(buffer.size, 3u);
  // An escape set needs room for the worst case, else the scratch path.
  EXPECT_TRUE(URL::MungeEscapesIntoBuffer("a", &buffer, kAuthorityEscape,
                                          kNothingCharmap));
  EXPECT_STREQ(bytes, "a");
  EXPECT_FALSE(URL::MungeEscapesIntoBuffer("a/", &buffer, kAuthorityEscape,
                                           kNothingCharmap));
  EXPECT_STREQ(bytes, "a%2");
}

TEST(MungeEscapesIntoBuffer, OwnTextAndLongText) {
  char bytes[64];
  Buffer buffer{bytes, 0, sizeof(bytes)};
  std::strcpy(bytes, "%41/b%2f");
  EXPECT_TRUE(URL::MungeEscapesIntoBuffer(absl::string_view(bytes, 8), &buffer,
                                          kNothingCharmap, kEverythingCharmap));
  EXPECT_STREQ(bytes, "A/b/");
  std::strcpy(bytes, "a/b/c/d");
  EXPECT_TRUE(URL::MungeEscapesIntoBuffer(absl::string_view(bytes, 7), &buffer,
                                          kAuthorityEscape, kNothingCharmap));
  EXPECT_STREQ(bytes, "a%2Fb%2Fc%2Fd");
  // Text later in the same buffer, escaped: must not overtake itself.
  std::strcpy(bytes, "xx////");
  EXPECT_TRUE(URL::MungeEscapesIntoBuffer(absl::string_view(bytes + 2, 4),
                                          &buffer, kAuthorityEscape,
                                          kNothingCharmap));
  EXPECT_STREQ(bytes, "%2F%2F%2F%2F");

  const std::string long_text(400, '/');
  std::string big(3 * 400 + 1, '\0');
  Buffer big_buffer{&big[0], 0, 1000};
  EXPECT_FALSE(URL::MungeEscapesIntoBuffer(long_text, &big_buffer,
                                           kAuthorityEscape, kNothingCharmap));
  EXPECT_EQ(big_buffer.size, 999u);
  EXPECT_EQ(big.substr(0, 6), "%2F%2F");
  EXPECT_EQ(big[999], '\0');
}

}  // namespace
}  // namespace webutil_url
