#include <string>

#include "credential_schemas/rpc_authority.pb.h"
#include "file/base/options.pb.h"
#include "file/base/set_stat_options.pb.h"
#include "gtest/gtest.h"
#include "tech/file/wire_hex_testing.h"

namespace file {
namespace {

using wire_hex_testing::ParseHex;
using wire_hex_testing::SerializedHex;

const std::string kMinusOneHex = "FF FF FF FF FF FF FF FF FF 01";

TEST(OptionsTest, ByteForms) {
  Options options;
  EXPECT_EQ(SerializedHex(options), "");
  EXPECT_TRUE(options.IsInitialized());

  options.set_priority(-1);
  EXPECT_EQ(SerializedHex(options), "D8 01 " + kMinusOneHex);

  options.Clear();
  options.mutable_security();
  EXPECT_EQ(SerializedHex(options), "9A 02 00");
  options.Clear();
  options.mutable_rename_options();
  EXPECT_EQ(SerializedHex(options), "8A 01 00");

  options.Clear();
  options.mutable_delete_()->set_recursive(true);
  options.set_traffic_class(net_base::qos::LLQ2);
  EXPECT_EQ(SerializedHex(options), "CA 01 02 10 01 D0 01 0A");
}

TEST(OptionsTest, UnknownFieldsComeBackAfterTheDefinedOnes) {
  Options options;
  ASSERT_TRUE(ParseHex("D0 01 0B", &options));
  EXPECT_FALSE(options.has_traffic_class());
  EXPECT_EQ(options.traffic_class(), net_base::qos::BE1);
  EXPECT_EQ(SerializedHex(options), "D0 01 0B");

  ASSERT_TRUE(ParseHex("28 01", &options));
  options.set_priority(1);
  EXPECT_EQ(SerializedHex(options), "D8 01 01 28 01");

  // A field of the authority's own arriving with another wire type is kept.
  ASSERT_TRUE(ParseHex("92 02 04 0A 02 08 01", &options));
  EXPECT_TRUE(options.has_rpc_authority());
  EXPECT_TRUE(options.rpc_authority().has_self());
  EXPECT_TRUE(options.IsInitialized());
  EXPECT_EQ(SerializedHex(options), "92 02 04 0A 02 08 01");
}

TEST(OptionsTest, OnlyIncompleteEndUserCredentialsLeaveOptionsUninitialised) {
  // rpc_authority { end_user_creds { credential { wendral_auth_token {} } } }
  const std::string incomplete = "92 02 06 1A 04 0A 02 2A 00";
  Options options;
  EXPECT_FALSE(ParseHex(incomplete, &options));
  ASSERT_TRUE(options.ParsePartialFromString(wire_hex_testing::Bytes(incomplete)));
  EXPECT_FALSE(options.IsInitialized());
  EXPECT_EQ(wire_hex_testing::Hex(options.SerializePartialAsString()),
            incomplete);

  const char* const complete[] = {
      "92 02 02 0A 00",           // self
      "92 02 02 12 00",           // from_context
      "92 02 04 1A 02 18 03",     // end-user credentials, nothing required
      "92 02 04 22 02 0A 00",     // legacy
      "92 02 02 2A 00",           // legacy_ferrow4
  };
  for (const char* hex : complete) {
    EXPECT_TRUE(ParseHex(hex, &options)) << hex;
    EXPECT_TRUE(options.IsInitialized()) << hex;
  }
  options.mutable_rpc_authority()->mutable_end_user_creds()->add_credential()
      ->mutable_vessa_sid_cookie();
  EXPECT_FALSE(options.IsInitialized());
  options.mutable_rpc_authority()->mutable_legacy();
  EXPECT_TRUE(options.IsInitialized());
}

TEST(OptionsTest, MergeMergesSubOptions) {
  Options target;
  target.mutable_copy()->set_overwrite(true);
  Options source;
  source.mutable_copy()->set_append(true);
  target.MergeFrom(source);
  EXPECT_TRUE(target.copy().overwrite());
  EXPECT_TRUE(target.copy().append());

  // The move constructor leaves the moved-from options usable.
  Options moved(std::move(target));
  EXPECT_TRUE(moved.copy().append());
}

TEST(SetStatOptionsTest, DefaultsAndByteForms) {
  SetStatOptions options;
  EXPECT_EQ(options.ttl_secs(), -1);
  EXPECT_EQ(options.gc_delay_secs(), -1);
  EXPECT_FALSE(options.has_ttl_secs() || options.has_gc_delay_secs());
  EXPECT_EQ(SerializedHex(options), "");

  options.set_ttl_secs(-1);
  EXPECT_EQ(SerializedHex(options), "38 " + kMinusOneHex);
  options.set_gc_delay_secs(3);
  options.Clear();
  EXPECT_EQ(options.gc_delay_secs(), -1);

  options.set_already_encrypted(true);
  EXPECT_EQ(SerializedHex(options), "80 01 01");

  options.Clear();
  options.mutable_blob_v2_bucket();
  options.mutable_blob_v2_object();
  EXPECT_EQ(options.fs_case(), SetStatOptions::kBlobV2Object);
  EXPECT_EQ(SerializedHex(options), "72 00");
}

}  // namespace
}  // namespace file
