#include "absl/container/internal/hashtablez_sampler.h"
#include "absl/flags/flag.h"
#include "base/absl_switch_flags/absl_switch_flags.h"

ABSL_FLAG(bool, hashtablez_sample_enabled, true, "")
    .OnUpdate(OnHashtablezEnabledChange);
ABSL_FLAG(int32_t, hashtablez_sample_parameter, 1 << 10, "")
    .OnUpdate(OnHashtablezSampleParamChanged);
ABSL_FLAG(int32_t, hashtablez_max_samples, 1 << 20, "")
    .OnUpdate(OnHashtablezMaxSamplesChanged);

void OnHashtablezEnabledChange() {
  absl::container_internal::SetHashtablezEnabledInternal(
      absl::GetFlag(FLAGS_hashtablez_sample_enabled));
}

void OnHashtablezSampleParamChanged() {
  absl::container_internal::SetHashtablezSampleParameterInternal(
      absl::GetFlag(FLAGS_hashtablez_sample_parameter));
}

void OnHashtablezMaxSamplesChanged() {
  absl::container_internal::SetHashtablezMaxSamplesInternal(
      absl::GetFlag(FLAGS_hashtablez_max_samples));
}

void HashtablezConfigListener() {
  absl::SetFlag(&FLAGS_hashtablez_sample_enabled,
                absl::container_internal::IsHashtablezEnabled());
  absl::SetFlag(&FLAGS_hashtablez_sample_parameter,
                absl::container_internal::GetHashtablezSampleParameter());
  absl::SetFlag(&FLAGS_hashtablez_max_samples,
                absl::container_internal::GetHashtablezMaxSamples());
}

namespace absl_quillon {

void InitHashtablezFlags() {
  absl::container_internal::SetHashtablezConfigListener(HashtablezConfigListener);
}

}  // namespace absl_quillon
