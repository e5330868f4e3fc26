// The process's cache of the accessibility settings and the preferred
// content size, so that any thread can read what the platform answers only
// on the main thread. The cache is filled when the utility is made, on the
// making thread, and refreshed on every change notification (on the main
// thread).
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_UIKIT_AX_UTILS_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_UIKIT_AX_UTILS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

namespace platform {
struct Notification;
}  // namespace platform

class VANTRx_TQHUIKitAXUtils : public std::enable_shared_from_this<VANTRx_TQHUIKitAXUtils> {
 public:
  using AccessibilityFunction = bool (*)();

  static const std::shared_ptr<VANTRx_TQHUIKitAXUtils>& sharedInstance();
  // A utility whose cache is filled only by the main queue (or a first
  // main-thread query), as a platform that must ask on the main thread
  // would have it; for tests of code that waits for the cache.
  static std::shared_ptr<VANTRx_TQHUIKitAXUtils> makeWithUnfilledCacheForTesting();

  ~VANTRx_TQHUIKitAXUtils();
  VANTRx_TQHUIKitAXUtils(const VANTRx_TQHUIKitAXUtils&) = delete;
  VANTRx_TQHUIKitAXUtils& operator=(const VANTRx_TQHUIKitAXUtils&) = delete;

  // On the main thread it fills the cache first if needed.
  bool isCacheInitialized();
  // Fills the cache if needed; only on the main thread.
  void initializeCache();

  bool isVoiceOverRunning();
  bool isAssistiveTouchRunning();
  bool isSwitchControlRunning();
  bool isShakeToUndoEnabled();
  bool isClosedCaptioningEnabled();
  bool isBoldTextEnabled();
  bool isReduceTransparencyEnabled();
  bool isDarkerSystemColorsEnabled();
  bool isGrayscaleEnabled();
  bool isGuidedAccessEnabled();
  bool isInvertColorsEnabled();
  bool isMonoAudioEnabled();
  bool isReduceMotionEnabled();
  bool isSpeakScreenEnabled();
  bool isSpeakSelectionEnabled();
  bool isOnOffSwitchLabelsEnabled();
  bool isVideoAutoplayEnabled();
  bool shouldDifferentiateWithoutColor();
  // The state message's content-size numbering; off the main thread 0
  // until the cache is filled.
  int32_t contentSizeCategory();

  // On the main thread: asks the platform and caches the answer. Elsewhere:
  // the cached value once the cache is filled, else the platform's answer
  // without caching it.
  bool accessibilityValueForAccessibilityFunction(AccessibilityFunction function,
                                                  bool* cacheVar);
  void updateAccessibilityStateCache();
  // Refreshes the cache on the main thread; from another thread it
  // re-sends itself to the main queue without waiting.
  void accessibilityStateChanged(const platform::Notification& notification);

  // 0 for unknown strings and none.
  static int32_t contentSizeCategoryEnumForString(const absl::optional<std::string>& category);

 private:
  VANTRx_TQHUIKitAXUtils() = default;
  static std::shared_ptr<VANTRx_TQHUIKitAXUtils> initPrivate(bool fillCacheNow);
  void UpdateCacheLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void InitializeCacheLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  absl::Mutex mutex_;
  bool cache_initialized_ ABSL_GUARDED_BY(mutex_) = false;
  bool voice_over_running_ ABSL_GUARDED_BY(mutex_) = false;
  bool assistive_touch_running_ ABSL_GUARDED_BY(mutex_) = false;
  bool switch_control_running_ ABSL_GUARDED_BY(mutex_) = false;
  bool shake_to_undo_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool closed_captioning_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool bold_text_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool reduce_transparency_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool darker_system_colors_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool grayscale_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool guided_access_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool invert_colors_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool mono_audio_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool reduce_motion_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool speak_screen_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool speak_selection_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool on_off_switch_labels_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool video_autoplay_enabled_ ABSL_GUARDED_BY(mutex_) = false;
  bool differentiate_without_color_ ABSL_GUARDED_BY(mutex_) = false;
  int32_t content_size_category_ ABSL_GUARDED_BY(mutex_) = 0;

  std::vector<int64_t> observers_;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_UIKIT_AX_UTILS_H_
