#include <functional>
#include <string>

#include "absl/strings/string_view.h"
#include "gtest/gtest.h"
#include "tech/file/enums.h"
#include "tech/file/wire_hex_testing.h"

namespace tech {
namespace file {
namespace {

using wire_hex_testing::ParseHex;
using wire_hex_testing::SerializedHex;

constexpr char kMinusOneVarint[] = "FF FF FF FF FF FF FF FF FF 01";

struct ByteForm {
  const char* what;
  std::function<std::string()> serialize;
  std::string expected;
};

TEST(SchemasTest, ByteForms) {
  const ByteForm kForms[] = {
      {"new StatProto", [] { return SerializedHex(StatProto()); }, ""},
      {"StatProto file_type FILE",
       [] {
         StatProto m;
         m.set_file_type(FILE);
         return SerializedHex(m);
       },
       "20 01"},
      {"StatProto mode 2^32-1",
       [] {
         StatProto m;
         m.set_mode(4294967295u);
         return SerializedHex(m);
       },
       "50 FF FF FF FF 0F"},
      {"StatProto ttl_secs -1",
       [] {
         StatProto m;
         m.set_ttl_secs(-1);
         return SerializedHex(m);
       },
       std::string("90 01 ") + kMinusOneVarint},
      {"StatProto crc32c 1",
       [] {
         StatProto m;
         m.set_crc32c(1);
         return SerializedHex(m);
       },
       "5D 01 00 00 00"},
      {"StatProto attributes between fields 26 and 28",
       [] {
         StatProto m;
         m.set_already_encrypted(true);
         m.add_extended_attributes()->set_type_url("a");
         m.add_extended_attributes()->set_type_url("b");
         m.set_fifo(true);
         return SerializedHex(m);
       },
       "D0 01 01 DA 01 03 0A 01 61 DA 01 03 0A 01 62 E0 01 01"},
      {"EncryptionKey bytes_1 and value_2",
       [] {
         EncryptionKey m;
         m.set_value_2(1);
         m.set_bytes_1("ab");
         return SerializedHex(m);
       },
       "0A 02 61 62 15 01 00 00 00"},
      {"EncryptionProperties value_1 -1",
       [] {
         EncryptionProperties m;
         m.set_value_1(-1);
         return SerializedHex(m);
       },
       std::string("08 ") + kMinusOneVarint},
      {"EncryptionProperties text_16",
       [] {
         EncryptionProperties m;
         m.set_text_16("x");
         return SerializedHex(m);
       },
       "82 01 01 78"},
      {"Unsigned128 low",
       [] {
         Unsigned128 m;
         m.set_low(300);
         return SerializedHex(m);
       },
       "08 AC 02"},
      {"Unsigned128 high",
       [] {
         Unsigned128 m;
         m.set_high(1);
         return SerializedHex(m);
       },
       "10 01"},
      {"FSStat of the in-memory file system for 10 bytes",
       [] {
         FSStat m;
         m.mutable_available_bytes()->set_low(0);
         m.mutable_used_bytes()->set_low(10);
         m.mutable_total_bytes()->set_low(10);
         return SerializedHex(m);
       },
       "0A 02 08 0A 12 02 08 0A 1A 02 08 00"},
      {"new NetworkBucket", [] { return SerializedHex(NetworkBucket()); }, ""},
      {"SpaceUsage with one empty entry",
       [] {
         SpaceUsage m;
         m.add_per_partition_usage();
         return SerializedHex(m);
       },
       "0A 00"},
      {"BlobV2BucketStat with an empty encryption_config",
       [] {
         BlobV2BucketStat m;
         m.mutable_encryption_config();
         m.set_value_1(5);
         return SerializedHex(m);
       },
       "08 05 2A 00"},
  };
  for (const ByteForm& form : kForms) {
    EXPECT_EQ(form.serialize(), form.expected) << form.what;
  }
}

// Parses `hex`, expects the enumeration field absent by `field_absent`, and
// the same bytes written again.
template <typename M>
void ExpectUnknownNumberKept(absl::string_view hex,
                             const std::function<bool(const M&)>& field_absent) {
  M m;
  ASSERT_TRUE(ParseHex(hex, &m)) << hex;
  EXPECT_TRUE(field_absent(m)) << hex;
  EXPECT_EQ(SerializedHex(m), hex);
}

TEST(SchemasTest, UnknownEnumerationNumbersStayUnrecognised) {
  ExpectUnknownNumberKept<StatProto>("20 03", [](const StatProto& m) {
    return !m.has_file_type() && m.file_type() == FILE;
  });
  ExpectUnknownNumberKept<EncryptionProperties>(
      "68 01", [](const EncryptionProperties& m) {
        return !m.has_encryption_mode() &&
               m.encryption_mode() == UNKNOWN_ENCRYPTION_MODE;
      });
  ExpectUnknownNumberKept<MetadataBucket>("10 07", [](const MetadataBucket& m) {
    return !m.has_priority() &&
           m.priority() == MetadataBucket::PRIORITY_UNSPECIFIED;
  });
  ExpectUnknownNumberKept<DiskTimeBucket>("18 07", [](const DiskTimeBucket& m) {
    return !m.has_priority() && m.priority() == DiskTimeBucket::UNSPECIFIED;
  });
  ExpectUnknownNumberKept<NetworkBucket>("08 0B", [](const NetworkBucket& m) {
    return !m.has_traffic_class() && m.traffic_class() == net_base::qos::BE1;
  });
  ExpectUnknownNumberKept<BlobV2ObjectStat>(
      "28 09", [](const BlobV2ObjectStat& m) {
        return !m.has_state() &&
               m.state() == BlobV2ObjectStat::OBJECT_STATE_UNSPECIFIED;
      });
}

TEST(SchemasTest, WrappedKeyTypeOfPropertiesIsAPlainInteger) {
  EncryptionProperties m;
  ASSERT_TRUE(ParseHex("58 07", &m));
  EXPECT_TRUE(m.has_wrapped_key_type());
  EXPECT_EQ(m.wrapped_key_type(), 7);
  EXPECT_FALSE(WrappedKeyType_IsValid(7));
}

TEST(SchemasTest, FileSystemOneof) {
  StatProto record;
  record.mutable_blob_v2_bucket()->set_value_1(1);
  record.mutable_blob_v2_object();
  EXPECT_EQ(record.fs_case(), StatProto::kBlobV2Object);
  EXPECT_FALSE(record.has_blob_v2_bucket());
  record.clear_blob_v2_bucket();
  EXPECT_EQ(record.fs_case(), StatProto::kBlobV2Object);

  StatProto source;
  source.mutable_blob_v2_bucket()->set_text_2("bucket");
  record.mutable_blob_v2_object()->set_value_1(9);
  record.MergeFrom(source);
  EXPECT_EQ(record.fs_case(), StatProto::kBlobV2Bucket);
  EXPECT_EQ(record.blob_v2_bucket().text_2(), "bucket");
  EXPECT_EQ(source.blob_v2_bucket().text_2(), "bucket");

  record.clear_fs();
  EXPECT_EQ(record.fs_case(), StatProto::FS_NOT_SET);
}

TEST(SchemasTest, EncryptionKeyOneofKeepsTheLastMember) {
  EncryptionKey key;
  ASSERT_TRUE(ParseHex("0A 01 61 1A 01 62", &key));
  EXPECT_FALSE(key.has_bytes_1());
  EXPECT_EQ(key.bytes_3(), "b");
  EXPECT_EQ(SerializedHex(key), "1A 01 62");

  EncryptionKey target;
  target.set_bytes_1("a");
  target.MergeFrom(key);
  EXPECT_EQ(target.key_data_case(), EncryptionKey::kBytes3);
  target.MergeFrom(EncryptionKey());
  EXPECT_EQ(target.key_data_case(), EncryptionKey::kBytes3);
}

TEST(SchemasTest, CustomMetadataMap) {
  BlobV2ObjectStat object;
  (*object.mutable_custom_metadata())["a"] = "b";
  EXPECT_EQ(SerializedHex(object), "22 06 0A 01 61 12 01 62");

  ASSERT_TRUE(ParseHex("22 06 0A 01 61 12 01 31 22 06 0A 01 61 12 01 32",
                       &object));
  ASSERT_EQ(object.custom_metadata().size(), 1u);
  EXPECT_EQ(object.custom_metadata().at("a"), "2");

  // An entry without key or value stands for the empty string.
  ASSERT_TRUE(ParseHex("22 00", &object));
  EXPECT_EQ(object.custom_metadata().at(""), "");

  object.set_state(BlobV2ObjectStat::CURRENT);
  object.Clear();
  EXPECT_TRUE(object.custom_metadata().empty());
  EXPECT_FALSE(object.has_state());
  EXPECT_EQ(SerializedHex(object), "");
}

TEST(SchemasTest, EnumerationFunctions) {
  EXPECT_FALSE(StatMask_IsValid(3));
  EXPECT_TRUE(StatMask_IsValid(2147483647));
  EXPECT_EQ(StatMask_Name(3), "");
  EXPECT_EQ(StatMask_Name(STAT_FS_PROPERTIES), "STAT_FS_PROPERTIES");
  EXPECT_FALSE(EncryptionMode_IsValid(1));
  EXPECT_FALSE(FileType_IsValid(0));

  FileType type = FILE;
  EXPECT_FALSE(FileType_Parse("file", &type));
  EXPECT_EQ(type, FILE);
  EXPECT_TRUE(FileType_Parse("DIRECTORY", &type));
  EXPECT_EQ(type, 2);

  EXPECT_EQ(BlobV2ObjectStat_ObjectState_Name(4), "");
  EXPECT_EQ(BlobV2ObjectStat_ObjectState_Name(-1), "");
  EXPECT_EQ(BlobV2ObjectStat_ObjectState_Name(2), "CURRENT");
  BlobV2ObjectStat_ObjectState state = BlobV2ObjectStat::ARCHIVED;
  for (const char* text : {"current", "CURRENT ", ""}) {
    EXPECT_FALSE(BlobV2ObjectStat_ObjectState_Parse(text, &state)) << text;
    EXPECT_FALSE(
        BlobV2ObjectStat_ObjectState_Parse(absl::string_view(text), &state));
    EXPECT_FALSE(BlobV2ObjectStat_ObjectState_Parse(std::string(text), &state));
  }
  EXPECT_EQ(state, BlobV2ObjectStat::ARCHIVED);
  EXPECT_TRUE(BlobV2ObjectStat_ObjectState_Parse(absl::string_view("CURRENT"),
                                                 &state));
  EXPECT_EQ(state, BlobV2ObjectStat::CURRENT);

  DiskTimeBucket_Priority priority = DiskTimeBucket::UNSPECIFIED;
  EXPECT_TRUE(DiskTimeBucket_Priority_Parse(absl::string_view("LOW_LATENCY"),
                                            &priority));
  EXPECT_EQ(priority, DiskTimeBucket::LOW_LATENCY);
}

TEST(SchemasTest, MergeCombinesBucketsAndAppendsEntries) {
  Resources target;
  target.mutable_network()->set_text_2("n");
  Resources source;
  source.mutable_network()->set_traffic_class(net_base::qos::AF2);
  target.MergeFrom(source);
  EXPECT_EQ(target.network().text_2(), "n");
  EXPECT_EQ(target.network().traffic_class(), net_base::qos::AF2);

  SpaceUsage usage;
  usage.add_per_partition_usage()->set_partition("t");
  SpaceUsage more;
  more.add_per_partition_usage()->set_partition("s1");
  more.add_per_partition_usage()->set_partition("s2");
  usage.MergeFrom(more);
  ASSERT_EQ(usage.per_partition_usage_size(), 3);
  EXPECT_EQ(usage.per_partition_usage(0).partition(), "t");
  EXPECT_EQ(usage.per_partition_usage(2).partition(), "s2");
}

}  // namespace
}  // namespace file
}  // namespace tech
