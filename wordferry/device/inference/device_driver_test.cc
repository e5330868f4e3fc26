#include "wordferry/device/inference/device_driver.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/quillon_initializer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/target.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {

DECLARE_MODULE_INITIALIZER(wordferry_device_inference);

namespace {

using ::testing::Eq;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;
using testing::TestDriver;
using testing::TestDriverOptions;

DeviceDriverRegistry::Factory NamedFactory(std::string name) {
  TestDriverOptions options;
  options.name = std::move(name);
  return TestDriver::Factory(options);
}

TEST(DeviceDriverRegistryTest, RegistersAndCreatesByName) {
  DeviceDriverRegistry registry;
  EXPECT_FALSE(registry.HasDriver(""));
  EXPECT_FALSE(registry.HasDriver("tflite"));
  EXPECT_THAT(registry.Create(),
              StatusIs(absl::StatusCode::kNotFound, "No drivers registered"));

  ASSERT_OK(registry.Register("tflite", NamedFactory("first")));
  EXPECT_TRUE(registry.HasDriver(""));
  EXPECT_TRUE(registry.HasDriver("tflite"));
  EXPECT_FALSE(registry.HasDriver("x"));

  EXPECT_THAT(registry.Register("tflite", NamedFactory("second")),
              StatusIs(absl::StatusCode::kAlreadyExists,
                       "Driver already registered: tflite"));
  ASSERT_OK_AND_ASSIGN(auto driver, registry.Create("tflite"));
  EXPECT_EQ(driver->name(), "first");
  // The only factory serves a nameless request.
  ASSERT_OK_AND_ASSIGN(auto default_driver, registry.Create());
  EXPECT_EQ(default_driver->name(), "first");

  EXPECT_THAT(registry.Create("x"),
              StatusIs(absl::StatusCode::kNotFound,
                       "Driver factory not registered: x"));
}

TEST(DeviceDriverRegistryTest, DefaultNameAndFactoryErrors) {
  DeviceDriverRegistry registry("b");
  ASSERT_OK(registry.Register("a", NamedFactory("a")));
  ASSERT_OK(registry.Register("b", NamedFactory("b")));
  ASSERT_OK(registry.Register("broken", [] {
    return absl::StatusOr<std::unique_ptr<DeviceDriver>>(
        absl::UnavailableError("no device"));
  }));
  ASSERT_OK_AND_ASSIGN(auto driver, registry.Create());
  EXPECT_EQ(driver->name(), "b");
  EXPECT_THAT(registry.Create("broken"),
              StatusIs(absl::StatusCode::kUnavailable, "no device"));
}

TEST(DeviceDriverRegistryTest, RefusesAnEmptyFactory) {
  DeviceDriverRegistry registry;
  EXPECT_THAT(registry.Register("tflite", nullptr),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       ::testing::HasSubstr("tflite")));
  EXPECT_FALSE(registry.HasDriver(""));
}

TEST(DeviceDriverRegistryTest, FactoryMayUseTheRegistry) {
  DeviceDriverRegistry registry;
  ASSERT_OK(registry.Register("inner", NamedFactory("inner")));
  ASSERT_OK(registry.Register("outer", [&registry] {
    return registry.Create("inner");
  }));
  ASSERT_OK_AND_ASSIGN(auto driver, registry.Create("outer"));
  EXPECT_EQ(driver->name(), "inner");
}

TEST(DeviceDriverRegistryTest, ConcurrentRegistrationsAllLand) {
  DeviceDriverRegistry registry;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&registry, i] {
      const std::string name = "driver" + std::to_string(i);
      ASSERT_OK(registry.Register(name, NamedFactory(name)));
      EXPECT_TRUE(registry.HasDriver(name));
      EXPECT_OK(registry.Create(name).status());
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(registry.HasDriver("driver" + std::to_string(i)));
  }
}

