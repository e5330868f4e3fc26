#include "base/scheduling/downcalls.h"

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/scheduler.h"
#include "base/scheduling/scheduling_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "thread/thread.h"

namespace base {
namespace scheduling {
namespace {

using ::base::scheduling::testing::CallLog;
using ::base::scheduling::testing::RecordingDomain;
using ::base::scheduling::testing::RecordingScheduler;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A root scheduler with its slot and two items, "a" and "b".
class DowncallsTest : public ::testing::Test {
 protected:
  DowncallsTest() : domain_("test", &log_) {
    root_ = new RecordingScheduler(&domain_, &log_, "root");
    root_slot_ = root_->NewManagingSlot().schedulable();
    log_.Name(root_slot_, "root_slot");
    a_ = NewItem("a");
    b_ = NewItem("b");
  }
  ~DowncallsTest() override {
    Domain::SetCurrentThreadSchedulable(nullptr);
    for (Schedulable* s : items_) DeleteSchedulable(s);
    root_->DeleteManagingSlot(Slot(root_slot_));
    root_->Orphan();
  }

  Schedulable* NewItem(const std::string& name) {
    Schedulable* s = domain_.CreateExecutableSchedulable(
        root_, [](void* self) { static_cast<DowncallsTest*>(self)->Body(); },
        this);
    log_.Name(s, name);
    items_.insert(s);
    return s;
  }
  // `s` runs on this thread, in the root slot.
  void RunHere(Schedulable* s) {
    s->runnable_count.store(0);
    s->parent = root_slot_;
    Domain::SetCurrentThreadSchedulable(s);
  }
  void Body() {
    log_.Add("body as " + log_.NameOf(Domain::CurrentThreadSchedulable()) +
             " fiber '" + std::string(thread::InternalGetCurrentFiberName()) +
             "'");
    thread::InternalSetCurrentFiberName("donated");
  }

