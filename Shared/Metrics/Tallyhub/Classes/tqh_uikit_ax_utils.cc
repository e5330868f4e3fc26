#include "Shared/Metrics/Tallyhub/Classes/tqh_uikit_ax_utils.h"

#include <utility>

#include "platform/accessibility/accessibility.h"
#include "platform/dispatch/dispatch.h"
#include "platform/notifications/notification_center.h"

namespace {

// Every change notification refreshes the whole cache (reduce
// transparency has none of its own).
constexpr const char* kChangeNotifications[] = {
    platform::UIAccessibilityVoiceOverStatusDidChangeNotification,
    platform::UIAccessibilityAssistiveTouchStatusDidChangeNotification,
    platform::UIAccessibilitySwitchControlStatusDidChangeNotification,
    platform::UIAccessibilityShakeToUndoDidChangeNotification,
    platform::UIAccessibilityClosedCaptioningStatusDidChangeNotification,
    platform::UIAccessibilityBoldTextStatusDidChangeNotification,
    platform::UIAccessibilityDarkerSystemColorsStatusDidChangeNotification,
    platform::UIAccessibilityGrayscaleStatusDidChangeNotification,
    platform::UIAccessibilityGuidedAccessStatusDidChangeNotification,
    platform::UIAccessibilityInvertColorsStatusDidChangeNotification,
    platform::UIAccessibilityMonoAudioStatusDidChangeNotification,
    platform::UIAccessibilityReduceMotionStatusDidChangeNotification,
    platform::UIAccessibilitySpeakScreenStatusDidChangeNotification,
    platform::UIAccessibilitySpeakSelectionStatusDidChangeNotification,
    platform::UIAccessibilityOnOffSwitchLabelsDidChangeNotification,
    platform::UIAccessibilityVideoAutoplayStatusDidChangeNotification,
    platform::UIAccessibilityShouldDifferentiateWithoutColorDidChangeNotification,
    platform::UIContentSizeCategoryDidChangeNotification,
};

}  // namespace

const std::shared_ptr<VANTRx_TQHUIKitAXUtils>& VANTRx_TQHUIKitAXUtils::sharedInstance() {
  static const std::shared_ptr<VANTRx_TQHUIKitAXUtils>* const instance =
      new std::shared_ptr<VANTRx_TQHUIKitAXUtils>(initPrivate(true));
  return *instance;
}

std::shared_ptr<VANTRx_TQHUIKitAXUtils> VANTRx_TQHUIKitAXUtils::makeWithUnfilledCacheForTesting() {
  return initPrivate(false);
}

std::shared_ptr<VANTRx_TQHUIKitAXUtils> VANTRx_TQHUIKitAXUtils::initPrivate(bool fillCacheNow) {
  std::shared_ptr<VANTRx_TQHUIKitAXUtils> utils(new VANTRx_TQHUIKitAXUtils());
  std::weak_ptr<VANTRx_TQHUIKitAXUtils> weak = utils;
  for (const char* name : kChangeNotifications) {
    utils->observers_.push_back(platform::NotificationCenter::DefaultCenter().AddObserver(
        name, nullptr, [weak](const platform::Notification& notification) {
          if (auto self = weak.lock()) self->accessibilityStateChanged(notification);
        }));
  }
  if (fillCacheNow) {
    // The stand-in answers on any thread, and a Linux host may never pump
    // the main queue the writer's first event would wait for.
    absl::MutexLock lock(&utils->mutex_);
    utils->InitializeCacheLocked();
  } else {
    platform::dispatch::MainQueue()->Async([weak] {
      if (auto self = weak.lock()) {
        absl::MutexLock lock(&self->mutex_);
        self->InitializeCacheLocked();
      }
    });
  }
  return utils;
}

VANTRx_TQHUIKitAXUtils::~VANTRx_TQHUIKitAXUtils() {
  for (int64_t observer : observers_) {
    platform::NotificationCenter::DefaultCenter().RemoveObserver(observer);
  }
}

void VANTRx_TQHUIKitAXUtils::InitializeCacheLocked() {
  if (!cache_initialized_) UpdateCacheLocked();
}

