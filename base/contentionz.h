// The contention profile: Abseil reports each contended lock release with the
// cycles its waiters lost; a sample of the reports is kept per call stack
// ("contentionz") and, when switched on, traced to a text file.
//
// The hooks run inside the synchronisation library's slow paths on any
// thread, so they only try their locks: a busy lock drops the report.
#ifndef BASE_CONTENTIONZ_H_
#define BASE_CONTENTIONZ_H_

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/internal/spinlock.h"
#include "absl/flags/declare.h"
#include "absl/time/time.h"
#include "base/profile.h"

ABSL_DECLARE_FLAG(int32_t, synch_profile_period);
ABSL_DECLARE_FLAG(int32_t, synch_contend_trace);
ABSL_DECLARE_FLAG(int32_t, synch_cv_trace);
ABSL_DECLARE_FLAG(std::string, synch_trace_file);
ABSL_DECLARE_FLAG(bool, synch_trace_to_file);
ABSL_DECLARE_FLAG(int32_t, synch_stack_depth);
ABSL_DECLARE_FLAG(int32_t, synch_blocked_threshold_cycles);
ABSL_DECLARE_FLAG(bool, synch_use_stack_pointer_for_compression);

namespace base {

// The hooks registered with Abseil at load.
void SubmitMutexProfileData(int64_t wait_cycles);
void SubmitSpinLockProfileData(const void* lock, int64_t wait_cycles);
void SampledTraceMutex(const char* event, const void* mutex,
                       int64_t wait_cycles);
void SampledTraceCV(const char* event, const void* cv);

// Records one report in the table, unsampled.
void RecordContentionzData(int64_t wait_cycles);
// Writes one trace line; `unused` is not written.
void Trace(const char* event, const void* object, int64_t cycles,
           const char* unused);
// Opens `path` for writing; null, after a line on standard error, when it
// cannot be opened.
FILE* OpenTraceFile(const char* path);

// Whether every cached stack position lies in the set its hash selects.
bool CheckStackCacheInvariants();

// The pseudo frame under which evicted counts are reported.
void LostContentionData();

namespace internal {

inline constexpr int kContentionzBuckets = 128;
inline constexpr int kContentionzEntriesPerBucket = 8;
inline constexpr int kContentionzMaxDepth = 16;

// Lost cycles and events; pair 0 counts reports made outside a census root,
// pair 1 those made under one.
struct ContentionCounts {
  int64_t cycles = 0;
  int64_t events = 0;
};

struct ContentionzEntry {
  ContentionCounts counts[2];
  int32_t depth = 0;
  void* stack[kContentionzMaxDepth] = {};
};

struct ContentionzData {
  ContentionzEntry buckets[kContentionzBuckets][kContentionzEntriesPerBucket];
  // The uptime at the last reset, kept by the readers.
  absl::Duration reset_uptime;
  int64_t negative_reports = 0;
  int64_t total_cycles = 0;
  // What evicted entries held.
  ContentionCounts lost[2];
};

extern absl::base_internal::SpinLock mutex_profile_mu;
extern ContentionzData contentionz_data;
// Mirror of --synch_profile_period.
extern std::atomic<int32_t> synch_profile_period;

// Where trace files with a name without "/" go; ignored unless tracing to a
// file is on and the file name is not empty.
void SetProfilingDirectories(const std::vector<std::string>& directories);

// RecordContentionzData after the stack capture, for tests.
void RecordContentionzStack(int64_t wait_cycles, int depth,
                            void* const* stack, bool under_census_root);
// The bucket a stack lands in.
int ContentionzBucket(int depth, void* const* stack);
// Closes the trace file and forgets the directories and cached positions.
void ResetTraceForTesting();

// A copy of the contention table as a profile; values are lost cycles times
// the period divided by the cycle frequency.
class ContentionProfile : public Profile {
 public:
  ContentionProfile(int64_t period, double cycle_frequency);

  const char* old_format_title() const override { return "contentionz"; }
  void Iterate(void* arg, void (*fn)(void*, const Entry&)) const override;

  ContentionzData* mutable_data() { return data_.get(); }

 private:
  void RecordEntry(const ContentionCounts* pairs, double scale, int depth,
                   void* const* stack, void* arg,
                   void (*fn)(void*, const Entry&)) const;

  int64_t period_;
  double cycle_frequency_;
  std::unique_ptr<ContentionzData> data_;
};

}  // namespace internal
}  // namespace base

#endif  // BASE_CONTENTIONZ_H_
