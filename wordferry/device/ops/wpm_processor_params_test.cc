#include "wordferry/device/ops/wpm_processor_params.pb.h"

#include <string>

#include "gtest/gtest.h"

namespace wordferry::device::ops {
namespace {

TEST(WpmProcessorParamsTest, PackedStepsKeepUnknownValuesAsUnknownFields) {
  // Field 3 packed (tag 26), three varints: 1, 7, 0.
  const std::string packed("\x1a\x03\x01\x07\x00", 5);
  WpmProcessorParams params;
  ASSERT_TRUE(params.ParseFromString(packed));
  ASSERT_EQ(params.normalization_steps_size(), 2);
  EXPECT_EQ(params.normalization_steps(0), WpmProcessorParams::LOWERCASE);
  EXPECT_EQ(params.normalization_steps(1), WpmProcessorParams::NONE);

  // Known steps are written unpacked (tag 24), the unknown 7 after them.
  const std::string written = params.SerializeAsString();
  EXPECT_EQ(written, std::string("\x18\x01\x18\x00\x18\x07", 6));
  WpmProcessorParams reparsed;
  ASSERT_TRUE(reparsed.ParseFromString(written));
  EXPECT_EQ(reparsed.SerializeAsString(), written);
}

TEST(WpmProcessorParamsTest, UnpackedStepsAndFileNamesRoundTrip) {
  WpmProcessorParams params;
  params.set_model_file("m.pb");
  params.set_vocab_file("v.txt");
  params.add_normalization_steps(WpmProcessorParams::LOWERCASE);
  WpmProcessorParams copy;
  ASSERT_TRUE(copy.ParseFromString(params.SerializeAsString()));
  EXPECT_EQ(copy.model_file(), "m.pb");
  EXPECT_EQ(copy.vocab_file(), "v.txt");
  ASSERT_EQ(copy.normalization_steps_size(), 1);
  EXPECT_EQ(copy.normalization_steps(0), WpmProcessorParams::LOWERCASE);
}

TEST(WpmProcessorParamsTest, EnumHelpers) {
  EXPECT_TRUE(WpmProcessorParams_NormalizationStep_IsValid(0));
  EXPECT_TRUE(WpmProcessorParams_NormalizationStep_IsValid(1));
  EXPECT_FALSE(WpmProcessorParams_NormalizationStep_IsValid(2));
  EXPECT_EQ(WpmProcessorParams_NormalizationStep_Name(
                WpmProcessorParams::LOWERCASE),
            "LOWERCASE");
  EXPECT_EQ(WpmProcessorParams_NormalizationStep_Name(
                static_cast<WpmProcessorParams_NormalizationStep>(2)),
            "");
  WpmProcessorParams_NormalizationStep step = WpmProcessorParams::NONE;
  EXPECT_FALSE(WpmProcessorParams_NormalizationStep_Parse("lowercase", &step));
  EXPECT_EQ(step, WpmProcessorParams::NONE);
  EXPECT_TRUE(WpmProcessorParams_NormalizationStep_Parse("LOWERCASE", &step));
  EXPECT_EQ(step, WpmProcessorParams::LOWERCASE);
}

TEST(WpmProcessorParamsTest, MergeAppendsStepsAndOverwritesSetNames) {
  WpmProcessorParams into;
  into.set_model_file("old.pb");
  into.add_normalization_steps(WpmProcessorParams::NONE);
  WpmProcessorParams from;
  from.set_model_file("new.pb");
  from.add_normalization_steps(WpmProcessorParams::LOWERCASE);
  into.MergeFrom(from);
  EXPECT_EQ(into.model_file(), "new.pb");
  ASSERT_EQ(into.normalization_steps_size(), 2);
  EXPECT_EQ(into.normalization_steps(0), WpmProcessorParams::NONE);
  EXPECT_EQ(into.normalization_steps(1), WpmProcessorParams::LOWERCASE);
  EXPECT_EQ(into.GetTypeName(), "wordferry.device.ops.WpmProcessorParams");
}

}  // namespace
}  // namespace wordferry::device::ops
