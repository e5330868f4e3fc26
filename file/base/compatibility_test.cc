#include "file/base/compatibility.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/context.h"
#include "base/request_priority.h"
#include "file/base/file_properties.pb.h"
#include "file/base/fileopenoptions.h"
#include "credential_schemas/slimseal.pb.h"
#include "file/base/file.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/set_stat_options.pb.h"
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

// Records the masks of SetStat calls through the recording factory.
std::vector<int64_t> RecordedSetStatMasks() {
  std::vector<int64_t> masks;
  for (const auto& call : file_testing::Recorder().calls()) {
    if (call.method == "SetStat") masks.push_back(call.options.stat().stat_mask());
  }
  return masks;
}

TEST_F(CompatibilityWrapperTest, AttributeRule) {
  FileFactory* factory = &file_testing::Recorder();
  EXPECT_TRUE(compatibility::SetAttributes(factory, "/p", 0x7FFFFFFF));
  EXPECT_TRUE(file_testing::Recorder().calls().empty());
  EXPECT_TRUE(compatibility::SetAttributes(factory, "/p", 0x2A));
  EXPECT_THAT(RecordedSetStatMasks(), testing::ElementsAre(0x38));
  Operation op;
  EXPECT_FALSE(compatibility::SetAttributesWithOp(factory, "/p", 0x1, &op));
  EXPECT_THAT(op.status(),
              util::testing::StatusIs(
                  absl::StatusCode::kInvalidArgument,
                  "Cannot set \"/p\" with unsupported attributes: 1"));
  EXPECT_EQ(file_testing::Recorder().calls().size(), 1u);
}

TEST_F(CompatibilityWrapperTest, NegativeAnswersAreNotFailures) {
  file_testing::MutableMem().AddFile("/mmemfile/f", "x");
  Operation op;
  EXPECT_FALSE(compatibility::ExistsWithOp("/mmemfile/missing", &op));
  EXPECT_TRUE(compatibility::ExistsWithOp("/mmemfile/f", &op));
  EXPECT_FALSE(compatibility::ExistsWithOp(&file_testing::MutableMem(),
                                           "/mmemfile/missing", &op));
  EXPECT_FALSE(compatibility::IsDirectoryWithOp("/mmemfile/f", &op));
  EXPECT_OK(op.status());
  file_testing::Recorder().SetStatus("Stat", absl::PermissionDeniedError("no"));
  EXPECT_FALSE(compatibility::ExistsWithOp(&file_testing::Recorder(),
                                           "/rec/x", &op));
  EXPECT_THAT(op.status(), util::testing::StatusIs(
                               absl::StatusCode::kPermissionDenied, "no"));
  EXPECT_EQ(file_testing::Recorder().calls()[0].options.stat().stat_mask(), 0);
}

// Lists two entries through the status-message Match; the stat of the
// second one fails when asked to.
class ListingFactory : public file_testing::RecordingFileFactory {
 public:
  using RecordingFileFactory::Match;
  absl::Status Match(absl::string_view pattern,
                     const StatProtoMatchCallback& callback,
                     const Options& options) override {
    last_mask = options.stat().stat_mask();
    bool stop = false;
    StatProto a;
    a.set_length(1);
    callback("/l/a", a, &stop);
    if (stop) return absl::OkStatus();
    if (fail_second) {
      callback("/l/b", absl::UnavailableError("disk"), &stop);
    } else {
      StatProto b;
      b.set_length(2);
      callback("/l/b", b, &stop);
    }
    return absl::OkStatus();
  }
  bool fail_second = false;
  int64_t last_mask = 0;
};

TEST_F(CompatibilityWrapperTest, MatchStatWithOpUndoesAPartialMatch) {
  ListingFactory factory;
  std::vector<std::string> names = {"kept"};
  std::vector<FileStat> stats(1);
  Operation op;
  EXPECT_TRUE(compatibility::MatchStatWithOp(&factory, "/l/*", &names, &stats,
                                             0, 0x40, &op));
  EXPECT_EQ(factory.last_mask, 0x40);
  EXPECT_THAT(names, testing::ElementsAre("kept", "/l/a", "/l/b"));
  ASSERT_EQ(stats.size(), 3u);
  EXPECT_EQ(stats[2].length, 2);

  factory.fail_second = true;
  names = {"kept"};
  stats.resize(1);
  EXPECT_FALSE(compatibility::MatchStatWithOp(&factory, "/l/*", &names,
                                              &stats, 0, -1, &op));
  EXPECT_THAT(names, testing::ElementsAre("kept"));
  EXPECT_EQ(stats.size(), 1u);
  EXPECT_THAT(op.status(), util::testing::StatusIs(
                               absl::StatusCode::kUnavailable,
                               testing::HasSubstr("Individual Stat() failed.")));
  // The plain form skips the failed entry and asks for no fields.
  names.clear();
  EXPECT_TRUE(compatibility::Match(&factory, "/l/*", &names, 0));
  EXPECT_THAT(names, testing::ElementsAre("/l/a"));
  EXPECT_EQ(factory.last_mask, 0);
}

// Hands back its whole contents, whatever the size asked for.
class OverlongReadFile : public file_testing::StringReadOnlyFile {
 public:
  OverlongReadFile() : StringReadOnlyFile("/overlong", "0123456789") {}
  absl::Status Read(absl::Cord* out, int64_t, const Options&) override {
    *out = absl::Cord("0123456789");
    return absl::OkStatus();
  }
};

