#include <string>

#include "credential_schemas/bigseal.pb.h"
#include "credential_schemas/credential_testing.h"
#include "credential_schemas/mint_logging.pb.h"
#include "google/protobuf/any.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::HexToBytes;
using ::credential_testing::RoundTripHex;
using ::credential_testing::SerializeHex;

TEST(BigSealUniverseTest, OpenEnumsWithoutPresence) {
  bigseal::BigSealUniverse universe;
  EXPECT_EQ(SerializeHex(universe), "");
  universe.set_platform(bigseal::DEVICE);
  EXPECT_EQ(SerializeHex(universe), "08 03");
  universe.set_platform(bigseal::PLATFORM_UNSPECIFIED);
  EXPECT_EQ(SerializeHex(universe), "");

  EXPECT_EQ(RoundTripHex("08 09 10 00", &universe), "08 09");
  EXPECT_EQ(universe.platform(), 9);

  // A merge copies only values that are not 0.
  bigseal::BigSealUniverse source;
  source.set_data_realm(bigseal::BigSealUniverse::TEST);
  universe.MergeFrom(source);
  EXPECT_EQ(universe.platform(), 9);
  EXPECT_EQ(universe.data_realm(), bigseal::BigSealUniverse::TEST);

  LoggableBigSealProto_LoggableBigSealUniverse closed;
  EXPECT_EQ(RoundTripHex("08 09 10 02", &closed), "10 02 08 09");
  EXPECT_FALSE(closed.has_platform());
  EXPECT_EQ(RoundTripHex("10 04 08 07", &closed), "08 07 10 04");
  EXPECT_FALSE(closed.has_data_realm());
  EXPECT_EQ(closed.platform(), bigseal::JOSTRAL);
}

TEST(BigSealUniverseTest, EnumFunctions) {
  EXPECT_EQ(bigseal::BigSealPlatform_Name(static_cast<bigseal::BigSealPlatform>(8)),
            "");
  bigseal::BigSealPlatform platform = bigseal::CLOUD;
  ASSERT_TRUE(bigseal::BigSealPlatform_Parse("VELDRAKE", &platform));
  EXPECT_EQ(platform, 4);
  for (int value = -1; value <= 8; ++value) {
    EXPECT_EQ(bigseal::BigSealPlatform_IsValid(value), value >= 0 && value <= 7)
        << value;
    EXPECT_EQ(bigseal::BigSealUniverse_BigSealDataRealm_IsValid(value),
              value >= 0 && value <= 3)
        << value;
  }
  EXPECT_EQ(bigseal::BigSealUniverse_BigSealDataRealm_Name(
                bigseal::BigSealUniverse::FAKE),
            "FAKE");
}

TEST(LoggableVessaMintProtoTest, DatInfoUsageDefaultsToUnspecified) {
  LoggableVessaMintProto_LoggableDatInfo info;
  EXPECT_EQ(info.usage(), DataAccessTokenLoggingParams::UNSPECIFIED);
  EXPECT_EQ(SerializeHex(info), "");
  EXPECT_EQ(RoundTripHex("08 00", &info), "08 00");
  EXPECT_FALSE(info.has_usage());
  info.set_usage(DataAccessTokenLoggingParams::DEBUGGING);
  info.Clear();
  EXPECT_EQ(info.usage(), DataAccessTokenLoggingParams::UNSPECIFIED);

  LoggableVessaMintProto mint;
  EXPECT_EQ(RoundTripHex("32 02 08 05 2A 00 20 04 18 03 12 02 08 02 12 00 08 01",
                         &mint),
            "08 01 12 02 08 02 12 00 18 03 20 04 2A 00 32 02 08 05");
  EXPECT_TRUE(mint.IsInitialized());
  mint.mutable_loggable_dat_info()->mutable_requester()->mutable_host();
  EXPECT_FALSE(mint.IsInitialized());
  mint.mutable_loggable_dat_info()->mutable_requester()->mutable_host()
      ->set_text_1("h");
  EXPECT_TRUE(mint.IsInitialized());
}

TEST(LoggableBigSealProtoTest, UndeclaredNumbersAndPayloads) {
  LoggableBigSealProto seal;
  EXPECT_EQ(RoundTripHex("2A 01 78 12 01 79 0A 01 7A 1A 02 08 03",
                         &seal),
            "0A 01 7A 1A 02 08 03 2A 01 78 12 01 79");
  EXPECT_EQ(seal.universe().platform(), bigseal::DEVICE);

  seal.Clear();
  google::protobuf::Any* payload = seal.mutable_loggable_platform_payload();
  payload->set_type_url("type.example/bigseal.BigSealUniverse");
  payload->set_value(HexToBytes("08 03"));
  seal.mutable_loggable_unsigned_platform_payload();
  const std::string bytes = seal.SerializeAsString();
  LoggableBigSealProto back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.loggable_platform_payload().type_url(),
            "type.example/bigseal.BigSealUniverse");
  bigseal::BigSealUniverse universe;
  ASSERT_TRUE(universe.ParseFromString(back.loggable_platform_payload().value()));
  EXPECT_EQ(universe.platform(), bigseal::DEVICE);
  EXPECT_TRUE(back.has_loggable_unsigned_platform_payload());
  EXPECT_EQ(back.SerializeAsString(), bytes);
  back.clear_loggable_platform_payload();
  EXPECT_EQ(SerializeHex(back), "32 00");
}

}  // namespace
}  // namespace credentials
}  // namespace security
