#include "absl/log/check.h"

#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "gtest/gtest.h"

namespace {

struct Widget {
  static const int kLimit = 3;  // declared only: CHECK must not odr-use it
};

enum class Color { kRed = 4 };

TEST(CheckTest, PassingChecksDoNothing) {
  int evaluations = 0;
  CHECK(++evaluations == 1) << "unused";
  CHECK_EQ(1, 1);
  CHECK_LT(2, Widget::kLimit);
  CHECK_NE(std::string("a"), "b");
  CHECK_STREQ("x", "x");
  CHECK_STRNE(nullptr, "x");
  CHECK_OK(absl::OkStatus());
  CHECK_OK(absl::StatusOr<int>(3));
  EXPECT_EQ(evaluations, 1);
}

TEST(CheckTest, MessageValuesAreShownReadably) {
  using absl::log_internal::MakeCheckOpString;
  auto text = [](std::string* s) {
    std::unique_ptr<std::string> owned(s);
    return *owned;
  };
  EXPECT_EQ(text(MakeCheckOpString('A', char{10}, "a == b")),
            "a == b ('A' vs. char value 10)");
  EXPECT_EQ(text(MakeCheckOpString(static_cast<unsigned char>(200),
                                   static_cast<signed char>(-1), "u == s")),
            "u == s (unsigned char value 200 vs. signed char value -1)");
  const char* null_text = nullptr;
  EXPECT_EQ(text(MakeCheckOpString(null_text, "abc", "p == q")),
            "p == q (nullptr vs. abc)");
  EXPECT_EQ(text(MakeCheckOpString(Color::kRed, nullptr, "c == n")),
            "c == n (4 vs. nullptr)");
}

TEST(CheckDeathTest, ComparisonFailurePrintsLocationValuesAndMessage) {
  EXPECT_DEATH(CHECK_EQ(1, 2) << "m",
               "check_test.cc:[0-9]+\\] Check failed: 1 == 2 \\(1 vs. 2\\) m");
  EXPECT_DEATH(CHECK(1 + 1 == 3) << "arith",
               "Check failed: 1 \\+ 1 == 3 arith");
  EXPECT_DEATH(CHECK_STREQ("a", "b"), "Check failed: \"a\" == \"b\" \\(a vs. b\\)");
  EXPECT_DEATH(CHECK_OK(absl::NotFoundError("gone")),
               "Check failed: absl::NotFoundError\\(\"gone\"\\) is OK "
               "\\(NOT_FOUND: gone\\)");
  EXPECT_EXIT(QCHECK_GT(1, 2), ::testing::ExitedWithCode(1),
              "Check failed: 1 > 2 \\(1 vs. 2\\)");
}

#ifndef NDEBUG
TEST(CheckDeathTest, DebugChecksAreActiveInDebugBuilds) {
  EXPECT_DEATH(DCHECK_LE(5, 4), "Check failed: 5 <= 4 \\(5 vs. 4\\)");
}
#else
TEST(CheckTest, DebugChecksDoNotEvaluateInReleaseBuilds) {
  int evaluations = 0;
  DCHECK(++evaluations == 5);
  DCHECK_EQ(++evaluations, 7);
  EXPECT_EQ(evaluations, 0);
}
#endif

}  // namespace
