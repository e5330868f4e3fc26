#include "file/base/compatibility.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "credential_schemas/slimseal.pb.h"
#include "file/base/file.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace file {
namespace {

using tech::file::StatProto;

struct Converted {
  StatProto stat;
  int mask = -1;
};

Converted Convert(const SetStatOptions& options) {
  Converted out;
  tech::file::StatMask mask = tech::file::STAT_ALL;
  out.stat.set_owner("stale");
  SetStatOptionsToStatProtoAndStatMask(options, &out.stat, &mask);
  out.mask = mask;
  return out;
}

TEST(SetStatOptionsConversionTest, ModificationTime) {
  SetStatOptions options;
  options.set_mtime(2);
  Converted out = Convert(options);
  EXPECT_EQ(out.stat.mtime_nsecs(), 2000000000);
  EXPECT_EQ(out.mask, 16384);
  EXPECT_FALSE(out.stat.has_owner());

  options.set_mtime_nsecs(5);
  EXPECT_EQ(Convert(options).stat.mtime_nsecs(), 5);

  options.clear_mtime_nsecs();
  options.set_mtime(10000000000);
  EXPECT_EQ(Convert(options).stat.mtime_nsecs(),
            std::numeric_limits<int64_t>::max());
  options.set_mtime(-10000000000);
  EXPECT_EQ(Convert(options).stat.mtime_nsecs(),
            std::numeric_limits<int64_t>::min());
}

TEST(SetStatOptionsConversionTest, Attributes) {
  SetStatOptions options;
  options.set_attributes(8);
  Converted out = Convert(options);
  EXPECT_TRUE(out.stat.has_immutable() && out.stat.has_protected_() &&
              out.stat.has_sticky());
  EXPECT_TRUE(out.stat.immutable());
  EXPECT_FALSE(out.stat.protected_() || out.stat.sticky());
  EXPECT_EQ(out.mask, 56);

  options.set_attributes(2147483647);
  out = Convert(options);
  EXPECT_FALSE(out.stat.has_immutable() || out.stat.has_protected_() ||
               out.stat.has_sticky());
  EXPECT_EQ(out.mask, 56);
}

TEST(SetStatOptionsConversionTest, CarriedOnlyFieldsAddNothing) {
  SetStatOptions options;
  options.set_expiration_time(5);
  options.add_extended_attributes()->set_type_url("x");
  const Converted out = Convert(options);
  EXPECT_EQ(out.stat.ByteSizeLong(), 0u);
  EXPECT_EQ(out.mask, 0);
}

TEST(SetStatOptionsConversionTest, EveryConvertedField) {
  SetStatOptions options;
  options.set_owner("o");
  options.set_group("g");
  options.set_mode(-1);
  options.set_encoding("e");
  options.set_partition("p");
  options.set_locality("l");
  options.set_ttl_secs(-1);
  options.set_gc_delay_secs(0);
  options.mutable_encryption_properties()->set_value_1(1);
  options.mutable_content_properties()->set_text_1("c");
  options.set_already_encrypted(false);
  options.mutable_quota_accounting()->set_text_1("q");
  options.mutable_blob_v2_bucket()->set_value_1(4);
  const Converted out = Convert(options);

  StatProto expected;
  expected.set_owner("o");
  expected.set_group("g");
  expected.set_mode(0xFFFFFFFFu);
  expected.set_encoding("e");
  expected.set_partition("p");
  expected.set_locality("l");
  expected.set_ttl_secs(-1);
  expected.set_gc_delay_secs(0);
  expected.mutable_encryption_properties()->set_value_1(1);
  expected.mutable_content_properties()->set_text_1("c");
  expected.set_already_encrypted(false);
  expected.mutable_quota_accounting()->set_text_1("q");
  expected.mutable_blob_v2_bucket()->set_value_1(4);
  EXPECT_EQ(out.stat.SerializeAsString(), expected.SerializeAsString());
  EXPECT_EQ(out.mask, 64 | 128 | 256 | 2048 | 1024 | 4194304 | 65536 |
                          131072 | 262144 | 524288 | 16777216 | 67108864 |
                          1048576);
}

TEST(SetStatOptionsConversionTest, NullOutputsDoNothing) {
  tech::file::StatMask mask = tech::file::STAT_ALL;
  SetStatOptions options;
  options.set_owner("o");
  SetStatOptionsToStatProtoAndStatMask(options, nullptr, &mask);
  EXPECT_EQ(mask, tech::file::STAT_ALL);
  StatProto stat;
  SetStatOptionsToStatProtoAndStatMask(options, &stat, nullptr);
}

TEST(OptionsFromOperationTest, CarriesTheOperationsFields) {
  EXPECT_EQ(OptionsFromOperation(nullptr).ByteSizeLong(), 0u);
  Operation plain;
  EXPECT_EQ(OptionsFromOperation(&plain).ByteSizeLong(), 0u);

  Options given;
  given.mutable_slimseal()->set_text_2("ticket");
  given.mutable_rename_options()->mutable_destination_slimseal()->set_text_2(
      "destination");
  given.set_priority(50);
  given.set_traffic_class(net_base::qos::AF3);
  given.mutable_write()->set_data_crc(1234);
  given.mutable_stat()->set_flag_3(true);
  Operation op;
  OperationFromContextAndOptions(&op, given);
  const Options options = OptionsFromOperation(&op);
  EXPECT_EQ(options.slimseal().text_2(), "ticket");
  EXPECT_EQ(options.rename_options().destination_slimseal().text_2(),
            "destination");
  EXPECT_EQ(options.snapshot().destination_slimseal().text_2(), "destination");
  EXPECT_EQ(options.priority(), 50);
  EXPECT_EQ(options.traffic_class(), net_base::qos::AF3);
  EXPECT_EQ(options.resources().network().traffic_class(), net_base::qos::AF3);
  EXPECT_EQ(options.write().data_crc(), 1234u);
  EXPECT_TRUE(options.open_file().flag_10());
  EXPECT_TRUE(options.stat().flag_3());
  // Nothing else.
  Options expected = options;
  expected.clear_slimseal();
  expected.clear_rename_options();
  expected.clear_snapshot();
  expected.clear_priority();
  expected.clear_traffic_class();
  expected.clear_resources();
  expected.clear_write();
  expected.clear_open_file();
  expected.clear_stat();
  EXPECT_EQ(expected.ByteSizeLong(), 0u);
}

class CompatibilityWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_testing::MutableMem().Reset();
    file_testing::Recorder().Reset();
  }
};

