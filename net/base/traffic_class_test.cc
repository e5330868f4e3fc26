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

TEST(TrafficClassValueTest, WritesTheFieldOnlyWhenSet) {
  TrafficClassValue value;
  EXPECT_EQ(value.SerializeAsString(), "");
  EXPECT_EQ(value.ByteSizeLong(), 0u);
  value.set_traffic_class(BE1);
  EXPECT_EQ(value.SerializeAsString(), std::string("\x08\x00", 2));
  value.set_traffic_class(LLQ2);
  EXPECT_EQ(value.SerializeAsString(), "\x08\x0a");
  value.Clear();
  EXPECT_FALSE(value.has_traffic_class());
  EXPECT_EQ(value.GetTypeName(), "net_base.qos.TrafficClassValue");
}

TEST(TrafficClassValueTest, UnknownClassSurvivesARoundTripUnseen) {
  TrafficClassValue value;
  ASSERT_TRUE(value.ParseFromString("\x08\x0b"));
  EXPECT_FALSE(value.has_traffic_class());
  EXPECT_EQ(value.traffic_class(), BE1);
  EXPECT_EQ(value.SerializeAsString(), "\x08\x0b");

  TrafficClassValue merged;
  merged.set_traffic_class(AF2);
  merged.MergeFrom(value);
  EXPECT_EQ(merged.traffic_class(), AF2);
  EXPECT_EQ(merged.SerializeAsString(), "\x08\x02\x08\x0b");

  // Other fields are kept too; a truncated varint is refused.
  ASSERT_TRUE(value.ParseFromString(std::string("\x08\x03\x10\x01", 4)));
  EXPECT_EQ(value.traffic_class(), AF3);
  EXPECT_EQ(value.SerializeAsString(), std::string("\x08\x03\x10\x01", 4));
  EXPECT_FALSE(value.ParseFromString("\x08"));
}

}  // namespace
}  // namespace qos
}  // namespace net_base
