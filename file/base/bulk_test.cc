#include "file/base/bulk.h"

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "file/base/options.pb.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace file {
namespace bulk {
namespace {

using ::file_testing::MutableMem;
using ::file_testing::Recorder;
using ::testing::ElementsAre;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;

TEST(BulkRunNTest, RunsEveryIndexInOrderAndReturnsTheFirstFailure) {
  std::vector<int> order;
  std::vector<absl::Status> statuses(4);
  EXPECT_THAT(BulkRunN(&statuses,
                       [&order](int i) {
                         order.push_back(i);
                         return i % 2 == 1 ? absl::InternalError(
                                                 std::to_string(i))
                                           : absl::OkStatus();
                       }),
              StatusIs(absl::StatusCode::kInternal, "1"));
  EXPECT_THAT(order, ElementsAre(0, 1, 2, 3));
  EXPECT_THAT(statuses[3], StatusIs(absl::StatusCode::kInternal, "3"));
  std::vector<absl::Status> none;
  EXPECT_OK(BulkRunN(&none, [](int) { return absl::InternalError("x"); }));
}

TEST(BulkDeleteTest, GroupsByFactoryAndKeepsTheCallersOrder) {
  MutableMem().Reset();
  Recorder().Reset();
  MutableMem().AddFile("/mmemfile/a", "");
  MutableMem().AddFile("/mmemfile/b", "");
  Recorder().SetStatus("Delete", absl::PermissionDeniedError("rec"));
  std::vector<absl::Status> statuses;
  EXPECT_THAT(Delete({"/mmemfile/a", "/rec/x", "/nowhere/y", "/mmemfile/b",
                      "/mmemfile/missing"},
                     &statuses, Defaults()),
              StatusIs(absl::StatusCode::kPermissionDenied, "rec"));
  ASSERT_EQ(statuses.size(), 5u);
  EXPECT_THAT(statuses[0], IsOk());
  EXPECT_THAT(statuses[1], StatusIs(absl::StatusCode::kPermissionDenied, "rec"));
  // Unserved: file::Delete reports it alone.
  EXPECT_THAT(statuses[2],
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: /nowhere/y"));
  EXPECT_THAT(statuses[3], IsOk());
  EXPECT_THAT(statuses[4], StatusIs(absl::StatusCode::kNotFound, testing::_));
  // One call per file system, its names in input order.
  EXPECT_THAT(MutableMem().deleted(), ElementsAre("/mmemfile/a", "/mmemfile/b"));
  EXPECT_THAT(Recorder().methods(), ElementsAre("Delete"));
  EXPECT_OK(Delete({}, nullptr, Defaults()));
}

}  // namespace
}  // namespace bulk
}  // namespace file
