#include "util/priority/priority.h"

#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace util {
namespace {

std::string Print(base::RequestPriority rp) {
  std::ostringstream os;
  os << rp;
  return os.str();
}

TEST(PriorityTest, NamesAndCanonicalValues) {
  std::vector<Priority> all = {1, 2};
  GetAllPriorities(&all);
  EXPECT_THAT(all, ::testing::ElementsAre(10, 50, 100));
  EXPECT_EQ(CanonicalizePriority(75), 50);
  EXPECT_EQ(CanonicalizePriority(-5), 10);
  EXPECT_EQ(CanonicalizePriority(100), 100);
  EXPECT_EQ(CanonicalizePriority(49), 10);
  EXPECT_STREQ(Priority2String(50), "expedited");
  EXPECT_EQ(Priority2String(51), nullptr);

  Priority p = 7;
  EXPECT_FALSE(String2Priority("Assured", &p));
  EXPECT_EQ(p, 7);
  std::string error = "untouched";
  EXPECT_TRUE(AbslParseFlag("assured", &p, &error));
  EXPECT_EQ(p, 100);
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(AbslUnparseFlag(10), "besteffort");
  EXPECT_EQ(AbslUnparseFlag(75), "75");
}

TEST(PriorityTest, RequestPriorities) {
  base::RequestPriority rp;
  EXPECT_EQ(rp.value(), 9);
  EXPECT_EQ(Print(rp), "USER_FACING:critical");
  rp.set_is_critical(false);
  rp.set_request_class(base::RequestPriority::CONTROL);
  EXPECT_EQ(Print(rp), "CONTROL:non-critical");
  EXPECT_EQ(Print(base::RequestPriority(
                static_cast<base::RequestPriority::RequestClass>(3), true)),
            ":critical");
  base::RequestPriority other(base::RequestPriority::BEST_EFFORT, false);
  rp.Swap(&other);
  EXPECT_EQ(rp.request_class(), base::RequestPriority::BEST_EFFORT);
  EXPECT_EQ(other.request_class(), base::RequestPriority::CONTROL);

  EXPECT_EQ(Priority2RequestPriority(10),
            base::RequestPriority(base::RequestPriority::BEST_EFFORT, true));
  EXPECT_EQ(Priority2RequestPriority(50),
            base::RequestPriority(base::RequestPriority::TRANSFER, true));
  EXPECT_EQ(Priority2RequestPriority(100).value(), 9);
  EXPECT_EQ(Priority2RequestPriority(75), base::RequestPriority());
  const int expected[] = {10, 10, 50, 10, 100, 10, 100, 10};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(RequestPriority2Priority(base::RequestPriority(
                  static_cast<base::RequestPriority::RequestClass>(c), false)),
              expected[c])
        << c;
  }
}

}  // namespace
}  // namespace util
