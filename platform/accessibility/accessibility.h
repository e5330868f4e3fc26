// Accessibility stand-in: the eighteen accessibility settings, the
// preferred content size and their change notifications. Linux has no
// source for them, so every setting is off and the content size
// unspecified unless a test sets them. Queries may be asked on any thread;
// the notifications are posted by tests (or a host) on the default
// notification centre.
#ifndef PLATFORM_ACCESSIBILITY_ACCESSIBILITY_H_
#define PLATFORM_ACCESSIBILITY_ACCESSIBILITY_H_

#include <string>

#include "absl/types/optional.h"

namespace platform {

enum class AccessibilitySetting {
  kVoiceOverRunning,
  kAssistiveTouchRunning,
  kSwitchControlRunning,
  kShakeToUndoEnabled,
  kClosedCaptioningEnabled,
  kBoldTextEnabled,
  kReduceTransparencyEnabled,
  kDarkerSystemColorsEnabled,
  kGrayscaleEnabled,
  kGuidedAccessEnabled,
  kInvertColorsEnabled,
  kMonoAudioEnabled,
  kReduceMotionEnabled,
  kSpeakScreenEnabled,
  kSpeakSelectionEnabled,
  kOnOffSwitchLabelsEnabled,
  kVideoAutoplayEnabled,
  kDifferentiateWithoutColor,
};
inline constexpr int kAccessibilitySettingCount = 18;

bool UIAccessibilityIsVoiceOverRunning();
bool UIAccessibilityIsAssistiveTouchRunning();
bool UIAccessibilityIsSwitchControlRunning();
bool UIAccessibilityIsShakeToUndoEnabled();
bool UIAccessibilityIsClosedCaptioningEnabled();
bool UIAccessibilityIsBoldTextEnabled();
bool UIAccessibilityIsReduceTransparencyEnabled();
bool UIAccessibilityDarkerSystemColorsEnabled();
bool UIAccessibilityIsGrayscaleEnabled();
bool UIAccessibilityIsGuidedAccessEnabled();
bool UIAccessibilityIsInvertColorsEnabled();
bool UIAccessibilityIsMonoAudioEnabled();
bool UIAccessibilityIsReduceMotionEnabled();
bool UIAccessibilityIsSpeakScreenEnabled();
bool UIAccessibilityIsSpeakSelectionEnabled();
bool UIAccessibilityIsOnOffSwitchLabelsEnabled();
bool UIAccessibilityIsVideoAutoplayEnabled();
bool UIAccessibilityShouldDifferentiateWithoutColor();

// The application's preferred content size category.
std::string UIApplicationPreferredContentSizeCategory();

// For tests: a setting's value, and the content size (none restores
// "unspecified").
void SetAccessibilitySettingForTesting(AccessibilitySetting setting, bool on);
void SetPreferredContentSizeCategoryForTesting(absl::optional<std::string> category);
// Every setting off, content size unspecified.
void ResetAccessibilityForTesting();

// Content size categories.
inline constexpr char UIContentSizeCategoryUnspecified[] = "_UICTContentSizeCategoryUnspecified";
inline constexpr char UIContentSizeCategoryExtraSmall[] = "UICTContentSizeCategoryXS";
inline constexpr char UIContentSizeCategorySmall[] = "UICTContentSizeCategoryS";
inline constexpr char UIContentSizeCategoryMedium[] = "UICTContentSizeCategoryM";
inline constexpr char UIContentSizeCategoryLarge[] = "UICTContentSizeCategoryL";
inline constexpr char UIContentSizeCategoryExtraLarge[] = "UICTContentSizeCategoryXL";
inline constexpr char UIContentSizeCategoryExtraExtraLarge[] = "UICTContentSizeCategoryXXL";
inline constexpr char UIContentSizeCategoryExtraExtraExtraLarge[] =
    "UICTContentSizeCategoryXXXL";
inline constexpr char UIContentSizeCategoryAccessibilityMedium[] =
    "UICTContentSizeCategoryAccessibilityM";
inline constexpr char UIContentSizeCategoryAccessibilityLarge[] =
    "UICTContentSizeCategoryAccessibilityL";
inline constexpr char UIContentSizeCategoryAccessibilityExtraLarge[] =
    "UICTContentSizeCategoryAccessibilityXL";
inline constexpr char UIContentSizeCategoryAccessibilityExtraExtraLarge[] =
    "UICTContentSizeCategoryAccessibilityXXL";
inline constexpr char UIContentSizeCategoryAccessibilityExtraExtraExtraLarge[] =
    "UICTContentSizeCategoryAccessibilityXXXL";

// Change notifications (the names as the platform spells them).
inline constexpr char UIAccessibilityVoiceOverStatusDidChangeNotification[] =
    "UIAccessibilityVoiceOverStatusDidChangeNotification";
inline constexpr char UIAccessibilityAssistiveTouchStatusDidChangeNotification[] =
    "UIAccessibilityAssistiveTouchStatusDidChangeNotification";
inline constexpr char UIAccessibilitySwitchControlStatusDidChangeNotification[] =
    "UIAccessibilitySwitchControlStatusDidChangeNotification";
inline constexpr char UIAccessibilityShakeToUndoDidChangeNotification[] =
    "UIAccessibilityShakeToUndoDidChangeNotification";
inline constexpr char UIAccessibilityClosedCaptioningStatusDidChangeNotification[] =
    "UIAccessibilityClosedCaptioningStatusDidChangeNotification";
inline constexpr char UIAccessibilityBoldTextStatusDidChangeNotification[] =
    "UIAccessibilityBoldTextStatusDidChangeNotification";
inline constexpr char UIAccessibilityDarkerSystemColorsStatusDidChangeNotification[] =
    "UIAccessibilityDarkerSystemColorsStatusDidChangeNotification";
inline constexpr char UIAccessibilityGrayscaleStatusDidChangeNotification[] =
    "UIAccessibilityGrayscaleStatusDidChangeNotification";
inline constexpr char UIAccessibilityGuidedAccessStatusDidChangeNotification[] =
    "UIAccessibilityGuidedAccessStatusDidChangeNotification";
inline constexpr char UIAccessibilityInvertColorsStatusDidChangeNotification[] =
    "UIAccessibilityInvertColorsStatusDidChangeNotification";
inline constexpr char UIAccessibilityMonoAudioStatusDidChangeNotification[] =
    "UIAccessibilityMonoAudioStatusDidChangeNotification";
inline constexpr char UIAccessibilityReduceMotionStatusDidChangeNotification[] =
    "UIAccessibilityReduceMotionStatusDidChangeNotification";
inline constexpr char UIAccessibilitySpeakScreenStatusDidChangeNotification[] =
    "UIAccessibilitySpeakScreenStatusDidChangeNotification";
inline constexpr char UIAccessibilitySpeakSelectionStatusDidChangeNotification[] =
    "UIAccessibilitySpeakSelectionStatusDidChangeNotification";
inline constexpr char UIAccessibilityOnOffSwitchLabelsDidChangeNotification[] =
    "UIAccessibilityOnOffSwitchLabelsDidChangeNotification";
inline constexpr char UIAccessibilityVideoAutoplayStatusDidChangeNotification[] =
    "UIAccessibilityVideoAutoplayStatusDidChangeNotification";
inline constexpr char UIAccessibilityShouldDifferentiateWithoutColorDidChangeNotification[] =
    "UIAccessibilityShouldDifferentiateWithoutColorDidChangeNotification";
inline constexpr char UIContentSizeCategoryDidChangeNotification[] =
    "UIContentSizeCategoryDidChangeNotification";

}  // namespace platform

#endif  // PLATFORM_ACCESSIBILITY_ACCESSIBILITY_H_