  CallLog log_;
  RecordingDomain domain_;
  RecordingScheduler* root_;
  Schedulable* root_slot_;
  Schedulable* a_;
  Schedulable* b_;
  std::set<Schedulable*> items_;
};

TEST_F(DowncallsTest, PostToRunnableItemOnlyRaisesItsCount) {
  a_->runnable_count.store(0);
  Downcalls::Post(a_);
  EXPECT_EQ(a_->runnable_count.load(), 1);
  EXPECT_THAT(log_.Take(), IsEmpty());
}

TEST_F(DowncallsTest, PostThatMakesRunnableWalksUpAndStartsTheChoice) {
  root_->wake_returns = root_slot_;
  Downcalls::Post(b_);
  EXPECT_EQ(b_->runnable_count.load(), 0);
  EXPECT_EQ(b_->parent, root_slot_);
  EXPECT_THAT(log_.Take(),
              ElementsAre("root: Wake b",
                          "root: ScheduleManaged root_slot null 0",
                          "Resume b"));
}

TEST_F(DowncallsTest, PostWalksThroughChildSchedulers) {
  RecordingScheduler* child = new RecordingScheduler(root_, &log_, "child");
  Schedulable* child_slot = child->NewManagingSlot().schedulable();
  log_.Name(child_slot, "child_slot");
  Schedulable* c = domain_.CreateExecutableSchedulable(child, nullptr, nullptr);
  log_.Name(c, "c");
  child->wake_returns = child_slot;

  Downcalls::Post(c);
  EXPECT_EQ(c->runnable_count.load(), 0);
  EXPECT_EQ(child_slot->runnable_count.load(), 0);
  EXPECT_THAT(log_.Take(),
              ElementsAre("child: Wake c", "root: Wake child_slot"));

  DeleteSchedulable(c);
  child->DeleteManagingSlot(Slot(child_slot));
  child->Orphan();
  EXPECT_THAT(log_.Take(), ElementsAre("child: deleted"));
}

TEST_F(DowncallsTest, BlockingWakeupAndTimeout) {
  RunHere(a_);
  Downcalls::Post(b_);  // queued, not started
  log_.Take();

  EXPECT_EQ(Downcalls::DomainObservedBlocking(a_), b_);
  EXPECT_LT(a_->runnable_count.load(), Schedulable::kSynchronizeBlockMinCount);
  EXPECT_THAT(log_.Take(),
              ElementsAre("root: ScheduleManaged root_slot a 0"));

  EXPECT_EQ(Downcalls::DomainObservedWakeup(a_), nullptr);
  EXPECT_EQ(a_->runnable_count.load(), 0);
  EXPECT_THAT(log_.Take(), ElementsAre("root: Wake a"));

  Schedulable* timed = NewItem("timed");
  EXPECT_EQ(Downcalls::DomainObservedTimeout(timed), nullptr);
  EXPECT_EQ(timed->runnable_count.load(), 0);
  EXPECT_THAT(log_.Take(), ElementsAre("root: Wake timed"));
}

TEST_F(DowncallsTest, UnmatchedWakeupDies) {
  a_->runnable_count.store(0);
  EXPECT_DEATH(Downcalls::DomainObservedWakeup(a_),
               "Check failed: woken->runnable_count.load\\(std::memory_order_"
               "relaxed\\) < kSynchronizeBlockMinCount unmatched "
               "DomainObservedWakeup\\(\\)");
}

TEST_F(DowncallsTest, StopRunningWalksUpToARunnableSlot) {
  RecordingScheduler* child = new RecordingScheduler(root_, &log_, "child");
  Schedulable* child_slot = child->NewManagingSlot().schedulable();
  log_.Name(child_slot, "child_slot");
  Schedulable* c = domain_.CreateExecutableSchedulable(child, nullptr, nullptr);
  log_.Name(c, "c");
  c->runnable_count.store(0);
  c->parent = child_slot;
  child_slot->runnable_count.store(0);
  child_slot->parent = root_slot_;
  root_slot_->runnable_count.store(0);
  child->stop_running_result = false;
  root_->stop_running_result = true;

  EXPECT_EQ(Downcalls::HierarchicalStopRunning(c, false, 0), root_slot_);
  EXPECT_EQ(c->parent, nullptr);
  EXPECT_EQ(child_slot->parent, nullptr);
  EXPECT_EQ(c->runnable_count.load(), -1);
  EXPECT_EQ(child_slot->runnable_count.load(), -1);
  EXPECT_EQ(root_slot_->runnable_count.load(), 0);  // restored
  EXPECT_THAT(log_.Take(),
              ElementsAre("child: StopRunning child_slot c 0",
                          "root: StopRunning root_slot child_slot 0"));

  DeleteSchedulable(c);
  child->DeleteManagingSlot(Slot(child_slot));
  child->Orphan();
}

TEST_F(DowncallsTest, ScheduleFromRootRequestStopsTheChildFirst) {
  RecordingScheduler* child = new RecordingScheduler(root_, &log_, "child");
  Schedulable* child_slot = child->NewManagingSlot().schedulable();
  log_.Name(child_slot, "child_slot");
  Schedulable* c = domain_.CreateExecutableSchedulable(child, nullptr, nullptr);
  log_.Name(c, "c");
  c->runnable_count.store(1);  // posted while it ran
  c->parent = child_slot;
  child_slot->runnable_count.store(0);
  child_slot->parent = root_slot_;
  child->stop_running_result = true;
  root_->stop_running_result = true;
  domain_.ScheduleNextFromRoot();

  EXPECT_EQ(Downcalls::ScheduleNext(c, false), nullptr);
  EXPECT_FALSE(domain_.TakeScheduleFromRootRequest());
  EXPECT_THAT(log_.Take(),
              ElementsAre("child: StopRunning child_slot c 1",
                          "root: StopRunning root_slot child_slot 1",
                          "root: ScheduleManaged root_slot null 0"));

  DeleteSchedulable(c);
  child->DeleteManagingSlot(Slot(child_slot));
  child->Orphan();
}

TEST_F(DowncallsTest, RunWhenSchedulingAllowedOutsideTheSchedulerRunsAtOnce) {
  ThreadSchedulingState::ForCurrentThread();
  static bool allowed_inside = true;
  Downcalls::RunWhenSchedulingAllowed(
      [](void*) {
        allowed_inside = SchedulingGuard::ReschedulingIsAllowed();
      },
      nullptr);
  EXPECT_FALSE(allowed_inside);
  EXPECT_TRUE(SchedulingGuard::ReschedulingIsAllowed());
}

struct Note {
  CallLog* log;
  const char* text;
  static void Add(void* note) {
    static_cast<Note*>(note)->log->Add(static_cast<Note*>(note)->text);
  }
};

TEST_F(DowncallsTest, DeferredWorkRunsAfterTheDecisionLastFirst) {
  RunHere(a_);
  RecordingScheduler* orphan = new RecordingScheduler(root_, &log_, "orphan");
  Note first{&log_, "deferred first"};
  Note second{&log_, "deferred second"};
  bool once = true;
  root_->on_schedule = [&] {
    if (!once) return;
    once = false;
    Downcalls::RunWhenSchedulingAllowed(&Note::Add, &first);
    Downcalls::RunWhenSchedulingAllowed(&Note::Add, &second);
    orphan->Orphan();  // its last reference: deleted after the decision
    log_.Add("decided");
  };
  EXPECT_EQ(Downcalls::ScheduleNext(a_, true), a_);
  EXPECT_THAT(log_.Take(),
              ElementsAre("root: ScheduleManaged root_slot a 1", "decided",
                          "orphan: deleted", "deferred second",
                          "deferred first"));
  EXPECT_EQ(ThreadSchedulingState::ForCurrentThread()->scheduler_state, 0u);
  root_->on_schedule = nullptr;
}

TEST_F(DowncallsTest, NestedDecisionThatPicksTheCurrentItemHandsItBack) {
  Schedulable* extra = root_->NewManagingSlot().schedulable();
  log_.Name(extra, "extra");
  RunHere(a_);
  root_->wake_returns = root_slot_;
  bool once = true;
  root_->on_schedule = [&] {
    if (!once) return;
    once = false;
    root_->ScheduleAdditionalSlot(Slot(extra));
    root_->Enqueue(a_);
  };
  // The deferred slot post picks "a", the thread's own item, while "b" was
  // the decision's answer: "b" goes elsewhere and "a" is handed back.
  Downcalls::Post(b_);
  EXPECT_THAT(log_.Take(),
              ElementsAre("root: Wake b",
                          "root: ScheduleManaged root_slot null 0",
                          "root: ScheduleManaged extra null 0", "Resume b",
                          "Resume a"));
  EXPECT_EQ(ThreadSchedulingState::ForCurrentThread()->scheduler_state, 0u);
  root_->on_schedule = nullptr;
  root_->DeleteManagingSlot(Slot(extra));
}

TEST_F(DowncallsTest, ScheduleAdditionalSlot) {
  root_->wake_returns = nullptr;
  RecordingScheduler* child = new RecordingScheduler(root_, &log_, "child");
  Schedulable* child_slot = child->NewManagingSlot().schedulable();
  log_.Name(child_slot, "child_slot");
  child->ScheduleAdditionalSlot(Slot(child_slot));
  EXPECT_EQ(child_slot->runnable_count.load(), 0);
  EXPECT_THAT(log_.Take(), ElementsAre("root: Wake child_slot"));
  EXPECT_DEATH(root_->ScheduleAdditionalSlot(Slot(child_slot)),
               "Check failed: slot.managed_scheduler\\(\\) == this slot does "
               "not manage \\*this");
  child->DeleteManagingSlot(Slot(child_slot));
  child->Orphan();
}

TEST_F(DowncallsTest, UserScheduleBlocksYieldsOrSwaps) {
  RunHere(a_);
  domain_.block_result = false;
  EXPECT_FALSE(Downcalls::UserSchedule(false, KernelTimeout::Never()));
  EXPECT_THAT(log_.Take(),
              ElementsAre("Entering a", "root: ScheduleManaged root_slot a 0",
                          "Block a"));

  RunHere(a_);
  EXPECT_TRUE(Downcalls::UserSchedule(true, KernelTimeout::Never()));
  EXPECT_THAT(log_.Take(),
              ElementsAre("Entering a", "root: ScheduleManaged root_slot a 1"));

  Downcalls::Post(b_);
  log_.Take();
  EXPECT_TRUE(Downcalls::UserSchedule(true, KernelTimeout::Never()));
  EXPECT_THAT(log_.Take(),
              ElementsAre("Entering a", "root: ScheduleManaged root_slot a 1",
                          "Swap a b"));
}

TEST_F(DowncallsTest, BaseBlockingRegionHandlers) {
  domain_.use_base_handlers = true;
  RunHere(a_);
  root_->wake_returns = nullptr;
  Downcalls::Post(b_);
  log_.Take();
  domain_.DomainStartPotentiallyBlockingRegion(a_);
  EXPECT_FALSE(SchedulingGuard::ReschedulingIsAllowed());
  domain_.DomainFinishPotentiallyBlockingRegion(a_);
  EXPECT_TRUE(SchedulingGuard::ReschedulingIsAllowed());
  EXPECT_EQ(a_->runnable_count.load(), 0);
  EXPECT_THAT(log_.Take(),
              ElementsAre("StartPBR a", "root: ScheduleManaged root_slot a 0",
                          "Resume b", "FinishPBR a", "root: Wake a",
                          "Block a"));
}

TEST_F(DowncallsTest, BaseStartHandlerWithoutThreadStateDies) {
  EXPECT_DEATH(std::thread([this] {
                 domain_.Domain::DomainStartPotentiallyBlockingRegion(a_);
               }).join(),
               "Unexpected DomainStartPBR call: no thread identity.");
}

TEST_F(DowncallsTest, StaticGuardHooksReachTheDomainAtTheOutermostGuard) {
  RunHere(a_);
  __quillon_cxa_guard_acquire_begin();
  __quillon_cxa_guard_acquire_begin();
  __quillon_cxa_guard_acquire_end();
  __quillon_cxa_guard_release_end();
  __quillon_cxa_guard_acquire_end();
  __quillon_cxa_guard_release_end();
  EXPECT_THAT(log_.Take(), ElementsAre("StartPBR a", "FinishPBR a"));
  EXPECT_EQ(ThreadSchedulingState::ForCurrentThread()->static_guard_depth, 0);

  const bool taken = __quillon_disable_rescheduling();
  EXPECT_TRUE(taken);
  __quillon_cxa_guard_acquire_begin();
  __quillon_cxa_guard_acquire_end();
  __quillon_cxa_guard_release_end();
  __quillon_enable_rescheduling(taken);
  EXPECT_THAT(log_.Take(), IsEmpty());
  EXPECT_TRUE(SchedulingGuard::ReschedulingIsAllowed());
}

TEST(DomainThreadDonatorDeathTest, SecondStartRegionDies) {
  EXPECT_DEATH(
      {
        DomainThreadDonator::StartRegion();
        DomainThreadDonator::StartRegion();
      },
      "Check failed: donation_candidate.get\\(\\) == nullptr");
}

TEST_F(DowncallsTest, DonationNeedsARegionACurrentItemAndOneDomain) {
  CallLog other_log;
  RecordingDomain other("other", &other_log);
  RecordingScheduler* other_root =
      new RecordingScheduler(&other, &other_log, "other root");
  Schedulable* foreign =
      other.CreateExecutableSchedulable(other_root, nullptr, nullptr);

  EXPECT_FALSE(DomainThreadDonator::ConsiderDonatingTo(b_));  // no region
  DomainThreadDonator::StartRegion();
  EXPECT_FALSE(DomainThreadDonator::ConsiderDonatingTo(b_));  // no item
  RunHere(a_);
  EXPECT_FALSE(DomainThreadDonator::ConsiderDonatingTo(foreign));
  EXPECT_FALSE(DomainThreadDonator::HaveCandidate());
  EXPECT_TRUE(DomainThreadDonator::ConsiderDonatingTo(b_));
  EXPECT_TRUE(DomainThreadDonator::HaveCandidate());
  EXPECT_FALSE(DomainThreadDonator::ConsiderDonatingTo(b_));  // one only

  // Aborting turns the candidate into a post; the region stays open.
  DomainThreadDonator::AbortPendingDonations();
  EXPECT_FALSE(DomainThreadDonator::HaveCandidate());
  EXPECT_EQ(b_->runnable_count.load(), 0);
  EXPECT_THAT(log_.Take(), ElementsAre("root: Wake b"));
  Schedulable* c = NewItem("c");
  EXPECT_TRUE(DomainThreadDonator::ConsiderDonatingTo(c));
  DomainThreadDonator::AbortPendingDonations();
  DomainThreadDonator::FinishRegion();
  log_.Take();
  EXPECT_THAT(other_log.Take(), IsEmpty());

  DeleteSchedulable(foreign);
  other_root->Orphan();
}

TEST_F(DowncallsTest, FinishRegionRunsTheCandidateOnThisThread) {
  RunHere(a_);
  thread::InternalSetCurrentFiberName("a's fiber");
  DomainThreadDonator::StartRegion();
  ASSERT_TRUE(DomainThreadDonator::ConsiderDonatingTo(b_));
  items_.erase(b_);  // deleted once its body ran
  DomainThreadDonator::FinishRegion();

  EXPECT_EQ(Domain::CurrentThreadSchedulable(), a_);
  EXPECT_EQ(thread::InternalGetCurrentFiberName(), "a's fiber");
  EXPECT_EQ(a_->runnable_count.load(), 0);
  EXPECT_THAT(log_.Take(),
              ElementsAre("root: Wake b", "root: ScheduleManaged root_slot a 0",
                          "Donate a b", "body as b fiber 'a's fiber'",
                          "root: ScheduleManaged root_slot b 0",
                          "root: Wake a", "Block a"));
  EXPECT_FALSE(DomainThreadDonator::HaveCandidate());
  thread::InternalSetCurrentFiberName("");
  // The region is closed: a new one may open.
  DomainThreadDonator::StartRegion();
  DomainThreadDonator::FinishRegion();
}

TEST_F(DowncallsTest, RefusedDonationSwitchesToTheChoice) {
  RunHere(a_);
  domain_.accept_donation = false;
  DomainThreadDonator::StartRegion();
  ASSERT_TRUE(DomainThreadDonator::ConsiderDonatingTo(b_));
  EXPECT_FALSE(DomainThreadDonator::AttemptDonation(b_));
  EXPECT_THAT(log_.Take(),
              ElementsAre("root: Wake b", "root: ScheduleManaged root_slot a 0",
                          "Donate a b", "root: Wake a", "Swap a b"));
  DomainThreadDonator::AbortPendingDonations();
  DomainThreadDonator::FinishRegion();
}

}  // namespace
}  // namespace scheduling
}  // namespace base