TEST_F(CompatibilityWrapperTest, ReadAndWriteWrappers) {
  file_testing::MutableMem().AddFile("/mmemfile/f", "abc");
  File* f = nullptr;
  ASSERT_OK(Open("/mmemfile/f", "r", &f, Defaults()));
  Operation op;
  char buffer[8] = {};
  EXPECT_EQ(compatibility::ReadWithOp(f, buffer, sizeof(buffer), &op), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(compatibility::ReadWithOp(f, buffer, sizeof(buffer), &op), 0);
  EXPECT_OK(op.status());
  EXPECT_EQ(compatibility::PReadWithOp(f, 1, buffer, 1, &op), 1);
  EXPECT_EQ(buffer[0], 'b');
  EXPECT_TRUE(compatibility::CloseWithOp(f, nullptr));
  ASSERT_OK(Open("/mmemfile/f", "a", &f, Defaults()));
  EXPECT_EQ(compatibility::WriteWithOp(f, "de", 2, &op), 2);
  EXPECT_EQ(compatibility::PWriteWithOp(f, 0, "x", -1, &op), -1);
  EXPECT_THAT(op.status(),
              util::testing::StatusIs(absl::StatusCode::kInvalidArgument,
                                      "size must be non-negative"));
  EXPECT_EQ(compatibility::ReadWithOp(f, buffer, uint64_t{1} << 63, &op), -1);
  EXPECT_THAT(op.status(),
              util::testing::StatusIs(absl::StatusCode::kInvalidArgument,
                                      "size must fit into signed int64_t"));
  EXPECT_TRUE(compatibility::SyncWithOp(f, nullptr));
  EXPECT_TRUE(compatibility::CloseWithOp(f, nullptr));
  EXPECT_EQ(file_testing::MutableMem().Contents("/mmemfile/f"), "abcde");

  OverlongReadFile overlong;
  char small[5] = {'.', '.', '.', '.', '#'};
  EXPECT_EQ(compatibility::ReadWithOp(&overlong, small, 4, nullptr), 4);
  EXPECT_EQ(std::string(small, 5), "0123#");
}

TEST_F(CompatibilityWrapperTest, OpenWithOptionsReportsThroughTheOperation) {
  file_testing::MutableMem().AddFile("/mmemfile/f", "abc");
  Operation op;
  FileOpenOptions o;
  o.set_operation(&op);
  File* f = compatibility::OpenWithOptions("/mmemfile/f", "r", o);
  ASSERT_NE(f, nullptr);
  EXPECT_OK(op.status());
  EXPECT_TRUE(compatibility::CloseWithOp(f, &op));
  EXPECT_EQ(compatibility::OpenWithOptions("/mmemfile/none", "r", o), nullptr);
  EXPECT_THAT(op.status(),
              util::testing::StatusIs(absl::StatusCode::kNotFound));
}

TEST(OptionsFromFileOpenOptionsTest, CarriesTheOpenWishes) {
  FileOpenOptions o;
  EXPECT_EQ(OptionsFromFileOpenOptions(o).open_file().stat().ByteSizeLong(),
            0u);
  o.exclusive = true;
  o.flag_4 = true;
  o.set_permissions(0640);
  o.set_group("staff");
  o.set_attributes(0x8);
  o.version = FileStatIdentifier(int64_t{12345678901});
  o.already_encrypted = true;
  EncryptionOptions encryption;
  encryption.set_value_9(7);
  encryption.set_flag_10(false);
  o.set_encryption_options(&encryption);
  const Options options = OptionsFromFileOpenOptions(o);
  EXPECT_TRUE(options.open_file().exclusive());
  EXPECT_TRUE(options.open_file().flag_4());
  EXPECT_FALSE(options.open_file().flag_3());
  EXPECT_TRUE(options.open_file().has_flag_9());
  EXPECT_FALSE(options.open_file().flag_9());
  const StatProto& stat = options.open_file().stat();
  EXPECT_EQ(stat.mode(), 0640u);
  EXPECT_EQ(stat.group(), "staff");
  EXPECT_TRUE(stat.immutable());
  EXPECT_EQ(stat.version(), "12345678901");
  EXPECT_TRUE(stat.already_encrypted());
  EXPECT_EQ(stat.encryption_properties().value_14(), 7);
}

TEST(ContextFromOperationTest, EarlierDeadlineIsCurrentInsideTheScope) {
  const absl::Time outer = absl::Now() + absl::Seconds(10);
  base::WithDeadline with_outer(outer);
  Operation op;
  op.set_deadline(outer - absl::Seconds(9));
  {
    WithOperation scope(&op);
    EXPECT_EQ(base::CurrentContext().deadline(), op.deadline());
  }
  EXPECT_EQ(base::CurrentContext().deadline(), outer);
  op.set_deadline(absl::InfiniteFuture());
  EXPECT_EQ(ContextFromOperation(&op).deadline(), outer);
  EXPECT_EQ(ContextFromOperation(nullptr).deadline(), outer);
}

TEST(RequestPriorityTest, DiskTimePriorities) {
  const std::pair<int, int> kCases[] = {{0, 1}, {2, 2}, {4, 3}, {6, 3}};
  for (const auto& [request_class, expected] : kCases) {
    base::RequestPriority priority;
    priority.set_request_class(
        static_cast<base::RequestPriority::RequestClass>(request_class));
    EXPECT_EQ(RequestPriorityToDiskTimePriority(priority), expected)
        << request_class;
  }
  absl::CaptureLogSink capture;
  base::RequestPriority odd;
  odd.set_request_class(static_cast<base::RequestPriority::RequestClass>(1));
  EXPECT_EQ(RequestPriorityToDiskTimePriority(odd), 0);
  EXPECT_THAT(capture.Messages(),
              testing::ElementsAre(testing::HasSubstr("Unknown RequestPriority")));
}

}  // namespace
}  // namespace file
