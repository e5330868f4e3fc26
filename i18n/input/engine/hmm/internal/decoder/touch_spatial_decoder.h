// Turns a touch on the on-screen keyboard into the keys it may have meant.
// This form knows no keyboard layout: it proposes no key, so a touch adds
// no input.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOUCH_SPATIAL_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOUCH_SPATIAL_DECODER_H_

#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"

namespace keyboard {
namespace decoder {
class TouchPoint;
}  // namespace decoder
}  // namespace keyboard

namespace i18n_input {
namespace engine {
namespace hmm {

class SettingManagerInterface;

class TouchSpatialDecoder {
 public:
  // The setting manager is not owned.
  TouchSpatialDecoder(const std::string& engine_id, const std::string& user_id,
                      SettingManagerInterface* setting_manager);

  // The keys near the touch, best first; none here.
  std::vector<ScoredInput> GetNearestInputs(
      const keyboard::decoder::TouchPoint& point) const;
  // True when the decoder's data changed; never here.
  bool RefreshData();

 private:
  std::string engine_id_;
  std::string user_id_;
  SettingManagerInterface* setting_manager_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOUCH_SPATIAL_DECODER_H_
