#include "wordferry/device/base/wait_handle.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

// The undefined-behaviour sanitizer's handler for a type check that misses
// its cache; present only in binaries built with that check.
extern "C" void __ubsan_handle_dynamic_type_cache_miss(void*, void*, void*)
    __attribute__((weak));

namespace wordferry {
namespace device {
namespace {

using ::testing::ElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

std::vector<WaitHandle*> Pointers(std::vector<WaitHandle>& handles) {
  std::vector<WaitHandle*> pointers;
  for (WaitHandle& handle : handles) pointers.push_back(&handle);
  return pointers;
}

// A waitable object that returns a fixed descriptor and answers wakes from
// a script (true once the script runs out).
class ScriptedObject : public WaitableObject {
 public:
  ScriptedObject(int fd, std::deque<bool> wakes, int* destroyed = nullptr)
      : fd_(fd), wakes_(std::move(wakes)), destroyed_(destroyed) {}
  ~ScriptedObject() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  std::string DebugString() const override { return "scripted"; }
  absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) override {
    return std::make_pair(FdType::kNone, fd_);
  }
  absl::StatusOr<bool> TryResolveWakeOnFd(int fd) override {
    ++wake_count;
    if (wakes_.empty()) return true;
    bool wake = wakes_.front();
    wakes_.pop_front();
    return wake;
  }
  int wake_count = 0;

