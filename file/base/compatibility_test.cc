#include "file/base/compatibility.h"

#include <cstdint>
#include <limits>

#include "gtest/gtest.h"
#include "tech/file/stat.pb.h"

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

}  // namespace
}  // namespace file
