#include "platform/components/component_container.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace platform {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr ComponentProtocol kGreeter{"Greeter"};
constexpr ComponentProtocol kEagerMarker{"EagerMarker"};
constexpr ComponentProtocol kUncached{"Uncached"};
constexpr ComponentProtocol kUnknown{"Unknown"};

int greeter_created = 0;
int eager_runs = 0;
int uncached_created = 0;

std::vector<Component> FirstRegistrant() {
  Component greeter;
  greeter.protocol = &kGreeter;
  greeter.creation_block = [](ComponentContainer*, bool* cacheable) {
    ++greeter_created;
    *cacheable = true;
    return std::static_pointer_cast<void>(std::make_shared<std::string>("first"));
  };
  Component eager;
  eager.protocol = &kEagerMarker;
  eager.timing = InstantiationTiming::kEager;
  eager.creation_block = [](ComponentContainer*, bool*) {
    ++eager_runs;
    return std::shared_ptr<void>();
  };
  Component uncached;
  uncached.protocol = &kUncached;
  uncached.creation_block = [](ComponentContainer*, bool*) {
    ++uncached_created;
    return std::static_pointer_cast<void>(std::make_shared<int>(1));
  };
  return {greeter, eager, uncached};
}

std::vector<Component> SecondRegistrant() {
  Component greeter;
  greeter.protocol = &kGreeter;
  greeter.creation_block = [](ComponentContainer*, bool* cacheable) {
    *cacheable = true;
    return std::static_pointer_cast<void>(std::make_shared<std::string>("second"));
  };
  return {greeter};
}

ComponentRegistration registration("ContainerTestRegistrant", &FirstRegistrant);

TEST(ComponentContainerTest, RegistrantsAreListed) {
  EXPECT_THAT(RegisteredComponentRegistrantNames(),
              Contains("ContainerTestRegistrant"));
}

TEST(ComponentContainerTest, CachingEagerComponentsAndDuplicates) {
  greeter_created = eager_runs = uncached_created = 0;
  absl::CaptureLogSink capture;
  auto host = std::make_shared<ComponentHost>();
  ComponentContainer container(host, {&FirstRegistrant, &SecondRegistrant});
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_THAT(capture.Messages()[0], HasSubstr("protocol Greeter"));
  EXPECT_EQ(container.host(), host);

  container.InstantiateEagerComponents();
  container.InstantiateEagerComponents();
  EXPECT_EQ(eager_runs, 1);
  EXPECT_EQ(container.InstanceForProtocol(kEagerMarker), nullptr);
  EXPECT_EQ(eager_runs, 2);  // looked up: its block runs again, nothing kept

  auto first = container.Instance<std::string>(kGreeter);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, "first");
  EXPECT_EQ(container.Instance<std::string>(kGreeter), first);
  EXPECT_EQ(greeter_created, 1);

  container.InstanceForProtocol(kUncached);
  container.InstanceForProtocol(kUncached);
  EXPECT_EQ(uncached_created, 2);
  EXPECT_EQ(container.InstanceForProtocol(kUnknown), nullptr);

  container.RemoveAllCachedInstances();
  EXPECT_NE(container.Instance<std::string>(kGreeter), first);
  EXPECT_EQ(greeter_created, 2);
}

TEST(ComponentContainerTest, HostIsNotOwned) {
  auto host = std::make_shared<ComponentHost>();
  ComponentContainer container(host, {});
  host.reset();
  EXPECT_EQ(container.host(), nullptr);
}

}  // namespace
}  // namespace platform
