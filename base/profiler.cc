#include "base/profiler.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/spinlock.h"
#include "absl/flags/flag.h"
#include "absl/log/internal/stack_trace.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "base/profile-handler.h"

ABSL_FLAG(std::string, cpu_profile, "", "");

namespace {

using absl::base_internal::SpinLockHolder;

// The interrupted program counter; null without a context.
void* InterruptedPc(void* ucontext) {
  if (ucontext == nullptr) return nullptr;
  const ucontext_t* context = static_cast<const ucontext_t*>(ucontext);
#if defined(__x86_64__)
  return reinterpret_cast<void*>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<void*>(context->uc_mcontext.pc);
#else
  return nullptr;
#endif
}

}  // namespace

CpuProfiler* CpuProfiler::instance_ = nullptr;
ABSL_CONST_INIT absl::Mutex CpuProfiler::instance_mutex_(absl::kConstInit);

CpuProfiler::CpuProfiler(ProfileHandler* handler)
    : lock_(absl::base_internal::SCHEDULE_KERNEL_ONLY), handler_(handler) {
  // The unwinder sets itself up on first use, which must not happen in the
  // signal handler.
  absl::log_internal::CaptureStackTraceAfterSignalFrame(frames_, kMaxFrames);
}

CpuProfiler::~CpuProfiler() { Stop(); }

template <typename StartFn>
bool CpuProfiler::StartWith(const ProfilerOptions* options, StartFn start) {
  SpinLockHolder hold(&lock_);
  if (collector_.enabled()) return false;
  ProfileHandlerState state;
  if (handler_ != nullptr) {
    handler_->GetState(&state);
  } else {
    ProfileHandlerGetState(&state);
  }
  base::ProfileData::Options collector_options;
  collector_options.set_frequency(state.frequency);
  if (!start(collector_options)) return false;
  filter_ = nullptr;
  filter_arg_ = nullptr;
  if (options != nullptr && options->filter_in_thread != nullptr) {
    filter_ = options->filter_in_thread;
    filter_arg_ = options->filter_in_thread_arg;
  }
  EnableHandler();
  return true;
}

bool CpuProfiler::Start(const char* file_name, const ProfilerOptions* options) {
  return StartWith(options, [&](const base::ProfileData::Options& o) {
    return collector_.Start(file_name, o);
  });
}

bool CpuProfiler::StartCollecting(const ProfilerOptions* options) {
  return StartWith(options, [&](const base::ProfileData::Options& o) {
    return collector_.StartCollecting(o);
  });
}

void CpuProfiler::Stop() {
  SpinLockHolder hold(&lock_);
  if (!collector_.enabled()) return;
  DisableHandler();
  collector_.Stop();
}

base::ProfileData::CpuProfile* CpuProfiler::StopCollecting() {
  SpinLockHolder hold(&lock_);
  if (!collector_.enabled()) return nullptr;
  DisableHandler();
  return collector_.StopCollecting();
}

bool CpuProfiler::Enabled() {
  SpinLockHolder hold(&lock_);
  return collector_.enabled();
}

void CpuProfiler::GetCurrentState(ProfilerState* state) {
  base::ProfileData::State collector_state;
  {
    SpinLockHolder hold(&lock_);
    collector_.GetCurrentState(&collector_state);
  }
  state->enabled = collector_state.enabled;
  state->start_time = static_cast<int64_t>(collector_state.start_time);
  state->samples_gathered = collector_state.samples_gathered;
  constexpr size_t kSize = sizeof(state->profile_name);
  strncpy(state->profile_name, collector_state.profile_name, kSize);
  state->profile_name[kSize - 1] = '\0';
}

void CpuProfiler::EnableHandler() {
  ABSL_RAW_CHECK(prof_handler_token_ == nullptr,
                 "SIGPROF handler already registered");
  prof_handler_token_ =
      handler_ != nullptr ? handler_->RegisterCallback(prof_handler, this)
                          : ProfileHandlerRegisterCallback(prof_handler, this);
  ABSL_RAW_CHECK(prof_handler_token_ != nullptr,
                 "Failed to set up SIGPROF handler");
}

void CpuProfiler::DisableHandler() {
  ABSL_RAW_CHECK(prof_handler_token_ != nullptr,
                 "SIGPROF handler is not registered");
  if (handler_ != nullptr) {
    handler_->UnregisterCallback(prof_handler_token_);
  } else {
    ProfileHandlerUnregisterCallback(prof_handler_token_);
  }
  prof_handler_token_ = nullptr;
}

