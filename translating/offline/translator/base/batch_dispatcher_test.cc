#include "translating/offline/translator/base/batch_dispatcher.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace translating {
namespace offline {
namespace translator {
namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::IsOk;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

const std::vector<int32_t> kTranslatorBounds = {10, 14, 19, 26, 36,
                                                50, 70, 98, 137};

BatchDispatcherSpec TranslatorSpec(int32_t length_ub, int32_t batch_size_ub) {
  return {kTranslatorBounds, length_ub, batch_size_ub};
}

TEST(BatchDispatcherBucketBoundsTest, TranslatorBounds) {
  EXPECT_THAT(BatchDispatcherBucketBounds(TranslatorSpec(128, 4)),
              IsOkAndHolds(ElementsAre(10, 14, 19, 26, 36, 50, 70, 98, 128)));
  EXPECT_THAT(
      BatchDispatcherBucketBounds(TranslatorSpec(200, 4)),
      IsOkAndHolds(ElementsAre(10, 14, 19, 26, 36, 50, 70, 98, 137, 200)));
  EXPECT_THAT(BatchDispatcherBucketBounds(TranslatorSpec(50, 4)),
              IsOkAndHolds(ElementsAre(10, 14, 19, 26, 36, 50)));
  EXPECT_THAT(BatchDispatcherBucketBounds(TranslatorSpec(5, 4)),
              IsOkAndHolds(ElementsAre(5)));
}

TEST(BatchDispatcherBucketBoundsTest, NoRequestedBoundsGiveOneBucket) {
  EXPECT_THAT(BatchDispatcherBucketBounds({{}, 64, 1}),
              IsOkAndHolds(ElementsAre(64)));
}

TEST(BatchDispatcherBucketBoundsTest, BoundEqualToLengthUbEndsTheList) {
  // Later bounds, even out of order, are never looked at.
  EXPECT_THAT(BatchDispatcherBucketBounds({{10, 20, 5}, 20, 1}),
              IsOkAndHolds(ElementsAre(10, 20)));
}

TEST(CheckBatchDispatcherSpecTest, BrokenConditionsAreNamed) {
  struct Case {
    BatchDispatcherSpec spec;
    std::string condition;
  };
  const std::vector<Case> cases = {
      {{kTranslatorBounds, 128, 0}, "batch_size_ub_ > 0"},
      {{kTranslatorBounds, 128, -3}, "batch_size_ub_ > 0"},
      {{kTranslatorBounds, 0, 2}, "batch_spec.length_ub > 0"},
      {{{10, 10}, 128, 2}, "bucket_length_ub_.back() < length"},
      {{{10, 30, 20}, 128, 2}, "bucket_length_ub_.back() < length"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(CheckBatchDispatcherSpec(c.spec),
                StatusIs(absl::StatusCode::kInvalidArgument, c.condition));
  }
  EXPECT_THAT(CheckBatchDispatcherSpec(TranslatorSpec(128, 2)), IsOk());
}

TEST(BatchDispatcherDeathTest, ConstructorStopsOnBrokenSpec) {
  EXPECT_DEATH(BatchDispatcher<int>({kTranslatorBounds, 128, 0}),
               "batch_size_ub_ > 0");
  EXPECT_DEATH(BatchDispatcher<int>({{10, 10}, 128, 2}),
               "bucket_length_ub_.back\\(\\) < length");
}

TEST(BatchDispatcherTest, BucketIndexClampsBothEnds) {
  BatchDispatcher<int> dispatcher(TranslatorSpec(128, 2));
  EXPECT_EQ(dispatcher.CalculateBucketIdx(-4), 0);
  EXPECT_EQ(dispatcher.CalculateBucketIdx(0), 0);
  EXPECT_EQ(dispatcher.CalculateBucketIdx(10), 0);
  EXPECT_EQ(dispatcher.CalculateBucketIdx(11), 1);
  EXPECT_EQ(dispatcher.CalculateBucketIdx(99), 8);
  EXPECT_EQ(dispatcher.CalculateBucketIdx(128), 8);
  EXPECT_EQ(dispatcher.CalculateBucketIdx(5000), 8);
}

TEST(BatchDispatcherTest, FullBatchesFirstThenPartialByBucket) {
  BatchDispatcher<int> dispatcher(TranslatorSpec(128, 2));
  dispatcher.AddElement(12, 12);
  dispatcher.AddElement(40, 40);
  dispatcher.AddElement(13, 13);
  dispatcher.AddElement(3, 3);
  EXPECT_THAT(dispatcher.DispatchAll(),
              ElementsAre(ElementsAre(12, 13), ElementsAre(3),
                          ElementsAre(40)));
  EXPECT_THAT(dispatcher.DispatchAll(), IsEmpty());
}

TEST(BatchDispatcherTest, ElementsBeyondTheBoundsShareEdgeBuckets) {
  BatchDispatcher<int> dispatcher(TranslatorSpec(128, 3));
  dispatcher.AddElement(-1, 1);
  dispatcher.AddElement(500, 2);
  dispatcher.AddElement(0, 3);
  dispatcher.AddElement(128, 4);
  EXPECT_THAT(dispatcher.DispatchAll(),
              ElementsAre(ElementsAre(1, 3), ElementsAre(2, 4)));
}

TEST(BatchDispatcherTest, BatchSizeOneDispatchesInInsertionOrder) {
  BatchDispatcher<std::string*> dispatcher(TranslatorSpec(128, 1));
  std::string a = "a", b = "b", c = "c";
  dispatcher.AddElement(100, &a);
  dispatcher.AddElement(1, &b);
  dispatcher.AddElement(50, &c);
  EXPECT_THAT(dispatcher.DispatchAll(),
              ElementsAre(ElementsAre(&a), ElementsAre(&b), ElementsAre(&c)));
}

TEST(BatchDispatcherTest, ReusableAfterDispatchAll) {
  BatchDispatcher<int> dispatcher(TranslatorSpec(128, 2));
  EXPECT_THAT(dispatcher.DispatchAll(), IsEmpty());
  dispatcher.AddElement(5, 1);
  EXPECT_THAT(dispatcher.DispatchAll(), ElementsAre(ElementsAre(1)));
  dispatcher.AddElement(5, 2);
  dispatcher.AddElement(5, 3);
  EXPECT_THAT(dispatcher.DispatchAll(), ElementsAre(ElementsAre(2, 3)));
}

}  // namespace
}  // namespace base
}  // namespace translator
}  // namespace offline
}  // namespace translating
