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

const std::string kMinusOne = "FF FF FF FF FF FF FF FF FF 01";

// Parses `hex` into a new M and expects the same bytes written again.
template <typename M>
M ExpectRoundTrip(absl::string_view hex) {
  M m;
  EXPECT_TRUE(ParseHex(hex, &m)) << hex;
  EXPECT_EQ(SerializedHex(m), hex);
  return m;
}

TEST(PerOperationOptionsTest, NewMessagesWriteNothing) {
  EXPECT_EQ(SerializedHex(OpenOptions()), "");
  EXPECT_EQ(SerializedHex(ReadOptions()), "");
  EXPECT_EQ(SerializedHex(WriteOptions()), "");
  EXPECT_EQ(SerializedHex(CloseOptions()), "");
  EXPECT_EQ(SerializedHex(CreateDirOptions()), "");
  EXPECT_EQ(SerializedHex(RenameOptions()), "");
  EXPECT_EQ(SerializedHex(SnapshotOptions()), "");
  EXPECT_EQ(SerializedHex(MatchOptions()), "");
}

TEST(PerOperationOptionsTest, SnapshotPermissionValues) {
  SnapshotOptions options;
  EXPECT_EQ(options.directory_mode(), 146);
  EXPECT_EQ(options.file_mode(), 146);
  EXPECT_FALSE(options.has_directory_mode() || options.has_file_mode());

  options.set_directory_mode(146);
  EXPECT_EQ(SerializedHex(options), "18 92 01");
  options.Clear();
  options.set_file_mode(146);
  EXPECT_EQ(SerializedHex(options), "20 92 01");
  options.set_file_mode(7);
  options.Clear();
  EXPECT_EQ(options.file_mode(), 146);
  options.set_directory_mode(-1);
  EXPECT_EQ(SerializedHex(options), "18 " + kMinusOne);

  // Number 6 is not defined: it comes back after field 7.
  ASSERT_TRUE(ParseHex("30 01", &options));
  options.add_file_system_options()->set_type_url("a");
  EXPECT_EQ(SerializedHex(options), "3A 03 0A 01 61 30 01");
}

TEST(PerOperationOptionsTest, OpenOptionsDefaultsAndOrder) {
  OpenOptions options;
  EXPECT_TRUE(options.flag_9());
  options.set_flag_9(false);
  EXPECT_EQ(SerializedHex(options), "48 00");
  options.set_exclusive(true);
  options.set_access_pattern(ACCESS_RANDOM);
  options.Clear();
  EXPECT_TRUE(options.flag_9());
  EXPECT_FALSE(options.exclusive());
  EXPECT_EQ(options.access_pattern(), ACCESS_NONE);
  EXPECT_EQ(SerializedHex(options), "");

  options.set_flag_10(true);
  EXPECT_EQ(SerializedHex(options), "50 01");

  options.Clear();
  options.add_extended_options();
  options.mutable_client_managed_master_key();
  options.set_flag_10(false);
  options.set_flag_9(true);
  options.set_encryption_access(RAW_CIPHERTEXT_ACCESS);
  options.set_flag_7(true);
  options.set_cache_policy(UNCACHED);
  options.set_access_pattern(ACCESS_SEQUENTIAL);
  options.set_flag_4(true);
  options.set_flag_3(true);
  options.set_exclusive(true);
  options.mutable_stat();
  EXPECT_EQ(SerializedHex(options),
            "0A 00 10 01 18 01 20 01 28 03 30 01 38 01 40 01 48 01 50 00 "
            "5A 00 6A 00");
}

TEST(PerOperationOptionsTest, UnknownEnumerationNumbersStayUnrecognised) {
  for (const char* hex : {"28 04", "30 02", "40 02"}) {
    const OpenOptions options = ExpectRoundTrip<OpenOptions>(hex);
    EXPECT_FALSE(options.has_access_pattern() || options.has_cache_policy() ||
                 options.has_encryption_access())
        << hex;
  }
  const CloseOptions close = ExpectRoundTrip<CloseOptions>("08 03");
  EXPECT_FALSE(close.has_mutability());
  EXPECT_EQ(close.mutability(), CloseOptions::UNKNOWN);
}

TEST(PerOperationOptionsTest, ByteForms) {
  WriteOptions write;
  write.set_data_crc(4294967295u);
  EXPECT_EQ(SerializedHex(write), "10 FF FF FF FF 0F");

  CreateDirOptions create_dir;
  create_dir.mutable_stat();
  EXPECT_EQ(SerializedHex(create_dir), "0A 00");

  RenameOptions rename;
  rename.mutable_destination_slimseal();
  EXPECT_EQ(SerializedHex(rename), "12 00");

  MatchOptions match;
  match.set_flag_3(true);
  match.set_match_dot_files(true);
  EXPECT_EQ(SerializedHex(match), "08 01 18 01");
}

