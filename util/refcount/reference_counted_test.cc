#include "util/refcount/reference_counted.h"

#include <string>

#include "absl/strings/match.h"
#include "absl/strings/str_format.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace util {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Sets *destroyed when deleted.
class Counted : public ReferenceCounted {
 public:
  explicit Counted(bool* destroyed) : destroyed_(destroyed) {}
  Counted(bool* destroyed, const void* owner)
      : ReferenceCounted(kTrackedReferences, owner), destroyed_(destroyed) {}

 private:
  ~Counted() override { *destroyed_ = true; }
  bool* destroyed_;
};

TEST(ReferenceCountedTest, LastUnrefDeletes) {
  bool destroyed = false;
  Counted* object = new Counted(&destroyed);
  EXPECT_TRUE(object->RefIsUnique());
  object->Ref();
  EXPECT_FALSE(object->RefIsUnique());
  EXPECT_FALSE(object->Unref());
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->ListOwners(), "held 1 times by untracked owners");
  EXPECT_TRUE(object->Unref());
  EXPECT_TRUE(destroyed);
}

TEST(ReferenceCountedTest, TrackedOwnersAreReported) {
  const int owner_a = 0;
  const int owner_b = 0;
  bool destroyed = false;
  Counted* object = new Counted(&destroyed, &owner_a);
  object->RefFor(&owner_a);
  const std::string header = absl::StrFormat("===== owner %p =====\n", &owner_a);
  std::string report = object->ListOwners();
  EXPECT_TRUE(absl::StartsWith(report, header)) << report;
  EXPECT_THAT(report,
              HasSubstr("reported stack trace may be incorrect (ambiguous "
                        "owner)\ncurrently held 2 times by owner\n"));
  // The stack follows: one line per frame.
  EXPECT_GT(report.size(), header.size() + 90) << report;
  EXPECT_THAT(report, Not(HasSubstr("untracked")));

  object->Ref();
  EXPECT_THAT(object->ListOwners(),
              EndsWith("held 1 times by untracked owners"));

  // An owner that never took a reference still drops one.
  EXPECT_FALSE(object->UnrefFor(&owner_b));
  EXPECT_THAT(object->ListOwners(), Not(HasSubstr("untracked")));
  EXPECT_FALSE(object->UnrefFor(&owner_a));
  report = object->ListOwners();
  EXPECT_THAT(report, Not(HasSubstr("currently held")));
  EXPECT_TRUE(absl::StartsWith(report, header)) << report;
  EXPECT_TRUE(object->UnrefFor(&owner_a));
  EXPECT_TRUE(destroyed);
}

TEST(RefTrackerTest, CountsPerOwnerInAddressOrder) {
  const char owners[2] = {};
  RefTracker tracker;
  tracker.Add(&owners[1]);
  tracker.Add(&owners[0]);
  tracker.Add(&owners[1]);
  tracker.Remove(&owners[0]);
  tracker.Add(&owners[0]);
  tracker.Remove(nullptr);
  int total = 0;
  const std::string report = tracker.ListOwners(&total);
  EXPECT_EQ(total, 3);
  const size_t first = report.find(absl::StrFormat("%p", &owners[0]));
  const size_t second = report.find(absl::StrFormat("%p", &owners[1]));
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

}  // namespace
}  // namespace util
