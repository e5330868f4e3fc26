#include "thread/thread_manager_policy.h"

#include <memory>
#include <vector>

#include "gtest/gtest.h"

namespace thread {
namespace {

int EightCpus() { return 8; }

ThreadManagerState State(int num_pools, int pool, int64_t now_ms) {
  ThreadManagerState s{};
  s.num_pools = num_pools;
  s.pool = pool;
  s.now_ms = now_ms;
  return s;
}

ThreadManagerAction Eval(ThreadManagerPolicy* policy,
                         const ThreadManagerState& state) {
  ThreadManagerAction action{true, -1, 20};
  policy->Eval(state, &action);
  return action;
}

constexpr int64_t kNow = 1700000000000;  // Unix milliseconds

TEST(ThreadManagerPolicyDefaultTest, FirstEvaluationBelowFloorCreatesFast) {
  ThreadManagerPolicyDefault policy(EightCpus);
  ThreadManagerState s = State(2, 1, kNow);
  s.queue_length = 3;
  s.threads = 2;
  s.work_done = 5;
  const ThreadManagerAction a = Eval(&policy, s);
  EXPECT_FALSE(a.create);
  EXPECT_EQ(a.desired_threads, 3);
  EXPECT_EQ(a.delay_ms, 1);
  ASSERT_EQ(policy.history().size(), 2u);
  // (2 + 16 - 1) / 2 = 8 with 8 CPUs and 2 pools.
  EXPECT_EQ(policy.history()[1].min_threads, 8);
  EXPECT_TRUE(policy.TestResult());
}

TEST(ThreadManagerPolicyDefaultTest, FloorFollowsThreadsAndOnlyRises) {
  ThreadManagerPolicyDefault policy(EightCpus);
  ThreadManagerState s = State(2, 0, kNow);
  s.threads = 40;
  Eval(&policy, s);
  EXPECT_EQ(policy.history()[0].min_threads, 35);  // 40 - 40/8
  s.threads = 10;
  s.now_ms += 100;
  Eval(&policy, s);
  EXPECT_EQ(policy.history()[0].min_threads, 35);
}

TEST(ThreadManagerPolicyDefaultTest, NothingQueuedKeepsTarget) {
  ThreadManagerPolicyDefault policy(EightCpus);
  ThreadManagerState s = State(1, 0, kNow);
  s.threads = 3;
  s.starting = 2;
  s.pending_exits = 1;
  const ThreadManagerAction a = Eval(&policy, s);
  EXPECT_FALSE(a.create);
  EXPECT_EQ(a.desired_threads, 4);
  EXPECT_EQ(a.delay_ms, 200);
}

// A pool above its floor with queued work and no completions.
class StuckPoolTest : public testing::Test {
 protected:
  StuckPoolTest() : policy_(EightCpus) {
    // Floor: (1 + 16 - 1) / 1 = 16; stay above it.
    stuck_ = State(1, 0, kNow);
    stuck_.threads = 20;
    stuck_.queue_length = 5;
    stuck_.recent_creations = 32;
  }
  ThreadManagerPolicyDefault policy_;
  ThreadManagerState stuck_;
};

TEST_F(StuckPoolTest, NoRunningThreadCreatesAtOnce) {
  stuck_.running = 0;
  const ThreadManagerAction a = Eval(&policy_, stuck_);
  EXPECT_EQ(a.desired_threads, 21);  // likely deadlock
  EXPECT_EQ(a.delay_ms, 2);          // 32 / 16
}

TEST_F(StuckPoolTest, RunningButStuckCreatesOnlyAfterTwoSeconds) {
  stuck_.running = 4;
  for (int64_t t : {0, 1000, 2000}) {
    stuck_.now_ms = kNow + t;
    const ThreadManagerAction a = Eval(&policy_, stuck_);
    EXPECT_EQ(a.desired_threads, 20) << t;
    EXPECT_EQ(a.delay_ms, 200) << t;
  }
  stuck_.now_ms = kNow + 2001;
  const ThreadManagerAction a = Eval(&policy_, stuck_);
  EXPECT_EQ(a.desired_threads, 21);  // potential deadlock
  EXPECT_EQ(a.delay_ms, 4);          // 32 / 8
}

TEST_F(StuckPoolTest, StartingOrIdleThreadsMeanNoAction) {
  stuck_.starting = 1;
  EXPECT_EQ(Eval(&policy_, stuck_).desired_threads, 21);
  stuck_.starting = 0;
  stuck_.idle = 1;
  EXPECT_EQ(Eval(&policy_, stuck_).desired_threads, 20);
}

TEST(ThreadManagerPolicyDefaultTest, RisingRateWithMoreThreadsAddsThread) {
  ThreadManagerPolicyDefault policy(EightCpus);
  ThreadManagerState s = State(1, 0, 0);
  s.queue_length = 1;
  s.threads = 20;
  s.recent_creations = 64;
  // Samples at 0 ms (rate 0), then 100 ms: older is the 0 ms one.
  Eval(&policy, s);
  s.now_ms = 100;
  s.work_done = 100;
  Eval(&policy, s);
  s.now_ms = 200;
  s.work_done = 400;
  s.threads = 24;
  const ThreadManagerAction a = Eval(&policy, s);
  EXPECT_EQ(a.desired_threads, 25);
  EXPECT_EQ(a.delay_ms, 4);  // 64 / 16
}

TEST(ThreadManagerPolicyDefaultTest, SampleIntervalDoublesUpTo640) {
  ThreadManagerPolicyDefault policy(EightCpus);
  ThreadManagerState s = State(1, 0, kNow);
  std::vector<int> intervals;
  for (int i = 0; i < 9; ++i) {
    Eval(&policy, s);
    intervals.push_back(policy.history()[0].sample_interval_ms);
    s.now_ms += 1000;
  }
  EXPECT_EQ(intervals,
            (std::vector<int>{20, 40, 80, 160, 320, 640, 640, 640, 640}));
  // A pass sooner than the interval takes no sample.
  const auto newest = policy.history()[0].newest.time_ms;
  s.now_ms = newest + 640;
  Eval(&policy, s);
  EXPECT_EQ(policy.history()[0].newest.time_ms, newest);
}

TEST(EagerThreadManagerPolicyTest, CreatesUpToCeilingPerPool) {
  std::unique_ptr<ThreadManagerPolicy> policy(EagerThreadManagerPolicy(10));
  for (int threads = 0; threads < 5; ++threads) {
    ThreadManagerState s = State(4, 2, kNow);
    s.threads = threads;
    const ThreadManagerAction a = Eval(policy.get(), s);
    EXPECT_EQ(a.create, threads < 3) << threads;
    EXPECT_EQ(a.desired_threads, -1);
    EXPECT_EQ(a.delay_ms, 0);
  }
  EXPECT_TRUE(policy->invoke_policy_when_no_idle_thread());
  policy->set_invoke_policy_when_no_idle_thread(false);
  EXPECT_FALSE(policy->invoke_policy_when_no_idle_thread());
}

TEST(EagerThreadManagerPolicyTest, HugeCountDoesNotOverflow) {
  std::unique_ptr<ThreadManagerPolicy> policy(
      EagerThreadManagerPolicy(2147483647));
  ThreadManagerState s = State(16, 0, kNow);
  s.threads = 2147483647 / 16 - 1;
  EXPECT_TRUE(Eval(policy.get(), s).create);
  s.threads = 2147483647 / 16;
  EXPECT_FALSE(Eval(policy.get(), s).create);
}

}  // namespace
}  // namespace thread
