// Abseil's run-time switches (mutex checks, cord tuning, hash-table
// sampling) as program flags. Each flag pushes its value into Abseil when it
// changes, and once at load so that the defaults hold from the start. Link
// this library to get them: deadlock detection then aborts unless
// $QUILLON_SYNCH_DEADLOCK_DETECTION says otherwise (0 off, 1 report).
#ifndef BASE_ABSL_SWITCH_FLAGS_ABSL_SWITCH_FLAGS_H_
#define BASE_ABSL_SWITCH_FLAGS_ABSL_SWITCH_FLAGS_H_

#include <cstdint>

#include "absl/flags/declare.h"
#include "absl/synchronization/mutex.h"

ABSL_DECLARE_FLAG(bool, synch_check_invariants);
ABSL_DECLARE_FLAG(int32_t, synch_deadlock_detection);
ABSL_DECLARE_FLAG(int32_t, cordz_mean_interval);
ABSL_DECLARE_FLAG(int32_t, copy_sharing_threshold);
ABSL_DECLARE_FLAG(bool, cord_steals_from_rvalue_strings);
ABSL_DECLARE_FLAG(bool, cord_enable_ring_buffer);
ABSL_DECLARE_FLAG(bool, cord_shallow_subcords);
ABSL_DECLARE_FLAG(bool, hashtablez_sample_enabled);
ABSL_DECLARE_FLAG(int32_t, hashtablez_sample_parameter);
ABSL_DECLARE_FLAG(int32_t, hashtablez_max_samples);

namespace absl_quillon {

// Makes changes of the hash-table sampler's configuration inside Abseil
// flow back into the three hashtablez_* flags. Run once at start-up.
void InitFlags();
void InitHashtablezFlags();

// The mode a synch_deadlock_detection value selects: 0 or less ignore, 1
// report, 2 or more abort.
absl::OnDeadlockCycle DeadlockDetectionMode(int32_t value);

}  // namespace absl_quillon

// The update callbacks.
void OnSynchCheckInvariantsChange();
void OnSynchDeadlockDetectionChange();
void OnCordzSampleParamChange();
void OnCopySharingThresholdChange();
void OnCordStealsFromRvalueStringsChange();
void OnCordEnabledRingBufferChange();
void OnCordShallowSubcordsChange();
void OnHashtablezEnabledChange();
void OnHashtablezSampleParamChanged();
void OnHashtablezMaxSamplesChanged();
void HashtablezConfigListener();

#endif  // BASE_ABSL_SWITCH_FLAGS_ABSL_SWITCH_FLAGS_H_
