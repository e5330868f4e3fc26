#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "keyboard/decoder/decoder_params.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace keyboard {
namespace decoder {
namespace {

using ::testing::ElementsAre;
using ::wire_hex_testing::ExpectScalarFieldTable;
using ::wire_hex_testing::Field;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

using Feature = GestureSpatialScorerLinearModelData::Feature;
using Weight = GestureSpatialScorerLinearModelData::Weight;

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// The scalar fields of each message with their defaults, in number order.

std::vector<ScalarField> AdaptiveScaleFields(
    const GestureAdaptiveScaleParams& m) {
  return {
      Field("adapt_mode", 1, m.has_adapt_mode(), m.adapt_mode(),
            GestureAdaptiveScaleParams::DEFAULT_NO_DECAY),
      Field("float_2", 2, m.has_float_2(), m.float_2(), 1.0f),
      Field("float_3", 3, m.has_float_3(), m.float_3(), 0.5f),
      Field("float_4", 4, m.has_float_4(), m.float_4(), 0.0f),
  };
}

std::vector<ScalarField> GestureSpatialFields(const GestureSpatialParams& m) {
  return {
      Field("float_1", 1, m.has_float_1(), m.float_1(), 0.9f),
      Field("float_2", 2, m.has_float_2(), m.float_2(), 0.7f),
      Field("float_3", 3, m.has_float_3(), m.float_3(), -2.0f),
      Field("float_4", 4, m.has_float_4(), m.float_4(), -4.0f),
      Field("float_6", 6, m.has_float_6(), m.float_6(), -2.0f),
      Field("float_7", 7, m.has_float_7(), m.float_7(), -4.0f),
      Field("float_10", 10, m.has_float_10(), m.float_10(), 0.392699f),
      Field("float_11", 11, m.has_float_11(), m.float_11(), 200.0f),
      Field("float_12", 12, m.has_float_12(), m.float_12(), 2.0f),
      Field("float_13", 13, m.has_float_13(), m.float_13(), -8.0f),
      Field("float_14", 14, m.has_float_14(), m.float_14(), -4.0f),
      Field("float_15", 15, m.has_float_15(), m.float_15(), 2.0f),
      Field("flag_16", 16, m.has_flag_16(), m.flag_16(), false),
      Field("flag_17", 17, m.has_flag_17(), m.flag_17(), false),
      Field("float_18", 18, m.has_float_18(), m.float_18(), -1.0f),
      Field("float_19", 19, m.has_float_19(), m.float_19(), 0.0f),
      Field("float_20", 20, m.has_float_20(), m.float_20(), 0.2f),
      Field("float_21", 21, m.has_float_21(), m.float_21(), -2.0f),
      Field("float_22", 22, m.has_float_22(), m.float_22(), 0.5f),
      Field("flag_23", 23, m.has_flag_23(), m.flag_23(), false),
      Field("float_24", 24, m.has_float_24(), m.float_24(), 0.0f),
      Field("float_25", 25, m.has_float_25(), m.float_25(), 0.8f),
      Field("float_27", 27, m.has_float_27(), m.float_27(), -9.0f),
  };
}

std::vector<ScalarField> TapSpatialFields(const TapSpatialParams& m) {
  return {
      Field("float_1", 1, m.has_float_1(), m.float_1(), 0.7f),
      Field("float_2", 2, m.has_float_2(), m.float_2(), -4.0f),
      Field("float_3", 3, m.has_float_3(), m.float_3(), -5.0f),
      Field("float_4", 4, m.has_float_4(), m.float_4(), -0.5f),
      Field("float_5", 5, m.has_float_5(), m.float_5(), -8.0f),
      Field("float_6", 6, m.has_float_6(), m.float_6(), -8.0f),
      Field("float_7", 7, m.has_float_7(), m.float_7(), -8.0f),
      Field("float_8", 8, m.has_float_8(), m.float_8(), -2.0f),
      Field("flag_9", 9, m.has_flag_9(), m.flag_9(), true),
      Field("float_10", 10, m.has_float_10(), m.float_10(), 0.0f),
      Field("float_11", 11, m.has_float_11(), m.float_11(), -8.0f),
      Field("flag_12", 12, m.has_flag_12(), m.flag_12(), false),
      Field("float_13", 13, m.has_float_13(), m.float_13(), 0.0f),
      Field("float_14", 14, m.has_float_14(), m.float_14(), 0.0f),
      Field("float_15", 15, m.has_float_15(), m.float_15(), 0.0f),
      Field("float_16", 16, m.has_float_16(), m.float_16(), 0.0f),
      Field("flag_20", 20, m.has_flag_20(), m.flag_20(), false),
      Field("flag_21", 21, m.has_flag_21(), m.flag_21(), false),
  };
}

std::vector<ScalarField> DecoderParamsFields(const DecoderParams& m) {
  return {
      Field("float_1", 1, m.has_float_1(), m.float_1(), 0.25f),
      Field("int_2", 2, m.has_int_2(), m.int_2(), 100),
      Field("int_3", 3, m.has_int_3(), m.int_3(), 3),
      Field("int_4", 4, m.has_int_4(), m.int_4(), 1000),
      Field("int_5", 5, m.has_int_5(), m.int_5(), 20),
      Field("float_6", 6, m.has_float_6(), m.float_6(), -12.0f),
      Field("float_7", 7, m.has_float_7(), m.float_7(), -6.0f),
      Field("float_8", 8, m.has_float_8(), m.float_8(), 0.5f),
      Field("float_9", 9, m.has_float_9(), m.float_9(), -5.0f),
      Field("int_12", 12, m.has_int_12(), m.int_12(), 10),
      Field("float_13", 13, m.has_float_13(), m.float_13(), kMinusInfinity),
      Field("int_14", 14, m.has_int_14(), m.int_14(), 0),
      Field("flag_15", 15, m.has_flag_15(), m.flag_15(), false),
      Field("float_16", 16, m.has_float_16(), m.float_16(), 0.4f),
      Field("key_center_offset_mode", 17, m.has_key_center_offset_mode(),
            m.key_center_offset_mode(), DecoderParams::DEFAULT),
      Field("int_18", 18, m.has_int_18(), m.int_18(), 0),
      Field("flag_19", 19, m.has_flag_19(), m.flag_19(), false),
  };
}

std::vector<ScalarField> TapRescoreFields(const TapSpatialRescoreParams& m) {
  return {
      Field("float_1", 1, m.has_float_1(), m.float_1(), 0.5f),
      Field("float_2", 2, m.has_float_2(), m.float_2(), 8.0f),
      Field("float_3", 3, m.has_float_3(), m.float_3(), 6.0f),
      Field("float_4", 4, m.has_float_4(), m.float_4(), 12.0f),
      Field("float_5", 5, m.has_float_5(), m.float_5(), 7.0f),
      Field("float_6", 6, m.has_float_6(), m.float_6(), 8.0f),
      Field("float_7", 7, m.has_float_7(), m.float_7(), 3.0f),
      Field("int_8", 8, m.has_int_8(), m.int_8(), 3),
      Field("int_9", 9, m.has_int_9(), m.int_9(), 3),
      Field("flag_10", 10, m.has_flag_10(), m.flag_10(), false),
      Field("flag_11", 11, m.has_flag_11(), m.flag_11(), false),
  };
}

std::vector<ScalarField> GestureRescoreFields(
    const GestureSpatialRescoreParams& m) {
  return {
      Field("float_1", 1, m.has_float_1(), m.float_1(), 3.0f),
      Field("float_2", 2, m.has_float_2(), m.float_2(), 6.0f),
      Field("float_3", 3, m.has_float_3(), m.float_3(), 0.2f),
      Field("float_4", 4, m.has_float_4(), m.float_4(), 0.1f),
      Field("float_5", 5, m.has_float_5(), m.float_5(), 0.5f),
  };
}

std::vector<ScalarField> LinearModelFields(
    const GestureSpatialScorerLinearModelData& m) {
  return {
      Field("float_1", 1, m.has_float_1(), m.float_1(), 0.6f),
      Field("float_2", 2, m.has_float_2(), m.float_2(), 0.0f),
      Field("float_3", 3, m.has_float_3(), m.float_3(), 0.0f),
  };
}

std::vector<ScalarField> WeightFields(const Weight& m) {
  return {Field("value", 2, m.has_value(), m.value(), 0.0f)};
}

TEST(DecoderParamsTest, EveryScalarFieldHasItsNumberAndDefault) {
  ExpectScalarFieldTable(&AdaptiveScaleFields);
  ExpectScalarFieldTable(&GestureSpatialFields);
  ExpectScalarFieldTable(&TapSpatialFields);
  ExpectScalarFieldTable(&DecoderParamsFields);
  ExpectScalarFieldTable(&TapRescoreFields);
  ExpectScalarFieldTable(&GestureRescoreFields);
  ExpectScalarFieldTable(&LinearModelFields);
  ExpectScalarFieldTable(&WeightFields);
}

TEST(DecoderParamsTest, AbsentSubMessagesReadEveryDefault) {
  const DecoderParams params;
  EXPECT_FALSE(params.has_gesture_params());
  EXPECT_TRUE(wire_hex_testing::AllAbsentAtDefaults(
      GestureSpatialFields(params.gesture_params())));
  EXPECT_TRUE(wire_hex_testing::AllAbsentAtDefaults(
      TapSpatialFields(params.tap_params())));
  EXPECT_TRUE(wire_hex_testing::AllAbsentAtDefaults(AdaptiveScaleFields(
      params.gesture_params().adaptive_scale_params())));
  EXPECT_EQ(SerializedHex(params), "");
}

TEST(DecoderParamsTest, DefaultsBindExactly) {
  // The float nearest to 0.392699, not the one nearest to pi/8.
  const float float_10 = GestureSpatialParams().float_10();
  uint32_t bits;
  std::memcpy(&bits, &float_10, sizeof(bits));
  EXPECT_EQ(bits, 0x3EC90FD8u);

  DecoderParams params;
  EXPECT_EQ(params.float_13(), kMinusInfinity);
  params.set_float_13(kMinusInfinity);
  EXPECT_EQ(SerializedHex(params), "6D 00 00 80 FF");

  TapSpatialParams tap;
  EXPECT_FALSE(tap.has_flag_9());
  EXPECT_TRUE(tap.flag_9());
  EXPECT_EQ(SerializedHex(tap), "");
  tap.set_flag_9(false);
  EXPECT_EQ(SerializedHex(tap), "48 00");

  GestureSpatialParams gesture;
  gesture.set_float_11(0.0f);
  gesture.set_flag_16(true);
  EXPECT_EQ(SerializedHex(gesture), "5D 00 00 00 00 80 01 01");
  gesture.Clear();
  EXPECT_EQ(gesture.float_11(), 200.0f);
}

TEST(DecoderParamsTest, EnumValuesOutsideTheirEnumerationStayUnknown) {
  GestureAdaptiveScaleParams scale;
  ASSERT_TRUE(ParseHex("08 0A", &scale));
  EXPECT_FALSE(scale.has_adapt_mode());
  EXPECT_EQ(scale.adapt_mode(), GestureAdaptiveScaleParams::DEFAULT_NO_DECAY);
  EXPECT_EQ(SerializedHex(scale), "08 0A");

  // Field 17 = -1, then float_1; the unknown record goes last.
  DecoderParams params;
  const std::string minus_one = std::string("88 01 ") + kMinusOneVarintHex;
  ASSERT_TRUE(ParseHex(minus_one + " 0D 00 00 80 3F", &params));
  EXPECT_FALSE(params.has_key_center_offset_mode());
  EXPECT_EQ(params.float_1(), 1.0f);
  EXPECT_EQ(SerializedHex(params), "0D 00 00 80 3F " + minus_one);
}

TEST(DecoderParamsTest, WeightFeaturesArePacked) {
  Weight weight;
  weight.add_features(GestureSpatialScorerLinearModelData::X_CURR);
  weight.add_features(GestureSpatialScorerLinearModelData::Y_CURR);
  weight.set_value(1.5f);
  EXPECT_EQ(SerializedHex(weight), "0A 02 03 04 15 00 00 C0 3F");

  // Single records parse to the same list, written back packed.
  Weight parsed;
  ASSERT_TRUE(ParseHex("08 03 08 04 15 00 00 C0 3F", &parsed));
  EXPECT_EQ(SerializedHex(parsed), SerializedHex(weight));

  // The two forms mix, appending in wire order.
  ASSERT_TRUE(ParseHex("08 01 0A 02 02 03 08 04", &parsed));
  EXPECT_THAT(parsed.features(), ElementsAre(1, 2, 3, 4));

  // An empty list writes no record.
  parsed.clear_features();
  parsed.set_value(1.5f);
  EXPECT_EQ(SerializedHex(parsed), "15 00 00 C0 3F");
}

TEST(DecoderParamsTest, PackedFeatureOutsideTheEnumerationMovesToUnknown) {
  Weight weight;
  ASSERT_TRUE(ParseHex("0A 03 03 09 04", &weight));
  EXPECT_THAT(weight.features(), ElementsAre(GestureSpatialScorerLinearModelData::X_CURR,
                                             GestureSpatialScorerLinearModelData::Y_CURR));
  EXPECT_EQ(SerializedHex(weight), "0A 02 03 04 08 09");

  weight.set_value(1.0f);
  EXPECT_EQ(SerializedHex(weight), "0A 02 03 04 15 00 00 80 3F 08 09");
}

TEST(DecoderParamsTest, WeightListsKeepTheirOwnNumbers) {
  GestureSpatialScorerLinearModelData model;
  model.add_weights_4()->set_value(1.0f);
  model.add_weights_7();
  model.add_weights_5();
  model.add_weights_6();
  EXPECT_EQ(SerializedHex(model),
            "22 05 15 00 00 80 3F 2A 00 32 00 3A 00");

  GestureSpatialParams gesture;
  gesture.mutable_adaptive_scale_params();
  gesture.mutable_gesture_spatial_scorer_linear_model_data();
  EXPECT_EQ(SerializedHex(gesture), "D2 01 00 F2 01 00");
  DecoderParams params;
  params.mutable_gesture_params();
  params.mutable_tap_params();
  EXPECT_EQ(SerializedHex(params), "52 00 5A 00");
}

TEST(DecoderParamsTest, EnumerationFunctions) {
  EXPECT_EQ(GestureAdaptiveScaleParams_AdaptMode_Name(9),
            "DECAY_BY_LENGTH_LINEAR");
  EXPECT_EQ(GestureAdaptiveScaleParams_AdaptMode_Name(10), "");
  EXPECT_EQ(DecoderParams_KeyCenterOffsetMode_Name(4), "ADAPTATION_MODULE");
  EXPECT_EQ(DecoderParams_KeyCenterOffsetMode_Name(5), "");
  EXPECT_EQ(GestureSpatialScorerLinearModelData_Feature_Name(8),
            "NUM_FEATURES");
  EXPECT_EQ(GestureSpatialScorerLinearModelData_Feature_Name(9), "");
  EXPECT_FALSE(GestureAdaptiveScaleParams_AdaptMode_IsValid(10));
  EXPECT_FALSE(GestureAdaptiveScaleParams_AdaptMode_IsValid(-1));
  EXPECT_FALSE(DecoderParams_KeyCenterOffsetMode_IsValid(5));
  EXPECT_FALSE(GestureSpatialScorerLinearModelData_Feature_IsValid(9));

  DecoderParams_KeyCenterOffsetMode mode = DecoderParams::PER_KEY;
  EXPECT_TRUE(DecoderParams_KeyCenterOffsetMode_Parse("GLOBAL", &mode));
  EXPECT_EQ(mode, DecoderParams::GLOBAL);
  EXPECT_FALSE(DecoderParams_KeyCenterOffsetMode_Parse("global", &mode));
  EXPECT_EQ(mode, DecoderParams::GLOBAL);
  Feature feature;
  EXPECT_TRUE(GestureSpatialScorerLinearModelData_Feature_Parse("THETA",
                                                                &feature));
  EXPECT_EQ(feature, GestureSpatialScorerLinearModelData::THETA);
}

}  // namespace
}  // namespace decoder
}  // namespace keyboard