TEST(DeviceDriverRegistryTest, ModuleInitializerMakesTheProcessRegistry) {
  EXPECT_STREQ(quillon_initializer_module_wordferry_device_inference.type(),
               "module");
  EXPECT_STREQ(quillon_initializer_module_wordferry_device_inference.name(),
               "wordferry_device_inference");
  quillon_initializer_module_wordferry_device_inference.Require();
  DeviceDriverRegistry* registry = DeviceDriverRegistry::Get();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry, DeviceDriverRegistry::Get());
  // Nothing registers a driver at start-up.
  EXPECT_FALSE(registry->HasDriver(""));
}

// A driver whose queue list is empty.
class QueuelessDriver : public DeviceDriver {
 public:
  QueuelessDriver() : DeviceDriver("none") {}
  Allocator* allocator() const override { return nullptr; }
  std::vector<DeviceQueue*> dispatch_queues() const override { return {}; }
  DeviceQueue* transfer_queue() const override { return nullptr; }
  absl::StatusOr<std::unique_ptr<DeviceExecutable>> LoadExecutable(
      std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
      absl::Span<const DevicePlacement> placements) override {
    return absl::UnimplementedError("");
  }
};

// Dispatch queues only; the transfer request falls back to queue 0.
class DispatchOnlyDriver : public TestDriver {
 public:
  DispatchOnlyDriver() : TestDriver(TestDriverOptions{"a", 1, false}) {}
  DeviceQueue* transfer_queue() const override { return nullptr; }
};

TEST(DeviceDriverTest, ResolvesPlacements) {
  TestDriverOptions options;
  options.name = "a";
  options.dispatch_queue_count = 2;
  TestDriver driver(options);
  const std::vector<DeviceQueue*> queues = driver.dispatch_queues();
  ASSERT_EQ(queues.size(), 2u);
  const auto resolve = [&driver](const char* text) {
    return driver.ResolvePlacement(DevicePlacement::FromString(text));
  };
  EXPECT_THAT(resolve(""), IsOkAndHolds(Eq(queues[0])));
  EXPECT_THAT(resolve("a"), IsOkAndHolds(Eq(queues[0])));
  EXPECT_THAT(resolve("a:1"), IsOkAndHolds(Eq(queues[1])));
  EXPECT_THAT(resolve(":1"), IsOkAndHolds(Eq(queues[1])));
  EXPECT_THAT(resolve("a:t"), IsOkAndHolds(Eq(driver.transfer_queue())));
  EXPECT_THAT(resolve("a:2"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Placement queue out of bounds, only 2 queues are "
                       "available; placement: a:2"));
  EXPECT_THAT(resolve("a:-3"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       ::testing::HasSubstr("out of bounds")));
  EXPECT_THAT(resolve("b:0"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Driver 'a' unable to resolve placement meant for "
                       "another driver: b:0"));

  DispatchOnlyDriver dispatch_only;
  EXPECT_THAT(dispatch_only.ResolvePlacement(DevicePlacement::FromString(
                  "a:t")),
              IsOkAndHolds(Eq(dispatch_only.dispatch_queues()[0])));

  TestDriverOptions tflite_options;
  tflite_options.name = "tflite";
  TestDriver tflite(tflite_options);
  EXPECT_THAT(tflite.ResolvePlacement(DevicePlacement::FromString("tflite:-5")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Placement queue out of bounds, only 1 queues are "
                       "available; placement: tflite:-5"));

  QueuelessDriver queueless;
  EXPECT_THAT(queueless.ResolvePlacement(DevicePlacement()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Driver none has no dispatch queues"));
}

TEST(DeviceDriverTest, LoadsTargetsOfItsOwnType) {
  TestDriver driver;
  ASSERT_OK_AND_ASSIGN(Target own, Target::FromString("test:cpu:float"));
  ASSERT_OK_AND_ASSIGN(Target other, Target::FromString("tflite:cpu:float"));
  EXPECT_TRUE(driver.CanLoadExecutableWithTarget(own));
  EXPECT_FALSE(driver.CanLoadExecutableWithTarget(other));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
