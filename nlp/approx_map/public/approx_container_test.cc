#include "nlp/approx_map/public/approx_container.h"

#include <climits>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/writer/approx_testing.h"
#include "nlp/approx_map/writer/approx_writer.h"

namespace nlp {
namespace {

using ::nlp::approx_map::MemReader;
using ::nlp::approx_map_testing::Warnings;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MemReaderTest, ReadsMoveForwardAndShortReadsConsumeNothing) {
  const char bytes[] = "abcdef";
  MemReader reader(bytes, 6);
  EXPECT_TRUE(reader.SupportUseDataInPlace());
  char two[2];
  ASSERT_TRUE(reader.Read(two, 2));
  EXPECT_EQ(std::string(two, 2), "ab");
  EXPECT_TRUE(reader.Advance(1));
  EXPECT_EQ(reader.GetCurrent(), bytes + 3);
  EXPECT_EQ(reader.GetNumLoadedBytes(), 3u);
  EXPECT_EQ(reader.GetNumAvailableBytes(), 3u);

  absl::CaptureLogSink capture;
  char four[4];
  std::string text = "old";
  EXPECT_FALSE(reader.Read(four, 4));
  EXPECT_FALSE(reader.ReadToString(&text, 4));
  EXPECT_FALSE(reader.Advance(4));
  EXPECT_THAT(Warnings(capture),
              ElementsAre("Not enough bytes: available 3 < required 4",
                          "Not enough bytes: 3 available < 4 required "));
  EXPECT_EQ(reader.GetNumLoadedBytes(), 3u);
  EXPECT_EQ(text, "old");
  ASSERT_TRUE(reader.ReadToString(&text, 3));
  EXPECT_EQ(text, "def");
  EXPECT_EQ(reader.GetNumAvailableBytes(), 0u);
}

TEST(PaddingTest, FillsBlocksUpToTheFactor) {
  EXPECT_EQ(approx_map::PaddingBytes(9, 8), 7u);
  EXPECT_EQ(approx_map::PaddingBytes(16, 8), 0u);
  EXPECT_EQ(approx_map::PaddingBytes(9, 1), 0u);
  EXPECT_EQ(approx_map::PaddingBytes(9, 4), 3u);

  const char bytes[8] = {};
  MemReader reader(bytes, 8);
  absl::CaptureLogSink capture;
  EXPECT_FALSE(approx_map::SkipPadding(&reader, 3, 0));
  EXPECT_THAT(Warnings(capture), ElementsAre("Invalid padding factor: 0"));
  EXPECT_FALSE(approx_map::SkipPadding(&reader, 1, 16));  // 15 bytes: too few
  EXPECT_TRUE(approx_map::SkipPadding(&reader, 1, 8));
  EXPECT_EQ(reader.GetNumLoadedBytes(), 7u);
}

// A parameter message of 5 bytes: fields 1 and 2 with a two-byte varint.
ApproxParams FiveByteParams() {
  ApproxParams params;
  params.set_implementation(1);
  params.set_false_positive_rate(300);
  EXPECT_EQ(params.ByteSizeLong(), 5u);
  return params;
}

TEST(ApproxContainerTest, PrefixRoundTripsWithItsFiller) {
  struct Case {
    int padding_factor;
    size_t size;  // code 8 (+ filler), size word 4, message 5 (+ filler)
  };
  for (const Case& c : {Case{1, 17}, Case{4, 20}, Case{8, 24}}) {
    SCOPED_TRACE(c.padding_factor);
    std::string image;
    ApproxImageWriter writer(&image, c.padding_factor);
    writer.AppendFileCode();
    writer.AppendParams(FiveByteParams());
    ASSERT_EQ(image.size(), c.size);
    EXPECT_EQ(image.substr(0, 8), "APPROX00");

    MemReader reader(image.data(), image.size());
    ASSERT_TRUE(ApproxContainer::IsApproxContainerFile(&reader, c.padding_factor));
    ApproxParams params;
    ASSERT_TRUE(ApproxContainer::LoadApproxParams(&reader, c.padding_factor, &params));
    EXPECT_EQ(params.implementation(), 1);
    EXPECT_EQ(params.false_positive_rate(), 300);
    EXPECT_EQ(reader.GetNumLoadedBytes(), c.size);
  }
}

TEST(ApproxContainerTest, BadPrefixesAreRefusedWithTheirMessages) {
  {
    absl::CaptureLogSink capture;
    const std::string other = "APPROX01";
    MemReader reader(other.data(), other.size());
    EXPECT_FALSE(ApproxContainer::IsApproxContainerFile(&reader, 8));
    MemReader short_reader(other.data(), 7);
    EXPECT_FALSE(ApproxContainer::IsApproxContainerFile(&short_reader, 1));
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().back().severity, absl::LogSeverity::kError);
    EXPECT_EQ(capture.Lines().back().message, "Can't read file code.");
  }
  struct Case {
    std::string block;
    std::string message;
  };
  const Case cases[] = {
      {std::string("\x05\x00", 2), "Unable to read string size"},
      {std::string("\x09\x00\x00\x00\x08\x01", 6),
       "Unable to read the parameter string"},
      {std::string("\x02\x00\x00\x00\x08\xFF", 6),
       "Unable to parse proto from string"},
  };
  for (const Case& c : cases) {
    absl::CaptureLogSink capture;
    MemReader reader(c.block.data(), c.block.size());
    ApproxParams params;
    EXPECT_FALSE(ApproxContainer::LoadApproxParams(&reader, 1, &params));
    EXPECT_EQ(Warnings(capture).back(), c.message);
  }