void VANTRx_TQHUIKitAXUtils::UpdateCacheLocked() {
  voice_over_running_ = platform::UIAccessibilityIsVoiceOverRunning();
  assistive_touch_running_ = platform::UIAccessibilityIsAssistiveTouchRunning();
  switch_control_running_ = platform::UIAccessibilityIsSwitchControlRunning();
  shake_to_undo_enabled_ = platform::UIAccessibilityIsShakeToUndoEnabled();
  closed_captioning_enabled_ = platform::UIAccessibilityIsClosedCaptioningEnabled();
  bold_text_enabled_ = platform::UIAccessibilityIsBoldTextEnabled();
  reduce_transparency_enabled_ = platform::UIAccessibilityIsReduceTransparencyEnabled();
  darker_system_colors_enabled_ = platform::UIAccessibilityDarkerSystemColorsEnabled();
  grayscale_enabled_ = platform::UIAccessibilityIsGrayscaleEnabled();
  guided_access_enabled_ = platform::UIAccessibilityIsGuidedAccessEnabled();
  invert_colors_enabled_ = platform::UIAccessibilityIsInvertColorsEnabled();
  mono_audio_enabled_ = platform::UIAccessibilityIsMonoAudioEnabled();
  reduce_motion_enabled_ = platform::UIAccessibilityIsReduceMotionEnabled();
  speak_screen_enabled_ = platform::UIAccessibilityIsSpeakScreenEnabled();
  speak_selection_enabled_ = platform::UIAccessibilityIsSpeakSelectionEnabled();
  on_off_switch_labels_enabled_ = platform::UIAccessibilityIsOnOffSwitchLabelsEnabled();
  video_autoplay_enabled_ = platform::UIAccessibilityIsVideoAutoplayEnabled();
  differentiate_without_color_ = platform::UIAccessibilityShouldDifferentiateWithoutColor();
  content_size_category_ =
      contentSizeCategoryEnumForString(platform::UIApplicationPreferredContentSizeCategory());
  cache_initialized_ = true;
}

void VANTRx_TQHUIKitAXUtils::updateAccessibilityStateCache() {
  absl::MutexLock lock(&mutex_);
  UpdateCacheLocked();
}

bool VANTRx_TQHUIKitAXUtils::isCacheInitialized() {
  absl::MutexLock lock(&mutex_);
  if (platform::dispatch::IsMainThread()) InitializeCacheLocked();
  return cache_initialized_;
}

void VANTRx_TQHUIKitAXUtils::initializeCache() {
  if (!platform::dispatch::IsMainThread()) return;
  absl::MutexLock lock(&mutex_);
  InitializeCacheLocked();
}

bool VANTRx_TQHUIKitAXUtils::accessibilityValueForAccessibilityFunction(
    AccessibilityFunction function, bool* cacheVar) {
  absl::MutexLock lock(&mutex_);
  if (platform::dispatch::IsMainThread()) {
    InitializeCacheLocked();
    *cacheVar = function();
    return *cacheVar;
  }
  return cache_initialized_ ? *cacheVar : function();
}

int32_t VANTRx_TQHUIKitAXUtils::contentSizeCategory() {
  absl::MutexLock lock(&mutex_);
  if (platform::dispatch::IsMainThread()) {
    InitializeCacheLocked();
    content_size_category_ =
        contentSizeCategoryEnumForString(platform::UIApplicationPreferredContentSizeCategory());
    return content_size_category_;
  }
  return cache_initialized_ ? content_size_category_ : 0;
}

void VANTRx_TQHUIKitAXUtils::accessibilityStateChanged(
    const platform::Notification& notification) {
  if (platform::dispatch::IsMainThread()) {
    updateAccessibilityStateCache();
    return;
  }
  std::weak_ptr<VANTRx_TQHUIKitAXUtils> weak = weak_from_this();
  platform::dispatch::MainQueue()->Async([weak, notification] {
    if (auto self = weak.lock()) self->accessibilityStateChanged(notification);
  });
}

