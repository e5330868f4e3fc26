#include "wordferry/device/inference/fence.h"

#include <string>
#include <thread>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/inference_testing.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

// A waitable object that notes its destruction.
class Marker : public WaitableObject {
 public:
  explicit Marker(bool* destroyed) : destroyed_(destroyed) {}
  ~Marker() override { *destroyed_ = true; }
  std::string DebugString() const override { return "marker"; }
  absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) override {
    return std::make_pair(FdType::kNone, kSignaledFd);
  }
  absl::StatusOr<bool> TryResolveWakeOnFd(int fd) override { return true; }

 private:
  bool* destroyed_;
};

TEST(FenceTest, ResourceSetsLiveUntilTheFirstWaiterResolves) {
  ref_ptr<Fence> fence = make_ref<Fence>("");
  bool first_destroyed = false;
  bool second_destroyed = false;
  for (bool* destroyed : {&first_destroyed, &second_destroyed}) {
    auto set = std::make_unique<ResourceSet>();
    set->Add(make_ref<Marker>(destroyed));
    ASSERT_OK(fence->AttachResourceSet(std::move(set)));
  }
  EXPECT_FALSE(fence->is_bound());
  ASSERT_OK(fence->Notify());
  EXPECT_TRUE(fence->is_bound());
  EXPECT_FALSE(first_destroyed);
  WaitHandle handle = fence->OnNotify();
  EXPECT_OK(WaitFor(handle, absl::InfiniteFuture()));
  EXPECT_TRUE(first_destroyed);
  EXPECT_TRUE(second_destroyed);
  EXPECT_OK(WaitFor(handle, absl::InfinitePast()));
  EXPECT_THAT(fence->Notify(),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Fence already bound to fd or already notified"));
}

TEST(FenceTest, PreWaitCallbacksRunBeforeEveryWait) {
  ref_ptr<Fence> fence = make_ref<Fence>("flush");
  int calls = 0;
  std::vector<absl::StatusCode> seen;
  absl::Status next_result = absl::AbortedError("not yet");
  ASSERT_OK(fence->AddPreWaitCallback([&](const absl::Status& status) {
    ++calls;
    seen.push_back(status.code());
    return next_result;
  }));
  WaitHandle handle = fence->OnNotify();
  EXPECT_THAT(WaitFor(handle, absl::InfiniteFuture()),
              StatusIs(absl::StatusCode::kAborted, "not yet"));
  EXPECT_EQ(calls, 1);
  // The callback stays registered: the next wait runs it again, and here it
  // is what notifies the fence.
  next_result = absl::OkStatus();
  ASSERT_OK(fence->AddPreWaitCallback([&](const absl::Status&) {
    ++calls;
    // A callback must not call into its own fence; notify another way.
    return absl::OkStatus();
  }));
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(false));
  EXPECT_EQ(calls, 3);
  ASSERT_OK(fence->Notify());
  EXPECT_OK(WaitFor(handle, absl::InfiniteFuture()));
  EXPECT_EQ(calls, 5);
  // Each call sees the fence's status of the moment.
  EXPECT_THAT(seen, ElementsAre(absl::StatusCode::kUnavailable,
                                absl::StatusCode::kUnavailable,
                                absl::StatusCode::kOk));
  // Resolved: callbacks are gone and new ones are dropped.
  bool late_ran = false;
  ASSERT_OK(fence->AddPreWaitCallback([&](const absl::Status&) {
    late_ran = true;
    return absl::OkStatus();
  }));
  EXPECT_OK(WaitFor(handle, absl::InfiniteFuture()));
  EXPECT_EQ(calls, 5);
  EXPECT_FALSE(late_ran);
}

TEST(FenceTest, CallbacksMayNotifyTheFenceAndTakeTheirOwnLocks) {
  // As the scheduler does: the pre-wait callback notifies this very fence,
  // and the post-notify callback takes a mutex that is held while callbacks
  // are added.
  ref_ptr<Fence> fence = make_ref<Fence>("self");
  absl::Mutex owner_mutex;
  int observed = 0;
  {
    absl::MutexLock lock(&owner_mutex);
    ASSERT_OK(fence->AddPreWaitCallback(
        [&fence](const absl::Status&) { return fence->Notify(); }));
    ASSERT_OK(fence->AddPostNotifyCallback([&](const absl::Status& status) {
      absl::MutexLock lock(&owner_mutex);
      ++observed;
      return status;
    }));
  }
  WaitHandle handle = fence->OnNotify();
  EXPECT_OK(WaitFor(handle, absl::InfiniteFuture()));
  EXPECT_EQ(observed, 1);
}

