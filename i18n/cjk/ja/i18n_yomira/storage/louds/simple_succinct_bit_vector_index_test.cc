#include "i18n/cjk/ja/i18n_yomira/storage/louds/simple_succinct_bit_vector_index.h"

#include <random>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_yomira {
namespace storage {
namespace louds {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(SimpleSuccinctBitVectorIndexTest, EmptyString) {
  SimpleSuccinctBitVectorIndex index;
  ASSERT_TRUE(index.Init("", 0, 0, 0));
  EXPECT_THAT(index.index(), ElementsAre(0));
  EXPECT_EQ(index.select0_step(), 1);
  EXPECT_EQ(index.select1_step(), 1);
  EXPECT_EQ(index.Rank1(0), 0);
  EXPECT_EQ(index.Select0(1), -1);
  EXPECT_EQ(index.Select1(1), -1);
  EXPECT_FALSE(index.Get(0));
}

TEST(SimpleSuccinctBitVectorIndexTest, OneWord) {
  const char bits[] = {1, 0, 0, 0};
  SimpleSuccinctBitVectorIndex index;
  ASSERT_TRUE(index.Init(bits, 4, 0, 0));
  EXPECT_EQ(index.Rank1(1), 1);
  EXPECT_EQ(index.Rank1(32), 1);
  EXPECT_EQ(index.Select1(1), 0);
  EXPECT_EQ(index.Select0(1), 1);
  EXPECT_EQ(index.Select0(31), 31);
  // Beyond the counts there is no bit.
  EXPECT_EQ(index.Select0(32), -1);
  EXPECT_EQ(index.Select1(2), -1);
  EXPECT_EQ(index.Select1(0), -1);
  EXPECT_EQ(index.Rank1(40), 1);  // clamped to the string
  EXPECT_EQ(index.Rank1(-3), 0);
  // Without samples each select vector is the start and end of index.
  EXPECT_THAT(index.select0_index(),
              ElementsAre(index.index().data(),
                          index.index().data() + index.index().size()));
  EXPECT_EQ(index.select1_index().size(), 2);

  index.Reset();
  EXPECT_EQ(index.length(), 0);
  EXPECT_EQ(index.Select1(1), -1);
  EXPECT_EQ(index.Rank1(1), 0);
}

TEST(SimpleSuccinctBitVectorIndexTest, LengthsThatAreNotWholeWords) {
  const std::string bits(40, '\xA5');
  SimpleSuccinctBitVectorIndex index;
  for (int length : {33, 34, 35}) {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(index.Init(bits.data(), length, 0, 0)) << length;
    EXPECT_THAT(capture.Messages(),
                Contains(HasSubstr("chunk_length + 1 == index->size()")));
    EXPECT_EQ(index.length(), 0);
  }
  ASSERT_TRUE(index.Init(bits.data(), 36, 0, 0));
  EXPECT_THAT(index.index(), ElementsAre(0, 128, 144));
  // 37 bytes pass the directory's size check but hold a byte that rank and
  // select would never read.
  absl::CaptureLogSink capture;
  EXPECT_FALSE(index.Init(bits.data(), 37, 0, 0));
  EXPECT_THAT(capture.Messages(), Contains(HasSubstr("length % 4 == 0")));
  EXPECT_FALSE(index.Init(bits.data(), -4, 0, 0));
}

// Rank and select against a plain loop over the bits.
TEST(SimpleSuccinctBitVectorIndexTest, AgreesWithNaiveLoop) {
  std::mt19937 random(42);
  struct Case {
    int length;
    int percent_ones;
    size_t select0_samples;
    size_t select1_samples;
    // When set, every other 700 bytes have this share of ones instead:
    // long sparse stretches between dense ones put many blocks between
    // two consecutive 256th bits.
    int alternate_percent_ones = -1;
  };
  const std::vector<Case> cases = {
      {4, 50, 0, 0},       {32, 50, 1, 1},      {36, 10, 3, 7},
      {256, 50, 0, 0},     {256, 50, 16, 16},   {1000, 3, 1024, 1024},
      {1000, 97, 1024, 0}, {4096, 50, 1024, 1024}, {64, 0, 4, 4},
      {64, 100, 4, 4},     {20004, 1, 0, 0, 99}, {20004, 99, 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::string bits(c.length, '\0');
    std::vector<int> ones_at, zeros_at;
    for (int i = 0; i < c.length * 8; ++i) {
      const int percent = c.alternate_percent_ones >= 0 && i / 8 / 700 % 2 == 1
                              ? c.alternate_percent_ones
                              : c.percent_ones;
      const bool one = static_cast<int>(random() % 100) < percent;
      if (one) bits[i / 8] |= static_cast<char>(1 << (i % 8));
      (one ? ones_at : zeros_at).push_back(i);
    }
    SimpleSuccinctBitVectorIndex index;
    ASSERT_TRUE(index.Init(bits.data(), c.length, c.select0_samples,
                           c.select1_samples));
    EXPECT_EQ(index.select0_index().size(), c.select0_samples + 2);
    int rank = 0;
    for (int n = 0; n <= c.length * 8; ++n) {
      ASSERT_EQ(index.Rank1(n), rank) << c.length << " at " << n;
      if (n < c.length * 8) {
        ASSERT_EQ(index.Get(n), bits[n / 8] >> (n % 8) & 1);
        rank += bits[n / 8] >> (n % 8) & 1;
      }
    }
    for (size_t k = 0; k < ones_at.size(); ++k) {
      ASSERT_EQ(index.Select1(k + 1), ones_at[k]) << c.length << " #" << k;
    }
    for (size_t k = 0; k < zeros_at.size(); ++k) {
      ASSERT_EQ(index.Select0(k + 1), zeros_at[k]) << c.length << " #" << k;
    }
    EXPECT_EQ(index.Select1(ones_at.size() + 1), -1);
    EXPECT_EQ(index.Select0(zeros_at.size() + 1), -1);
    // Runs of ones, from every position (and from beyond either end).
    int run = 0;
    for (int n = c.length * 8 - 1; n >= 0; --n) {
      run = (bits[n / 8] >> (n % 8) & 1) ? run + 1 : 0;
      ASSERT_EQ(index.OnesFrom(n), run) << c.length << " at " << n;
    }
    EXPECT_EQ(index.OnesFrom(-1), 0);
    EXPECT_EQ(index.OnesFrom(c.length * 8), 0);
  }
}

}  // namespace
}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira
