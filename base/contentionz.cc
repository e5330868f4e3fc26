#include "base/contentionz.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/base/const_init.h"
#include "absl/base/internal/cycleclock.h"
#include "absl/base/internal/spinlock.h"
#include "absl/base/optimization.h"
#include "absl/flags/flag.h"
#include "absl/hash/hash.h"
#include "absl/log/internal/stack_trace.h"
#include "absl/strings/match.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "absl/types/span.h"
#include "base/context.h"
#include "base/stack_dump.h"

namespace base {
namespace internal {

ABSL_CONST_INIT absl::base_internal::SpinLock mutex_profile_mu(
    absl::kConstInit, absl::base_internal::SCHEDULE_KERNEL_ONLY);
ABSL_CONST_INIT ContentionzData contentionz_data;
std::atomic<int32_t> synch_profile_period{100};

}  // namespace internal

namespace {

// Mirrors of the flags that the hooks read.
std::atomic<int32_t> contend_trace{0};
std::atomic<int32_t> cv_trace{0};
std::atomic<bool> trace_to_file{false};
std::atomic<int32_t> stack_depth{40};
std::atomic<int32_t> blocked_threshold_cycles{0};
std::atomic<bool> use_stack_pointer_for_compression{false};

constexpr int kMaxTraceDepth = 40;
constexpr int kCacheSets = 64;
constexpr int kCacheWays = 4;

ABSL_CONST_INIT absl::base_internal::SpinLock trace_mu(
    absl::kConstInit, absl::base_internal::SCHEDULE_KERNEL_ONLY);
// Guarded by trace_mu.
std::vector<std::string>* profiling_directories = nullptr;
std::string* trace_file_name = nullptr;
FILE* trace_file = nullptr;
uintptr_t stack_cache[kCacheSets * kCacheWays] = {};

// Sampling generators: Galois shift registers; a lost update only changes
// which report is sampled.
std::atomic<uint32_t> trace_generator{1};
std::atomic<uint32_t> profile_generator{1};

bool Sample(std::atomic<uint32_t>* generator, int32_t period) {
  if (period <= 0) return false;
  const uint32_t old_value = generator->load(std::memory_order_relaxed);
  uint32_t next = old_value << 1;
  if (old_value & 0x80000000u) next ^= 0x400007u;
  generator->store(next, std::memory_order_relaxed);
  return old_value % static_cast<uint32_t>(period) == 0;
}

// The flag's current text; called only where blocking is fine.
std::string* TraceFileNameLocked() {
  if (trace_file_name == nullptr) {
    trace_file_name = new std::string(absl::GetFlag(FLAGS_synch_trace_file));
  }
  return trace_file_name;
}

int CacheSet(uintptr_t position) {
  return static_cast<int>((position ^ (position >> 16)) & (kCacheSets - 1));
}

// Opens the trace file where the name says; switches tracing off (the
// caller clears the flag once the lock is released) when nothing opens.
void OpenTraceFileLocked() {
  const std::string& name = *TraceFileNameLocked();
  if (name.empty()) {
    trace_to_file.store(false, std::memory_order_relaxed);
    return;
  }
  if (absl::StrContains(name, "/")) {
    trace_file = OpenTraceFile(name.c_str());
  } else {
    for (const std::string& directory : *profiling_directories) {
      const std::string path = absl::StrFormat("%s/%s", directory, name);
      trace_file = OpenTraceFile(path.c_str());
      if (trace_file != nullptr) break;
    }
  }
  if (trace_file == nullptr) {
    trace_to_file.store(false, std::memory_order_relaxed);
    return;
  }
  DumpAddressMap(DebugWriteToFile, trace_file);
  absl::FPrintF(trace_file, "--- Trace: ---\nsampling period = %d\n",
                std::max(contend_trace.load(std::memory_order_relaxed),
                         cv_trace.load(std::memory_order_relaxed)));
}

}  // namespace
}  // namespace base

