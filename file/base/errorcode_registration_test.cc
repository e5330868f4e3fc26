// The "file" space is registered at start-up in any program that links the
// file library, without naming it.
#include "gtest/gtest.h"
#include "util/task/error_space.h"

namespace {

TEST(FileErrorSpaceRegistrationTest, RegistryFindsFileByName) {
  const util::ErrorSpace* space = util::ErrorSpace::Find("file");
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->SpaceName(), "file");
  EXPECT_EQ(space->String(4), "already exists");
  EXPECT_EQ(space->CanonicalCode(7), absl::StatusCode::kFailedPrecondition);
}

}  // namespace