  // No message: all defaults, valid. A structured map needs max_key_len.
  const std::string empty("\0\0\0\0", 4);
  MemReader approx_reader(empty.data(), empty.size());
  ApproxParams params;
  ASSERT_TRUE(ApproxContainer::LoadApproxParams(&approx_reader, 1, &params));
  EXPECT_EQ(params.false_positive_rate(), 8);
  EXPECT_EQ(params.max_approximation_factor(), 1.0);
  EXPECT_TRUE(ApproxContainer::ValidateApproxParams(params));
  MemReader structured_reader(empty.data(), empty.size());
  StructuredParams structured;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(ApproxContainer::LoadStructuredParams(&structured_reader, 1,
                                                     &structured));
  EXPECT_EQ(Warnings(capture).back(), "Unable to parse proto from string");
}

TEST(ApproxContainerTest, ValidateApproxParamsChecksRatesAndFactor) {
  const std::string kRate = "Invalid error rate (must be non-negative).";
  const std::string kFactor =
      "Invalid maximum approximation factor (must be >= 1.0).";
  struct Case {
    void (*set)(ApproxParams*);
    std::string message;  // empty: valid
  };
  const Case cases[] = {
      {[](ApproxParams* p) { p->set_false_positive_rate(-1); }, kRate},
      {[](ApproxParams* p) { p->set_false_negative_rate(-1); }, kRate},
      {[](ApproxParams* p) { p->set_misassignment_rate(-1); }, kRate},
      {[](ApproxParams* p) { p->set_max_approximation_factor(0.5); }, kFactor},
      {[](ApproxParams* p) { p->set_implementation(99); }, ""},
      {[](ApproxParams* p) { p->set_max_approximation_factor(1.0); }, ""},
  };
  for (const Case& c : cases) {
    ApproxParams params;
    c.set(&params);
    absl::CaptureLogSink capture;
    EXPECT_EQ(ApproxContainer::ValidateApproxParams(params), c.message.empty());
    if (c.message.empty()) {
      EXPECT_THAT(Warnings(capture), IsEmpty());
    } else {
      EXPECT_THAT(Warnings(capture), ElementsAre(c.message));
    }
  }
}