TEST(PerOperationOptionsTest, MergeAppendsRepeatedFieldsAfterTheTargets) {
  ReadOptions target;
  target.add_extended_options()->set_type_url("t");
  ReadOptions source;
  source.add_extended_options()->set_type_url("s1");
  source.add_extended_options()->set_type_url("s2");
  target.MergeFrom(source);
  ASSERT_EQ(target.extended_options_size(), 3);
  EXPECT_EQ(target.extended_options(0).type_url(), "t");
  EXPECT_EQ(target.extended_options(2).type_url(), "s2");

  StatOptions stat;
  stat.add_extended_attribute_types("t");
  StatOptions more;
  more.add_extended_attribute_types("s1");
  more.add_extended_attribute_types("s2");
  stat.MergeFrom(more);
  ASSERT_EQ(stat.extended_attribute_types_size(), 3);
  EXPECT_EQ(stat.extended_attribute_types(0), "t");
}

TEST(StatOptionsTest, StatMaskDefaultsToAllBits) {
  StatOptions options;
  EXPECT_EQ(options.stat_mask(), -1);
  EXPECT_FALSE(options.has_stat_mask());
  EXPECT_EQ(SerializedHex(options), "");
  options.set_stat_mask(0);
  EXPECT_EQ(SerializedHex(options), "08 00");
  options.set_stat_mask(-1);
  EXPECT_EQ(SerializedHex(options), "08 " + kMinusOne);
  options.Clear();
  EXPECT_EQ(options.stat_mask(), -1);
  EXPECT_FALSE(options.has_stat_mask());

  options.add_extended_options()->set_type_url("o");
  options.add_extended_attribute_types("a");
  options.set_flag_3(true);
  options.set_flag_2(true);
  options.set_stat_mask(2);
  EXPECT_EQ(SerializedHex(options),
            "08 02 10 01 18 01 22 01 61 2A 03 0A 01 6F");
}

TEST(StatOptionsTest, FlushDeleteAndVerification) {
  const FlushOptions flush = ExpectRoundTrip<FlushOptions>("08 03");
  EXPECT_FALSE(flush.has_type());
  EXPECT_EQ(flush.type(), FlushOptions::FROM_PROCESS);
  EXPECT_FALSE(FlushOptions_FlushType_IsValid(0));
  EXPECT_EQ(FlushOptions_FlushType_Name(FlushOptions::FROM_MACHINE),
            "FROM_MACHINE");

  FlushOptions from_machine;
  from_machine.set_type(FlushOptions::FROM_MACHINE);
  from_machine.Clear();
  EXPECT_EQ(from_machine.type(), FlushOptions::FROM_PROCESS);

  DeleteOptions deletion;
  deletion.set_recursive(true);
  EXPECT_EQ(SerializedHex(deletion), "10 01");

  VerificationOptions verification;
  EXPECT_TRUE(verification.flag_1());
  EXPECT_EQ(SerializedHex(verification), "");
  verification.set_flag_1(false);
  EXPECT_EQ(SerializedHex(verification), "08 00");
  verification.set_value_2(-1);
  verification.Clear();
  EXPECT_TRUE(verification.flag_1());
  EXPECT_EQ(verification.value_2(), 0);

  SetStatOptions set_stat;
  set_stat.mutable_verification();
  EXPECT_EQ(SerializedHex(set_stat), "0A 00");
}

TEST(PerOperationOptionsTest, EnumerationFunctions) {
  EXPECT_FALSE(AccessPattern_IsValid(4));
  EXPECT_EQ(CachePolicy_Name(1), "UNCACHED");
  EXPECT_EQ(CloseOptions_Mutability_Name(3), "");
  CloseOptions_Mutability mutability = CloseOptions::UNKNOWN;
  EXPECT_TRUE(
      CloseOptions_Mutability_Parse(absl::string_view("IMMUTABLE"), &mutability));
  EXPECT_EQ(mutability, CloseOptions::IMMUTABLE);
  EncryptionAccess access = DEFAULT_ACCESS;
  EXPECT_FALSE(EncryptionAccess_Parse("raw_ciphertext_access", &access));
  EXPECT_EQ(access, DEFAULT_ACCESS);
}

}  // namespace
}  // namespace file
}  // namespace tech
