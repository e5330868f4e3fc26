#include "translating/offline/stashbox/package_path.h"

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace translating {
namespace offline {
namespace stashbox {
namespace {

using ::testing::HasSubstr;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

TEST(JoinPackageFilePathTest, JoinsNamesInsideTheDirectory) {
  EXPECT_THAT(JoinPackageFilePath("/models/dict", "m.pb"),
              IsOkAndHolds("/models/dict/m.pb"));
  EXPECT_THAT(JoinPackageFilePath("/models/dict/", "sub/v..txt"),
              IsOkAndHolds("/models/dict/sub/v..txt"));
}

TEST(JoinPackageFilePathTest, RefusesNamesReachingOutside) {
  for (const char* name : {"/etc/m.pb", "../m.pb", "a/../../m.pb", "a/.."}) {
    EXPECT_THAT(JoinPackageFilePath("/models/dict", name),
                StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(name)))
        << name;
  }
}

}  // namespace
}  // namespace stashbox
}  // namespace offline
}  // namespace translating
