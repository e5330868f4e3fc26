#include "base/profile-handler.h"

#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "absl/base/call_once.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/spinlock.h"
#include "base/stack_dump.h"

namespace {

using absl::base_internal::SpinLockHolder;

// The thread-stack-dump signal of thread/thread_stacks.cc, which a profiling
// tick must not interrupt.
int StackDumpSignal() { return SIGRTMIN + 3; }

absl::once_flag instance_once;

}  // namespace

ProfileHandler* ProfileHandler::instance_ = nullptr;
std::atomic<ProfileHandler*> ProfileHandler::signal_target_{nullptr};

int32_t ProfileHandler::ParseFrequency(const char* text) {
  if (text == nullptr) return kDefaultFrequency;
  int32_t frequency = 0;
  char junk;
  const int conversions = sscanf(text, "%u%c", &frequency, &junk);
  if (conversions == 1 && frequency > 0) {
    return frequency > kMaxFrequency ? kMaxFrequency : frequency;
  }
  return kDefaultFrequency;
}

ProfileHandler::ProfileHandler(bool allowed)
    : allowed_(allowed),
      control_lock_(absl::base_internal::SCHEDULE_KERNEL_ONLY),
      signal_lock_(absl::base_internal::SCHEDULE_KERNEL_ONLY) {
  Setup(/*ask_hook=*/false);
}

ProfileHandler::ProfileHandler()
    : allowed_(false),
      control_lock_(absl::base_internal::SCHEDULE_KERNEL_ONLY),
      signal_lock_(absl::base_internal::SCHEDULE_KERNEL_ONLY) {
  Setup(/*ask_hook=*/true);
}

void ProfileHandler::Setup(bool ask_hook) {
  SpinLockHolder hold(&control_lock_);
  if (getenv("CPUPROFILE_REALTIME") != nullptr) {
    timer_type_ = ITIMER_REAL;
    signal_number_ = SIGALRM;
  } else {
    timer_type_ = ITIMER_PROF;
    signal_number_ = SIGPROF;
  }
  if (ask_hook) {
    allowed_ = ShouldInstallDefaultSignalHandler("profiling", signal_number_);
  }
  const char* frequency = getenv("CPUPROFILE_FREQUENCY");
  if (frequency == nullptr) frequency = getenv("FREQUENCY");
  frequency_ = ParseFrequency(frequency);
  if (allowed_) {
    signal_target_.store(this, std::memory_order_release);
    DisableHandler();
  }
}

ProfileHandler::~ProfileHandler() {
  Reset();
  if (allowed_) {
    StopTimer();
    ProfileHandler* self = this;
    signal_target_.compare_exchange_strong(self, nullptr);
  }
}

void ProfileHandler::Init() { instance_ = new ProfileHandler(); }

ProfileHandler* ProfileHandler::Instance() {
  absl::call_once(instance_once, Init);
  return instance_;
}

void ProfileHandler::StartTimer() {
  if (!allowed_) return;
  struct itimerval timer;
  timer.it_interval.tv_sec = 0;
  timer.it_interval.tv_usec = 1000000 / frequency_;
  timer.it_value = timer.it_interval;
  setitimer(timer_type_, &timer, nullptr);
}

void ProfileHandler::StopTimer() {
  if (!allowed_) return;
  struct itimerval timer;
  memset(&timer, 0, sizeof(timer));
  setitimer(timer_type_, &timer, nullptr);
}

bool ProfileHandler::IsTimerRunning() {
  if (!allowed_) return false;
  struct itimerval current_timer;
  if (getitimer(timer_type_, &current_timer) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "0 == getitimer(timer_type_, &current_timer)",
                 strerror(errno));
  }
  return current_timer.it_value.tv_sec != 0 ||
         current_timer.it_value.tv_usec != 0;
}

void ProfileHandler::EnableHandler() {
  if (!allowed_) return;
  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_sigaction = SignalHandler;
  sa.sa_flags = SA_RESTART | SA_SIGINFO;
  if (UseAlternateStackForSignal(signal_number_)) sa.sa_flags |= SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, StackDumpSignal());
  if (sigaction(signal_number_, &sa, nullptr) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "sigaction(signal_number_, &sa, nullptr) == 0",
                 strerror(errno));
  }
}

void ProfileHandler::DisableHandler() {
  if (!allowed_) return;
  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = SIG_IGN;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  if (sigaction(signal_number_, &sa, nullptr) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "sigaction(signal_number_, &sa, nullptr) == 0",
                 strerror(errno));
  }
}

