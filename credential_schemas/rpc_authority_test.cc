#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/rpc_authority.pb.h"
#include "gtest/gtest.h"

namespace rpc {
namespace {

using ::credential_testing::InitialisationAfterParse;
using ::credential_testing::RoundTripHex;
using ::credential_testing::SerializeHex;

TEST(RpcAuthorityProtoTest, ByteForms) {
  RpcAuthorityProto authority;
  EXPECT_EQ(SerializeHex(authority), "");
  authority.mutable_from_context();
  EXPECT_EQ(SerializeHex(authority), "12 00");
  authority.mutable_self();
  EXPECT_EQ(SerializeHex(authority), "0A 00");
  authority.mutable_legacy();
  EXPECT_EQ(SerializeHex(authority), "22 00");
  authority.mutable_legacy()->set_text_1("");
  EXPECT_EQ(SerializeHex(authority), "22 02 0A 00");
  authority.mutable_legacy_ferrow4()->set_text_1("f");
  EXPECT_EQ(SerializeHex(authority), "2A 03 0A 01 66");
  authority.set_allocated_self(nullptr);
  EXPECT_EQ(authority.authority_case(), RpcAuthorityProto::AUTHORITY_NOT_SET);

  authority.mutable_self()->add_reason()->set_value_1(2);
  authority.mutable_self()->mutable_iam_attributes()->set_text_3("a");
  EXPECT_EQ(SerializeHex(authority), "0A 09 0A 02 08 02 12 03 1A 01 61");
}

TEST(RpcAuthorityProtoTest, TheLastMemberToArriveWins) {
  RpcAuthorityProto authority;
  EXPECT_EQ(RoundTripHex("0A 02 0A 00 1A 02 18 03", &authority), "1A 02 18 03");
  EXPECT_EQ(authority.authority_case(), RpcAuthorityProto::kEndUserCreds);
  EXPECT_EQ(authority.authority_case(), 3);
  EXPECT_FALSE(authority.has_self());
  EXPECT_EQ(authority.end_user_creds().access_assertion(),
            security::credentials::EndUserCredentialsProto::ANONYMOUS);
  EXPECT_EQ(RoundTripHex("12 02 08 01 32 00", &authority), "12 02 08 01 32 00");
  EXPECT_TRUE(authority.has_from_context());
}

TEST(RpcAuthorityProtoTest, OnlyIncompleteEndUserCredentialsAreUninitialised) {
  const struct {
    const char* what;
    const char* in;
    bool initialized;
  } cases[] = {
      {"nothing", "", true},
      {"self with reasons", "0A 02 0A 00", true},
      {"from context", "12 00", true},
      {"complete end-user credentials", "1A 04 0A 02 5A 00", true},
      {"an incomplete authenticator", "1A 04 0A 02 2A 00", false},
      {"legacy", "22 00", true},
      {"legacy ferrow4", "2A 00", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InitialisationAfterParse(RpcAuthorityProto::default_instance(), c.in),
              c.initialized ? "initialised" : "uninitialised")
        << c.what;
  }
}

TEST(AuthorityFromEnvironmentTest, EnvVarFunctions) {
  for (int value : {0, 6}) {
    EXPECT_EQ(AuthorityFromEnvironment_EnvVars_Name(
                  static_cast<AuthorityFromEnvironment_EnvVars>(value)),
              "")
        << value;
  }
  AuthorityFromEnvironment_EnvVars var =
      AuthorityFromEnvironment::END_USER_CREDS_FILE;
  ASSERT_TRUE(AuthorityFromEnvironment_EnvVars_Parse("DATA_ACCESS_REASONS_FILE",
                                                    &var));
  EXPECT_EQ(var, 4);
  EXPECT_FALSE(AuthorityFromEnvironment_EnvVars_Parse("HOME", &var));
  EXPECT_EQ(var, 4);
  for (int value = -1; value <= 6; ++value) {
    EXPECT_EQ(AuthorityFromEnvironment_EnvVars_IsValid(value),
              value >= 1 && value <= 5)
        << value;
  }
}

}  // namespace
}  // namespace rpc
