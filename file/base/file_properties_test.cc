#include "file/base/file_properties.h"

#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "google/protobuf/extension_set.h"
#include "gtest/gtest.h"
#include "proto2/bridge/message_set.pb.h"
#include "tech/file/wire_hex_testing.h"
#include "util/task/error_space.h"
#include "util/task/status_conversions.h"

namespace file {
namespace {

using wire_hex_testing::ParseHex;
using wire_hex_testing::SerializedHex;

constexpr char kMinusOne[] = "FF FF FF FF FF FF FF FF FF 01";

TEST(EncryptionOptionsTest, DefaultsAndByteForms) {
  EncryptionOptions options;
  EXPECT_EQ(SerializedHex(options), "");
  EXPECT_TRUE(options.flag_10());
  EXPECT_FALSE(options.has_flag_10());

  options.set_flag_10(false);
  EXPECT_EQ(SerializedHex(options), "50 00");

  options.Clear();
  options.set_value_1(-1);
  EXPECT_EQ(SerializedHex(options), std::string("08 ") + kMinusOne);
}

TEST(EncryptionOptionsTest, UnknownEnumerationNumbersStayUnrecognised) {
  EncryptionOptions options;
  ASSERT_TRUE(ParseHex("38 02", &options));
  EXPECT_FALSE(options.has_encryption_access());
  EXPECT_EQ(options.encryption_access(), EncryptionOptions::DEFAULT_ACCESS);
  EXPECT_EQ(SerializedHex(options), "38 02");

  ASSERT_TRUE(ParseHex("40 07", &options));
  EXPECT_FALSE(options.has_wrapped_key_type());
  EXPECT_EQ(options.wrapped_key_type(), tech::file::KEYSTORE_KEY);
  EXPECT_EQ(SerializedHex(options), "40 07");
}

TEST(EncryptionOptionsTest, EncryptionAccessNames) {
  EXPECT_TRUE(EncryptionOptions_EncryptionAccess_IsValid(1));
  EXPECT_FALSE(EncryptionOptions_EncryptionAccess_IsValid(2));
  EXPECT_EQ(EncryptionOptions_EncryptionAccess_Name(2), "");
  EncryptionOptions_EncryptionAccess access = EncryptionOptions::DEFAULT_ACCESS;
  EXPECT_TRUE(EncryptionOptions_EncryptionAccess_Parse(
      absl::string_view("RAW_CIPHERTEXT_ACCESS"), &access));
  EXPECT_EQ(access, EncryptionOptions::RAW_CIPHERTEXT_ACCESS);
  EXPECT_FALSE(EncryptionOptions_EncryptionAccess_Parse("default_access", &access));
  EXPECT_EQ(access, EncryptionOptions::RAW_CIPHERTEXT_ACCESS);
}

TEST(FilePropertiesTest, DefaultsAndByteForms) {
  FileProperties properties;
  EXPECT_EQ(properties.ttl_secs(), -1);
  EXPECT_EQ(properties.gc_delay_secs(), -1);
  EXPECT_EQ(SerializedHex(properties), "");

  properties.set_ttl_secs(5);
  properties.set_gc_delay_secs(6);
  properties.Clear();
  EXPECT_EQ(properties.ttl_secs(), -1);
  EXPECT_EQ(properties.gc_delay_secs(), -1);
  EXPECT_EQ(SerializedHex(properties), "");

  properties.set_ttl_secs(-1);
  EXPECT_EQ(SerializedHex(properties), std::string("10 ") + kMinusOne);

  const struct {
    void (*set)(FileProperties*);
    const char* expected;
  } kForms[] = {
      {[](FileProperties* p) { p->set_crc32c(1); }, "0D 01 00 00 00"},
      {[](FileProperties* p) { p->set_fifo(true); }, "78 01"},
      {[](FileProperties* p) { p->set_already_encrypted(true); }, "88 01 01"},
  };
  for (const auto& form : kForms) {
    FileProperties p;
    form.set(&p);
    EXPECT_EQ(SerializedHex(p), form.expected);
  }
}

TEST(FilePropertiesTest, FileSystemOneofKeepsOneMember) {
  FileProperties properties;
  properties.mutable_blob_v2_bucket();
  properties.mutable_blob_v2_object()->set_value_1(3);
  EXPECT_FALSE(properties.has_blob_v2_bucket());
  EXPECT_EQ(properties.fs_case(), FileProperties::kBlobV2Object);
  EXPECT_EQ(SerializedHex(properties), "6A 02 08 03");
}

TEST(RecursedPayloadTest, ByteForms) {
  DeleteRecursed deleted;
  deleted.set_dirs_not_deleted(2);
  deleted.set_files_not_deleted(3);
  EXPECT_EQ(SerializedHex(deleted), "08 02 10 03");

  CreateDirRecursed created;
  EXPECT_EQ(SerializedHex(created), "");
  ASSERT_TRUE(ParseHex("08 01", &created));
  EXPECT_EQ(SerializedHex(created), "08 01");
}

TEST(RecursedPayloadTest, ExtensionsAreRegistered) {
  EXPECT_EQ(CreateDirRecursed::kMessageSetExtensionFieldNumber, 55478377);
  EXPECT_EQ(DeleteRecursed::kMessageSetExtensionFieldNumber, 152383528);
  google::protobuf::internal::GeneratedExtensionFinder finder(
      &proto2::bridge::MessageSet::default_instance());
  for (int number : {55478377, 152383528}) {
    google::protobuf::internal::ExtensionInfo info;
    EXPECT_TRUE(finder.Find(number, &info)) << number;
  }
}

TEST(RecursedPayloadTest, StatusPayloadIsFoundByType) {
  proto2::bridge::MessageSet set;
  DeleteRecursed* deleted =
      set.MutableExtension(DeleteRecursed::message_set_extension);
  deleted->set_dirs_not_deleted(2);
  deleted->set_files_not_deleted(3);
  const absl::Status status = util::MakeStatus(
      util::generic_space, static_cast<int>(absl::StatusCode::kInternal),
      "partly deleted", &set);

  EXPECT_TRUE(util::HasPayloadWithType<DeleteRecursed>(
      status, DeleteRecursed::message_set_extension));
  EXPECT_FALSE(util::HasPayloadWithType<CreateDirRecursed>(
      status, CreateDirRecursed::message_set_extension));
  const proto2::bridge::MessageSet payloads = util::MakePayloadsSet(status);
  const DeleteRecursed& read =
      payloads.GetExtension(DeleteRecursed::message_set_extension);
  EXPECT_EQ(read.dirs_not_deleted(), 2);
  EXPECT_EQ(read.files_not_deleted(), 3);
}

}  // namespace
}  // namespace file
