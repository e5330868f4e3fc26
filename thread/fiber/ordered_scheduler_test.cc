#include "thread/fiber/ordered_scheduler.h"

#include <string>
#include <vector>

#include "base/scheduling/scheduling_testing.h"
#include "gtest/gtest.h"

namespace thread {
namespace {

using base::scheduling::Schedulable;
using base::scheduling::Slot;
using base::scheduling::testing::CallLog;
using base::scheduling::testing::RecordingDomain;

class OrderedSchedulerTest : public ::testing::Test {
 protected:
  OrderedSchedulerTest() : domain_("ordered", &log_) {
    root_ = NewRootFIFOScheduler(&domain_);
  }
  ~OrderedSchedulerTest() override {
    for (Schedulable* s : items_) base::scheduling::DeleteSchedulable(s);
    root_->Release();
  }

  Schedulable* Item(base::scheduling::Scheduler* scheduler,
                    const std::string& name) {
    Schedulable* s =
        domain_.CreateExecutableSchedulable(scheduler, nullptr, nullptr);
    log_.Name(s, name);
    items_.push_back(s);
    return s;
  }

  // Runs the scheduler's slot until it has nothing left; `yield_first`
  // requeues the first item once.
  std::vector<std::string> Drain(base::scheduling::Scheduler* scheduler,
                                 Slot slot, const std::string& yield_first) {
    std::vector<std::string> order;
    bool yielded = false;
    Schedulable* s = scheduler->ScheduleManaged(slot, nullptr, false);
    while (s != nullptr) {
      const std::string name = log_.NameOf(s);
      order.push_back(name);
      const bool requeue = !yielded && name == yield_first;
      yielded |= requeue;
      s = scheduler->ScheduleManaged(slot, s, requeue);
    }
    return order;
  }

  CallLog log_;
  RecordingDomain domain_;
  OrderedScheduler* root_;
  std::vector<Schedulable*> items_;
};

TEST_F(OrderedSchedulerTest, FifoAndLifoOrderWithYield) {
  using Names = std::vector<std::string>;
  for (const std::string& yield : {std::string(), std::string("A"),
                                   std::string("C")}) {
    Schedulable* a = Item(root_, "A");
    Schedulable* b = Item(root_, "B");
    Schedulable* c = Item(root_, "C");
    Schedulable* slot = root_->Wake(a);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(root_->Wake(b), nullptr);
    EXPECT_EQ(root_->Wake(c), nullptr);
    const Names order = Drain(root_, Slot(slot), yield);
    if (yield.empty()) {
      EXPECT_EQ(order, (Names{"A", "B", "C"}));
    } else if (yield == "A") {
      EXPECT_EQ(order, (Names{"A", "B", "C", "A"}));
    } else {
      EXPECT_EQ(order, (Names{"A", "B", "C", "C"}));
    }
  }

  OrderedScheduler* lifo = NewChildLIFOScheduler(root_, 1);
  EXPECT_EQ(lifo->ordering(), LIFO);
  for (const std::string& yield : {std::string(), std::string("C")}) {
    Schedulable* a = Item(lifo, "A");
    Schedulable* b = Item(lifo, "B");
    Schedulable* c = Item(lifo, "C");
    Schedulable* slot = lifo->Wake(a);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->managed_scheduler(), lifo);
    EXPECT_EQ(lifo->Wake(b), nullptr);
    EXPECT_EQ(lifo->Wake(c), nullptr);
    const Names order = Drain(lifo, Slot(slot), yield);
    if (yield.empty()) {
      EXPECT_EQ(order, (Names{"C", "B", "A"}));
    } else {
      EXPECT_EQ(order, (Names{"C", "B", "A", "C"}));
    }
  }
  for (Schedulable* s : items_) base::scheduling::DeleteSchedulable(s);
  items_.clear();
  lifo->Release();
}

TEST_F(OrderedSchedulerTest, BusySlotTakesQueuedWorkInsteadOfFreeing) {
  Schedulable* a = Item(root_, "A");
  Schedulable* b = Item(root_, "B");
  Schedulable* slot = root_->Wake(a);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(root_->ScheduleManaged(Slot(slot), nullptr, false), a);
  EXPECT_EQ(root_->Wake(b), nullptr);  // the only slot is busy
  EXPECT_EQ(root_->ScheduleManaged(Slot(slot), a, false), b);
  EXPECT_EQ(root_->ScheduleManaged(Slot(slot), b, false), nullptr);
  // The slot was freed and can be handed out again.
  EXPECT_EQ(root_->Wake(a), slot);
  EXPECT_EQ(root_->ScheduleManaged(Slot(slot), nullptr, false), a);
  // A stop that keeps the item runnable keeps the slot too.
  EXPECT_TRUE(root_->StopRunning(Slot(slot), a, true));
  EXPECT_EQ(root_->ScheduleManaged(Slot(slot), nullptr, false), a);
  EXPECT_FALSE(root_->StopRunning(Slot(slot), a, false));
  EXPECT_EQ(root_->Wake(b), slot);
  EXPECT_EQ(root_->ScheduleManaged(Slot(slot), nullptr, false), b);
  EXPECT_EQ(root_->ScheduleManaged(Slot(slot), b, false), nullptr);
}

}  // namespace
}  // namespace thread
