#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "wordferry/device/ops/beam_search/beam_search_params.pb.h"

namespace wordferry {
namespace device {
namespace ops {
namespace {

TEST(BeamSearchParamsTest, DefaultsAndClear) {
  BeamSearchParams params;
  EXPECT_EQ(params.GetTypeName(), "wordferry.device.ops.BeamSearchParams");
  EXPECT_EQ(params.batch_size(), 0);
  EXPECT_EQ(params.eos_score_margin(), 0.0f);
  EXPECT_EQ(params.coverage_penalty_weight(), 0.2f);
  EXPECT_EQ(params.length_penalty_exponent(), 0.2f);
  params.set_coverage_penalty_weight(1.0f);
  params.set_length_penalty_exponent(0.0f);
  params.set_masked_end_id(5);
  params.Clear();
  EXPECT_EQ(params.coverage_penalty_weight(), 0.2f);
  EXPECT_EQ(params.length_penalty_exponent(), 0.2f);
  EXPECT_EQ(params.masked_end_id(), 0);
  EXPECT_EQ(params.SerializeAsString(), "");
}

TEST(BeamSearchParamsTest, WireForm) {
  BeamSearchParams params;
  params.set_length_penalty_exponent(1.0f);  // field 10, fixed32
  params.set_masked_end_id(-1);              // field 8, ten-byte varint
  params.set_stop_score_margin(0.5f);        // field 3, fixed32
  params.set_batch_size(2);                  // field 1
  const std::string expected =
      std::string("\x08\x02", 2) + std::string("\x1D\x00\x00\x00\x3F", 5) +
      "\x40" + std::string(9, '\xFF') + "\x01" +
      std::string("\x55\x00\x00\x80\x3F", 5);
  EXPECT_EQ(params.SerializeAsString(), expected);

  // Unknown fields come back after the known ones.
  const std::string unknown = "\xA0\x01\x07";  // field 20, varint 7
  BeamSearchParams parsed;
  ASSERT_TRUE(parsed.ParseFromString(unknown + std::string("\x08\x02", 2)));
  EXPECT_EQ(parsed.batch_size(), 2);
  EXPECT_EQ(parsed.SerializeAsString(), std::string("\x08\x02", 2) + unknown);
}

}  // namespace
}  // namespace ops
}  // namespace device
}  // namespace wordferry
