#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/keyboard_setting.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

std::vector<ScalarField> TouchSpatialFields(
    const TouchSpatialDecoderSetting& m) {
  return {
      wire_hex_testing::Field("nearest_key_score_beam", 1,
                              m.has_nearest_key_score_beam(),
                              m.nearest_key_score_beam(), 0.0),
      wire_hex_testing::Field("adjacent_keys_only", 2,
                              m.has_adjacent_keys_only(),
                              m.adjacent_keys_only(), false),
  };
}

TEST(KeyboardSettingTest, TouchSpatialDecoderSetting) {
  wire_hex_testing::ExpectScalarFieldTable(&TouchSpatialFields);
  TouchSpatialDecoderSetting setting;
  setting.set_nearest_key_score_beam(2.5);
  EXPECT_EQ(SerializedHex(setting), "09 00 00 00 00 00 00 04 40");
  TouchSpatialDecoderSetting parsed;
  ASSERT_TRUE(ParseHex("09 00 00 00 00 00 00 04 40 10 01", &parsed));
  EXPECT_EQ(parsed.nearest_key_score_beam(), 2.5);
  EXPECT_TRUE(parsed.adjacent_keys_only());
}

TEST(KeyboardSettingTest, ClearingTheLayoutKeepsTheObject) {
  KeyboardLayoutSetting setting;
  keyboard::decoder::KeyboardLayout* layout = setting.mutable_keyboard_layout();
  layout->add_keys()->set_code(97);
  layout->set_horizontal_dpi(160.0f);
  EXPECT_EQ(SerializedHex(setting), "0A 09 2A 02 08 61 45 00 00 20 43");

  setting.clear_keyboard_layout();
  EXPECT_FALSE(setting.has_keyboard_layout());
  EXPECT_EQ(setting.keyboard_layout().keys_size(), 0);
  EXPECT_EQ(SerializedHex(setting), "");
  EXPECT_EQ(setting.mutable_keyboard_layout(), layout);
  EXPECT_EQ(layout->keys_size(), 0);
  EXPECT_FALSE(layout->has_horizontal_dpi());
}

TEST(KeyboardSettingTest, SequenceInputSettings) {
  Seq2SeqInputDecoderSetting seq2seq;
  i18n_input::tf::runtime::proto::SequenceModelOptions* options =
      seq2seq.mutable_model_options();
  EXPECT_EQ(SerializedHex(seq2seq), "1A 00");
  options->set_flag_2(true);
  seq2seq.set_text_2("b");
  seq2seq.set_text_1("a");
  EXPECT_EQ(SerializedHex(seq2seq), "0A 01 61 12 01 62 1A 02 10 01");
  seq2seq.clear_model_options();
  EXPECT_FALSE(seq2seq.has_model_options());
  EXPECT_EQ(seq2seq.mutable_model_options(), options);
  EXPECT_FALSE(options->has_flag_2());

  GestureLstmModelSetting gesture;
  gesture.set_text_1("g");
  StringInputLstmModelSetting string_input;
  string_input.set_text_1("g");
  EXPECT_EQ(SerializedHex(gesture), "0A 01 67");
  EXPECT_EQ(SerializedHex(string_input), "0A 01 67");
}

TEST(KeyboardSettingTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {KeyboardLayoutSetting::default_instance(),
       "i18n_input.engine.hmm.proto.KeyboardLayoutSetting"},
      {TouchSpatialDecoderSetting::default_instance(),
       "i18n_input.engine.hmm.proto.TouchSpatialDecoderSetting"},
      {GestureLstmModelSetting::default_instance(),
       "i18n_input.engine.hmm.proto.GestureLstmModelSetting"},
      {StringInputLstmModelSetting::default_instance(),
       "i18n_input.engine.hmm.proto.StringInputLstmModelSetting"},
      {Seq2SeqInputDecoderSetting::default_instance(),
       "i18n_input.engine.hmm.proto.Seq2SeqInputDecoderSetting"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