 private:
  int fd_;
  std::deque<bool> wakes_;
  int* destroyed_;
};

TEST(RefPtrTest, CountsReferencesAndDestroysOnLastRelease) {
  int destroyed = 0;
  ref_ptr<ScriptedObject> object =
      make_ref<ScriptedObject>(-2, std::deque<bool>{}, &destroyed);
  EXPECT_EQ(object->ref_count(), 1);
  {
    ref_ptr<WaitableObject> copy = object;
    ref_ptr<WaitableObject> retained =
        ref_ptr<WaitableObject>::Retain(object.get());
    EXPECT_EQ(object->ref_count(), 3);
    ref_ptr<WaitableObject> moved = std::move(copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(object->ref_count(), 3);
  }
  EXPECT_EQ(object->ref_count(), 1);
  EXPECT_EQ(destroyed, 0);
  object.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(WaitHandleTest, EmptySpansAndEmptyHandles) {
  EXPECT_OK(WaitHandle::WaitAll({}, absl::InfiniteFuture()));
  EXPECT_THAT(WaitHandle::WaitAny({}, absl::InfiniteFuture()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "At least one wait handle is required for WaitAny"));
  WaitHandle empty;
  std::vector<WaitHandle*> handles = {nullptr, &empty, nullptr};
  for (absl::Time deadline :
       {absl::InfinitePast(), absl::InfiniteFuture(),
        absl::Now() + absl::Seconds(5)}) {
    EXPECT_OK(WaitHandle::WaitAll(absl::MakeSpan(handles), deadline));
    EXPECT_THAT(WaitHandle::WaitAny(absl::MakeSpan(handles), deadline),
                IsOkAndHolds(0));
  }
  EXPECT_THAT(empty.TryWait(), IsOkAndHolds(true));
}

TEST(WaitHandleTest, ConstantHandles) {
  for (absl::Time deadline :
       {absl::InfinitePast(), absl::InfiniteFuture(),
        absl::Now() + absl::Seconds(5)}) {
    SCOPED_TRACE(deadline);
    WaitHandle signaling = WaitHandle::AlwaysSignaling();
    WaitHandle empty;
    std::vector<WaitHandle*> handles = {&empty, &signaling};
    EXPECT_OK(WaitHandle::WaitAll(absl::MakeSpan(handles), deadline));
    EXPECT_THAT(WaitHandle::WaitAny(absl::MakeSpan(handles), deadline),
                IsOkAndHolds(1));

    WaitHandle failing = WaitHandle::AlwaysFailing();
    WaitHandle* failing_pointer = &failing;
    EXPECT_THAT(WaitHandle::WaitAll(absl::MakeSpan(&failing_pointer, 1),
                                    deadline),
                StatusIs(absl::StatusCode::kInternal, "AlwaysFailingObject"));
    EXPECT_THAT(WaitHandle::WaitAny(absl::MakeSpan(&failing_pointer, 1),
                                    deadline),
                StatusIs(absl::StatusCode::kInternal, "AlwaysFailingObject"));
  }
  EXPECT_THAT(WaitHandle::AlwaysSignaling().TryWait(), IsOkAndHolds(true));
  EXPECT_THAT(WaitHandle::AlwaysFailing().TryWait(),
              StatusIs(absl::StatusCode::kInternal, "AlwaysFailingObject"));
  EXPECT_EQ(WaitHandle::AlwaysSignaling().DebugString(), "signal");
  EXPECT_EQ(WaitHandle::AlwaysFailing().DebugString(), "fail");
  // Each handle has its own id on the one shared object.
  WaitHandle a = WaitHandle::AlwaysSignaling();
  WaitHandle b = WaitHandle::AlwaysSignaling();
  EXPECT_NE(a.unique_id(), b.unique_id());
  EXPECT_EQ(a.object(), b.object());

  WaitHandle signaling = WaitHandle::AlwaysSignaling();
  WaitHandle* pointer = &signaling;
  const absl::Time passed = absl::Now() - absl::Milliseconds(1);
  EXPECT_THAT(WaitHandle::WaitAll(absl::MakeSpan(&pointer, 1), passed),
              StatusIs(absl::StatusCode::kDeadlineExceeded,
                       "Deadline exceeded acquiring for fds"));
  EXPECT_THAT(WaitHandle::WaitAny(absl::MakeSpan(&pointer, 1), passed),
              StatusIs(absl::StatusCode::kDeadlineExceeded,
                       "Deadline exceeded acquiring for fds"));
}

TEST(WaitHandleTest, IdsAndMoves) {
  WaitHandle empty;
  EXPECT_EQ(empty.DebugString(), absl::StrCat("wh_", empty.unique_id()));

  WaitHandle source = WaitHandle::AlwaysSignaling();
  const uint64_t source_id = source.unique_id();
  WaitHandle moved(std::move(source));
  EXPECT_EQ(moved.unique_id(), source_id);
  EXPECT_EQ(moved.DebugString(), "signal");
  EXPECT_EQ(source.unique_id(), 0);
  EXPECT_TRUE(source.empty());

  WaitHandle target = WaitHandle::AlwaysFailing();
  const uint64_t target_id = target.unique_id();
  const uint64_t moved_id = moved.unique_id();
  target = std::move(moved);
  EXPECT_EQ(target.unique_id(), target_id);
  EXPECT_EQ(target.DebugString(), "signal");
  EXPECT_TRUE(moved.empty());
  EXPECT_GT(moved.unique_id(), std::max(target_id, moved_id));

  // An empty source leaves the target empty.
  target = std::move(moved);
  EXPECT_TRUE(target.empty());
  EXPECT_EQ(target.unique_id(), target_id);

  WaitHandle disposed = WaitHandle::AlwaysSignaling();
  const uint64_t disposed_id = disposed.unique_id();
  disposed.Dispose();
  EXPECT_TRUE(disposed.empty());
  EXPECT_EQ(disposed.DebugString(), absl::StrCat("wh_", disposed_id));
}

TEST(ManualResetEventTest, SetAndReset) {
  ref_ptr<ManualResetEvent> event = make_ref<ManualResetEvent>();
  WaitHandle handle = event->OnSet();
  EXPECT_EQ(event->ref_count(), 2);
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(false));
  ASSERT_OK(event->Set());
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(true));
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(true));
  ASSERT_OK(event->Set());
  ASSERT_OK(event->Reset());
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(false));
  // A deadline in the near future runs out in poll.
  EXPECT_THAT(WaitHandle::WaitAll(absl::MakeConstSpan({&handle}),
                                  absl::Now() + absl::Milliseconds(20)),
              StatusIs(absl::StatusCode::kDeadlineExceeded, ""));
  EXPECT_THAT(WaitHandle::TryWaitAny(absl::MakeConstSpan({&handle})),
              IsOkAndHolds(-1));
}

// Bytes waiting in the event's pipe.
int PipeBytes(const ManualResetEvent& event) {
  int bytes = -1;
  EXPECT_EQ(ioctl(event.read_fd(), FIONREAD, &bytes), 0);
  return bytes;
}

