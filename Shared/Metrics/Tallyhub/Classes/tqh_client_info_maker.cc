#include "Shared/Metrics/Tallyhub/Classes/tqh_client_info_maker.h"

#include <limits>
#include <utility>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/ios_accessibility_state.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_uikit_ax_utils.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/base/const_init.h"
#include "absl/strings/ascii.h"
#include "absl/synchronization/mutex.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/device_info/device_info.h"

namespace {

constexpr char kAppmarkIDCodeKey[] = "AKQAppmarkIDCode";

absl::Mutex template_mutex(absl::kConstInit);
tallyhub::wire::ClientInfo* client_info_template ABSL_GUARDED_BY(template_mutex) = nullptr;

std::unique_ptr<tallyhub::wire::ClientInfo> BuildTemplate() {
  auto info = std::make_unique<tallyhub::wire::ClientInfo>();
  info->set_client_type(tallyhub::wire::ClientInfo::CLIENT_TYPE_3);
  tallyhub::wire::IosClientInfo* ios = info->mutable_ios_client_info();
  ios->set_application_build(platform::BundleInfo::MainBundleVersion());
  ios->set_application_version(platform::BundleInfo::MainBundleShortVersion());
  ios->set_model(platform::DeviceInfo::MachineName());
  std::string version = platform::DeviceInfo::SystemVersion();
  ios->set_os_major_version(version.substr(0, version.find('.')));
  ios->set_os_full_version(std::move(version));
  ios->set_application_build_cl(VANTRx_TQHTallyhubVersion::changelist());
  ios->set_tallyhub_version(VANTRx_TQHTallyhubVersion::libraryVersion());
  ios->set_application_bundle_id(platform::BundleInfo::MainBundleIdentifier());
  absl::optional<std::string> country = VANTRx_TQHClientInfoMaker::currentCountryCode();
  if (country.has_value()) ios->set_country(*country);
  ios->set_language_code(VANTRx_TQHClientInfoMaker::currentLanguageCode());
  return info;
}

}  // namespace

VANTRx_TQHClientInfoMaker::~VANTRx_TQHClientInfoMaker() = default;

std::unique_ptr<tallyhub::wire::ClientInfo> VANTRx_TQHClientInfoMaker::makeClientInfo() {
  return makeClientInfo(true);
}

std::unique_ptr<tallyhub::wire::ClientInfo> VANTRx_TQHClientInfoMaker::makeClientInfo(
    bool includeAccessibility) {
  std::unique_ptr<tallyhub::wire::ClientInfo> info = ClientInfoInternal();
  tallyhub::wire::IosClientInfo* ios = info->mutable_ios_client_info();
  absl::optional<std::string> country = CountryCode();
  if (country.has_value()) {
    ios->set_country(*country);
  } else {
    ios->clear_country();
  }
  ios->set_language_code(LanguageCode());
  if (includeAccessibility) {
    std::unique_ptr<tallyhub::accessibility::IosAccessibilityState> state = AccessibilityState();
    if (state != nullptr) ios->set_allocated_accessibility_state(state.release());
  }
  return info;
}

std::unique_ptr<tallyhub::wire::ClientInfo> VANTRx_TQHClientInfoMaker::makeClientInfoInternal() {
  absl::MutexLock lock(&template_mutex);
  if (client_info_template == nullptr) client_info_template = BuildTemplate().release();
  return std::make_unique<tallyhub::wire::ClientInfo>(*client_info_template);
}

void VANTRx_TQHClientInfoMaker::resetClientInfoTemplateForTesting() {
  absl::MutexLock lock(&template_mutex);
  delete client_info_template;
  client_info_template = nullptr;
}

std::string VANTRx_TQHClientInfoMaker::currentLanguageCode() {
  std::vector<std::string> localizations =
      platform::BundleInfo::MainBundlePreferredLocalizations();
  return localizations.empty() ? "en" : localizations.front();
}

absl::optional<std::string> VANTRx_TQHClientInfoMaker::currentCountryCode() {
  absl::optional<std::string> region = platform::DeviceInfo::RegionCode();
  // Country codes are upper case, as the platform's locale gives them.
  if (region.has_value()) absl::AsciiStrToUpper(&*region);
  return region;
}

