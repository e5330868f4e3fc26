#include <sys/time.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "base/profile-handler.h"
#include "gtest/gtest.h"

namespace {

void NoteTick(int signal, siginfo_t* info, void* ucontext, void* arg) {}

bool ProcessTimerArmed(int type) {
  struct itimerval timer;
  getitimer(type, &timer);
  return timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0;
}

TEST(ProfileHandlerTest, FrequencyFromTheEnvironment) {
  const struct {
    const char* text;  // null: unset
    int32_t frequency;
  } kCases[] = {{"250", 250}, {"9000", 4000}, {"4000", 4000}, {"1", 1},
                {"0", 100},   {"-3", 100},    {"12x", 100},   {"", 100},
                {nullptr, 100}};
  for (const auto& c : kCases) {
    EXPECT_EQ(ProfileHandler::ParseFrequency(c.text), c.frequency)
        << (c.text ? c.text : "unset");
  }
  unsetenv("FREQUENCY");
  setenv("CPUPROFILE_FREQUENCY", "250", 1);
  EXPECT_EQ(ProfileHandler(false).frequency(), 250);
  // "FREQUENCY" only counts when "CPUPROFILE_FREQUENCY" is unset.
  setenv("FREQUENCY", "300", 1);
  EXPECT_EQ(ProfileHandler(false).frequency(), 250);
  unsetenv("CPUPROFILE_FREQUENCY");
  EXPECT_EQ(ProfileHandler(false).frequency(), 300);
  unsetenv("FREQUENCY");
  EXPECT_EQ(ProfileHandler(false).frequency(), 100);
}

TEST(ProfileHandlerTest, TimerAndSignalFromTheEnvironment) {
  unsetenv("CPUPROFILE_REALTIME");
  ProfileHandler cpu(false);
  EXPECT_EQ(cpu.timer_type(), ITIMER_PROF);
  EXPECT_EQ(cpu.signal_number(), SIGPROF);
  setenv("CPUPROFILE_REALTIME", "", 1);
  ProfileHandler real(false);
  EXPECT_EQ(real.timer_type(), ITIMER_REAL);
  EXPECT_EQ(real.signal_number(), SIGALRM);
  unsetenv("CPUPROFILE_REALTIME");
}

TEST(ProfileHandlerTest, NotAllowedKeepsOnlyTheBooks) {
  struct sigaction before;
  sigaction(SIGPROF, nullptr, &before);
  for (ProfileHandler* handler :
       {new ProfileHandler(false), ProfileHandler::Instance()}) {
    handler->RegisterThread();
    ProfileHandlerToken* first = handler->RegisterCallback(NoteTick, nullptr);
    ProfileHandlerToken* second = handler->RegisterCallback(NoteTick, nullptr);
    ProfileHandlerState state;
    handler->GetState(&state);
    EXPECT_EQ(state.callback_count, 2);
    EXPECT_FALSE(state.allowed);
    EXPECT_EQ(state.frequency, 100);
    EXPECT_EQ(state.interrupts, 0);
    EXPECT_FALSE(handler->IsTimerRunning());
    EXPECT_EQ(handler->timer_sharing(), ProfileHandler::kTimersUntouched);
    EXPECT_FALSE(ProcessTimerArmed(ITIMER_PROF));
    handler->UnregisterCallback(first);
    handler->GetState(&state);
    EXPECT_EQ(state.callback_count, 1);
    handler->Reset();
    handler->GetState(&state);
    EXPECT_EQ(state.callback_count, 0);
    (void)second;
    if (handler != ProfileHandler::Instance()) delete handler;
  }
  struct sigaction after;
  sigaction(SIGPROF, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  // The C entry points reach the process-wide handler.
  ProfileHandlerRegisterThread();
  ProfileHandlerToken* token = ProfileHandlerRegisterCallback(NoteTick, nullptr);
  ProfileHandlerState state;
  ProfileHandlerGetState(&state);
  EXPECT_EQ(state.callback_count, 1);
  EXPECT_FALSE(state.allowed);
  ProfileHandlerUnregisterCallback(token);
  ProfileHandlerReset();
  ProfileHandlerGetState(&state);
  EXPECT_EQ(state.callback_count, 0);
}

TEST(ProfileHandlerDeathTest, UnregisteringTwiceIsFatal) {
  ProfileHandler handler(false);
  ProfileHandlerToken* token = handler.RegisterCallback(NoteTick, nullptr);
  handler.UnregisterCallback(token);
  EXPECT_DEATH(handler.UnregisterCallback(token), "Invalid token");
}

TEST(ProfileHandlerTest, SecondThreadFindsTheTimerSharedAndStopsIt) {
  ProfileHandler handler(true);
  handler.RegisterThread();
  EXPECT_EQ(handler.timer_sharing(), ProfileHandler::kTimersOneSet);
  EXPECT_TRUE(handler.IsTimerRunning());
  // On Linux the CPU-time timer belongs to the process, so the second
  // thread sees it running.
  std::thread([&] { handler.RegisterThread(); }).join();
  EXPECT_EQ(handler.timer_sharing(), ProfileHandler::kTimersShared);
  EXPECT_FALSE(handler.IsTimerRunning());
  // A shared timer runs exactly while callbacks are registered.
  ProfileHandlerToken* token = handler.RegisterCallback(NoteTick, nullptr);
  EXPECT_TRUE(handler.IsTimerRunning());
  struct sigaction installed;
  sigaction(SIGPROF, nullptr, &installed);
  EXPECT_NE(installed.sa_flags & SA_SIGINFO, 0);
  EXPECT_TRUE(sigismember(&installed.sa_mask, SIGRTMIN + 3));
  handler.UnregisterCallback(token);
  EXPECT_FALSE(handler.IsTimerRunning());
  sigaction(SIGPROF, nullptr, &installed);
  EXPECT_EQ(installed.sa_handler, SIG_IGN);
  handler.Reset();
  EXPECT_EQ(handler.timer_sharing(), ProfileHandler::kTimersUntouched);
}

}  // namespace