TEST(ManualResetEventTest, SetOnASetEventWritesNothing) {
  ManualResetEvent event;
  for (int i = 0; i < 3; ++i) ASSERT_OK(event.Set());
  ASSERT_EQ(PipeBytes(event), 1);
  // More than a pipe holds (64 KiB): every call returns.
  for (int i = 0; i < 70000; ++i) ASSERT_OK(event.Set());
  EXPECT_EQ(PipeBytes(event), 1);
  ASSERT_OK(event.Reset());
  EXPECT_EQ(PipeBytes(event), 0);
  ASSERT_OK(event.Set());
  EXPECT_EQ(PipeBytes(event), 1);
}

TEST(ManualResetEventTest, ConcurrentSetsAndResetsEndInTheLastCallsState) {
  ref_ptr<ManualResetEvent> event = make_ref<ManualResetEvent>();
  WaitHandle handle = event->OnSet();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&event, t] {
      for (int i = 0; i < 2000; ++i) {
        EXPECT_OK(t % 2 == 0 ? event->Set() : event->Reset());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(PipeBytes(*event), 2);
  ASSERT_OK(event->Set());
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(true));
  ASSERT_OK(event->Reset());
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(false));
  EXPECT_EQ(PipeBytes(*event), 0);
}

TEST(ManualResetEventTest, DebugStringsAndDispose) {
  ManualResetEvent named("named");
  EXPECT_EQ(named.DebugString(), "named");
  ManualResetEvent event;
  ASSERT_GE(event.read_fd(), 0);
  EXPECT_EQ(event.DebugString(),
            absl::StrCat("pipe_", event.read_fd(), "_", event.write_fd()));
  event.Dispose();
  EXPECT_EQ(event.DebugString(), "pipe_-1_-1");
  EXPECT_THAT(event.Set(), StatusIs(absl::StatusCode::kFailedPrecondition));
  EXPECT_THAT(event.Reset(), StatusIs(absl::StatusCode::kFailedPrecondition));
  event.Dispose();  // a second dispose changes nothing
}

TEST(ManualResetEventTest, MovesHandOverThePipe) {
  ManualResetEvent source("source");
  const int read_fd = source.read_fd();
  ManualResetEvent moved(std::move(source));
  EXPECT_EQ(moved.read_fd(), read_fd);
  EXPECT_EQ(moved.DebugString(), "source");
  EXPECT_EQ(source.read_fd(), -1);
  EXPECT_EQ(source.DebugString(), "pipe_-1_-1");

  ManualResetEvent target;
  target = std::move(moved);
  EXPECT_EQ(target.read_fd(), read_fd);
  // The source got a fresh pipe of its own.
  EXPECT_GE(moved.read_fd(), 0);
  EXPECT_NE(moved.read_fd(), read_fd);
  ASSERT_OK(moved.Set());
  ASSERT_OK(moved.Reset());
}

// Waits over 32 (inline) and 33 (heap) handles behave alike.
TEST(ManualResetEventTest, ManyHandles) {
  for (int count : {32, 33}) {
    SCOPED_TRACE(count);
    std::vector<ref_ptr<ManualResetEvent>> events;
    std::vector<WaitHandle> handles;
    for (int i = 0; i < count; ++i) {
      events.push_back(make_ref<ManualResetEvent>());
      handles.push_back(events.back()->OnSet());
    }
    std::vector<WaitHandle*> pointers = Pointers(handles);
    EXPECT_THAT(WaitHandle::TryWaitAll(absl::MakeSpan(pointers)),
                IsOkAndHolds(false));
    EXPECT_THAT(WaitHandle::TryWaitAny(absl::MakeSpan(pointers)),
                IsOkAndHolds(-1));
    ASSERT_OK(events[count - 1]->Set());
    EXPECT_THAT(WaitHandle::WaitAny(absl::MakeSpan(pointers),
                                    absl::InfiniteFuture()),
                IsOkAndHolds(count - 1));
    EXPECT_THAT(WaitHandle::TryWaitAll(absl::MakeSpan(pointers)),
                IsOkAndHolds(false));
    for (auto& event : events) ASSERT_OK(event->Set());
    EXPECT_OK(WaitHandle::WaitAll(absl::MakeSpan(pointers),
                                  absl::InfiniteFuture()));
  }
}

