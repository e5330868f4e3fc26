#include "base/absl_switch_flags/absl_switch_flags.h"

#include <cstdlib>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/marshalling.h"
#include "absl/strings/internal/cord_internal.h"
#include "absl/strings/internal/cordz_functions.h"
#include "strings/cord_reader.h"

namespace {

// $QUILLON_SYNCH_DEADLOCK_DETECTION when it is a number, else 2 (abort).
int32_t DefaultDeadlockDetection() {
  const char* text = getenv("QUILLON_SYNCH_DEADLOCK_DETECTION");
  int32_t value;
  std::string error;
  if (text != nullptr && absl::ParseFlag(text, &value, &error)) return value;
  return 2;
}

}  // namespace

// Attached in this order at load; attaching runs each callback once.
ABSL_FLAG(bool, synch_check_invariants, false, "")
    .OnUpdate(OnSynchCheckInvariantsChange);
ABSL_FLAG(int32_t, synch_deadlock_detection, DefaultDeadlockDetection(), "")
    .OnUpdate(OnSynchDeadlockDetectionChange);
ABSL_FLAG(int32_t, cordz_mean_interval, 50000, "")
    .OnUpdate(OnCordzSampleParamChange);
ABSL_FLAG(int32_t, copy_sharing_threshold, 512, "")
    .OnUpdate(OnCopySharingThresholdChange);
ABSL_FLAG(bool, cord_steals_from_rvalue_strings, false, "")
    .OnUpdate(OnCordStealsFromRvalueStringsChange);
ABSL_RETIRED_FLAG(bool, cord_enable_btree, false, "");
ABSL_FLAG(bool, cord_enable_ring_buffer, false, "")
    .OnUpdate(OnCordEnabledRingBufferChange);
ABSL_FLAG(bool, cord_shallow_subcords, false, "")
    .OnUpdate(OnCordShallowSubcordsChange);
ABSL_RETIRED_FLAG(bool, expensive_freelist_debug_check, false, "");

namespace absl_quillon {

absl::OnDeadlockCycle DeadlockDetectionMode(int32_t value) {
  if (value <= 0) return absl::OnDeadlockCycle::kIgnore;
  if (value == 1) return absl::OnDeadlockCycle::kReport;
  return absl::OnDeadlockCycle::kAbort;
}

void InitFlags() { InitHashtablezFlags(); }

}  // namespace absl_quillon

void OnSynchCheckInvariantsChange() {
  absl::EnableMutexInvariantDebugging(absl::GetFlag(FLAGS_synch_check_invariants));
}

void OnSynchDeadlockDetectionChange() {
  absl::SetMutexDeadlockDetectionMode(absl_quillon::DeadlockDetectionMode(
      absl::GetFlag(FLAGS_synch_deadlock_detection)));
}

void OnCordzSampleParamChange() {
  absl::cord_internal::set_cordz_mean_interval(
      absl::GetFlag(FLAGS_cordz_mean_interval));
}

void OnCopySharingThresholdChange() {
  // This Abseil has no such switch; the cord reader keeps the threshold.
  VANTRx_strings::SetCordCopySharingThreshold(
      absl::GetFlag(FLAGS_copy_sharing_threshold));
}

void OnCordStealsFromRvalueStringsChange() {
  // Nothing to set in this Abseil: its cords never take over strings.
}

void OnCordEnabledRingBufferChange() {
  absl::cord_internal::cord_ring_buffer_enabled.store(
      absl::GetFlag(FLAGS_cord_enable_ring_buffer));
}

void OnCordShallowSubcordsChange() {
  absl::cord_internal::shallow_subcords_enabled.store(
      absl::GetFlag(FLAGS_cord_shallow_subcords));
}
