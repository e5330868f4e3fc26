#include "util/task/status_macros.h"

#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status.h"
#include "util/task/status_matchers.h"

namespace util {
namespace {

using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

absl::Status Fail(absl::string_view message) {
  return absl::InvalidArgumentError(message);
}

absl::StatusOr<int> Half(int value) {
  if (value % 2 != 0) return absl::InvalidArgumentError("odd");
  return value / 2;
}

absl::Status Steps(bool fail) {
  RETURN_IF_ERROR(fail ? Fail("step") : absl::OkStatus()) << "in Steps";
  return absl::OkStatus();
}

absl::StatusOr<int> Quarter(int value) {
  ASSIGN_OR_RETURN(int half, Half(value));
  ASSIGN_OR_RETURN(const int quarter, Half(half), _ << "second halving");
  return quarter;
}

absl::StatusOr<std::unique_ptr<int>> Boxed(bool fail) {
  RETURN_IF_ERROR(Steps(fail));
  return std::make_unique<int>(1);
}

TEST(StatusMacrosTest, ReturnIfError) {
  EXPECT_OK(Steps(false));
  const absl::Status failed = Steps(true);
  EXPECT_THAT(failed, StatusIs(absl::StatusCode::kInvalidArgument,
                               "step; in Steps"));
  EXPECT_EQ(GetSourceLocations(failed).size(), 1u);
  EXPECT_THAT(Boxed(true), StatusIs(absl::StatusCode::kInvalidArgument));
}

TEST(StatusMacrosTest, AssignOrReturn) {
  EXPECT_THAT(Quarter(8), IsOkAndHolds(2));
  EXPECT_THAT(Quarter(3), StatusIs(absl::StatusCode::kInvalidArgument, "odd"));
  EXPECT_THAT(Quarter(6), StatusIs(absl::StatusCode::kInvalidArgument,
                                   "odd; second halving"));
}

}  // namespace
}  // namespace util
