#include "net/base/traffic_class.h"

#include <string>

#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace net_base {
namespace qos {
namespace {

TEST(TrafficClassTest, ValidNumbersAreZeroToTen) {
  for (int value : {-1, 11, 1 << 30}) EXPECT_FALSE(TrafficClass_IsValid(value));
  for (int value = 0; value <= 10; ++value) {
    EXPECT_TRUE(TrafficClass_IsValid(value)) << value;
  }
}

TEST(TrafficClassTest, NamesFollowTheNumbers) {
  const char* const kNames[] = {"BE1", "AF1", "AF2", "AF3", "AF4", "NC1",
                                "NC0", "BE0", "LLQ", "LLQ1", "LLQ2"};
  for (int value = 0; value <= 10; ++value) {
    EXPECT_EQ(TrafficClass_Name(value), kNames[value]);
    TrafficClass parsed = BE1;
    EXPECT_TRUE(TrafficClass_Parse(absl::string_view(kNames[value]), &parsed));
    EXPECT_EQ(parsed, value);
  }
  EXPECT_EQ(TrafficClass_Name(11), "");
  EXPECT_EQ(TrafficClass_Name(-1), "");
}

TEST(TrafficClassTest, ParseIsExactAndLeavesTheOutputOnFailure) {
  TrafficClass value = AF3;
  for (const char* text : {"be1", " BE1", "BE1 ", ""}) {
    EXPECT_FALSE(TrafficClass_Parse(text, &value)) << text;
    EXPECT_FALSE(TrafficClass_Parse(absl::string_view(text), &value)) << text;
    EXPECT_FALSE(TrafficClass_Parse(std::string(text), &value)) << text;
  }
  EXPECT_EQ(value, AF3);
}

}  // namespace
}  // namespace qos
}  // namespace net_base
