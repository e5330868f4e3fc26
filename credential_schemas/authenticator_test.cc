#include <cstdint>
#include <string>

#include "credential_schemas/authenticator.pb.h"
#include "credential_schemas/credential_testing.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::InitialisationAfterParse;
using ::credential_testing::ParsePartialHex;
using ::credential_testing::RoundTripHex;
using ::credential_testing::SerializeHex;

TEST(AuthenticatorProtoTest, KindNumberByteForms) {
  AuthenticatorProto authenticator;
  authenticator.set_authenticator_type(AuthenticatorProto::DATA_ACCESS_TOKEN);
  EXPECT_EQ(SerializeHex(authenticator), "08 06");
  authenticator.set_authenticator_type(AuthenticatorProto::UNRECOGNIZED);
  EXPECT_EQ(SerializeHex(authenticator), "08 FE FF FF FF 07");
  AuthenticatorProto back;
  ASSERT_TRUE(back.ParseFromString(authenticator.SerializeAsString()));
  EXPECT_EQ(back.authenticator_type(), 2147483646);

  authenticator.Clear();
  authenticator.set_text_16("abc");
  EXPECT_EQ(SerializeHex(authenticator), "82 01 03 61 62 63");
  EXPECT_EQ(authenticator.authenticator_case(), 16);
}

TEST(AuthenticatorProtoTest, ParsedForms) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"kind 16 comes back after the oneof", "08 10 5A 00", "5A 00 08 10"},
      {"kind -1 leaves the earlier kind", "08 03 08 FF FF FF FF FF FF FF FF FF 01",
       "08 03 08 FF FF FF FF FF FF FF FF FF 01"},
      {"a later member replaces the earlier one",
       "12 02 12 00 62 03 0A 01 61", "62 03 0A 01 61"},
      {"the same member arriving twice is merged",
       "62 03 0A 01 61 62 02 20 05", "62 05 0A 01 61 20 05"},
      {"text members replace each other", "52 01 61 72 01 62", "72 01 62"},
      {"kind and member need not agree", "5A 00 08 02", "08 02 5A 00"},
  };
  for (const Case& c : cases) {
    AuthenticatorProto authenticator;
    EXPECT_EQ(RoundTripHex(c.in, &authenticator), c.out) << c.what;
  }

  AuthenticatorProto later;
  ASSERT_TRUE(ParsePartialHex("12 02 12 00 62 03 0A 01 61", &later));
  EXPECT_EQ(later.authenticator_case(), AuthenticatorProto::kVessaOsidCookie);
  EXPECT_FALSE(later.has_vessa_service_cookie());
  EXPECT_EQ(later.vessa_osid_cookie().text_1(), "a");

  AuthenticatorProto stray;
  ASSERT_TRUE(ParsePartialHex("08 10", &stray));
  EXPECT_FALSE(stray.has_authenticator_type());
  EXPECT_EQ(stray.authenticator_type(), AuthenticatorProto::NONE_REQUIRED);
}

TEST(AuthenticatorProtoTest, InitialisedUnlessTheHeldKindIsNot) {
  struct Case {
    const char* what;
    const char* in;
    bool initialized;
  };
  const Case cases[] = {
      {"nothing held", "08 04", true},
      {"service cookie without field 2", "12 00", false},
      {"SID cookie without field 1", "1A 00", false},
      {"Gatepass request without field 3", "22 04 0A 00 12 00", false},
      {"Gatepass request complete", "22 06 0A 00 12 00 1A 00", true},
      {"Wendral token without field 1", "2A 00", false},
      {"single-sign-on ticket without field 1", "32 00", false},
      {"data-access token without its ticket", "3A 00", false},
      {"data-access token with its ticket", "3A 02 0A 00", true},
      {"testing authenticator", "42 00", true},
      {"simple secret without its label", "4A 00", false},
      {"text member", "52 00", true},
      {"cap token", "5A 00", true},
      {"OSID cookie with an incomplete SID cookie", "62 02 1A 00", false},
      {"OSID cookie alone", "62 00", true},
      {"Orvel role", "6A 00", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialisationAfterParse(AuthenticatorProto::default_instance(), c.in),
              c.initialized ? "initialised" : "uninitialised")
        << c.what;
  }
}

