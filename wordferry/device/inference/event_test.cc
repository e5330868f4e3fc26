#include "wordferry/device/inference/event.h"

#include <string>
#include <thread>

#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/ostringstream.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/inference_testing.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

TEST(EventTest, SignalResolvesOnceThenWaitsSucceedAtOnce) {
  ref_ptr<Event> event = make_ref<Event>("ready");
  EXPECT_EQ(event->DebugString(), "ready");
  EXPECT_FALSE(event->is_live());
  EXPECT_THAT(event->status(), StatusIs(absl::StatusCode::kUnavailable, ""));
  WaitHandle handle = event->OnSignal();
  ASSERT_OK(event->Signal());
  EXPECT_TRUE(event->is_live());
  EXPECT_OK(WaitFor(handle, absl::InfiniteFuture()));
  EXPECT_OK(WaitFor(handle, absl::InfinitePast()));
  EXPECT_THAT(event->Signal(),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Event already bound to fd or already signaled"));
  EXPECT_OK(event->status());
}

TEST(EventTest, FailureGoesToTheFirstWaiter) {
  ref_ptr<Event> event = make_ref<Event>("failing");
  WaitHandle handle = event->OnSignal();
  ASSERT_OK(event->Fail(absl::DataLossError("lost")));
  EXPECT_THAT(event->Signal(),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Event already bound to fd or already signaled"));
  EXPECT_THAT(WaitFor(handle, absl::InfiniteFuture()),
              StatusIs(absl::StatusCode::kDataLoss, "lost"));
  EXPECT_OK(WaitFor(handle, absl::InfiniteFuture()));
  EXPECT_THAT(event->status(), StatusIs(absl::StatusCode::kDataLoss, "lost"));
  // Resolved: refuses a late signal too.
  EXPECT_THAT(event->Signal(), StatusIs(absl::StatusCode::kFailedPrecondition));
}

TEST(EventTest, UnboundEventWaitsUntilTheDeadline) {
  ref_ptr<Event> event = make_ref<Event>("unbound");
  event->set_live();
  EXPECT_TRUE(event->is_live());
  WaitHandle handle = event->OnSignal();
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(false));
  EXPECT_THAT(WaitFor(handle, absl::Now() + absl::Milliseconds(20)),
              StatusIs(absl::StatusCode::kDeadlineExceeded,
                       "Timeout expired waiting for sync handle"));
}

TEST(EventTest, SignalFromAnotherThreadWakesTheWaiter) {
  ref_ptr<Event> event = make_ref<Event>("cross");
  WaitHandle handle = event->OnSignal();
  std::thread signaller([&event] {
    absl::SleepFor(absl::Milliseconds(20));
    EXPECT_OK(event->Signal());
  });
  EXPECT_OK(WaitFor(handle, absl::Now() + absl::Seconds(10)));
  signaller.join();
}

TEST(EventTest, IdsAndDebugJson) {
  ref_ptr<Event> first = make_ref<Event>("a");
  ref_ptr<Event> second = make_ref<Event>("b\"c");
  EXPECT_EQ(second->id(), first->id() + 1);
  std::string json;
  VANTRx_strings::OStringStream out(&json);
  second->SerializeDebugJson(&out);
  EXPECT_EQ(json, "{\"id\": \"" + std::to_string(second->id()) +
                      "\", \"debugName\": \"b\"c\" }");
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
