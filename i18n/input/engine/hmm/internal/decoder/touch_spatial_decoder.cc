#include "i18n/input/engine/hmm/internal/decoder/touch_spatial_decoder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

TouchSpatialDecoder::TouchSpatialDecoder(
    const std::string& engine_id, const std::string& user_id,
    SettingManagerInterface* setting_manager)
    : engine_id_(engine_id),
      user_id_(user_id),
      setting_manager_(setting_manager) {}

std::vector<ScoredInput> TouchSpatialDecoder::GetNearestInputs(
    const keyboard::decoder::TouchPoint& point) const {
  return {};
}

bool TouchSpatialDecoder::RefreshData() { return false; }

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