TEST(FenceTest, PostNotifyCallbacks) {
  ref_ptr<Fence> fence = make_ref<Fence>("post");
  std::vector<std::string> ran;
  ASSERT_OK(fence->AddPostNotifyCallback([&](const absl::Status& status) {
    ran.push_back("first " + std::string(status.message()));
    return absl::OkStatus();
  }));
  ASSERT_OK(fence->AddPostNotifyCallback([&](const absl::Status&) {
    ran.push_back("second");
    return absl::ResourceExhaustedError("callback");
  }));
  ASSERT_OK(fence->AddPostNotifyCallback([&](const absl::Status&) {
    ran.push_back("third");
    return absl::OkStatus();
  }));
  ASSERT_OK(fence->Fail(absl::InternalError("device lost")));
  EXPECT_TRUE(ran.empty());
  WaitHandle handle = fence->OnNotify();
  // The first callback error stops the rest and goes to the waiter.
  EXPECT_THAT(WaitFor(handle, absl::InfiniteFuture()),
              StatusIs(absl::StatusCode::kResourceExhausted, "callback"));
  EXPECT_THAT(ran, ElementsAre("first device lost", "second"));
  EXPECT_OK(WaitFor(handle, absl::InfiniteFuture()));
  EXPECT_THAT(fence->status(),
              StatusIs(absl::StatusCode::kInternal, "device lost"));

  // Added after resolution: runs at once, its result is returned.
  EXPECT_THAT(fence->AddPostNotifyCallback([&](const absl::Status& status) {
    // Runs without the fence's lock: the fence may be asked again.
    EXPECT_TRUE(fence->is_bound());
    return absl::Status(absl::StatusCode::kCancelled,
                        "late " + std::string(status.message()));
  }),
              StatusIs(absl::StatusCode::kCancelled, "late device lost"));
  EXPECT_THAT(ran, ElementsAre("first device lost", "second"));
}

TEST(FenceTest, FailureGoesToTheFirstWaiterOnly) {
  ref_ptr<Fence> fence = make_ref<Fence>("failed");
  ASSERT_OK(fence->Fail(absl::UnknownError("bad")));
  EXPECT_THAT(fence->Fail(absl::UnknownError("again")),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Fence already bound to fd or already notified"));
  WaitHandle handle = fence->OnNotify();
  EXPECT_THAT(handle.TryWait(), StatusIs(absl::StatusCode::kUnknown, "bad"));
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(true));
}

TEST(FenceTest, UnboundFenceWaitsAndWakes) {
  ref_ptr<Fence> fence = make_ref<Fence>("");
  WaitHandle handle = fence->OnNotify();
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(false));
  EXPECT_THAT(WaitFor(handle, absl::Now() + absl::Milliseconds(20)),
              StatusIs(absl::StatusCode::kDeadlineExceeded,
                       "Timeout expired waiting for sync handle"));
  std::thread notifier([&fence] {
    absl::SleepFor(absl::Milliseconds(20));
    EXPECT_OK(fence->Notify());
  });
  EXPECT_OK(WaitFor(handle, absl::Now() + absl::Seconds(10)));
  notifier.join();
}

TEST(FenceTest, WaitAnyOverFencesAndEvents) {
  ref_ptr<Fence> fence = make_ref<Fence>("");
  ref_ptr<Event> event = make_ref<Event>("e");
  ASSERT_OK(fence->Notify());
  ASSERT_OK(event->Signal());
  WaitHandle fence_handle = fence->OnNotify();
  WaitHandle event_handle = event->OnSignal();
  std::vector<WaitHandle*> handles = {&fence_handle, &event_handle};
  // One pass resolves both; the last one is reported.
  EXPECT_THAT(WaitHandle::WaitAny(absl::MakeSpan(handles),
                                  absl::InfiniteFuture()),
              IsOkAndHolds(1));
  EXPECT_OK(WaitHandle::WaitAll(absl::MakeSpan(handles), absl::InfinitePast()));
}

TEST(FenceDeathTest, ReleasingANotifiedFenceWithoutWaitingStops) {
  // Never notified: released silently, with its resource sets.
  bool destroyed = false;
  {
    ref_ptr<Fence> fence = make_ref<Fence>("");
    auto set = std::make_unique<ResourceSet>();
    set->Add(make_ref<Marker>(&destroyed));
    ASSERT_OK(fence->AttachResourceSet(std::move(set)));
  }
  EXPECT_TRUE(destroyed);
  EXPECT_DEATH(
      {
        ref_ptr<Fence> fence = make_ref<Fence>("");
        (void)fence->Notify();
      },
      "fd_ == kUnboundFd \\|\\| has_notified_.*Fence freed without waiting; "
      "all fences must be waited upon after notification");
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
