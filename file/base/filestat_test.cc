#include "file/base/filestat.h"

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "absl/numeric/int128.h"
#include "absl/strings/str_format.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace file {
namespace {

using tech::file::StatProto;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

constexpr Attr_t kNoAttributes = 2147483647;

StatProto ToProto(const FileStat& stat) {
  StatProto proto;
  ConvertFileStatToStatProto(stat, &proto);
  return proto;
}

FileStat ToRecord(const StatProto& proto) {
  FileStat stat;
  ConvertStatProtoToFileStat(proto, &stat);
  return stat;
}

TEST(FileStatConversionTest, DefaultRecord) {
  const StatProto proto = ToProto(FileStat());
  EXPECT_EQ(proto.length(), -1);
  EXPECT_TRUE(proto.has_mtime_nsecs());
  EXPECT_EQ(proto.mtime_nsecs(), 0);
  EXPECT_TRUE(proto.has_mode());
  EXPECT_EQ(proto.mode(), 0u);
  EXPECT_TRUE(proto.has_file_type());
  EXPECT_EQ(proto.file_type(), tech::file::FILE);
  EXPECT_FALSE(proto.has_fifo());
  EXPECT_EQ(proto.write_quantum(), 1);
  EXPECT_EQ(proto.version(), "0");
  EXPECT_TRUE(proto.has_owner() && proto.has_group() && proto.has_encoding());
  EXPECT_EQ(proto.owner() + proto.group() + proto.encoding(), "");
  // Attributes 0 are known attributes, not the unset value.
  EXPECT_TRUE(proto.has_immutable() && proto.has_protected_() &&
              proto.has_sticky());
  EXPECT_FALSE(proto.immutable() || proto.protected_() || proto.sticky());
  // Properties conversion makes mtime_nsecs present; nothing else of theirs.
  EXPECT_FALSE(proto.has_ttl_secs());

  const FileStat back = ToRecord(proto);
  EXPECT_EQ(back.length, -1);
  EXPECT_EQ(back.spare, -1);
  EXPECT_EQ(back.attributes, 0u);
  EXPECT_EQ(back.mode, 0x8000);
}

TEST(FileStatConversionTest, Attributes) {
  FileStat stat;
  stat.attributes = kNoAttributes;
  StatProto proto = ToProto(stat);
  EXPECT_FALSE(proto.has_immutable() || proto.has_protected_() ||
               proto.has_sticky());
  EXPECT_EQ(ToRecord(proto).attributes, kNoAttributes);

  stat.attributes = 0x2A;
  proto = ToProto(stat);
  EXPECT_TRUE(proto.immutable() && proto.protected_() && proto.sticky());
  EXPECT_EQ(ToRecord(proto).attributes, 0x2Au);

  stat.attributes = 8;
  proto = ToProto(stat);
  EXPECT_TRUE(proto.immutable());
  EXPECT_FALSE(proto.protected_() || proto.sticky());
  EXPECT_EQ(AttributesFromStatProto(proto), 8u);

  // One present field is enough for known attributes.
  StatProto sticky_only;
  sticky_only.set_sticky(true);
  EXPECT_EQ(AttributesFromStatProto(sticky_only), 32u);

  EXPECT_EQ(NormalizeAttributes(0x3F), 0x2Au);
  EXPECT_EQ(NormalizeAttributes(kNoAttributes), kNoAttributes);
  EXPECT_EQ(NormalizeAttributes(0x7FFFFFFE), 0x2Au);
}

TEST(FileStatConversionTest, ModeAndFileType) {
  const struct {
    uint16_t mode;
    tech::file::FileType type;
    bool fifo;
    uint32_t permissions;
  } kCases[] = {
      {0x11A4, tech::file::FILE, true, 0x1A4},
      {0x41ED, tech::file::DIRECTORY, false, 0x1ED},
      {0x81A4, tech::file::FILE, false, 0x1A4},
  };
  for (const auto& c : kCases) {
    FileStat stat;
    stat.mode = c.mode;
    const StatProto proto = ToProto(stat);
    EXPECT_EQ(proto.file_type(), c.type) << c.mode;
    EXPECT_EQ(proto.fifo(), c.fifo) << c.mode;
    EXPECT_EQ(proto.has_fifo(), c.fifo) << c.mode;
    EXPECT_EQ(proto.mode(), c.permissions) << c.mode;
    EXPECT_EQ(ToRecord(proto).mode, c.mode);
  }
  // No type bits at all: a regular file.
  FileStat untyped;
  untyped.mode = 0644;
  EXPECT_EQ(ToRecord(ToProto(untyped)).mode, 0x81A4);

  // The message's mode keeps all of its bits, cut to 16.
  StatProto proto;
  proto.set_file_type(tech::file::DIRECTORY);
  proto.set_mode(0x12345);
  EXPECT_EQ(ToRecord(proto).mode, 0x6345);
}

TEST(FileStatConversionTest, IsDirectory) {
  FileStat stat;
  stat.mode = 0x6000;
  EXPECT_FALSE(stat.IsDirectory());
  stat.mode = 0x41FF;
  EXPECT_TRUE(stat.IsDirectory());
}

TEST(FileStatConversionTest, Times) {
  const struct {
    int64_t nanos;
    time_t seconds;
  } kFloors[] = {{1999999999, 1}, {-1, -1}, {-1000000000, -1},
                 {-1000000001, -2}, {0, 0}};
  for (const auto& c : kFloors) {
    StatProto proto;
    proto.set_mtime_nsecs(c.nanos);
    EXPECT_EQ(ToRecord(proto).mtime, c.seconds) << c.nanos;
  }

  FileStat stat;
  stat.mtime = 1;
  EXPECT_EQ(ToProto(stat).mtime_nsecs(), 1000000000);
  stat.properties.set_mtime_nsecs(1500000000);
  EXPECT_EQ(ToProto(stat).mtime_nsecs(), 1500000000);

  // Beyond about 292 years the nanoseconds saturate instead of overflowing.
  stat.properties.Clear();
  stat.mtime = 10000000000;
  EXPECT_EQ(ToProto(stat).mtime_nsecs(), std::numeric_limits<int64_t>::max());
  stat.mtime = -10000000000;
  EXPECT_EQ(ToProto(stat).mtime_nsecs(), std::numeric_limits<int64_t>::min());

  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(SaturatingSecondsToNanoseconds(9223372036), 9223372036000000000);
  EXPECT_EQ(SaturatingSecondsToNanoseconds(9223372037), kMax);
  EXPECT_EQ(SaturatingSecondsToNanoseconds(-9223372036), -9223372036000000000);
  EXPECT_EQ(SaturatingSecondsToNanoseconds(-9223372037), kMin);
  EXPECT_EQ(SaturatingSecondsToNanoseconds(kMax), kMax);
  EXPECT_EQ(SaturatingSecondsToNanoseconds(kMin), kMin);
}

TEST(FileStatConversionTest, VersionTravelsAsDecimalText) {
  FileStat stat;
  stat.version = absl::MakeInt128(1, 0);  // 2^64
  StatProto proto = ToProto(stat);
  EXPECT_EQ(proto.version(), "18446744073709551616");
  EXPECT_EQ(ToRecord(proto).version, stat.version);

  proto.set_version("abc");
  EXPECT_EQ(ToRecord(proto).version, kInvalidFileStatIdentifier);
  proto.set_version(" -7 ");
  EXPECT_EQ(ToRecord(proto).version, FileStatIdentifier(-7));
}

TEST(FileStatConversionTest, PropertiesTravelBothWays) {
  FileProperties properties;
  properties.set_crc32c(7);
  properties.set_ttl_secs(-1);
  properties.set_gc_delay_secs(9);
  properties.set_target_encoding("t");
  properties.set_mtime_nsecs(5);
  properties.set_partition("p");
  properties.mutable_encryption_properties()->set_text_16("e");
  properties.mutable_content_properties()->set_text_1("c");
  properties.mutable_space_used()->add_per_partition_usage();
  properties.mutable_blob_v2_object()->set_value_7(3);
  properties.set_locality("l");
  properties.set_fifo(false);
  properties.add_extended_attributes()->set_type_url("x");
  properties.set_already_encrypted(true);
  properties.set_expiration_time(11);
  properties.mutable_quota_accounting()->set_text_1("q");

  StatProto proto;
  proto.mutable_blob_v2_bucket();
  proto.add_extended_attributes()->set_type_url("old");
  proto.set_owner("o");
  ConvertFilePropertiesToStatProto(properties, &proto);
  EXPECT_EQ(proto.fs_case(), StatProto::kBlobV2Object);
  ASSERT_EQ(proto.extended_attributes_size(), 1);
  EXPECT_EQ(proto.extended_attributes(0).type_url(), "x");
  EXPECT_EQ(proto.owner(), "o");
  EXPECT_TRUE(proto.has_fifo());

  FileProperties back;
  ConvertStatProtoToFileProperties(proto, &back);
  EXPECT_EQ(back.SerializeAsString(), properties.SerializeAsString());

  // An empty list leaves the message's list alone.
  ConvertFilePropertiesToStatProto(FileProperties(), &proto);
  EXPECT_EQ(proto.extended_attributes_size(), 1);

  // The properties always get a modification time.
  FileProperties from_empty;
  ConvertStatProtoToFileProperties(StatProto(), &from_empty);
  EXPECT_TRUE(from_empty.has_mtime_nsecs());
  EXPECT_EQ(from_empty.mtime_nsecs(), 0);
  EXPECT_FALSE(from_empty.has_ttl_secs());
}

TEST(FileStatConversionTest, NullOutputsDoNothing) {
  ConvertFileStatToStatProto(FileStat(), nullptr);
  ConvertStatProtoToFileStat(StatProto(), nullptr);
  ConvertFilePropertiesToStatProto(FileProperties(), nullptr);
  ConvertStatProtoToFileProperties(StatProto(), nullptr);
  SetStatProtoAttributes(0, nullptr);
}

TEST(FileStatTest, ClearAndCopy) {
  FileStat stat;
  stat.length = 4;
  stat.mtime = 5;
  stat.attributes = 2;
  stat.mode = 0x41ED;
  stat.owner = "o";
  stat.group = "g";
  stat.spare = 6;
  stat.encoding = "e";
  stat.write_quantum = 7;
  stat.version = 8;
  stat.properties.set_locality("l");

  FileStat copy = stat;
  EXPECT_EQ(copy.owner, "o");
  EXPECT_EQ(copy.spare, 6);
  EXPECT_EQ(copy.version, FileStatIdentifier(8));
  EXPECT_EQ(copy.properties.locality(), "l");

  stat.Clear();
  EXPECT_EQ(stat.length, -1);
  EXPECT_EQ(stat.mtime, 0);
  EXPECT_EQ(stat.attributes, 0u);
  EXPECT_EQ(stat.mode, 0);
  EXPECT_EQ(stat.owner + stat.group + stat.encoding, "");
  EXPECT_EQ(stat.spare, -1);
  EXPECT_EQ(stat.write_quantum, 1);
  EXPECT_EQ(stat.version, kInvalidFileStatIdentifier);
  EXPECT_EQ(stat.properties.ByteSizeLong(), 0u);
  EXPECT_EQ(copy.properties.locality(), "l");
}

TEST(FileStatIdentifierTest, FromVersion) {
  const absl::int128 kMax = std::numeric_limits<absl::int128>::max();
  EXPECT_THAT(FileStatIdentifier::FromVersion(
                  "170141183460469231731687303715884105727"),
              IsOkAndHolds(FileStatIdentifier(kMax)));
  EXPECT_THAT(FileStatIdentifier::FromVersion(
                  "-170141183460469231731687303715884105728"),
              IsOkAndHolds(FileStatIdentifier(
                  std::numeric_limits<absl::int128>::min())));
  EXPECT_THAT(FileStatIdentifier::FromVersion(
                  "170141183460469231731687303715884105728"),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(FileStatIdentifier::FromVersion("abc"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unparseable file version 'abc'"));
  for (const char* bad : {"", "1x", "0x10", "1 2"}) {
    EXPECT_THAT(FileStatIdentifier::FromVersion(bad),
                StatusIs(absl::StatusCode::kInvalidArgument)) << bad;
  }
  EXPECT_THAT(FileStatIdentifier::FromVersion("\t+12\n"),
              IsOkAndHolds(FileStatIdentifier(12)));
}

TEST(FileStatIdentifierTest, ToInt64) {
  const absl::int128 kTwoTo63 = absl::int128(1) << 63;
  EXPECT_THAT(FileStatIdentifier(kTwoTo63).ToInt64(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileStatIdentifier '9223372036854775808' can not be "
                       "converted to an int64_t."));
  EXPECT_THAT(FileStatIdentifier(-kTwoTo63).ToInt64(),
              IsOkAndHolds(std::numeric_limits<int64_t>::min()));
  EXPECT_THAT(FileStatIdentifier(-kTwoTo63 - 1).ToInt64(),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(FileStatIdentifier(kTwoTo63 - 1).ToInt64(),
              IsOkAndHolds(std::numeric_limits<int64_t>::max()));
}

TEST(FileStatIdentifierTest, Printing) {
  const FileStatIdentifier id(int64_t{-42});
  EXPECT_EQ(id.ToString(), "-42");
  std::ostringstream os;
  os << id;
  EXPECT_EQ(os.str(), "-42");
  EXPECT_EQ(absl::StrFormat("%d|%s", id, id), "-42|-42");
  EXPECT_EQ(FileStatIdentifier().ToString(), "0");
  EXPECT_NE(id, kInvalidFileStatIdentifier);
}

}  // namespace
}  // namespace file