TEST(ManualResetEventTest, SetFromAnotherThreadWakesTheWaiter) {
  ref_ptr<ManualResetEvent> event = make_ref<ManualResetEvent>();
  WaitHandle handle = event->OnSet();
  std::thread setter([&event] {
    absl::SleepFor(absl::Milliseconds(20));
    EXPECT_OK(event->Set());
  });
  EXPECT_OK(WaitHandle::WaitAll(absl::MakeConstSpan({&handle}),
                                absl::Now() + absl::Seconds(10)));
  setter.join();
}

TEST(MultiPollTest, SpuriousWakesPollAgain) {
  ref_ptr<ManualResetEvent> event = make_ref<ManualResetEvent>();
  ASSERT_OK(event->Set());
  ref_ptr<ScriptedObject> object =
      make_ref<ScriptedObject>(event->read_fd(), std::deque<bool>{false, false});
  WaitHandle empty;
  WaitHandle handle(object);
  std::vector<WaitHandle*> handles = {&empty, &handle};
  EXPECT_THAT(WaitHandle::WaitAny(absl::MakeSpan(handles),
                                  absl::Now() + absl::Seconds(10)),
              IsOkAndHolds(1));
  EXPECT_EQ(object->wake_count, 3);
  // A probe that only wakes spuriously has not resolved.
  ref_ptr<ScriptedObject> spurious =
      make_ref<ScriptedObject>(event->read_fd(), std::deque<bool>{false});
  WaitHandle spurious_handle(spurious);
  EXPECT_THAT(spurious_handle.TryWait(), IsOkAndHolds(false));
  EXPECT_THAT(spurious_handle.TryWait(), IsOkAndHolds(true));
}

TEST(MultiPollTest, SignalledEntryDoesNotWaitBehindDescriptors) {
  ref_ptr<ManualResetEvent> unset = make_ref<ManualResetEvent>();
  WaitHandle waiting = unset->OnSet();
  WaitHandle signaling = WaitHandle::AlwaysSignaling();
  std::vector<WaitHandle*> handles = {&waiting, &signaling};
  EXPECT_THAT(WaitHandle::WaitAny(absl::MakeSpan(handles),
                                  absl::Now() + absl::Seconds(5)),
              IsOkAndHolds(1));
  EXPECT_THAT(WaitHandle::TryWaitAll(absl::MakeSpan(handles)),
              IsOkAndHolds(false));
}

TEST(MultiPollTest, DescriptorErrors) {
  // A descriptor that is not open reports POLLNVAL.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  WaitHandle closed(make_ref<ScriptedObject>(fds[0], std::deque<bool>{}));
  EXPECT_THAT(closed.TryWait(),
              StatusIs(absl::StatusCode::kInvalidArgument, ""));
  // The read end of a pipe whose write end is gone reports POLLHUP.
  ASSERT_EQ(pipe(fds), 0);
  close(fds[1]);
  WaitHandle hung_up(make_ref<ScriptedObject>(fds[0], std::deque<bool>{}));
  EXPECT_THAT(hung_up.TryWait(), StatusIs(absl::StatusCode::kCancelled, ""));
  close(fds[0]);
}

// Descriptor exhaustion is reported as a status; the process goes on.
TEST(ManualResetEventTest, DescriptorExhaustion) {
  if (__ubsan_handle_dynamic_type_cache_miss != nullptr) {
    // The check needs a pipe of its own to read an object's type: with no
    // descriptor left it reports every sound object as of the wrong type.
    GTEST_SKIP() << "the sanitizer's type check needs free descriptors";
  }
  EXPECT_EXIT(
      {
        ManualResetEvent early("early");
        rlimit limit;
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        setrlimit(RLIMIT_NOFILE, &limit);
        while (dup(early.read_fd()) >= 0) {
        }
        ManualResetEvent event;
        bool ok = event.read_fd() == -1 &&
                  event.Set().code() == absl::StatusCode::kResourceExhausted &&
                  event.Reset().code() ==
                      absl::StatusCode::kResourceExhausted;
        WaitHandle handle = event.OnSet();
        ok = ok && handle.TryWait().status().code() ==
                       absl::StatusCode::kResourceExhausted;
        handle.Dispose();
        // The failed target takes over a working pipe; the source's fresh
        // pipe fails and it keeps that failure.
        event = std::move(early);
        ok = ok && event.Set().ok() &&
             early.Set().code() == absl::StatusCode::kResourceExhausted;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace device
}  // namespace wordferry