void ProfileHandler::RegisterThread() {
  SpinLockHolder hold(&control_lock_);
  if (!allowed_) return;
  switch (timer_sharing_) {
    case kTimersUntouched:
      StartTimer();
      timer_sharing_ = kTimersOneSet;
      break;
    case kTimersOneSet:
      // A timer still running here is one timer for the whole process.
      if (IsTimerRunning()) {
        timer_sharing_ = kTimersShared;
        if (callback_count_ == 0) StopTimer();
      } else {
        timer_sharing_ = kTimersSeparate;
        StartTimer();
      }
      break;
    case kTimersShared:
      break;
    case kTimersSeparate:
      StartTimer();
      break;
  }
}

ProfileHandlerToken* ProfileHandler::RegisterCallback(
    ProfileHandlerCallback callback, void* callback_arg) {
  auto* token = new ProfileHandlerToken{callback, callback_arg, nullptr};
  SpinLockHolder hold(&control_lock_);
  DisableHandler();
  {
    SpinLockHolder signal_hold(&signal_lock_);
    token->next = callbacks_;
    callbacks_ = token;
  }
  if (callback_count_ == 0 && timer_sharing_ == kTimersShared) StartTimer();
  ++callback_count_;
  EnableHandler();
  return token;
}

void ProfileHandler::UnregisterCallback(ProfileHandlerToken* token) {
  SpinLockHolder hold(&control_lock_);
  ProfileHandlerToken** link = &callbacks_;
  while (*link != nullptr && *link != token) link = &(*link)->next;
  if (*link == nullptr) ABSL_RAW_LOG(FATAL, "Invalid token");
  ABSL_RAW_CHECK(callback_count_ > 0, "Invalid callback count");
  DisableHandler();
  {
    SpinLockHolder signal_hold(&signal_lock_);
    *link = token->next;
    delete token;
  }
  --callback_count_;
  if (callback_count_ > 0) {
    EnableHandler();
  } else if (timer_sharing_ == kTimersShared) {
    StopTimer();
  }
}

void ProfileHandler::Reset() {
  SpinLockHolder hold(&control_lock_);
  DisableHandler();
  {
    SpinLockHolder signal_hold(&signal_lock_);
    while (callbacks_ != nullptr) {
      ProfileHandlerToken* next = callbacks_->next;
      delete callbacks_;
      callbacks_ = next;
    }
  }
  callback_count_ = 0;
  if (timer_sharing_ == kTimersShared) StopTimer();
  timer_sharing_ = kTimersUntouched;
}

void ProfileHandler::GetState(ProfileHandlerState* state) {
  SpinLockHolder hold(&control_lock_);
  DisableHandler();
  {
    SpinLockHolder signal_hold(&signal_lock_);
    state->interrupts = interrupts_;
  }
  if (callback_count_ > 0) EnableHandler();
  state->frequency = frequency_;
  state->callback_count = callback_count_;
  state->allowed = allowed_;
}

void ProfileHandler::SignalHandler(int signal, siginfo_t* info,
                                   void* ucontext) {
  const int saved_errno = errno;
  ProfileHandler* instance = signal_target_.load(std::memory_order_acquire);
  ABSL_RAW_CHECK(instance != nullptr, "ProfileHandler is not initialized");
  // A tick during a change of the list, or on another thread, is dropped.
  if (instance->signal_lock_.TryLock()) {
    ++instance->interrupts_;
    for (ProfileHandlerToken* token = instance->callbacks_; token != nullptr;
         token = token->next) {
      token->callback(signal, info, ucontext, token->callback_arg);
    }
    instance->signal_lock_.Unlock();
  }
  errno = saved_errno;
}

extern "C" {

void ProfileHandlerRegisterThread() {
  ProfileHandler::Instance()->RegisterThread();
}

ProfileHandlerToken* ProfileHandlerRegisterCallback(
    ProfileHandlerCallback callback, void* callback_arg) {
  return ProfileHandler::Instance()->RegisterCallback(callback, callback_arg);
}

void ProfileHandlerUnregisterCallback(ProfileHandlerToken* token) {
  ProfileHandler::Instance()->UnregisterCallback(token);
}

void ProfileHandlerReset() { ProfileHandler::Instance()->Reset(); }

void ProfileHandlerGetState(ProfileHandlerState* state) {
  ProfileHandler::Instance()->GetState(state);
}

}  // extern "C"
