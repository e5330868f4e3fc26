// The sampling CPU profiler: on every tick of the profiling timer it records
// the interrupted thread's call stack, and on request writes the profile
// file or hands the collected profile to the caller. The process-wide
// profiler is driven through the C entry points; its timer is never armed in
// this program (see base/profile-handler.h), so its profiles stay empty.
#ifndef BASE_PROFILER_H_
#define BASE_PROFILER_H_

#include <signal.h>

#include <cstdint>
#include <string>

#include "absl/base/internal/spinlock.h"
#include "absl/base/thread_annotations.h"
#include "absl/flags/declare.h"
#include "absl/synchronization/mutex.h"
#include "base/profiledata.h"

ABSL_DECLARE_FLAG(std::string, cpu_profile);

class ProfileHandler;
struct ProfileHandlerToken;

extern "C" {

struct ProfilerOptions {
  // Non-zero records the tick; null records every tick.
  int (*filter_in_thread)(void* arg);
  void* filter_in_thread_arg;
};

struct ProfilerState {
  int enabled;
  int64_t start_time;  // seconds since the epoch
  char profile_name[1024];
  int samples_gathered;
};

// Non-zero on success.
int ProfilerStart(const char* file_name);
int ProfilerStartWithOptions(const char* file_name,
                             const ProfilerOptions* options);
int ProfilerStartCollecting(const ProfilerOptions* options);
void ProfilerStop();
// Owned by the caller; null when not collecting.
base::Profile* ProfilerStopCollecting();
void ProfilerGetCurrentState(ProfilerState* state);
int ProfilingIsEnabledForAllThreads();
void ProfilerRegisterThread();
// Starts profiling at process start when --cpu_profile or $CPUPROFILE
// names a file.
void RegisterCpuProfiler();

}  // extern "C"

class CpuProfiler {
 public:
  // Ticks come from `handler`; null is the process-wide one.
  explicit CpuProfiler(ProfileHandler* handler = nullptr);
  ~CpuProfiler();  // Stop()
  CpuProfiler(const CpuProfiler&) = delete;
  CpuProfiler& operator=(const CpuProfiler&) = delete;

  bool Start(const char* file_name, const ProfilerOptions* options);
  bool StartCollecting(const ProfilerOptions* options);
  void Stop();
  base::ProfileData::CpuProfile* StopCollecting();
  bool Enabled();
  void GetCurrentState(ProfilerState* state);

  static CpuProfiler* instance_;
  static absl::Mutex instance_mutex_;
  static void InitInstance();
  static void StopProfilerInstance();

 private:
  static constexpr int kMaxFrames = 1000;

  template <typename StartFn>
  bool StartWith(const ProfilerOptions* options, StartFn start);
  void EnableHandler() ABSL_EXCLUSIVE_LOCKS_REQUIRED(lock_);
  void DisableHandler() ABSL_EXCLUSIVE_LOCKS_REQUIRED(lock_);
  static void prof_handler(int signal, siginfo_t* info, void* ucontext,
                           void* cpu_profiler);

  absl::base_internal::SpinLock lock_;
  base::ProfileData collector_;
  int (*filter_)(void*) = nullptr;
  void* filter_arg_ = nullptr;
  ProfileHandlerToken* prof_handler_token_ = nullptr;
  ProfileHandler* handler_;
  // Filled by the tick callback, so that the handler needs no stack space.
  void* frames_[kMaxFrames];
};

#endif  // BASE_PROFILER_H_
