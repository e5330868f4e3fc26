#include "nlp/common/internal/quantizer.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(EqualSizeBinQuantizerTest, EncodesAndDecodesBins) {
  EqualSizeBinQuantizer q(10.0f, 8);
  EXPECT_EQ(q.max_encoded(), 255u);
  EXPECT_NEAR(q.Decode(51), 2.0f, 1e-5f);
  EXPECT_EQ(q.Encode(2.0f), 51u);
  EXPECT_NEAR(q.Decode(255), 10.0f, 1e-5f);
  EXPECT_EQ(q.Encode(-1.0f), 0u);
  EXPECT_EQ(q.Encode(10.0f), 255u);
  EXPECT_EQ(q.Encode(1e9f), 255u);
  EXPECT_EQ(q.Encode(std::nanf("")), 0u);
  // Halves round up: bin 0.5 of 10/255.
  EXPECT_EQ(q.Encode(q.bin_size() * 0.5f), 1u);

  EqualSizeBinQuantizer zero(0.0f, 8);
  EXPECT_EQ(zero.bin_size(), 0.0f);
  for (uint32_t code : {0u, 1u, 255u}) EXPECT_EQ(zero.Decode(code), 0.0f);
  EXPECT_EQ(zero.Encode(0.0f), 0u);
  EXPECT_EQ(zero.Encode(-3.0f), 0u);

  EqualSizeBinQuantizer wide(1.0f, 32);
  EXPECT_EQ(wide.max_encoded(), 4294967295u);
  EXPECT_NEAR(wide.Decode(4294967295u), 1.0f, 1e-6f);
  EXPECT_LE(wide.Encode(0.9999999f), 4294967295u);
}

TEST(EqualSizeBinQuantizerTest, DecodeMaskAppliesToEqualBinKinds) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_quantizer_decode_mask, 0xF0);
  EqualSizeBinQuantizer q(255.0f, 8);
  EXPECT_NEAR(q.Decode(0x3F), 48.0f, 1e-4f);
  UpTo8BitEqualSizeBinQuantizer t(255.0f, 8);
  EXPECT_NEAR(t.Decode(0x3F), 48.0f, 1e-4f);
}

TEST(UpTo8BitEqualSizeBinQuantizerTest, TableHoldsEqualSteps) {
  UpTo8BitEqualSizeBinQuantizer q(3.0f, 2);
  ASSERT_TRUE(q.is_initialized());
  EXPECT_THAT(std::vector<float>(q.table(), q.table() + q.num()),
              ElementsAre(0.0f, 1.0f, 2.0f, 3.0f));
  EXPECT_EQ(q.Encode(1.5f), 1u);  // ties to the lower code
  EXPECT_EQ(q.Encode(1.6f), 2u);
  EXPECT_EQ(q.Encode(-1.0f), 0u);
  EXPECT_EQ(q.Encode(7.0f), 3u);
  EXPECT_EQ(q.Encode(std::nanf("")), 0u);
  EXPECT_EQ(q.Decode(2), 2.0f);
  // Re-initialising rebuilds the table.
  q.init(7.0f, 3);
  EXPECT_EQ(q.num(), 8);
  EXPECT_EQ(q.Decode(7), 7.0f);
}

TEST(TableQuantizerTest, CodebookSizeFixesTheWidth) {
  TableQuantizer q;
  EXPECT_TRUE(q.CheckOrSetCodebookSize(5));
  EXPECT_EQ(q.nbits(), 3);
  EXPECT_TRUE(q.CheckOrSetCodebookSize(5));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(q.CheckOrSetCodebookSize(6));
  EXPECT_THAT(capture.Messages(), Contains("Wrong number of codes: 6"));

  for (int size : {0, 65537, -3}) {
    TableQuantizer fresh;
    capture.Clear();
    EXPECT_FALSE(fresh.CheckOrSetCodebookSize(size));
    EXPECT_THAT(capture.Messages(), Contains(HasSubstr("Invalid codebook size: ")));
    EXPECT_EQ(fresh.nbits(), 0);
  }
}

TEST(TableQuantizerTest, EncodesByEdgesAndDecodesByTable) {
  TableQuantizer q;
  const float codes[] = {0.5f, 1.5f, 4.0f};
  const float edges[] = {0.0f, 1.0f, 2.0f};
  q.InitDecodingTable(codes, 3);
  q.InitEncodingTable(edges, 3);
  EXPECT_EQ(q.nbits(), 2);
  EXPECT_EQ(q.Encode(0.0f), 0u);
  EXPECT_EQ(q.Encode(1.99f), 1u);
  EXPECT_EQ(q.Encode(100.0f), 2u);
  EXPECT_EQ(q.Decode(2), 4.0f);
}

TEST(LogCountQuantizerTest, TableRunsFromSmallCountsToMax) {
  LogCountQuantizer q(100.0f, 2);
  EXPECT_EQ(q.num(), 4);
  EXPECT_NEAR(q.base(), 10.0, 1e-9);
  EXPECT_THAT(std::vector<float>(q.table(), q.table() + q.num()),
              ElementsAre(0.0f, 1.0f, 10.0f, 100.0f));
  EXPECT_EQ(q.Encode(0.0f), 0u);
  EXPECT_EQ(q.Encode(5.5f), 2u);  // ties to the higher code
  EXPECT_EQ(q.Encode(4.0f), 1u);
  EXPECT_EQ(q.Encode(1000.0f), 3u);
  EXPECT_EQ(q.Decode(3), 100.0f);
  EXPECT_NEAR(q.RelativeErrorBound(), 9.0f / 11.0f, 1e-6f);
  EXPECT_EQ(LogCountQuantizer::GetNBitsForErrorRateAndMaxCount(1.0f, 2.0f), 2);
  // 1.1^(2^n − 1) ≥ 1000 first at n = 7.
  EXPECT_EQ(LogCountQuantizer::GetNBitsForErrorRateAndMaxCount(0.1f, 1000.0f),
            7);
}

using QuantizerDeathTest = ::testing::Test;

TEST(QuantizerDeathTest, ProgrammingErrorsStop) {
  EXPECT_DEATH(UpTo8BitEqualSizeBinQuantizer(1.0f, 9), "nbits <= 8");
  EXPECT_DEATH(
      {
        LogCountQuantizer q(100.0f, 2);
        q.Encode(-1.0f);
      },
      "f >= 0.0f");
  EXPECT_DEATH(EqualSizeBinQuantizer(10.0f, 8).Decode(256), "max_encoded_ >= i");
  EXPECT_DEATH(EqualSizeBinQuantizer(-1.0f, 8), "max >= 0.0");
  EXPECT_DEATH(EqualSizeBinQuantizer(1.0f, 0), "nbits > 0");
  EXPECT_DEATH(EqualSizeBinQuantizer(1.0f, 33), "nbits <= 32");
  EXPECT_DEATH(LogCountQuantizer(100.0f, 1), "Need at least 2 bits");
  EXPECT_DEATH(LogCountQuantizer::GetNBitsForErrorRateAndMaxCount(0.1f, 0.0f),
               "Max count must be positive.");
}

}  // namespace
