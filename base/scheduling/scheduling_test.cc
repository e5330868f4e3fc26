#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/scheduling/domain.h"
#include "base/scheduling/schedulable.h"
#include "base/scheduling/scheduler.h"
#include "gtest/gtest.h"

namespace base {
namespace scheduling {
namespace {

class TestDomain : public Domain {
 public:
  TestDomain(absl::string_view name, int num_slots, bool list = true)
      : Domain(name, num_slots) {
    if (list) MarkFullyConstructed();
  }
  Schedulable* CreateExecutableSchedulable(Scheduler* scheduler,
                                           void (*entry)(void*),
                                           void* arg) override {
    Schedulable* s = scheduler->NewManagedSchedulable(Schedulable::kExecutable);
    s->word.entry = entry;
    s->arg = arg;
    return s;
  }
  void ResumeAdditionalSchedulable(Schedulable*) override {}
  bool BlockCurrent(Schedulable*, KernelTimeout) override { return true; }
  bool SwapCurrent(Schedulable*, Schedulable*, KernelTimeout) override {
    return true;
  }
  void DomainStartPotentiallyBlockingRegion(Schedulable*) override {}
  void DomainFinishPotentiallyBlockingRegion(Schedulable*) override {}
  bool DonateHostingThread(Schedulable*, Schedulable*,
                           DomainFunctor*) override {
    return false;
  }
};

class TestScheduler : public Scheduler {
 public:
  TestScheduler(Domain* domain, bool* deleted)
      : Scheduler(domain), deleted_(deleted) {}
  TestScheduler(Scheduler* parent, int num_slots, bool* deleted)
      : Scheduler(parent, num_slots), deleted_(deleted) {}
  ~TestScheduler() override {
    if (deleted_ != nullptr) *deleted_ = true;
  }
  Schedulable* Wake(Schedulable*) override { return nullptr; }
  Schedulable* ScheduleManaged(Slot, Schedulable*, bool) override {
    return nullptr;
  }
  bool StopRunning(Slot, Schedulable*, bool) override { return false; }
  void NotifyOrphaned() override { ++orphan_notices; }

  int orphan_notices = 0;