// Runs in the signal handler: allocates nothing and takes no lock; the
// timer's signal lock keeps two ticks from sharing the frame buffer.
void CpuProfiler::prof_handler(int signal, siginfo_t* info, void* ucontext,
                               void* cpu_profiler) {
  CpuProfiler* profiler = static_cast<CpuProfiler*>(cpu_profiler);
  if (profiler->filter_ != nullptr &&
      profiler->filter_(profiler->filter_arg_) == 0) {
    return;
  }
  void** frames = profiler->frames_;
  frames[0] = InterruptedPc(ucontext);
  int depth = 1 + absl::log_internal::CaptureStackTraceAfterSignalFrame(
                      frames + 1, kMaxFrames - 1);
  depth = base::ProfileData::CompactStackTrace(frames, depth);
  profiler->collector_.Add(depth, frames);
}

void CpuProfiler::InitInstance() {
  instance_ = new CpuProfiler();
  atexit(StopProfilerInstance);
}

void CpuProfiler::StopProfilerInstance() {
  absl::MutexLock hold(&instance_mutex_);
  if (instance_ != nullptr) instance_->Stop();
}

namespace {

CpuProfiler* InstanceLocked()
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(CpuProfiler::instance_mutex_) {
  if (CpuProfiler::instance_ == nullptr) CpuProfiler::InitInstance();
  return CpuProfiler::instance_;
}

// Starts the process-wide profiler on `file_name` or dies.
void StartOrDie(const std::string& file_name) {
  if (!ProfilerStart(file_name.c_str())) {
    ABSL_RAW_LOG(FATAL, "Can't turn on cpu profiling for '%s': %s\n",
                 file_name.c_str(), strerror(errno));
  }
}

}  // namespace

extern "C" {

int ProfilerStart(const char* file_name) {
  return ProfilerStartWithOptions(file_name, nullptr);
}

int ProfilerStartWithOptions(const char* file_name,
                             const ProfilerOptions* options) {
  absl::MutexLock hold(&CpuProfiler::instance_mutex_);
  return InstanceLocked()->Start(file_name, options);
}

int ProfilerStartCollecting(const ProfilerOptions* options) {
  absl::MutexLock hold(&CpuProfiler::instance_mutex_);
  return InstanceLocked()->StartCollecting(options);
}

void ProfilerStop() {
  absl::MutexLock hold(&CpuProfiler::instance_mutex_);
  if (CpuProfiler::instance_ == nullptr) {
    LOG(WARNING) << "ProfilerStop called before ProfilerStart";
    return;
  }
  CpuProfiler::instance_->Stop();
}

base::Profile* ProfilerStopCollecting() {
  absl::MutexLock hold(&CpuProfiler::instance_mutex_);
  if (CpuProfiler::instance_ == nullptr) {
    LOG(WARNING) << "ProfilerStop called before ProfilerStart";
    return nullptr;
  }
  return CpuProfiler::instance_->StopCollecting();
}

void ProfilerGetCurrentState(ProfilerState* state) {
  absl::MutexLock hold(&CpuProfiler::instance_mutex_);
  if (CpuProfiler::instance_ == nullptr) {
    memset(state, 0, sizeof(*state));
    return;
  }
  CpuProfiler::instance_->GetCurrentState(state);
}

int ProfilingIsEnabledForAllThreads() {
  absl::MutexLock hold(&CpuProfiler::instance_mutex_);
  return CpuProfiler::instance_ != nullptr && CpuProfiler::instance_->Enabled();
}

void ProfilerRegisterThread() { ProfileHandlerRegisterThread(); }

void RegisterCpuProfiler() {
  std::string file_name = absl::GetFlag(FLAGS_cpu_profile);
  if (!file_name.empty()) {
    const char* outputs = getenv("TEST_UNDECLARED_OUTPUTS_DIR");
    if (!absl::StrContains(file_name, "/") && outputs != nullptr &&
        outputs[0] != '\0') {
      file_name = absl::StrCat(outputs, "/", file_name);
    }
    StartOrDie(file_name);
    return;
  }
  char* variable = getenv("CPUPROFILE");
  if (variable == nullptr || variable[0] == '\0') return;
  if (static_cast<unsigned char>(variable[0]) & 0x80) {
    // Inherited from a profiled parent: each process writes a file of its
    // own.
    file_name = absl::StrCat(variable, "_", getpid());
    file_name[0] = static_cast<char>(file_name[0] & 0x7F);
  } else {
    file_name = variable;
    variable[0] = static_cast<char>(variable[0] | 0x80);
  }
  if (getuid() == geteuid() && getgid() == getegid()) {
    StartOrDie(file_name);
  } else {
    LOG(WARNING) << "Refusing to honor CPUPROFILE environment for set{u,g}id "
                    "binary. Please use explicit --cpu_profile flag instead.";
  }
}

}  // extern "C"
