#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/data_access_token_logging.pb.h"
#include "credential_schemas/standard_dat_scope.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::ParsePartialHex;
using ::credential_testing::RoundTripHex;
using ::credential_testing::SerializeHex;

TEST(DataAccessTokenLoggingParamsTest, RequesterIsRequired) {
  DataAccessTokenLoggingParams params;
  EXPECT_EQ(params.usage(), DataAccessTokenLoggingParams::UNSPECIFIED);
  EXPECT_FALSE(params.has_usage());
  EXPECT_FALSE(params.IsInitialized());
  EXPECT_FALSE(params.ParseFromString(""));
  EXPECT_TRUE(params.ParsePartialFromString(""));

  params.mutable_requester();
  EXPECT_EQ(SerializeHex(params), "1A 00");
  EXPECT_TRUE(params.IsInitialized());
  params.set_usage(DataAccessTokenLoggingParams::ADMIN);
  EXPECT_EQ(SerializeHex(params), "1A 00 20 03");

  // An incomplete requester is as bad as none.
  params.mutable_requester()->mutable_ldap_user();
  EXPECT_FALSE(params.IsInitialized());

  params.Clear();
  EXPECT_FALSE(params.has_usage());
  EXPECT_EQ(params.usage(), DataAccessTokenLoggingParams::UNSPECIFIED);
}

TEST(DataAccessTokenLoggingParamsTest, ByteForms) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      // 0 is no usage: it stays unknown, after the known fields.
      {"20 00 1A 00", "1A 00 20 00"},
      {"40 02 1A 00", "1A 00 40 01"},
      {"4D 01 00 00 00 1A 00 5D 01 00 00 00",
       "1A 00 4D 01 00 00 00 5D 01 00 00 00"},
      // Unsigned: 2^31 takes five bytes.
      {"08 80 80 80 80 08", "08 80 80 80 80 08"},
      {"5D 04 03 02 01 4D 01 02 03 04 40 00 32 00 2A 02 10 03 2A 00 20 08 1A 00 "
       "12 02 08 01 08 01",
       "08 01 12 02 08 01 1A 00 20 08 2A 02 10 03 2A 00 32 00 40 00 "
       "4D 01 02 03 04 5D 04 03 02 01"},
      // Numbers 7 and 10 are not declared.
      {"38 01 52 00", "38 01 52 00"},
  };
  for (const auto& c : cases) {
    DataAccessTokenLoggingParams params;
    EXPECT_EQ(RoundTripHex(c.in, &params), c.out) << c.in;
  }

  DataAccessTokenLoggingParams params;
  ASSERT_TRUE(ParsePartialHex("20 00", &params));
  EXPECT_FALSE(params.has_usage());
  ASSERT_TRUE(ParsePartialHex("40 02", &params));
  EXPECT_TRUE(params.flag_8());
  params.Clear();
  params.set_value_1(2147483648u);
  EXPECT_EQ(SerializeHex(params), "08 80 80 80 80 08");
  params.set_value_9(1);
  params.set_value_11(0x04030201);
  EXPECT_EQ(SerializeHex(params),
            "08 80 80 80 80 08 4D 01 00 00 00 5D 01 02 03 04");
}

TEST(RequesterCredentialTest, DefaultsAndStrayValues) {
  RequesterCredential credential;
  EXPECT_EQ(credential.authenticator_type(), AuthenticatorProto::NONE_REQUIRED);
  EXPECT_EQ(credential.usage(), DataAccessTokenLoggingParams::UNSPECIFIED);
  EXPECT_EQ(SerializeHex(credential), "");
  EXPECT_EQ(RoundTripHex("10 09 08 10 10 02 08 06", &credential),
            "08 06 10 02 10 09 08 10");
  EXPECT_EQ(credential.usage(), DataAccessTokenLoggingParams::MAPREDUCE);
  credential.Clear();
  EXPECT_EQ(credential.usage(), DataAccessTokenLoggingParams::UNSPECIFIED);
  EXPECT_EQ(credential.authenticator_type(), AuthenticatorProto::NONE_REQUIRED);
}

TEST(LoggableDataAccessTokenProtoTest, OrderAndInitialisation) {
  LoggableDataAccessTokenProto token;
  EXPECT_EQ(token.usage(), DataAccessTokenLoggingParams::UNSPECIFIED);
  EXPECT_EQ(RoundTripHex("5A 00 52 00 4A 00 40 00 40 04 3A 00 32 00 28 01 "
                         "20 02 1A 00 12 00 08 80 80 80 80 08",
                         &token),
            "08 80 80 80 80 08 12 00 1A 00 20 02 28 01 32 00 3A 00 40 04 "
            "4A 00 52 00 5A 00 40 00");
  EXPECT_TRUE(token.IsInitialized());

  const struct {
    const char* what;
    const char* in;
  } incomplete[] = {
      {"delegate", "52 02 1A 00"},
      {"requester", "5A 02 12 00"},
      {"standard scope", "3A 06 0A 04 0A 02 12 00"},
      {"scope extension", "1A 0B D2 91 CE 41 06 0A 04 0A 02 12 00"},
  };
  for (const auto& c : incomplete) {
    LoggableDataAccessTokenProto message;
    ASSERT_TRUE(ParsePartialHex(c.in, &message)) << c.what;
    EXPECT_FALSE(message.IsInitialized()) << c.what;
  }
}

TEST(LoggableCredentialOriginTest, ByteForms) {
  LoggableCredentialOrigin origin;
  origin.set_authority_type(LoggableCredentialOrigin::CHILD_IMPERSONATION);
  EXPECT_EQ(SerializeHex(origin), "08 05");
  EXPECT_EQ(RoundTripHex("08 06", &origin), "08 06");
  EXPECT_FALSE(origin.has_authority_type());
}

TEST(DataAccessTokenLoggingParamsTest, EnumFunctions) {
  EXPECT_EQ(DataAccessTokenLoggingParams_Usage_Name(
                static_cast<DataAccessTokenLoggingParams_Usage>(0)),
            "");
  DataAccessTokenLoggingParams_Usage usage = DataAccessTokenLoggingParams::ADMIN;
  ASSERT_TRUE(DataAccessTokenLoggingParams_Usage_Parse("LOAD_TEST", &usage));
  EXPECT_EQ(usage, 7);
  for (int value = -1; value <= 9; ++value) {
    EXPECT_EQ(DataAccessTokenLoggingParams_Usage_IsValid(value),
              value >= 1 && value <= 8)
        << value;
    EXPECT_EQ(LoggableCredentialOrigin_LoggableAuthorityType_IsValid(value),
              value >= 0 && value <= 5)
        << value;
  }
  EXPECT_EQ(LoggableCredentialOrigin_LoggableAuthorityType_Name(
                LoggableCredentialOrigin::PROD_USER_CREDENTIAL),
            "PROD_USER_CREDENTIAL");
}

}  // namespace
}  // namespace credentials
}  // namespace security