TEST_F(CompatibilityWrapperTest, TruncateReportsTheCurrentTruncate) {
  file_testing::MutableMem().AddFile("/mmemfile/f", "abcdef");
  File* f = nullptr;
  ASSERT_OK(Open("/mmemfile/f", "a", &f, Defaults()));
  Operation op;
  EXPECT_TRUE(compatibility::TruncateWithOp(f, 2, &op));
  EXPECT_EQ(file_testing::MutableMem().Contents("/mmemfile/f"), "ab");
  EXPECT_FALSE(compatibility::TruncateWithOp(f, -1, &op));
  EXPECT_THAT(op.status(), util::testing::StatusIs(
                               absl::StatusCode::kInvalidArgument,
                               "negative length"));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(compatibility::TruncateWithOp(f, -1, nullptr));
  EXPECT_THAT(capture.Messages(),
              testing::ElementsAre(testing::HasSubstr("negative length")));
  ASSERT_OK(f->Close(Defaults()));
}

TEST_F(CompatibilityWrapperTest, StatOfAnOpenFile) {
  file_testing::MutableMem().AddFile("/mmemfile/f", "abc");
  File* f = nullptr;
  ASSERT_OK(Open("/mmemfile/f", "r", &f, Defaults()));
  FileStat stat;
  ASSERT_OK(compatibility::Stat(f, &stat, Defaults()));
  EXPECT_EQ(stat.length, 3);
  EXPECT_EQ(stat.mode, 0x81A4);
  ASSERT_OK(f->Close(Defaults()));
}

TEST_F(CompatibilityWrapperTest, SetStatWithOpConvertsTheOptions) {
  SetStatOptions options;
  options.set_owner("alice");
  options.set_mode(0600);
  Operation op;
  EXPECT_TRUE(compatibility::SetStatWithOp(&file_testing::Recorder(), "/rec/a",
                                           options, &op));
  ASSERT_EQ(file_testing::Recorder().calls().size(), 1u);
  EXPECT_EQ(file_testing::Recorder().calls()[0].options.stat().stat_mask(),
            64 | 256);
  file_testing::Recorder().SetStatus("SetStat",
                                     absl::PermissionDeniedError("no"));
  EXPECT_FALSE(compatibility::SetStatWithOp(&file_testing::Recorder(),
                                            "/rec/a", options, &op));
  EXPECT_THAT(op.status(), util::testing::StatusIs(
                               absl::StatusCode::kPermissionDenied, "no"));
}

// Reports fixed space figures.
class SpaceFactory : public file_testing::RecordingFileFactory {
 public:
  absl::Status FSStat(absl::string_view path, tech::file::FSStat* stat,
                      const Options& options) override {
    stat->mutable_total_bytes()->set_low(1025);
    stat->mutable_used_bytes()->set_high(uint64_t{1} << 20);
    stat->mutable_available_bytes()->set_high(1);
    return absl::OkStatus();
  }
};

TEST_F(CompatibilityWrapperTest, StatfsCountsKibibytesRoundedUp) {
  SpaceFactory factory;
  int64_t total = 0, used = 0, available = 0;
  EXPECT_TRUE(compatibility::Statfs(&factory, "/x", &total, &used, &available));
  EXPECT_EQ(total, 2);
  EXPECT_EQ(used, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(available, int64_t{1} << 54);
  file_testing::Recorder().SetStatus("FSStat", absl::UnavailableError("x"));
  total = -7;
  EXPECT_FALSE(compatibility::Statfs(&file_testing::Recorder(), "/rec/x",
                                     &total, &used, &available));
  EXPECT_EQ(total, -7);
}

}  // namespace
}  // namespace file
