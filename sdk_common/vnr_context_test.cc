#include "sdk_common/vnr_context.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/synchronization/notification.h"
#include "absl/time/time.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "sdk_common/vnr_component_interop.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr platform::ComponentProtocol kTestEagerProtocol{"VNRTestEager"};
constexpr platform::ComponentProtocol kTestLazyProtocol{"VNRTestLazy"};

std::atomic<int> eager_runs{0};
std::atomic<int> lazy_created{0};
// While set, the eager component asks for the default context while it is
// being made, and records what it got.
std::atomic<bool> eager_asks_default_context{false};
std::shared_ptr<VNRContext> default_context_seen_by_eager;

std::vector<platform::Component> TestRegistrant() {
  platform::Component eager;
  eager.protocol = &kTestEagerProtocol;
  eager.timing = platform::InstantiationTiming::kEager;
  eager.creation_block = [](platform::ComponentContainer* container, bool*) {
    ++eager_runs;
    if (eager_asks_default_context.load()) {
      auto context = VNRContext::defaultContext();
      // The context reached is the one this component is made for.
      EXPECT_EQ(context->container(), container);
      default_context_seen_by_eager = context;
    }
    return std::shared_ptr<void>();
  };
  platform::Component lazy;
  lazy.protocol = &kTestLazyProtocol;
  lazy.creation_block = [](platform::ComponentContainer* container,
                           bool* cacheable) {
    ++lazy_created;
    *cacheable = true;
    // The block reaches the context through the container.
    auto context = std::dynamic_pointer_cast<VNRContext>(container->host());
    return std::static_pointer_cast<void>(
        std::make_shared<std::string>(context != nullptr ? context->name() : ""));
  };
  return {eager, lazy};
}

// A second component for the lazy protocol, to be ignored.
std::vector<platform::Component> DuplicateRegistrant() {
  platform::Component lazy;
  lazy.protocol = &kTestLazyProtocol;
  lazy.creation_block = [](platform::ComponentContainer*, bool* cacheable) {
    *cacheable = true;
    return std::static_pointer_cast<void>(std::make_shared<std::string>("dup"));
  };
  return {lazy};
}

platform::ComponentRegistration test_registration("VNRTestRegistrant",
                                                  &TestRegistrant);
platform::ComponentRegistration duplicate_registration("VNRTestDuplicate",
                                                       &DuplicateRegistrant);

TEST(VNRContextTest, RegistrantsOfThisBinary) {
  EXPECT_THAT(platform::RegisteredComponentRegistrantNames(),
              ::testing::UnorderedElementsAre("VNRTestRegistrant", "VNRTestDuplicate",
                                              "FakeCustomManager"));
}

TEST(VNRContextTest, EagerComponentsRunOnceAtCreationAndDuplicatesAreLogged) {
  absl::CaptureLogSink capture;
  int before = eager_runs;
  auto context = VNRContext::init();
  EXPECT_EQ(eager_runs, before + 1);
  EXPECT_THAT(capture.Messages(), Contains(HasSubstr("protocol VNRTestLazy")));
  EXPECT_EQ(context->name(), "__VANTOR_DEFAULT");
}

TEST(VNRContextTest, CacheableLazyComponentIsMadeOncePerContainer) {
  auto context = VNRContext::init();
  int before = lazy_created;
  auto first = context->container()->Instance<std::string>(kTestLazyProtocol);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, "__VANTOR_DEFAULT");
  EXPECT_EQ(context->container()->Instance<std::string>(kTestLazyProtocol), first);
  EXPECT_EQ(lazy_created, before + 1);
  auto other = VNRContext::init();
  EXPECT_NE(other->container()->Instance<std::string>(kTestLazyProtocol), first);
  EXPECT_EQ(lazy_created, before + 2);
}

TEST(VNRContextTest, DefaultContextAndDelete) {
  auto first = VNRContext::defaultContext();
  EXPECT_EQ(VNRContext::defaultContext(), first);
  EXPECT_EQ(first->name(), "__VANTOR_DEFAULT");
  auto cached = first->container()->Instance<std::string>(kTestLazyProtocol);
  first->Delete();
  auto second = VNRContext::defaultContext();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->name(), "__VANTOR_DEFAULT");
  EXPECT_NE(first->container()->Instance<std::string>(kTestLazyProtocol), cached);
}

TEST(VNRContextTest, EagerComponentAskingForTheDefaultContextGetsTheOneBeingMade) {
  VNRContext::defaultContext()->Delete();
  eager_asks_default_context.store(true);
  const int before = eager_runs;
  // Run apart, so that a deadlock fails the test instead of hanging it.
  absl::Notification made;
  std::shared_ptr<VNRContext> context;
  std::thread([&made, &context] {
    context = VNRContext::defaultContext();
    made.Notify();
  }).detach();
  ASSERT_TRUE(made.WaitForNotificationWithTimeout(absl::Seconds(30)))
      << "defaultContext() deadlocked in its own eager component";
  eager_asks_default_context.store(false);
  EXPECT_EQ(eager_runs, before + 1);
  EXPECT_EQ(default_context_seen_by_eager, context);
  EXPECT_EQ(VNRContext::defaultContext(), context);
  default_context_seen_by_eager.reset();
}

TEST(VNRContextTest, ThreadsAskingTogetherShareOneWholeDefaultContext) {
  VNRContext::defaultContext()->Delete();
  const int before = eager_runs;
  std::vector<std::shared_ptr<VNRContext>> contexts(4);
  std::vector<std::thread> threads;
  for (auto& context : contexts) {
    threads.emplace_back([&context] { context = VNRContext::defaultContext(); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(eager_runs, before + 1);
  for (const auto& context : contexts) EXPECT_EQ(context, contexts[0]);
}

}  // namespace
