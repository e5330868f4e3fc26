#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/end_user_credentials.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::ParsePartialHex;
using ::credential_testing::RoundTripHex;
using ::credential_testing::RoundTripHexAs;
using ::credential_testing::SerializeHex;

// Both messages, for the byte forms they share.
const google::protobuf::MessageLite* const kEndUserMessages[] = {
    &EndUserCredentialsProto::default_instance(),
    &LoggableEndUserCredentialsProto::default_instance(),
};

TEST(EndUserCredentialsTest, ByteFormsOfBothMessages) {
  const struct {
    const char* what;
    const char* in;
    const char* out;
  } cases[] = {
      {"anonymous", "18 03", "18 03"},
      {"empty reason and attributes", "22 00 2A 00", "22 00 2A 00"},
      {"field 7 comes back after field 6", "3A 01 61 32 00 18 01",
       "18 01 32 00 3A 01 61"},
      {"assertion 4 leaves the field as it was", "18 02 18 04 12 00",
       "12 00 18 02 18 04"},
  };
  for (const google::protobuf::MessageLite* type : kEndUserMessages) {
    for (const auto& c : cases) {
      EXPECT_EQ(RoundTripHexAs(*type, c.in), c.out)
          << type->GetTypeName() << ": " << c.what;
    }
  }

  EndUserCredentialsProto plain;
  plain.set_access_assertion(EndUserCredentialsProto::ANONYMOUS);
  EXPECT_EQ(SerializeHex(plain), "18 03");
  plain.Clear();
  plain.mutable_iam_attributes();
  plain.add_data_access_reason();
  EXPECT_EQ(SerializeHex(plain), "22 00 2A 00");
  ASSERT_TRUE(ParsePartialHex("18 04", &plain));
  EXPECT_FALSE(plain.has_access_assertion());

  // In the twin 22 announces the reason and 2A the attributes.
  LoggableEndUserCredentialsProto twin;
  twin.mutable_iam_attributes();
  twin.add_data_access_reason();
  EXPECT_EQ(SerializeHex(twin), "22 00 2A 00");
  twin.set_access_assertion(EndUserCredentialsProto::ANONYMOUS);
  twin.Clear();
  ASSERT_TRUE(ParsePartialHex("22 02 08 05 2A 02 08 01", &twin));
  EXPECT_EQ(twin.data_access_reason(0).value_1(), 5);
  EXPECT_TRUE(twin.iam_attributes().flag_1());
}

TEST(EndUserCredentialsTest, IncompleteCredentialsOrApprovers) {
  EndUserCredentialsProto credentials;
  credentials.add_credential()->mutable_cap_token();
  credentials.mutable_asserted_user();
  credentials.mutable_internal_access()->add_preferred_approver();
  EXPECT_TRUE(credentials.IsInitialized());
  credentials.add_credential()->mutable_wendral_auth_token();
  EXPECT_FALSE(credentials.IsInitialized());
  credentials.mutable_credential()->RemoveLast();
  credentials.mutable_internal_access()
      ->mutable_preferred_approver(0)
      ->mutable_tamsk_user();
  EXPECT_FALSE(credentials.IsInitialized());
  credentials.clear_internal_access();
  credentials.mutable_asserted_user()
      ->mutable_internal_use_only()
      ->mutable_vessa_user();
  EXPECT_FALSE(credentials.IsInitialized());

  LoggableEndUserCredentialsProto twin;
  twin.add_loggable_credential()->mutable_loggable_gatepass_request();
  EXPECT_FALSE(twin.IsInitialized());
  twin.clear_loggable_credential();
  twin.mutable_internal_access()->add_preferred_approver()->mutable_ldap_user();
  EXPECT_FALSE(twin.IsInitialized());
  twin.mutable_internal_access()->mutable_preferred_approver(0)->clear_ldap_user();
  EXPECT_TRUE(twin.IsInitialized());
}

TEST(EndUserCredentialsTest, InternalAccessByteForms) {
  InternalAccessParams params;
  EXPECT_EQ(RoundTripHex("1A 03 0A 01 73 12 00 0A 00 12 02 0A 00",
                         &params),
            "0A 00 12 00 12 02 0A 00 1A 03 0A 01 73");
  LoggableInternalAccessParams twin;
  EXPECT_EQ(RoundTripHex("1A 03 0A 01 73 12 00", &twin),
            "12 00 1A 03 0A 01 73");
  EXPECT_EQ(twin.approval_store().text_1(), "s");

  EXPECT_EQ(EndUserCredentialsProto_AccessAssertion_Name(
                EndUserCredentialsProto::SINGLE_USER),
            "SINGLE_USER");
  for (int value = -1; value <= 4; ++value) {
    EXPECT_EQ(EndUserCredentialsProto_AccessAssertion_IsValid(value),
              value >= 0 && value <= 3)
        << value;
  }
}

}  // namespace
}  // namespace credentials
}  // namespace security
