#include "thread/fiber/arrival_order_scheduler.h"

#include "absl/debugging/leak_check.h"
#include "base/scheduling/scheduling_testing.h"
#include "gtest/gtest.h"
#include "thread/fiber/init_domain.h"
#include "thread/fiber/ordered_scheduler.h"

namespace thread {
namespace {

using base::scheduling::Schedulable;
using base::scheduling::Slot;
using base::scheduling::testing::CallLog;
using base::scheduling::testing::RecordingDomain;
using internal::ArrivalOrderScheduler;

ArrivalOrderSchedulerOptions Limit(int limit) {
  ArrivalOrderSchedulerOptions options;
  options.set_admission_limit(limit);
  return options;
}

TEST(ArrivalOrderSchedulerTest, LimitOneHoldsTheSecondUntilTheFirstIsDeleted) {
  CallLog log;
  RecordingDomain domain("arrival", &log);
  auto* scheduler = static_cast<ArrivalOrderScheduler*>(
      NewRootArrivalOrderScheduler(&domain, Limit(1)));
  Schedulable* a = domain.CreateExecutableSchedulable(scheduler, nullptr, nullptr);
  Schedulable* b = domain.CreateExecutableSchedulable(scheduler, nullptr, nullptr);
  log.Name(b, "B");

  Schedulable* slot = scheduler->Wake(a);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(a->ticket, 1u);
  EXPECT_EQ(scheduler->admission_budget(), 0);
  EXPECT_EQ(scheduler->Wake(b), nullptr);
  EXPECT_EQ(scheduler->num_held(), 1u);
  EXPECT_EQ(b->ticket, 0u);

  EXPECT_EQ(scheduler->ScheduleManaged(Slot(slot), nullptr, false), a);
  EXPECT_EQ(scheduler->ScheduleManaged(Slot(slot), a, false), nullptr);
  log.Take();
  // Deleting the first admits the second and posts the freed slot, which
  // picks it.
  base::scheduling::DeleteSchedulable(a);
  EXPECT_EQ(scheduler->num_held(), 0u);
  EXPECT_GT(b->ticket, 1u);
  EXPECT_EQ(log.Take(), std::vector<std::string>{"Resume B"});
  EXPECT_EQ(scheduler->ScheduleManaged(Slot(slot), b, false), nullptr);
  base::scheduling::DeleteSchedulable(b);
  EXPECT_EQ(scheduler->admission_budget(), 1);
  scheduler->Release();
}

TEST(ArrivalOrderSchedulerTest, RunsInTicketOrderAndRequeueKeepsTheTicket) {
  CallLog log;
  RecordingDomain domain("arrival", &log);
  auto* scheduler = NewRootArrivalOrderScheduler(&domain, Limit(-1));
  Schedulable* items[3];
  for (Schedulable*& s : items) {
    s = domain.CreateExecutableSchedulable(scheduler, nullptr, nullptr);
  }
  Schedulable* slot = scheduler->Wake(items[0]);
  scheduler->Wake(items[1]);
  scheduler->Wake(items[2]);
  EXPECT_EQ(scheduler->ScheduleManaged(Slot(slot), nullptr, false), items[0]);
  // A requeued item keeps its ticket, so it comes straight back.
  EXPECT_EQ(scheduler->ScheduleManaged(Slot(slot), items[0], true), items[0]);
  EXPECT_EQ(scheduler->ScheduleManaged(Slot(slot), items[0], false), items[1]);
  EXPECT_EQ(scheduler->ScheduleManaged(Slot(slot), items[1], false), items[2]);
  EXPECT_EQ(scheduler->ScheduleManaged(Slot(slot), items[2], false), nullptr);
  for (Schedulable* s : items) base::scheduling::DeleteSchedulable(s);
  scheduler->Release();
}

TEST(ArrivalOrderSchedulerTest, SlotsOfOneChildShareOneTicketAndAdmission) {
  // A domain with two slots; no thread is started.
  absl::LeakCheckDisabler no_leak_check;
  base::scheduling::Domain* domain = NewPthreadDomain("arrivalshare", 2);
  auto* root = static_cast<ArrivalOrderScheduler*>(
      NewRootArrivalOrderScheduler(domain, Limit(1)));
  OrderedScheduler* child = NewChildFIFOScheduler(root, 2);
  Schedulable* first = child->Wake(
      domain->CreateExecutableSchedulable(child, nullptr, nullptr));
  Schedulable* second = child->Wake(
      domain->CreateExecutableSchedulable(child, nullptr, nullptr));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  EXPECT_NE(root->Wake(first), nullptr);
  EXPECT_NE(root->Wake(second), nullptr);
  EXPECT_EQ(first->ticket, second->ticket);
  EXPECT_EQ(first->ticket, 1u);
  EXPECT_EQ(root->admission_budget(), 0);
  EXPECT_EQ(root->num_held(), 0u);
  // The budget is spent: another executable waits.
  Schedulable* other =
      domain->CreateExecutableSchedulable(root, nullptr, nullptr);
  EXPECT_EQ(root->Wake(other), nullptr);
  EXPECT_EQ(root->num_held(), 1u);
}

TEST(ArrivalOrderSchedulerDeathTest, DestroyingABusyOrHoldingScheduler) {
  EXPECT_DEATH(
      {
        CallLog log;
        RecordingDomain domain("busy", &log);
        auto* scheduler = NewRootArrivalOrderScheduler(&domain, Limit(-1));
        scheduler->Wake(
            domain.CreateExecutableSchedulable(scheduler, nullptr, nullptr));
        delete scheduler;
      },
      "scheduler not idle");
  EXPECT_DEATH(
      {
        CallLog log;
        RecordingDomain domain("holding", &log);
        auto* scheduler = NewRootArrivalOrderScheduler(&domain, Limit(0));
        scheduler->Wake(
            domain.CreateExecutableSchedulable(scheduler, nullptr, nullptr));
        delete scheduler;
      },
      "remaining held elements");
}

}  // namespace
}  // namespace thread