std::unique_ptr<tallyhub::accessibility::IosAccessibilityState>
VANTRx_TQHClientInfoMaker::currentAccessibilityState() {
  const std::shared_ptr<VANTRx_TQHUIKitAXUtils>& utils = VANTRx_TQHUIKitAXUtils::sharedInstance();
  auto state = std::make_unique<tallyhub::accessibility::IosAccessibilityState>();
  using State = tallyhub::accessibility::IosAccessibilityState;
  struct Setting {
    bool (VANTRx_TQHUIKitAXUtils::*getter)();
    void (State::*setter)(bool);
  };
  static constexpr Setting kSettings[] = {
      {&VANTRx_TQHUIKitAXUtils::isVoiceOverRunning, &State::set_voice_over_running},
      {&VANTRx_TQHUIKitAXUtils::isAssistiveTouchRunning, &State::set_assistive_touch_running},
      {&VANTRx_TQHUIKitAXUtils::isSwitchControlRunning, &State::set_switch_control_running},
      {&VANTRx_TQHUIKitAXUtils::isShakeToUndoEnabled, &State::set_shake_to_undo_enabled},
      {&VANTRx_TQHUIKitAXUtils::isClosedCaptioningEnabled, &State::set_closed_captioning_enabled},
      {&VANTRx_TQHUIKitAXUtils::isBoldTextEnabled, &State::set_bold_text_enabled},
      {&VANTRx_TQHUIKitAXUtils::isReduceTransparencyEnabled,
       &State::set_reduce_transparency_enabled},
      {&VANTRx_TQHUIKitAXUtils::isDarkerSystemColorsEnabled,
       &State::set_darker_system_colors_enabled},
      {&VANTRx_TQHUIKitAXUtils::isGrayscaleEnabled, &State::set_grayscale_enabled},
      {&VANTRx_TQHUIKitAXUtils::isGuidedAccessEnabled, &State::set_guided_access_enabled},
      {&VANTRx_TQHUIKitAXUtils::isInvertColorsEnabled, &State::set_invert_colors_enabled},
      {&VANTRx_TQHUIKitAXUtils::isMonoAudioEnabled, &State::set_mono_audio_enabled},
      {&VANTRx_TQHUIKitAXUtils::isReduceMotionEnabled, &State::set_reduce_motion_enabled},
      {&VANTRx_TQHUIKitAXUtils::isSpeakScreenEnabled, &State::set_speak_screen_enabled},
      {&VANTRx_TQHUIKitAXUtils::isSpeakSelectionEnabled, &State::set_speak_selection_enabled},
      {&VANTRx_TQHUIKitAXUtils::isOnOffSwitchLabelsEnabled,
       &State::set_on_off_switch_labels_enabled},
      {&VANTRx_TQHUIKitAXUtils::isVideoAutoplayEnabled, &State::set_video_autoplay_enabled},
      {&VANTRx_TQHUIKitAXUtils::shouldDifferentiateWithoutColor,
       &State::set_differentiate_without_color_enabled},
  };
  bool any = false;
  for (const Setting& setting : kSettings) {
    if (((*utils).*setting.getter)()) {
      ((*state).*setting.setter)(true);
      any = true;
    }
  }
  int32_t size = utils->contentSizeCategory();
  if (size != 0 && State::ContentSizeCategory_IsValid(size)) {
    state->set_content_size_category(static_cast<State::ContentSizeCategory>(size));
    any = true;
  }
  if (!any) return nullptr;
  return state;
}

std::unique_ptr<tallyhub::wire::ClientInfo> VANTRx_TQHClientInfoMaker::ClientInfoInternal() {
  return makeClientInfoInternal();
}

std::string VANTRx_TQHClientInfoMaker::LanguageCode() { return currentLanguageCode(); }

absl::optional<std::string> VANTRx_TQHClientInfoMaker::CountryCode() {
  return currentCountryCode();
}

std::unique_ptr<tallyhub::accessibility::IosAccessibilityState>
VANTRx_TQHClientInfoMaker::AccessibilityState() {
  return currentAccessibilityState();
}

uint32_t VANTRx_AKQInfoPlistAppmarkIDCodeForBundle(
    const std::map<std::string, std::string>& infoDictionary) {
  auto entry = infoDictionary.find(kAppmarkIDCodeKey);
  if (entry == infoDictionary.end() || entry->second.empty()) return 0;
  uint64_t value = 0;
  for (char c : entry->second) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > std::numeric_limits<uint32_t>::max()) return 0;
  }
  return static_cast<uint32_t>(value);
}

uint32_t VANTRx_AKQInfoPlistAppmarkIDCode() {
  static const uint32_t code =
      VANTRx_AKQInfoPlistAppmarkIDCodeForBundle(platform::BundleInfo::MainBundleInfoEntries());
  return code;
}