TEST(AuthenticatorProtoTest, SettingATextMemberReleasesTheHeldKind) {
  AuthenticatorProto authenticator;
  authenticator.mutable_gatepass_request()->set_text_1("fake-secret");
  authenticator.mutable_text_10()->append("x");
  EXPECT_FALSE(authenticator.has_gatepass_request());
  EXPECT_EQ(SerializeHex(authenticator), "52 01 78");

  AuthenticatorProto source;
  source.set_text_10("yz");
  authenticator.MergeFrom(source);
  EXPECT_EQ(authenticator.text_10(), "yz");
  source.mutable_cap_token();
  authenticator.MergeFrom(source);
  EXPECT_EQ(authenticator.authenticator_case(), AuthenticatorProto::kCapToken);
}

TEST(AuthenticatorProtoTest, EnumFunctions) {
  EXPECT_EQ(AuthenticatorProto_TypeMask_Name(AuthenticatorProto::USER_TYPE_MASK),
            "USER_TYPE_MASK");
  EXPECT_EQ(AuthenticatorProto::USER_TYPE_MASK, 46590);
  for (int value : {0, 1, 46589, 46591, -46590}) {
    EXPECT_EQ(AuthenticatorProto_TypeMask_Name(
                  static_cast<AuthenticatorProto_TypeMask>(value)),
              "")
        << value;
    EXPECT_FALSE(AuthenticatorProto_TypeMask_IsValid(value)) << value;
  }
  EXPECT_TRUE(AuthenticatorProto_TypeMask_IsValid(46590));

  AuthenticatorProto_AuthenticatorType type = AuthenticatorProto::BIG_SEAL;
  ASSERT_TRUE(AuthenticatorProto_AuthenticatorType_Parse("NONE_REQUIRED", &type));
  EXPECT_EQ(type, 0);
  EXPECT_EQ(AuthenticatorProto_AuthenticatorType_Name(
                static_cast<AuthenticatorProto_AuthenticatorType>(16)),
            "");
  EXPECT_EQ(AuthenticatorProto_AuthenticatorType_Name(
                AuthenticatorProto::UNRECOGNIZED),
            "UNRECOGNIZED");
  for (int64_t value = -2; value <= 17; ++value) {
    EXPECT_EQ(AuthenticatorProto_AuthenticatorType_IsValid(value),
              value >= 0 && value <= 15)
        << value;
  }
  EXPECT_TRUE(AuthenticatorProto_AuthenticatorType_IsValid(2147483646));
  EXPECT_FALSE(AuthenticatorProto_AuthenticatorType_IsValid(2147483647));
}

TEST(AuthenticatorProtoTest, EveryTruncationFailsOrParsesCleanly) {
  AuthenticatorProto authenticator;
  authenticator.set_authenticator_type(AuthenticatorProto::VESSA_OSID_COOKIE);
  VessaOsidCookieProto* osid = authenticator.mutable_vessa_osid_cookie();
  osid->set_text_1("fake-osid");
  osid->set_value_4(-3);
  VessaSidCookieProto* sid = osid->mutable_sid_cookie();
  sid->set_text_1("fake-sid");
  sid->mutable_aux_cookies()->set_cookie_origin(
      VessaAuxCookiesProto::COUNTRY_DOMAIN);
  sid->mutable_aux_cookies()->set_text_2("aux");
  sid->set_value_3(1234567);
  const std::string bytes = authenticator.SerializeAsString();
  ASSERT_TRUE(AuthenticatorProto().ParseFromString(bytes));

  for (size_t size = 0; size < bytes.size(); ++size) {
    // A copy of exactly `size` bytes, so that a read past them is caught.
    const std::string prefix = bytes.substr(0, size);
    AuthenticatorProto truncated;
    if (!truncated.ParsePartialFromString(prefix)) continue;
    AuthenticatorProto again;
    ASSERT_TRUE(again.ParsePartialFromString(truncated.SerializePartialAsString()))
        << size;
    EXPECT_EQ(again.SerializePartialAsString(), truncated.SerializePartialAsString())
        << size;
  }
}

}  // namespace
}  // namespace credentials
}  // namespace security
