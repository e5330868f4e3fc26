#include "net/base/traffic_class.h"

#include <sstream>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/marshalling.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

ABSL_FLAG(net_base::qos::TrafficClassFlag, test_traffic_class,
          net_base::qos::TrafficClassFlag(), "A traffic class for the tests.");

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

constexpr TrafficClass kAllClasses[] = {BE1, AF1, AF2,  AF3,  AF4, NC1,
                                       NC0, BE0, LLQ, LLQ1, LLQ2};

TEST(TrafficClassPriorityTest, RanksDifferFromValues) {
  // Lowest to highest.
  const TrafficClass kRanked[] = {LLQ, BE0, LLQ1, BE1, AF1, LLQ2,
                                  AF2, AF3, AF4,  NC0, NC1};
  EXPECT_EQ(GetLowestTrafficClass(), LLQ);
  EXPECT_EQ(GetHighestTrafficClass(), NC1);
  for (int i = 0; i < 11; ++i) {
    for (int j = 0; j < 11; ++j) {
      EXPECT_EQ(IsHigherPriorityThan(kRanked[i], kRanked[j]), i > j)
          << kRanked[i] << " " << kRanked[j];
      EXPECT_EQ(IsAtLeastPriority(kRanked[i], kRanked[j]), i >= j);
    }
  }
  EXPECT_TRUE(IsHigherPriorityThan(NC1, NC0));
  EXPECT_FALSE(IsHigherPriorityThan(LLQ, BE1));
}

TEST(TrafficClassPriorityTest, InvalidClassesRankLowestAfterALog) {
  absl::CaptureLogSink capture;
  const TrafficClass invalid = static_cast<TrafficClass>(42);
  EXPECT_TRUE(IsHigherPriorityThan(BE1, invalid));
  EXPECT_TRUE(IsHigherPriorityThan(LLQ, invalid));
  EXPECT_FALSE(IsAtLeastPriority(invalid, LLQ));
  const auto lines = capture.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[0].message, "Invalid QoS 42");
}

TEST(TrafficClassTextTest, LooseParsingAndStrictOptionalClasses) {
  struct Case {
    const char* text;
    bool parses;
    TrafficClass parsed;
  } cases[] = {
      {"llq1", true, LLQ1},      {" LLQ1 ", true, LLQ1},
      {" af2\n", true, AF2},    {"\tNc0\r\v\f", true, NC0},
      {"", false, BE1},          {"  ", false, BE1},
      {"LLQ 1", false, BE1},     {"AF5", false, BE1},
      {"BE1x", false, BE1},
  };
  for (const Case& c : cases) {
    TrafficClass value = AF4;
    EXPECT_EQ(StringToTrafficClass(c.text, &value), c.parses) << c.text;
    EXPECT_EQ(value, c.parses ? c.parsed : AF4) << c.text;
    EXPECT_EQ(StringToTrafficClassOrDefault(c.text, AF3),
              c.parses ? c.parsed : AF3);
  }
  EXPECT_FALSE(OptionalTrafficClass("llq1").has_value);
  EXPECT_FALSE(OptionalTrafficClass(" LLQ1").has_value);
  const OptionalTrafficClass strict("LLQ1");
  EXPECT_TRUE(strict.has_value);
  EXPECT_EQ(strict.value, LLQ1);
}

TEST(TrafficClassTextTest, NamesTosBytesAndNumbers) {
  const int kTos[] = {0, 32, 64, 96, 128, 224, 208, 16, 20, 52, 84};
  for (TrafficClass c : kAllClasses) {
    EXPECT_EQ(TrafficClassToStringOrDefault(c, "none"), TrafficClass_Name(c));
    int tos = -1;
    EXPECT_TRUE(TrafficClassToIpTos(c, &tos));
    EXPECT_EQ(tos, kTos[c]);
  }
  int tos = -1;
  EXPECT_FALSE(TrafficClassToIpTos(static_cast<TrafficClass>(11), &tos));
  EXPECT_EQ(tos, -1);
  EXPECT_EQ(TrafficClassToStringOrDefault(static_cast<TrafficClass>(11), "x"),
            "x");
  std::ostringstream printed;
  printed << NC0 << " " << static_cast<TrafficClass>(42);
  EXPECT_EQ(printed.str(), "6 42");
}

TEST(TrafficClassFlagTest, ParsesAndPrintsNames) {
  TrafficClassFlag flag;
  EXPECT_EQ(static_cast<TrafficClass>(flag), BE1);
  std::string error;
  EXPECT_TRUE(absl::ParseFlag("AF4", &flag, &error));
  EXPECT_EQ(static_cast<TrafficClass>(flag), AF4);
  EXPECT_EQ(absl::UnparseFlag(flag), "AF4");
  EXPECT_TRUE(absl::ParseFlag(" llq2", &flag, &error));
  EXPECT_EQ(absl::UnparseFlag(flag), "LLQ2");
  EXPECT_FALSE(absl::ParseFlag("x", &flag, &error));
  EXPECT_EQ(error, "Cannot parse TrafficClassFlag from: x");
  EXPECT_EQ(static_cast<TrafficClass>(flag), LLQ2);

  absl::SetFlag(&FLAGS_test_traffic_class, TrafficClassFlag(NC1));
  const TrafficClass read = absl::GetFlag(FLAGS_test_traffic_class);
  EXPECT_EQ(read, NC1);
  absl::SetFlag(&FLAGS_test_traffic_class, TrafficClassFlag());
}

TEST(TrafficClassFlagDeathTest, UnparsingAnInvalidValueIsFatal) {
  EXPECT_DEATH(AbslUnparseFlag(TrafficClassFlag(static_cast<TrafficClass>(12))),
               "Failed to convert TrafficClass to string. TrafficClass set to "
               "invalid enum value: 12");
}

}  // namespace
}  // namespace qos

namespace {

TEST(TrafficClassRequestPriorityTest, ClassesMapToNonCriticalPriorities) {
  using base::RequestPriority;
  EXPECT_EQ(TrafficClassToRequestPriority(OptionalTrafficClass()),
            RequestPriority(RequestPriority::BEST_EFFORT, false));
  const RequestPriority::RequestClass kExpected[] = {
      RequestPriority::BEST_EFFORT, RequestPriority::TRANSFER,
      RequestPriority::TRANSFER,    RequestPriority::TRANSFER,
      RequestPriority::TRANSFER,    RequestPriority::CONTROL,
      RequestPriority::CONTROL,     RequestPriority::BEST_EFFORT,
      RequestPriority::BEST_EFFORT, RequestPriority::BEST_EFFORT,
      RequestPriority::TRANSFER};
  for (int value = 0; value <= 10; ++value) {
    const RequestPriority priority = TrafficClassToRequestPriority(
        OptionalTrafficClass(true, static_cast<qos::TrafficClass>(value)));
    EXPECT_EQ(priority.request_class(), kExpected[value]) << value;
    EXPECT_FALSE(priority.is_critical());
  }
  absl::CaptureLogSink capture;
  const RequestPriority invalid = TrafficClassToRequestPriority(
      OptionalTrafficClass(true, static_cast<qos::TrafficClass>(42)));
  EXPECT_EQ(invalid, RequestPriority());
  EXPECT_EQ(invalid.request_class(), RequestPriority::USER_FACING);
  EXPECT_TRUE(invalid.is_critical());
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].message, "Invalid QoS 42");
}

}  // namespace
}  // namespace net_base
