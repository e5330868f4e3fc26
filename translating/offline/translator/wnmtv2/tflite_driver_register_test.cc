#include "translating/offline/translator/wnmtv2/tflite_driver_register.h"

#include <cstdlib>

#include "gtest/gtest.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/test_driver.h"

namespace translating::offline::translator::wnmtv2 {
namespace {

using wordferry::device::inference::DeviceDriverRegistry;

TEST(RegisterTfliteDriverTest, FirstCallRegistersTheInterpreterDriver) {
  RegisterTfliteDriver(1);
  RegisterTfliteDriver(4);
  ASSERT_TRUE(DeviceDriverRegistry::Get()->HasDriver("tflite"));
  auto driver = DeviceDriverRegistry::Get()->Create("tflite");
  ASSERT_TRUE(driver.ok()) << driver.status();
  EXPECT_EQ((*driver)->name(), "tflite");
  EXPECT_EQ((*driver)->transfer_queue()->name(), "tfl0");
}

TEST(RegisterTfliteDriverDeathTest, ExistingRegistrationIsKept) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a fresh child: "tflite" taken before the first call.
  EXPECT_EXIT(
      {
        wordferry::device::inference::testing::TestDriverOptions options;
        options.name = "tflite";
        if (!DeviceDriverRegistry::Get()
                 ->Register("tflite",
                            wordferry::device::inference::testing::TestDriver::
                                Factory(options))
                 .ok()) {
          std::exit(2);
        }
        RegisterTfliteDriver(1);
        auto driver = DeviceDriverRegistry::Get()->Create("tflite");
        std::exit(driver.ok() &&
                          (*driver)->transfer_queue()->name() == "tflite:t"
                      ? 0
                      : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace translating::offline::translator::wnmtv2
