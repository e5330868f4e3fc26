// Constant feature switches.
#ifndef SDK_COMMON_VNR_FEATURE_FLAGS_H_
#define SDK_COMMON_VNR_FEATURE_FLAGS_H_

class VNRFeatureFlags {
 public:
  static constexpr bool isFeature1Enabled() { return false; }
  static constexpr bool isFeature2Enabled() { return false; }
  static constexpr bool isFeatureL2CLangIDEnabled() { return true; }
  static constexpr bool isFeatureODMLEnabled() { return true; }
};

#endif  // SDK_COMMON_VNR_FEATURE_FLAGS_H_