int32_t VANTRx_TQHUIKitAXUtils::contentSizeCategoryEnumForString(
    const absl::optional<std::string>& category) {
  static constexpr const char* kCategories[] = {
      platform::UIContentSizeCategoryUnspecified,
      platform::UIContentSizeCategoryExtraSmall,
      platform::UIContentSizeCategorySmall,
      platform::UIContentSizeCategoryMedium,
      platform::UIContentSizeCategoryLarge,
      platform::UIContentSizeCategoryExtraLarge,
      platform::UIContentSizeCategoryExtraExtraLarge,
      platform::UIContentSizeCategoryExtraExtraExtraLarge,
      platform::UIContentSizeCategoryAccessibilityMedium,
      platform::UIContentSizeCategoryAccessibilityLarge,
      platform::UIContentSizeCategoryAccessibilityExtraLarge,
      platform::UIContentSizeCategoryAccessibilityExtraExtraLarge,
      platform::UIContentSizeCategoryAccessibilityExtraExtraExtraLarge,
  };
  if (!category.has_value()) return 0;
  for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kCategories) / sizeof(kCategories[0]));
       ++i) {
    if (*category == kCategories[i]) return i;
  }
  return 0;
}

#define TQH_AX_GETTER(getter, function, field)                                 \
  bool VANTRx_TQHUIKitAXUtils::getter() {                                      \
    return accessibilityValueForAccessibilityFunction(&platform::function, &field); \
  }

TQH_AX_GETTER(isVoiceOverRunning, UIAccessibilityIsVoiceOverRunning, voice_over_running_)
TQH_AX_GETTER(isAssistiveTouchRunning, UIAccessibilityIsAssistiveTouchRunning,
              assistive_touch_running_)
TQH_AX_GETTER(isSwitchControlRunning, UIAccessibilityIsSwitchControlRunning,
              switch_control_running_)
TQH_AX_GETTER(isShakeToUndoEnabled, UIAccessibilityIsShakeToUndoEnabled, shake_to_undo_enabled_)
TQH_AX_GETTER(isClosedCaptioningEnabled, UIAccessibilityIsClosedCaptioningEnabled,
              closed_captioning_enabled_)
TQH_AX_GETTER(isBoldTextEnabled, UIAccessibilityIsBoldTextEnabled, bold_text_enabled_)
TQH_AX_GETTER(isReduceTransparencyEnabled, UIAccessibilityIsReduceTransparencyEnabled,
              reduce_transparency_enabled_)
TQH_AX_GETTER(isDarkerSystemColorsEnabled, UIAccessibilityDarkerSystemColorsEnabled,
              darker_system_colors_enabled_)
TQH_AX_GETTER(isGrayscaleEnabled, UIAccessibilityIsGrayscaleEnabled, grayscale_enabled_)
TQH_AX_GETTER(isGuidedAccessEnabled, UIAccessibilityIsGuidedAccessEnabled,
              guided_access_enabled_)
TQH_AX_GETTER(isInvertColorsEnabled, UIAccessibilityIsInvertColorsEnabled,
              invert_colors_enabled_)
TQH_AX_GETTER(isMonoAudioEnabled, UIAccessibilityIsMonoAudioEnabled, mono_audio_enabled_)
TQH_AX_GETTER(isReduceMotionEnabled, UIAccessibilityIsReduceMotionEnabled,
              reduce_motion_enabled_)
TQH_AX_GETTER(isSpeakScreenEnabled, UIAccessibilityIsSpeakScreenEnabled, speak_screen_enabled_)
TQH_AX_GETTER(isSpeakSelectionEnabled, UIAccessibilityIsSpeakSelectionEnabled,
              speak_selection_enabled_)
TQH_AX_GETTER(isOnOffSwitchLabelsEnabled, UIAccessibilityIsOnOffSwitchLabelsEnabled,
              on_off_switch_labels_enabled_)
TQH_AX_GETTER(isVideoAutoplayEnabled, UIAccessibilityIsVideoAutoplayEnabled,
              video_autoplay_enabled_)
TQH_AX_GETTER(shouldDifferentiateWithoutColor, UIAccessibilityShouldDifferentiateWithoutColor,
              differentiate_without_color_)

#undef TQH_AX_GETTER
