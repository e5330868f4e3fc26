#include "thread/fiber/select.h"

#include <set>
#include <thread>

#include "absl/time/clock.h"
#include "gtest/gtest.h"
#include "util/time/clock.h"

namespace thread {
namespace {

// An event whose registered waiters a test can count.
class CountingEvent : public PermanentEvent {
 public:
  bool Handle(internal::CaseState* state, bool may_register) override {
    if (may_register) registered_++;
    bool fired = PermanentEvent::Handle(state, may_register);
    if (fired && may_register) registered_--;
    return fired;
  }
  void Unregister(internal::CaseState* state) override {
    registered_--;
    PermanentEvent::Unregister(state);
  }
  std::atomic<int> registered_{0};
};

TEST(SelectTest, PollOverUnreadyCasesRegistersNothing) {
  CountingEvent a, b;
  CaseArray cases = {EventCase(&a), NonSelectableCase(), EventCase(&b)};
  EXPECT_EQ(SelectUntil(nullptr, absl::InfinitePast(), cases), -1);
  EXPECT_EQ(a.registered_, 0);
  EXPECT_EQ(b.registered_, 0);
  EXPECT_EQ(SelectUntil(nullptr, absl::InfinitePast(), CaseArray{}), -1);
}

TEST(SelectTest, AlwaysSelectableNeverBlocksAndIndexVaries) {
  PermanentEvent never;
  CaseArray one = {EventCase(&never), AlwaysSelectableCase()};
  EXPECT_EQ(Select(one), 1);
  CaseArray many = {AlwaysSelectableCase(), AlwaysSelectableCase(),
                    AlwaysSelectableCase(), AlwaysSelectableCase(),
                    AlwaysSelectableCase()};
  std::set<int> seen;
  for (int i = 0; i < 100; ++i) seen.insert(Select(many));
  EXPECT_GT(seen.size(), 1u);
  for (int i : seen) EXPECT_TRUE(i >= 0 && i < 5);
}

TEST(SelectTest, NonSelectableTimesOutAtDeadline) {
  CaseArray cases = {NonSelectableCase(), NonSelectableCase()};
  absl::Time start = absl::Now();
  EXPECT_EQ(SelectUntil(nullptr, start + absl::Milliseconds(50), cases), -1);
  EXPECT_GE(absl::Now() - start, absl::Milliseconds(50));
}

TEST(SelectDeathTest, EmptyListDies) {
  EXPECT_DEATH(Select(CaseArray{}), "No cases provided");
}

TEST(PermanentEventTest, NotifiedBeforeOrDuringWaitAndAgain) {
  PermanentEvent before, during;
  before.Notify();
  CaseArray cases = {EventCase(&during), EventCase(&before)};
  EXPECT_EQ(Select(cases), 1);
  std::thread t([&] {
    absl::SleepFor(absl::Milliseconds(20));
    during.Notify();
  });
  EXPECT_EQ(Select(CaseArray{NonSelectableCase(), EventCase(&during)}), 1);
  t.join();
  during.Notify();
  EXPECT_TRUE(during.HasBeenNotified());
  EXPECT_EQ(Select(CaseArray{EventCase(&during)}), 0);
}

TEST(PermanentEventTest, ConcurrentNotifiersPickExactlyOne) {
  for (int round = 0; round < 200; ++round) {
    CountingEvent a, b;
    CaseArray cases = {EventCase(&a), EventCase(&b)};
    std::thread ta([&] { a.Notify(); });
    std::thread tb([&] { b.Notify(); });
    int picked = Select(cases);
    ta.join();
    tb.join();
    EXPECT_TRUE(picked == 0 || picked == 1);
    // Neither event keeps the finished select on its list.
    EXPECT_EQ(Select(CaseArray{EventCase(&a)}), 0);
    EXPECT_EQ(Select(CaseArray{EventCase(&b)}), 0);
  }
}

TEST(PermanentEventTest, TimeoutRacingNotifyReturnsMinusOneOnce) {
  for (int round = 0; round < 50; ++round) {
    PermanentEvent e;
    absl::Time deadline = absl::Now() + absl::Microseconds(200);
    std::thread t([&] {
      absl::SleepFor(deadline - absl::Now());
      e.Notify();
    });
    int picked = SelectUntil(nullptr, deadline, CaseArray{EventCase(&e)});
    t.join();
    EXPECT_TRUE(picked == -1 || picked == 0);
  }
}

TEST(SelectTest, SimulatedClockEndsWaitAtItsDeadline) {
  util::SimulatedClock clock(absl::FromUnixSeconds(1000));
  PermanentEvent e;
  std::atomic<int> result{-2};
  std::thread t([&] {
    result = SelectUntil(&clock, absl::FromUnixSeconds(1060),
                         CaseArray{EventCase(&e)});
  });
  clock.WaitUntilThreadsAsleep(1);
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_EQ(result, -2);  // real time does not end it
  clock.AdvanceTime(absl::Seconds(60));
  t.join();
  EXPECT_EQ(result, -1);
  e.Notify();  // the finished select is not on the list
}

}  // namespace
}  // namespace thread
