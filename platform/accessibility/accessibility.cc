#include "platform/accessibility/accessibility.h"

#include <atomic>
#include <utility>

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"

namespace platform {
namespace {

std::atomic<bool> settings[kAccessibilitySettingCount];

absl::Mutex content_size_mutex(absl::kConstInit);
absl::optional<std::string>* content_size ABSL_GUARDED_BY(content_size_mutex) = nullptr;

bool Setting(AccessibilitySetting setting) {
  return settings[static_cast<int>(setting)].load(std::memory_order_relaxed);
}

}  // namespace

bool UIAccessibilityIsVoiceOverRunning() {
  return Setting(AccessibilitySetting::kVoiceOverRunning);
}
bool UIAccessibilityIsAssistiveTouchRunning() {
  return Setting(AccessibilitySetting::kAssistiveTouchRunning);
}
bool UIAccessibilityIsSwitchControlRunning() {
  return Setting(AccessibilitySetting::kSwitchControlRunning);
}
bool UIAccessibilityIsShakeToUndoEnabled() {
  return Setting(AccessibilitySetting::kShakeToUndoEnabled);
}
bool UIAccessibilityIsClosedCaptioningEnabled() {
  return Setting(AccessibilitySetting::kClosedCaptioningEnabled);
}
bool UIAccessibilityIsBoldTextEnabled() { return Setting(AccessibilitySetting::kBoldTextEnabled); }
bool UIAccessibilityIsReduceTransparencyEnabled() {
  return Setting(AccessibilitySetting::kReduceTransparencyEnabled);
}
bool UIAccessibilityDarkerSystemColorsEnabled() {
  return Setting(AccessibilitySetting::kDarkerSystemColorsEnabled);
}
bool UIAccessibilityIsGrayscaleEnabled() {
  return Setting(AccessibilitySetting::kGrayscaleEnabled);
}
bool UIAccessibilityIsGuidedAccessEnabled() {
  return Setting(AccessibilitySetting::kGuidedAccessEnabled);
}
bool UIAccessibilityIsInvertColorsEnabled() {
  return Setting(AccessibilitySetting::kInvertColorsEnabled);
}
bool UIAccessibilityIsMonoAudioEnabled() {
  return Setting(AccessibilitySetting::kMonoAudioEnabled);
}
bool UIAccessibilityIsReduceMotionEnabled() {
  return Setting(AccessibilitySetting::kReduceMotionEnabled);
}
bool UIAccessibilityIsSpeakScreenEnabled() {
  return Setting(AccessibilitySetting::kSpeakScreenEnabled);
}
bool UIAccessibilityIsSpeakSelectionEnabled() {
  return Setting(AccessibilitySetting::kSpeakSelectionEnabled);
}
bool UIAccessibilityIsOnOffSwitchLabelsEnabled() {
  return Setting(AccessibilitySetting::kOnOffSwitchLabelsEnabled);
}
bool UIAccessibilityIsVideoAutoplayEnabled() {
  return Setting(AccessibilitySetting::kVideoAutoplayEnabled);
}
bool UIAccessibilityShouldDifferentiateWithoutColor() {
  return Setting(AccessibilitySetting::kDifferentiateWithoutColor);
}

std::string UIApplicationPreferredContentSizeCategory() {
  absl::MutexLock lock(&content_size_mutex);
  if (content_size != nullptr && content_size->has_value()) return **content_size;
  return UIContentSizeCategoryUnspecified;
}

void SetAccessibilitySettingForTesting(AccessibilitySetting setting, bool on) {
  settings[static_cast<int>(setting)].store(on, std::memory_order_relaxed);
}

void SetPreferredContentSizeCategoryForTesting(absl::optional<std::string> category) {
  absl::MutexLock lock(&content_size_mutex);
  if (content_size == nullptr) content_size = new absl::optional<std::string>();
  *content_size = std::move(category);
}

void ResetAccessibilityForTesting() {
  for (auto& setting : settings) setting.store(false, std::memory_order_relaxed);
  SetPreferredContentSizeCategoryForTesting(absl::nullopt);
}

}  // namespace platform