ABSL_FLAG(int32_t, synch_profile_period, 100, "").OnUpdate([] {
  base::internal::synch_profile_period.store(
      absl::GetFlag(FLAGS_synch_profile_period), std::memory_order_relaxed);
});
ABSL_FLAG(int32_t, synch_contend_trace, 0, "").OnUpdate([] {
  base::contend_trace.store(absl::GetFlag(FLAGS_synch_contend_trace),
                            std::memory_order_relaxed);
});
ABSL_FLAG(int32_t, synch_cv_trace, 0, "").OnUpdate([] {
  base::cv_trace.store(absl::GetFlag(FLAGS_synch_cv_trace),
                       std::memory_order_relaxed);
});
ABSL_FLAG(std::string, synch_trace_file, "quillon_synch.trace", "")
    .OnUpdate([] {
      std::string name = absl::GetFlag(FLAGS_synch_trace_file);
      absl::base_internal::SpinLockHolder hold(&base::trace_mu);
      if (base::trace_file_name == nullptr) {
        base::trace_file_name = new std::string(std::move(name));
      } else {
        *base::trace_file_name = std::move(name);
      }
    });
ABSL_FLAG(bool, synch_trace_to_file, false, "").OnUpdate([] {
  base::trace_to_file.store(absl::GetFlag(FLAGS_synch_trace_to_file),
                            std::memory_order_relaxed);
});
ABSL_FLAG(int32_t, synch_stack_depth, 40, "").OnUpdate([] {
  base::stack_depth.store(absl::GetFlag(FLAGS_synch_stack_depth),
                          std::memory_order_relaxed);
});
ABSL_FLAG(int32_t, synch_blocked_threshold_cycles, 0, "").OnUpdate([] {
  base::blocked_threshold_cycles.store(
      absl::GetFlag(FLAGS_synch_blocked_threshold_cycles),
      std::memory_order_relaxed);
});
ABSL_FLAG(bool, synch_use_stack_pointer_for_compression, false, "")
    .OnUpdate([] {
      base::use_stack_pointer_for_compression.store(
          absl::GetFlag(FLAGS_synch_use_stack_pointer_for_compression),
          std::memory_order_relaxed);
    });

