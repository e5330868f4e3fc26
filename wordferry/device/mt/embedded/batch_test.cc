#include "wordferry/device/mt/embedded/batch.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The ids of slot `slot` as stored, over its whole row of T positions.
std::vector<int32_t> SlotIds(const Batch& batch, int slot) {
  std::vector<int32_t> ids;
  const int T = batch.sequence_length_ub();
  const int B = batch.batch_size_ub();
  for (int t = 0; t < T; ++t) {
    ids.push_back(batch.ids()[batch.time_major() ? t * B + slot
                                                 : slot * T + t]);
  }
  return ids;
}

std::vector<std::string> Tokens(size_t n) {
  return std::vector<std::string>(n, "w");
}

TEST(BatchTest, NewBatchIsEmptyAndAllPadding) {
  Batch batch(3, 2, false, true);
  EXPECT_EQ(batch.size(), 0);
  EXPECT_EQ(batch.max_length(), 0);
  EXPECT_THAT(batch.ids(), ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_THAT(batch.padding(), Each(1.0f));
  EXPECT_THAT(batch.lengths(), ElementsAre(0, 0));
  EXPECT_EQ(batch.tokens().size(), 2u);
}

TEST(BatchTest, CutKeepsLastIdAndReversalKeepsLastInPlace) {
  struct Case {
    int T;
    bool reverse;
    std::vector<int32_t> ids;
    std::vector<int32_t> stored;  // the slot's row of T ids
  };
  const Case cases[] = {
      {3, false, {1, 2, 3, 4, 5}, {1, 2, 5}},
      {3, true, {1, 2, 3, 4, 5}, {2, 1, 5}},
      {4, true, {7, 8, 9, 2}, {9, 8, 7, 2}},
      {4, true, {4, 2}, {4, 2, 0, 0}},
      {4, true, {2}, {2, 0, 0, 0}},
      {4, false, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {4, false, {1, 2, 3, 4, 9}, {1, 2, 3, 9}},
  };
  for (const Case& c : cases) {
    for (bool time_major : {true, false}) {
      Batch batch(c.T, 2, c.reverse, time_major);
      ASSERT_TRUE(batch.AddSequence(Tokens(c.ids.size()), c.ids));
      EXPECT_THAT(SlotIds(batch, 0), ElementsAreArray(c.stored))
          << "T=" << c.T << " reverse=" << c.reverse
          << " time_major=" << time_major;
      EXPECT_THAT(SlotIds(batch, 1), Each(0));
    }
  }
}

TEST(BatchTest, LayoutsPlaceTheSecondSequence) {
  const int T = 4, B = 3;
  Batch time_major(T, B, false, true);
  ASSERT_TRUE(time_major.AddSequence({"a"}, {10}));
  ASSERT_TRUE(time_major.AddSequence({"b", "c"}, {21, 22}));
  EXPECT_EQ(time_major.ids()[1], 21);
  EXPECT_EQ(time_major.ids()[B + 1], 22);
  EXPECT_EQ(time_major.padding()[1], 0.0f);
  EXPECT_EQ(time_major.padding()[B + 1], 0.0f);
  EXPECT_EQ(time_major.padding()[2 * B + 1], 1.0f);
  EXPECT_EQ(time_major.padding()[B], 1.0f);  // first slot's second position

  Batch batch_major(T, B, false, false);
  ASSERT_TRUE(batch_major.AddSequence({"a"}, {10}));
  ASSERT_TRUE(batch_major.AddSequence({"b", "c"}, {21, 22}));
  EXPECT_EQ(batch_major.ids()[T], 21);
  EXPECT_EQ(batch_major.ids()[T + 1], 22);
  EXPECT_EQ(batch_major.padding()[T + 1], 0.0f);
  EXPECT_EQ(batch_major.padding()[T + 2], 1.0f);
  EXPECT_EQ(batch_major.padding()[1], 1.0f);
}

TEST(BatchTest, MaxLengthIsTheCutLength) {
  Batch batch(5, 2, false, true);
  ASSERT_TRUE(batch.AddSequence(Tokens(3), {1, 2, 3}));
  ASSERT_TRUE(batch.AddSequence(Tokens(9), {1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(batch.max_length(), 5);
  EXPECT_THAT(batch.lengths(), ElementsAre(3, 5));
  EXPECT_EQ(batch.size(), 2);
  EXPECT_THAT(batch.tokens()[1], ElementsAreArray(Tokens(9)));
}

TEST(BatchTest, RefusalsChangeNothing) {
  Batch batch(3, 2, false, true);
  ASSERT_TRUE(batch.AddSequence({"a"}, {4}));
  ASSERT_TRUE(batch.AddSequence({"b", "c"}, {5, 6}));
  const std::vector<int32_t> ids = batch.ids();
  const std::vector<float> padding = batch.padding();

  EXPECT_FALSE(batch.AddSequence({"d"}, {7}));  // full
  Batch not_full(3, 2, false, true);
  EXPECT_FALSE(not_full.AddSequence({}, {7}));
  EXPECT_FALSE(not_full.AddSequence({"d"}, {}));
  EXPECT_EQ(not_full.size(), 0);
  EXPECT_TRUE(not_full.tokens()[0].empty());

  EXPECT_EQ(batch.size(), 2);
  EXPECT_EQ(batch.ids(), ids);
  EXPECT_EQ(batch.padding(), padding);
  EXPECT_THAT(batch.lengths(), ElementsAre(1, 2));
  EXPECT_EQ(batch.max_length(), 2);
}

TEST(BatchTest, AddSequencesFromText) {
  Batch batch(4, 3, false, false);
  EXPECT_TRUE(batch.AddSequencesFromText("a b\t4 5\n\nc\t6\n"));
  EXPECT_EQ(batch.size(), 2);
  EXPECT_THAT(batch.tokens()[0], ElementsAre("a", "b"));
  EXPECT_THAT(batch.tokens()[1], ElementsAre("c"));
  EXPECT_THAT(SlotIds(batch, 0), ElementsAre(4, 5, 0, 0));
  EXPECT_THAT(SlotIds(batch, 1), ElementsAre(6, 0, 0, 0));
  EXPECT_TRUE(batch.AddSequencesFromText(""));
  EXPECT_EQ(batch.size(), 2);
}

TEST(BatchTest, AddSequencesFromTextStopsAtTheFirstBadLine) {
  const char* const bad_texts[] = {
      "a b 4 5",          // no tab
      "a\t4\t5",          // three fields
      "a\tfour",          // not a number
      "a\t99999999999",   // beyond int32
      "\t4",              // no tokens
      "a\t",              // no ids
  };
  for (const char* text : bad_texts) {
    Batch batch(4, 3, false, true);
    EXPECT_FALSE(batch.AddSequencesFromText(text)) << text;
    EXPECT_EQ(batch.size(), 0) << text;
  }
  Batch batch(4, 3, false, true);
  EXPECT_FALSE(batch.AddSequencesFromText("a\t1\nb\tx\nc\t3"));
  EXPECT_EQ(batch.size(), 1);
}

TEST(BatchDeathTest, NonPositiveBoundsAreFatal) {
  EXPECT_DEATH(Batch(0, 2, false, true), "sequence_length_ub_ > 0");
  EXPECT_DEATH(Batch(2, -1, false, true), "batch_size_ub_ > 0");
}

}  // namespace
}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
