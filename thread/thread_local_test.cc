#include "thread/thread_local.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/synchronization/notification.h"
#include "base/stack_dump.h"
#include "gtest/gtest.h"

namespace {

using thread::local::internal::Instance;

TEST(ThreadLocalTest, EachThreadHasItsOwnValue) {
  ThreadLocal<int> var;
  EXPECT_EQ(var.get(), 0);
  var.set(7);
  EXPECT_EQ(var.get(), 7);
  int other_first = -1;
  int other_second = -1;
  std::thread other([&] {
    other_first = var.get();
    var.set(11);
    other_second = *var.pointer();
  });
  other.join();
  EXPECT_EQ(other_first, 0);
  EXPECT_EQ(other_second, 11);
  EXPECT_EQ(var.get(), 7);
}

TEST(ThreadLocalTest, ThreadsStartFromThePrototype) {
  ThreadLocal<std::string> var("seed");
  var.set("changed");
  std::string seen;
  std::thread other([&] { seen = var.get(); });
  other.join();
  EXPECT_EQ(seen, "seed");
  EXPECT_EQ(var.get(), "changed");
}

TEST(ThreadLocalTest, DestroyedIdIsReusedWithFreshValues) {
  auto older = std::make_unique<ThreadLocal<int>>();
  auto old = std::make_unique<ThreadLocal<int>>();
  const int64_t older_id = older->var()->id();
  const int64_t old_id = old->var()->id();
  old->set(42);
  older->set(43);
  old.reset();
  older.reset();
  // Most recently released first.
  ThreadLocal<int> first;
  ThreadLocal<int> second;
  EXPECT_EQ(first.var()->id(), older_id);
  EXPECT_EQ(second.var()->id(), old_id);
  EXPECT_EQ(first.get(), 0);
  EXPECT_EQ(second.get(), 0);
}

TEST(ThreadLocalTest, ExitedThreadsLeaveTheInstanceList) {
  ThreadLocal<int> var;
  var.set(1);
  absl::Notification wrote;
  absl::Notification finish;
  std::thread other([&] {
    var.set(2);
    wrote.Notify();
    finish.WaitForNotification();
  });
  wrote.WaitForNotification();
  std::vector<const Instance*> instances;
  var.var()->CopyInstances(&instances);
  std::vector<int> values;
  for (const Instance* instance : instances) {
    values.push_back(*static_cast<const int*>(instance->value));
    instance->Unref();
  }
  EXPECT_EQ(values, (std::vector<int>{1, 2}));

  finish.Notify();
  other.join();
  instances.clear();
  var.var()->CopyInstances(&instances);
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(*static_cast<const int*>(instances[0]->value), 1);
  instances[0]->Unref();
}

TEST(ThreadLocalTest, CopiedInstanceOutlivesItsVariable) {
  auto var = std::make_unique<ThreadLocal<std::string>>("kept");
  var->get();
  std::vector<const Instance*> instances;
  var->var()->CopyInstances(&instances);
  var.reset();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(*static_cast<const std::string*>(instances[0]->value), "kept");
  instances[0]->Unref();
}

TEST(ThreadLocalTest, ThreadExitAfterVariableDestructionIsClean) {
  auto var = std::make_unique<ThreadLocal<int>>();
  absl::Notification wrote;
  absl::Notification destroyed;
  std::thread other([&] {
    var->set(5);
    wrote.Notify();
    destroyed.WaitForNotification();
  });
  wrote.WaitForNotification();
  var.reset();
  destroyed.Notify();
  other.join();
  ThreadLocal<int> reused;
  EXPECT_EQ(reused.get(), 0);
}

TEST(ThreadLocalDeathTest, DestroyingWhileDyingFreesNothing) {
  // The child starts a thread: it re-runs the test rather than fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto* var = new ThreadLocal<int>();
        const int64_t id = var->var()->id();
        absl::Notification wrote;
        absl::Notification destroyed;
        bool kept = false;
        std::thread other([&] {
          var->set(9);
          wrote.Notify();
          destroyed.WaitForNotification();
          const auto& span = thread::local::internal::Var::per_thread_instances_;
          kept = static_cast<uint64_t>(id) < span.size() &&
                 span[id] != nullptr &&
                 *static_cast<const int*>(span[id]->value) == 9;
        });
        wrote.WaitForNotification();
        base::SignalThatProcessIsDying();
        delete var;
        destroyed.Notify();
        other.join();
        std::_Exit(kept ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
