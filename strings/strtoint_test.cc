#include "strings/strtoint.h"

#include <cerrno>

#include "gtest/gtest.h"

namespace {

struct Case {
  const char* text;
  int base;
  long long value;
  int error;  // errno afterwards; EDOM stands for "unchanged"
};

TEST(StrtoIntAdapterTest, Signed) {
  const Case kCases[] = {
      {"2147483647", 10, 2147483647, EDOM},
      {"2147483648", 10, 2147483647, ERANGE},
      {"-2147483648", 10, -2147483648LL, EDOM},
      {"-2147483649", 10, -2147483648LL, ERANGE},
      {"99999999999999999999", 10, 2147483647, ERANGE},
      {"-99999999999999999999", 10, -2147483648LL, ERANGE},
      {"0x7f", 0, 127, EDOM},
      {"12", 1, 0, EINVAL},
  };
  for (const Case& c : kCases) {
    errno = EDOM;  // a caller's value that success must keep
    char* end = nullptr;
    EXPECT_EQ(strto32_adapter(c.text, &end, c.base), c.value) << c.text;
    EXPECT_EQ(errno, c.error) << c.text;
  }
  const char* text = "-12abc";
  char* end = nullptr;
  EXPECT_EQ(strto32_adapter(text, &end, 10), -12);
  EXPECT_EQ(end, text + 3);
  EXPECT_EQ(strto32_adapter("x", nullptr, 10), 0);
}

TEST(StrtoIntAdapterTest, Unsigned) {
  const Case kCases[] = {
      {"4294967295", 10, 4294967295LL, EDOM},
      {"4294967296", 10, 4294967295LL, ERANGE},
      {"-1", 10, 4294967295LL, ERANGE},
      {"99999999999999999999", 10, 4294967295LL, ERANGE},
      {"ff", 16, 255, EDOM},
  };
  for (const Case& c : kCases) {
    errno = EDOM;
    EXPECT_EQ(strtou32_adapter(c.text, nullptr, c.base), c.value) << c.text;
    EXPECT_EQ(errno, c.error) << c.text;
  }
}

}  // namespace
