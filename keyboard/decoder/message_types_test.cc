#include "gtest/gtest.h"
#include "keyboard/decoder/decoder_params.pb.h"
#include "keyboard/decoder/key_personalization.pb.h"
#include "keyboard/decoder/keyboard_layout.pb.h"
#include "keyboard/decoder/touch.pb.h"
#include "tech/file/schema_testing.h"

namespace keyboard {
namespace decoder {
namespace {

TEST(KeyboardDecoderMessagesTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {Key::default_instance(), "keyboard.decoder.Key"},
      {DynamicKey::default_instance(), "keyboard.decoder.DynamicKey"},
      {DynamicRule::default_instance(), "keyboard.decoder.DynamicRule"},
      {KeyboardLayout::default_instance(), "keyboard.decoder.KeyboardLayout"},
      {KeyboardLayoutRequest::default_instance(),
       "keyboard.decoder.KeyboardLayoutRequest"},
      {GestureAdaptiveScaleParams::default_instance(),
       "keyboard.decoder.GestureAdaptiveScaleParams"},
      {GestureSpatialParams::default_instance(),
       "keyboard.decoder.GestureSpatialParams"},
      {TapSpatialParams::default_instance(),
       "keyboard.decoder.TapSpatialParams"},
      {DecoderParams::default_instance(), "keyboard.decoder.DecoderParams"},
      {TapSpatialRescoreParams::default_instance(),
       "keyboard.decoder.TapSpatialRescoreParams"},
      {GestureSpatialRescoreParams::default_instance(),
       "keyboard.decoder.GestureSpatialRescoreParams"},
      {GestureSpatialScorerLinearModelData::default_instance(),
       "keyboard.decoder.GestureSpatialScorerLinearModelData"},
      {GestureSpatialScorerLinearModelData::Weight::default_instance(),
       "keyboard.decoder.GestureSpatialScorerLinearModelData.Weight"},
      {GaussianModelParam::default_instance(),
       "keyboard.decoder.GaussianModelParam"},
      {KeyPersonalizationParams::default_instance(),
       "keyboard.decoder.KeyPersonalizationParams"},
      {KeyPersonalizationParams::PerKeyParams::default_instance(),
       "keyboard.decoder.KeyPersonalizationParams.PerKeyParams"},
      {KeyPersonalizationParams::PerClusterParams::default_instance(),
       "keyboard.decoder.KeyPersonalizationParams.PerClusterParams"},
      {RawMotionEvent::default_instance(), "keyboard.decoder.RawMotionEvent"},
      {TouchPoint::default_instance(), "keyboard.decoder.TouchPoint"},
      {TouchData::default_instance(), "keyboard.decoder.TouchData"},
      {TouchDataList::default_instance(), "keyboard.decoder.TouchDataList"},
      {KeyCorrectionData::default_instance(),
       "keyboard.decoder.KeyCorrectionData"},
      {KeyCorrectionScore::default_instance(),
       "keyboard.decoder.KeyCorrectionScore"},
  });
}

}  // namespace
}  // namespace decoder
}  // namespace keyboard