TEST(ApproxContainerTest, ValidateStructuredParamsReportsEveryProblem) {
  StructuredParams too_long;
  too_long.set_max_key_len(33);
  too_long.add_approx_params();
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(ApproxContainer::ValidateStructuredParams(too_long));
    EXPECT_THAT(Warnings(capture), ElementsAre("Invalid max key length: 33"));
  }

  StructuredParams too_many;
  too_many.set_max_key_len(3);
  for (int i = 0; i < 4; ++i) too_many.add_approx_params();
  too_many.mutable_approx_params(1)->set_false_positive_rate(-2);
  too_many.mutable_approx_params(3)->set_max_approximation_factor(0);
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(ApproxContainer::ValidateStructuredParams(too_many));
    EXPECT_THAT(
        Warnings(capture),
        ElementsAre("Invalid number of ApproxParams specified.",
                    "Invalid error rate (must be non-negative).",
                    "Invalid ApproxParams for length: 2",
                    "Invalid maximum approximation factor (must be >= 1.0).",
                    "Invalid ApproxParams for length: 4"));
  }

  StructuredParams none;
  none.set_max_key_len(0);
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(ApproxContainer::ValidateStructuredParams(none));
    EXPECT_THAT(Warnings(capture),
                ElementsAre("Invalid max key length: 0",
                            "Invalid number of ApproxParams specified."));
  }

  StructuredParams good;
  good.set_max_key_len(3);
  good.add_approx_params();
  good.add_approx_params();
  EXPECT_TRUE(ApproxContainer::ValidateStructuredParams(good));
}

TEST(ApproxContainerTest, ParseToIntsFollowsStrtolAndClamps) {
  struct Case {
    std::string text;
    std::vector<int> appended;
  };
  const Case cases[] = {
      {"2,,x,7", {2, 0, 7}},
      {"99999999999", {INT_MAX}},
      {"-99999999999", {INT_MIN}},
      {" -5,+3,4z", {-5, 3, 4}},
      {"", {}},
      {",,", {}},
  };
  for (const Case& c : cases) {
    std::vector<int> out = {9};
    EXPECT_TRUE(ApproxContainer::ParseToInts(c.text, &out));
    std::vector<int> expected = {9};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(out, expected) << c.text;
  }
}

TEST(ApproxParamsTest, KeepsOutOfRangeKindsAndUnknownFields) {
  // implementation 9, direction 7, constraint 5 (no such enum values) and an
  // unknown field 15.
  StructuredParams params;
  params.set_max_key_len(2);
  params.set_direction(7);
  params.set_constraint(5);
  params.add_approx_params()->set_implementation(9);
  std::string bytes = params.SerializeAsString();
  bytes += std::string("\x78\x2A", 2);  // field 15, varint 42
  StructuredParams parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.direction(), 7);
  EXPECT_EQ(parsed.constraint(), 5);
  EXPECT_EQ(parsed.approx_params(0).implementation(), 9);
  EXPECT_EQ(parsed.SerializeAsString(), bytes);

  EXPECT_EQ(ApproxParams::Implementation_Name(ApproxParams::TestTable),
            "TestTable");
  EXPECT_EQ(ApproxParams_Implementation_Name(
                static_cast<ApproxParams_Implementation>(7)),
            "");
  EXPECT_FALSE(StructuredParams::Constraint_IsValid(3));
  StructuredParams::Direction direction;
  ASSERT_TRUE(StructuredParams::Direction_Parse("Reverse", &direction));
  EXPECT_EQ(direction, StructuredParams::Reverse);
}

TEST(ApproxMapFlagsTest, Defaults) {
  EXPECT_TRUE(absl::GetFlag(FLAGS_approx_map_mlock_varwidtharray));
  EXPECT_EQ(absl::GetFlag(FLAGS_increase_false_pos_rate), "");
  EXPECT_EQ(absl::GetFlag(FLAGS_approx_map_temp_file_dir), "");
  EXPECT_EQ(absl::GetFlag(FLAGS_approx_map_working_mem_mb), 512);
  EXPECT_EQ(absl::GetFlag(FLAGS_approx_map_max_build_attempts), 3);
  EXPECT_EQ(absl::GetFlag(FLAGS_approx_map_padding_factor), 1);
  EXPECT_EQ(absl::GetFlag(FLAGS_approx_map_random_seed), 0);
  EXPECT_FALSE(absl::GetFlag(FLAGS_approx_map_sorted_input));
}

}  // namespace
}  // namespace nlp
