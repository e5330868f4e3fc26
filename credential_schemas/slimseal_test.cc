#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/data_access_token.pb.h"
#include "credential_schemas/slimseal.pb.h"
#include "gtest/gtest.h"
#include "proto2/bridge/message_set.pb.h"

namespace slimseal {
namespace {

using ::credential_testing::HexToBytes;
using ::credential_testing::RoundTripHex;
using ::credential_testing::SerializeHex;

TEST(SlimSealMessageTest, ByteForms) {
  SlimSeal seal;
  EXPECT_EQ(SerializeHex(seal), "");
  seal.set_text_2("x");
  EXPECT_EQ(SerializeHex(seal), "12 01 78");
  seal.set_text_2("");
  EXPECT_EQ(SerializeHex(seal), "12 00");
  seal.Clear();
  seal.add_bytes_1("");
  EXPECT_EQ(SerializeHex(seal), "0A 00");
  EXPECT_TRUE(seal.IsInitialized());
  EXPECT_EQ(RoundTripHex("12 01 78 0A 01 62 0A 01 61", &seal),
            "0A 01 62 0A 01 61 12 01 78");
}

TEST(SlimSealDescriptionTest, Field7IsWrittenUnpackedAndReadEitherWay) {
  SlimSealDescription description;
  description.add_value_7(1);
  description.add_value_7(2);
  EXPECT_EQ(SerializeHex(description), "38 01 38 02");
  SlimSealDescription packed;
  EXPECT_EQ(RoundTripHex("3A 02 01 02", &packed), "38 01 38 02");
  ASSERT_EQ(packed.value_7_size(), 2);
  EXPECT_EQ(packed.value_7(1), 2u);
}

TEST(SlimSealDescriptionTest, InitialisedWhenDelegatesAndSetsAre) {
  SlimSealDescription description;
  EXPECT_TRUE(description.IsInitialized());
  description.add_delegate()->mutable_vessa_user();
  EXPECT_FALSE(description.IsInitialized());
  description.mutable_delegate(0)->mutable_vessa_user()->set_value_1(5);
  EXPECT_TRUE(description.IsInitialized());

  // A ticket item whose ticket list holds nothing required stays initialised,
  // and a present empty set is written as an empty field.
  description.mutable_restrictions()->MutableExtension(
      SlimSealArgs::message_set_extension);
  description.mutable_comments();
  EXPECT_TRUE(description.IsInitialized());
  EXPECT_EQ(SerializeHex(description),
            "0A 04 12 02 08 05 2A 09 0B 10 FF C3 E5 07 1A 00 0C 32 00");
  description.clear_restrictions();
  description.clear_comments();
  description.clear_delegate();
  EXPECT_EQ(SerializeHex(description), "");
}

TEST(SlimSealArgsTest, TravelsInAMessageSet) {
  EXPECT_EQ(SlimSealArgs::kMessageSetExtensionFieldNumber, 16343551);
  // Item group, type id 16343551, message {mint {text_2: "m"}}.
  const std::string bytes =
      HexToBytes("0B 10 FF C3 E5 07 1A 05 0A 03 12 01 6D 0C");
  proto2::bridge::MessageSet set;
  ASSERT_TRUE(set.ParseFromString(bytes));
  ASSERT_TRUE(set.HasExtension(SlimSealArgs::message_set_extension));
  const SlimSealArgs& args = set.GetExtension(SlimSealArgs::message_set_extension);
  ASSERT_EQ(args.mint_size(), 1);
  EXPECT_EQ(args.mint(0).text_2(), "m");
  EXPECT_EQ(set.SerializeAsString(), bytes);
}

TEST(MintResponseTest, KeepsEverythingAndNamesItsCodes) {
  MintResponse response;
  const char kAnything[] =
      "08 07 12 02 61 62 19 01 02 03 04 05 06 07 08 25 01 02 03 04 0A 00";
  EXPECT_EQ(RoundTripHex(kAnything, &response), kAnything);
  EXPECT_TRUE(response.IsInitialized());

  MintResponse_Code code;
  ASSERT_TRUE(MintResponse_Code_Parse("REVOKED_SLIMSEAL", &code));
  EXPECT_EQ(code, MintResponse::REVOKED_SLIMSEAL);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(MintResponse_Code_Name(MintResponse::REQUEST_THROTTLED_NO_RETRY),
            "REQUEST_THROTTLED_NO_RETRY");
  EXPECT_EQ(MintResponse_Code_Name(static_cast<MintResponse_Code>(10)), "");
  for (int value = -1; value <= 11; ++value) {
    EXPECT_EQ(MintResponse_Code_IsValid(value), value >= 0 && value <= 9)
        << value;
  }
}

TEST(DataAccessTokenProtoTest, RequiresItsTicket) {
  security::credentials::DataAccessTokenProto token;
  EXPECT_EQ(SerializeHex(token), "");
  EXPECT_FALSE(token.IsInitialized());
  token.mutable_slimseal();
  EXPECT_EQ(SerializeHex(token), "0A 00");
  EXPECT_TRUE(token.IsInitialized());
  token.clear_slimseal();
  EXPECT_FALSE(token.has_slimseal());
  EXPECT_FALSE(token.IsInitialized());

  EXPECT_FALSE(token.ParseFromString(""));
  EXPECT_TRUE(token.ParsePartialFromString(""));
  EXPECT_TRUE(token.ParseFromString(HexToBytes("0A 03 12 01 78")));
  EXPECT_EQ(token.slimseal().text_2(), "x");
}

}  // namespace
}  // namespace slimseal
