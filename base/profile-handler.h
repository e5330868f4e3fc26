// The one interval timer and signal that sampling profilers share. Clients
// register callbacks that the signal handler calls on every tick; the timer
// runs and the handler is installed only while callbacks exist.
//
// Whether profiling may install a signal handler at all is asked once, of
// ShouldInstallDefaultSignalHandler("profiling", ...). This program says no,
// so the process-wide handler only keeps the books; tests construct their
// own handler that is allowed.
#ifndef BASE_PROFILE_HANDLER_H_
#define BASE_PROFILE_HANDLER_H_

#include <signal.h>

#include <atomic>
#include <cstdint>

#include "absl/base/internal/spinlock.h"

extern "C" {

using ProfileHandlerCallback = void (*)(int signal, siginfo_t* info,
                                        void* ucontext, void* callback_arg);

struct ProfileHandlerToken {
  ProfileHandlerCallback callback;
  void* callback_arg;
  ProfileHandlerToken* next;
};

struct ProfileHandlerState {
  int32_t frequency;
  int32_t callback_count;
  int64_t interrupts;
  bool allowed;
};

// Each creates the process-wide handler on first use.
void ProfileHandlerRegisterThread();
ProfileHandlerToken* ProfileHandlerRegisterCallback(
    ProfileHandlerCallback callback, void* callback_arg);
void ProfileHandlerUnregisterCallback(ProfileHandlerToken* token);
void ProfileHandlerReset();
void ProfileHandlerGetState(ProfileHandlerState* state);

}  // extern "C"

class ProfileHandler {
 public:
  static constexpr int32_t kDefaultFrequency = 100;
  static constexpr int32_t kMaxFrequency = 4000;

  enum TimerSharing {
    kTimersUntouched = 0,
    kTimersOneSet = 1,
    kTimersShared = 2,
    kTimersSeparate = 3,
  };

  // The process-wide handler, created on first use and never destroyed.
  static ProfileHandler* Instance();

  // A handler with a fixed answer to whether profiling is allowed; the
  // timer and signal come from the environment as for the process-wide one.
  // At most one allowed handler may exist at a time.
  explicit ProfileHandler(bool allowed);
  // Reset(); an allowed handler also stops its timer.
  ~ProfileHandler();
  ProfileHandler(const ProfileHandler&) = delete;
  ProfileHandler& operator=(const ProfileHandler&) = delete;

  void RegisterThread();
  ProfileHandlerToken* RegisterCallback(ProfileHandlerCallback callback,
                                        void* callback_arg);
  // An unknown token is fatal.
  void UnregisterCallback(ProfileHandlerToken* token);
  void Reset();
  void GetState(ProfileHandlerState* state);

  void StartTimer();
  void StopTimer();
  bool IsTimerRunning();
  void EnableHandler();
  void DisableHandler();

  int timer_type() const { return timer_type_; }
  int signal_number() const { return signal_number_; }
  int32_t frequency() const { return frequency_; }
  TimerSharing timer_sharing() const {
    return static_cast<TimerSharing>(timer_sharing_);
  }

  // The frequency a "CPUPROFILE_FREQUENCY" (or "FREQUENCY") text gives;
  // null is unset.
  static int32_t ParseFrequency(const char* text);

 private:
  // Asks ShouldInstallDefaultSignalHandler whether profiling is allowed.
  ProfileHandler();
  void Setup(bool ask_hook);

  static void Init();
  static void SignalHandler(int signal, siginfo_t* info, void* ucontext);

  // Ticks handled; guarded by signal_lock_.
  int64_t interrupts_ = 0;
  int32_t frequency_;
  int timer_type_;
  int signal_number_;
  int32_t callback_count_ = 0;
  bool allowed_;
  int32_t timer_sharing_ = kTimersUntouched;
  absl::base_internal::SpinLock control_lock_;
  absl::base_internal::SpinLock signal_lock_;
  // Most recently registered first; guarded by signal_lock_.
  ProfileHandlerToken* callbacks_ = nullptr;

  static ProfileHandler* instance_;
  // The handler whose signal handler is installed.
  static std::atomic<ProfileHandler*> signal_target_;
};

#endif  // BASE_PROFILE_HANDLER_H_
