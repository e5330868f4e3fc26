#include "wordferry/device/inference/device_placement.h"

#include <string>

#include "gtest/gtest.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

TEST(DevicePlacementTest, TextRoundTrips) {
  struct Case {
    const char* text;
    const char* driver;
    int queue;
    const char* printed;
  };
  const Case cases[] = {
      {"", "", -1, ""},
      {"tflite", "tflite", -1, "tflite"},
      {"tflite:0", "tflite", 0, "tflite:0"},
      {"tflite:t", "tflite", -2, "tflite:t"},
      {"tflite:", "tflite", 0, "tflite:0"},
      {"tflite:x", "tflite", 0, "tflite:0"},
      {"tflite:3x", "tflite", 3, "tflite:3"},
      {"tflite:1:2", "tflite", 1, "tflite:1"},
      {":t", "", -2, ""},
      {"tflite:-5", "tflite", -5, "tflite:-5"},
      {"tflite: +7", "tflite", 7, "tflite:7"},
      {"tflite:tt", "tflite", 0, "tflite:0"},
      {"tflite:99999999999", "tflite", 2147483647, "tflite:2147483647"},
      {"tflite:-99999999999", "tflite", -2147483647 - 1,
       "tflite:-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DevicePlacement placement = DevicePlacement::FromString(c.text);
    EXPECT_EQ(placement.driver, c.driver);
    EXPECT_EQ(placement.queue, c.queue);
    EXPECT_EQ(placement.ToString(), c.printed);
    EXPECT_EQ(placement.DebugString(), c.printed);
    EXPECT_EQ(placement.DebugStringShort(), c.printed);
  }
}

TEST(DevicePlacementTest, FreshPlacementIsTheDefault) {
  const DevicePlacement placement;
  EXPECT_EQ(placement.driver, "");
  EXPECT_EQ(placement.queue, -1);
  EXPECT_EQ(placement.ToString(), "");
}

TEST(DeviceQueueCapsTest, Text) {
  const std::pair<uint32_t, const char*> cases[] = {
      {3, "kTransfer|kDispatch"}, {2, "kDispatch"}, {1, "kTransfer"},
      {0, ""},  {4, "4h"},          {5, "kTransfer|4h"},
      {26, "kDispatch|18h"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceQueueCapsString(static_cast<DeviceQueueCaps>(c.first)),
              c.second);
  }
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