 private:
  bool* deleted_;
};

std::vector<std::string> ListedDomains() {
  std::vector<std::string> names;
  Domain::Iterate([&names](const Domain* d) { names.push_back(d->name()); });
  return names;
}

TEST(DomainTest, ListedOnceFullyConstructedUntilDestroyed) {
  {
    TestDomain first("first", 2);
    TestDomain unlisted("unlisted", 2, /*list=*/false);
    TestDomain second("second", 2);
    EXPECT_EQ(ListedDomains(), (std::vector<std::string>{"first", "second"}));
  }
  EXPECT_TRUE(ListedDomains().empty());
}

TEST(DomainTest, StartsWithoutCountersOrRoot) {
  TestDomain domain("d", 3);
  EXPECT_EQ(domain.Counters(), nullptr);
  EXPECT_EQ(domain.MutableCounters(), nullptr);
  EXPECT_EQ(domain.root_scheduler(), nullptr);
  EXPECT_EQ(domain.num_slots(), 3);
}

TEST(DomainDeathTest, SecondRootSchedulerDies) {
  TestDomain domain("d", 2);
  TestScheduler* root = new TestScheduler(&domain, nullptr);
  EXPECT_EQ(domain.root_scheduler(), root);
  EXPECT_DEATH(TestScheduler(&domain, nullptr),
               "Check failed: !root_scheduler_ domain already has a root "
               "scheduler");
  root->Orphan();
}

TEST(SchedulerDeathTest, ChildWithMoreSlotsThanItsParentDies) {
  TestDomain domain("d", 2);
  TestScheduler* root = new TestScheduler(&domain, nullptr);
  EXPECT_DEATH(TestScheduler(root, 3, nullptr),
               "Check failed: parent->num_slots\\(\\) >= num_slots_ "
               "\\(2 vs. 3\\)");
  root->Orphan();
}

TEST(SchedulerTest, TreeShapeAndParentReferences) {
  TestDomain domain("d", 4);
  bool root_deleted = false;
  bool child_deleted = false;
  TestScheduler* root = new TestScheduler(&domain, &root_deleted);
  EXPECT_EQ(root->depth(), 0);
  EXPECT_EQ(root->num_slots(), 4);
  EXPECT_EQ(root->parent(), nullptr);
  TestScheduler* child = new TestScheduler(root, 2, &child_deleted);
  EXPECT_EQ(child->depth(), 1);
  EXPECT_EQ(child->domain(), &domain);
  EXPECT_EQ(child->parent(), root);
  EXPECT_EQ(root->ref_count(), 2);

  // The root's owner leaves first; the child's reference keeps it.
  root->Orphan();
  EXPECT_TRUE(root->orphaned());
  EXPECT_EQ(root->orphan_notices, 1);
  EXPECT_FALSE(root_deleted);
  child->Orphan();
  EXPECT_TRUE(child_deleted);
  EXPECT_TRUE(root_deleted);
}

TEST(SchedulerTest, OrphanedSchedulerGoesWithItsLastItem) {
  TestDomain domain("d", 1);
  bool deleted = false;
  TestScheduler* root = new TestScheduler(&domain, &deleted);
  int arg = 0;
  Schedulable* item = domain.CreateExecutableSchedulable(
      root, [](void* p) { ++*static_cast<int*>(p); }, &arg);
  EXPECT_EQ(item->type, Schedulable::kExecutable);
  EXPECT_EQ(item->scheduler, root);
  EXPECT_EQ(item->runnable_count.load(), -1);
  EXPECT_EQ(item->flags.load(), 0u);
  EXPECT_EQ(item->parent, nullptr);
  EXPECT_EQ(root->ref_count(), 2);
  item->word.entry(item->arg);
  EXPECT_EQ(arg, 1);

  root->Orphan();
  EXPECT_FALSE(deleted);
  DeleteSchedulable(item);
  EXPECT_TRUE(deleted);
}

TEST(SchedulerTest, ManagingSlots) {
  TestDomain domain("d", 2);
  bool root_deleted = false;
  TestScheduler* root = new TestScheduler(&domain, &root_deleted);
  TestScheduler* child = new TestScheduler(root, 1, nullptr);

  Slot root_slot = root->NewManagingSlot();
  EXPECT_EQ(root_slot.schedulable()->type, Schedulable::kSlot);
  EXPECT_EQ(root_slot.schedulable()->scheduler, nullptr);  // free-standing
  EXPECT_EQ(root_slot.managed_scheduler(), root);

  Slot child_slot = child->NewManagingSlot();
  EXPECT_EQ(child_slot.schedulable()->scheduler, root);
  EXPECT_EQ(child_slot.managed_scheduler(), child);
  EXPECT_EQ(root->ref_count(), 3);  // owner, child, child's slot

  child->DeleteManagingSlot(child_slot);
  root->DeleteManagingSlot(root_slot);
  EXPECT_EQ(root->ref_count(), 2);
  child->Orphan();
  root->Orphan();
  EXPECT_TRUE(root_deleted);
}

TEST(SchedulerTest, ReleaseDropsOnlyTheOwnersReference) {
  TestDomain domain("d", 2);
  bool root_deleted = false;
  bool child_deleted = false;
  TestScheduler* root = new TestScheduler(&domain, &root_deleted);
  TestScheduler* child = new TestScheduler(root, 1, &child_deleted);
  Schedulable* item =
      domain.CreateExecutableSchedulable(child, nullptr, nullptr);
  root->Release();  // the child still holds the root
  EXPECT_FALSE(root_deleted);
  EXPECT_EQ(root->ref_count(), 1);
  child->Release();  // the item still holds the child
  EXPECT_FALSE(child_deleted);
  EXPECT_EQ(child->orphan_notices, 0);
  EXPECT_FALSE(child->orphaned());
  DeleteSchedulable(item);
  EXPECT_TRUE(child_deleted);
  EXPECT_TRUE(root_deleted);
}

TEST(SchedulerTest, ReleaseRacingTheLastItemsDeletesOnce) {
  TestDomain domain("d", 1);
  bool root_deleted = false;
  TestScheduler* root = new TestScheduler(&domain, &root_deleted);
  std::atomic<int> deletions{0};
  class CountingScheduler : public TestScheduler {
   public:
    CountingScheduler(Scheduler* parent, std::atomic<int>* deletions)
        : TestScheduler(parent, 1, nullptr), deletions_(deletions) {}
    ~CountingScheduler() override { deletions_->fetch_add(1); }

   private:
    std::atomic<int>* deletions_;
  };
  for (int round = 0; round < 50; ++round) {
    Scheduler* child = new CountingScheduler(root, &deletions);
    std::vector<Schedulable*> items;
    for (int i = 0; i < 4; ++i) {
      items.push_back(
          domain.CreateExecutableSchedulable(child, nullptr, nullptr));
    }
    std::vector<std::thread> threads;
    for (Schedulable* item : items) {
      threads.emplace_back([item] { DeleteSchedulable(item); });
    }
    child->Release();
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(deletions.load(), round + 1);
  }
  root->Orphan();
  EXPECT_TRUE(root_deleted);
}

TEST(SchedulableTest, LayoutAndFreeStandingDeletion) {
  EXPECT_EQ(alignof(Schedulable), 64u);
  EXPECT_EQ(sizeof(Schedulable), 64u);
  Schedulable* s = new Schedulable(Schedulable::kSlot);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 64, 0u);
  EXPECT_FALSE(Slot());
  EXPECT_TRUE(Slot(s));
  DeleteSchedulable(s);
}

TEST(DomainTest, CurrentSchedulableIsPerThread) {
  EXPECT_EQ(Domain::CurrentThreadSchedulable(), nullptr);
  Schedulable s(Schedulable::kExecutable);
  Domain::SetCurrentThreadSchedulable(&s);
  EXPECT_EQ(Domain::CurrentThreadSchedulable(), &s);
  std::thread([] {
    EXPECT_EQ(Domain::CurrentThreadSchedulable(), nullptr);
    EXPECT_EQ(ThreadSchedulingState::ForCurrentThreadIfAny(), nullptr);
  }).join();
  Domain::SetCurrentThreadSchedulable(nullptr);
  EXPECT_EQ(Domain::CurrentThreadSchedulable(), nullptr);
}

}  // namespace
}  // namespace scheduling
}  // namespace base