namespace base {

void SubmitMutexProfileData(int64_t wait_cycles) {
  if (!Sample(&profile_generator,
              internal::synch_profile_period.load(std::memory_order_relaxed))) {
    return;
  }
  RecordContentionzData(wait_cycles);
}

void SubmitSpinLockProfileData(const void* lock, int64_t wait_cycles) {
  // Reports about our own locks would recurse.
  if (lock == &internal::mutex_profile_mu || lock == &trace_mu) return;
  SampledTraceMutex("slow release", lock, wait_cycles);
  SubmitMutexProfileData(wait_cycles);
}

void SampledTraceMutex(const char* event, const void* mutex,
                       int64_t wait_cycles) {
  if (!trace_to_file.load(std::memory_order_relaxed)) return;
  if (wait_cycles <= blocked_threshold_cycles.load(std::memory_order_relaxed)) {
    return;
  }
  const int32_t period = contend_trace.load(std::memory_order_relaxed);
  if (period == 0 || !Sample(&trace_generator, period)) return;
  Trace(event, mutex, wait_cycles, "");
}

void SampledTraceCV(const char* event, const void* cv) {
  if (!trace_to_file.load(std::memory_order_relaxed)) return;
  const int32_t period = cv_trace.load(std::memory_order_relaxed);
  if (period == 0 || !Sample(&trace_generator, period)) return;
  Trace(event, cv, absl::base_internal::CycleClock::Now(), "");
}

ABSL_ATTRIBUTE_NOINLINE void RecordContentionzData(int64_t wait_cycles) {
  void* stack[internal::kContentionzMaxDepth];
  const int depth = absl::log_internal::CaptureStackTrace(
      stack, internal::kContentionzMaxDepth, 1);
  internal::RecordContentionzStack(wait_cycles, depth, stack,
                                   GetCensusRootIdentifierSignalSafe() != nullptr);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

namespace internal {

int ContentionzBucket(int depth, void* const* stack) {
  const size_t hash =
      absl::Hash<absl::Span<void* const>>{}(absl::MakeConstSpan(stack, depth));
  return static_cast<int>(hash & (kContentionzBuckets - 1));
}

void RecordContentionzStack(int64_t wait_cycles, int depth,
                            void* const* stack, bool under_census_root) {
  if (depth < 0) depth = 0;
  if (depth > kContentionzMaxDepth) depth = kContentionzMaxDepth;
  const int pair = under_census_root ? 1 : 0;
  ContentionzEntry* bucket = contentionz_data.buckets[ContentionzBucket(depth, stack)];
  if (!mutex_profile_mu.TryLock()) return;
  if (wait_cycles < 0) {
    ++contentionz_data.negative_reports;
    mutex_profile_mu.Unlock();
    return;
  }
  contentionz_data.total_cycles += wait_cycles;
  for (int i = 0; i < kContentionzEntriesPerBucket; ++i) {
    ContentionzEntry& entry = bucket[i];
    if (entry.counts[0].events + entry.counts[1].events != 0 &&
        entry.depth == depth &&
        memcmp(entry.stack, stack, depth * sizeof(void*)) == 0) {
      entry.counts[pair].cycles += wait_cycles;
      entry.counts[pair].events += 1;
      mutex_profile_mu.Unlock();
      return;
    }
  }
  ContentionzEntry* victim = &bucket[0];
  int64_t fewest = victim->counts[0].cycles + victim->counts[1].cycles;
  for (int i = 1; i < kContentionzEntriesPerBucket; ++i) {
    const int64_t cycles = bucket[i].counts[0].cycles + bucket[i].counts[1].cycles;
    if (cycles < fewest) {
      fewest = cycles;
      victim = &bucket[i];
    }
  }
  for (int p = 0; p < 2; ++p) {
    contentionz_data.lost[p].cycles += victim->counts[p].cycles;
    contentionz_data.lost[p].events += victim->counts[p].events;
    victim->counts[p] = ContentionCounts();
  }
  victim->counts[pair] = {wait_cycles, 1};
  victim->depth = depth;
  memcpy(victim->stack, stack, depth * sizeof(void*));
  mutex_profile_mu.Unlock();
}

void SetProfilingDirectories(const std::vector<std::string>& directories) {
  const bool on = absl::GetFlag(FLAGS_synch_trace_to_file);
  const bool named = !absl::GetFlag(FLAGS_synch_trace_file).empty();
  absl::base_internal::SpinLockHolder hold(&trace_mu);
  if (!on || !named) return;
  if (profiling_directories == nullptr) {
    profiling_directories = new std::vector<std::string>(directories);
  } else {
    *profiling_directories = directories;
  }
}

void ResetTraceForTesting() {
  absl::base_internal::SpinLockHolder hold(&trace_mu);
  if (trace_file != nullptr) fclose(trace_file);
  trace_file = nullptr;
  delete profiling_directories;
  profiling_directories = nullptr;
  for (uintptr_t& word : stack_cache) word = 0;
}

ContentionProfile::ContentionProfile(int64_t period, double cycle_frequency)
    : period_(period),
      cycle_frequency_(cycle_frequency),
      data_(new ContentionzData) {}

void ContentionProfile::Iterate(void* arg,
                                void (*fn)(void*, const Entry&)) const {
  const double scale = static_cast<double>(period_) / cycle_frequency_;
  for (const auto& bucket : data_->buckets) {
    for (const ContentionzEntry& entry : bucket) {
      RecordEntry(entry.counts, scale, entry.depth, entry.stack, arg, fn);
    }
  }
  void* const lost_stack[1] = {
      reinterpret_cast<char*>(&LostContentionData) + 1};
  RecordEntry(data_->lost, scale, 1, lost_stack, arg, fn);
}

void ContentionProfile::RecordEntry(const ContentionCounts* pairs,
                                    double scale, int depth,
                                    void* const* stack, void* arg,
                                    void (*fn)(void*, const Entry&)) const {
  const int64_t events = pairs[0].events + pairs[1].events;
  if (events < 1) return;
  const int64_t cycles = pairs[0].cycles + pairs[1].cycles;
  for (int tag = 0; tag < 2; ++tag) {
    if (period_ * pairs[tag].events <= 0) continue;
    const int64_t extra[3] = {
        static_cast<int64_t>(static_cast<double>(pairs[tag].cycles) * scale),
        pairs[tag].events * period_, tag};
    Entry entry;
    entry.value = static_cast<int64_t>(static_cast<double>(cycles) * scale);
    entry.count = events * period_;
    entry.depth = depth;
    entry.stack = stack;
    entry.num_extra_values = 3;
    entry.extra_values = extra;
    fn(arg, entry);
  }
}

}  // namespace internal

ABSL_ATTRIBUTE_NOINLINE void LostContentionData() {
  // Only its address is used, as a frame name.
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

FILE* OpenTraceFile(const char* path) {
  FILE* file = fopen(path, "w");
  if (file == nullptr) {
    absl::FPrintF(stderr,
                  "synchronization: failed to open trace file %s, errno %d\n",
                  path, errno);
  }
  return file;
}

ABSL_ATTRIBUTE_NOINLINE void Trace(const char* event, const void* object,
                                   int64_t cycles, const char* unused) {
  if (!trace_mu.TryLock()) return;
  if (profiling_directories == nullptr) {
    trace_mu.Unlock();
    return;
  }
  if (trace_file == nullptr) {
    OpenTraceFileLocked();
    if (trace_file == nullptr) {
      trace_mu.Unlock();
      absl::SetFlag(&FLAGS_synch_trace_to_file, false);
      return;
    }
  }
  const double now = static_cast<double>(absl::GetCurrentTimeNanos()) * 1e-9;
  const int depth =
      std::min(stack_depth.load(std::memory_order_relaxed), kMaxTraceDepth);
  void* frames[kMaxTraceDepth];
  const uintptr_t position = reinterpret_cast<uintptr_t>(frames);
  const unsigned thread =
      static_cast<unsigned>(reinterpret_cast<uintptr_t>(pthread_self()));
  bool full_line = true;
  if (use_stack_pointer_for_compression.load(std::memory_order_relaxed)) {
    uintptr_t* set = &stack_cache[CacheSet(position) * kCacheWays];
    int found = -1;
    for (int way = 0; way < kCacheWays; ++way) {
      if (set[way] == position) found = way;
    }
    const uint64_t tick =
        static_cast<uint64_t>(absl::base_internal::CycleClock::Now());
    uintptr_t* cleared = &stack_cache[tick & 0xFF];
    if (found < 0 || cleared != &set[found]) *cleared = 0;
    if (found >= 0) {
      full_line = false;
      absl::FPrintF(trace_file, "%17.6f %d %u @\n", now, cycles, position);
    } else {
      int way = 0;
      while (way < kCacheWays && set[way] != 0) ++way;
      if (way == kCacheWays) way = static_cast<int>(tick & 3);
      set[way] = position;
    }
  }
  if (full_line) {
    absl::FPrintF(trace_file, "%17.6f %s  obj %p thread %u %d %u @", now,
                  event, object, thread, cycles, position);
    const int captured =
        depth > 0 ? absl::log_internal::CaptureStackTrace(frames, depth, 2) : 0;
    for (int i = 0; i < captured; ++i) {
      absl::FPrintF(trace_file, "\t%p", frames[i]);
    }
    absl::FPrintF(trace_file, "\n");
  }
  trace_mu.Unlock();
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

bool CheckStackCacheInvariants() {
  absl::base_internal::SpinLockHolder hold(&trace_mu);
  for (int i = 0; i < kCacheSets * kCacheWays; ++i) {
    const uintptr_t word = stack_cache[i];
    if (word != 0 && CacheSet(word) != i / kCacheWays) return false;
  }
  return true;
}

namespace {

// Registered at load, like the flags' callbacks.
const bool hooks_registered = [] {
  absl::RegisterMutexProfiler(SubmitMutexProfileData);
  absl::RegisterMutexTracer(SampledTraceMutex);
  absl::RegisterCondVarTracer(SampledTraceCV);
  absl::base_internal::RegisterSpinLockProfiler(SubmitSpinLockProfileData);
  return true;
}();

}  // namespace
}  // namespace base
