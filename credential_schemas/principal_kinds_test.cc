#include <memory>
#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/principal_kinds.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::HexToBytes;
using ::credential_testing::RoundTripHex;
using ::credential_testing::SerializeHex;

TEST(PrincipalKindsTest, ByteFormsAndRequiredFields) {
  struct Case {
    const google::protobuf::MessageLite* type;
    const char* in;
    const char* out;
    bool initialized;
  };
  const Case cases[] = {
      {&VessaUserProto::default_instance(), "08 00", "08 00", true},
      {&VessaUserProto::default_instance(), "", "", false},
      {&VessaGroupProto::default_instance(), "08 00", "08 00", true},
      {&VessaGroupProto::default_instance(), "", "", false},
      {&LdapUserProto::default_instance(), "0A 00", "0A 00", true},
      {&LdapUserProto::default_instance(), "", "", false},
      {&SimpleSecretHolderProto::default_instance(), "0A 00", "0A 00", true},
      {&SimpleSecretHolderProto::default_instance(), "", "", false},
      {&SimpleSecretLabelProto::default_instance(), "", "", true},
      // A type outside the enum comes back after the known fields.
      {&SimpleSecretLabelProto::default_instance(),
       "08 06 10 01 1A 01 61 20 02", "10 01 1A 01 61 20 02 08 06", true},
      {&SimpleSecretLabelProto::default_instance(),
       "08 FF FF FF FF FF FF FF FF FF 01 20 02",
       "20 02 08 FF FF FF FF FF FF FF FF FF 01", true},
      {&SimpleSecretLabelProto::default_instance(), "08 05", "08 05", true},
      {&SigningKeyPossessorProto::default_instance(), "08 01 1A 01 73",
       "08 01 1A 01 73", false},
      {&SigningKeyPossessorProto::default_instance(), "12 01 6B 08 01",
       "08 01 12 01 6B", true},
      {&AllAuthenticatedUsersProto::default_instance(), "", "", true},
      {&AllAuthenticatedUsersProto::default_instance(),
       "08 05 12 01 61 1D 01 02 03 04", "08 05 12 01 61 1D 01 02 03 04",
       true},
      {&OAuthConsumerProto::default_instance(), "", "", false},
      {&OAuthConsumerProto::default_instance(), "0A 01 6F", "0A 01 6F", true},
      {&HostProto::default_instance(), "12 01 68", "12 01 68", false},
      {&HostProto::default_instance(), "12 01 68 0A 01 67", "0A 01 67 12 01 68",
       true},
      {&SocialGraphNodeProto::default_instance(), "0A 01 61", "0A 01 61",
       false},
      {&SocialGraphNodeProto::default_instance(), "12 01 62", "12 01 62",
       false},
      {&SocialGraphNodeProto::default_instance(), "12 01 62 0A 01 61",
       "0A 01 61 12 01 62", true},
      {&EmailOwnerProto::default_instance(), "", "", false},
      {&CapTokenHolderProto::default_instance(), "", "", true},
      {&CircleProto::default_instance(), "18 03 08 01 10 02", "08 01 10 02 18 03",
       true},
      {&ResourceRoleProto::default_instance(), "22 01 64 0A 01 61",
       "0A 01 61 22 01 64", true},
      {&RbacRoleProto::default_instance(), "22 00 1A 00 12 00 0A 00",
       "0A 00 12 00 1A 00 22 00", true},
      {&RbacSubjectProto::default_instance(), "0A 01 72", "0A 01 72", true},
      {&CloudPrincipalProto::default_instance(), "0A 01 72", "0A 01 72", true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<google::protobuf::MessageLite> message(c.type->New());
    EXPECT_EQ(RoundTripHex(c.in, message.get()), c.out)
        << c.type->GetTypeName() << " from " << c.in;
    EXPECT_EQ(message->IsInitialized(), c.initialized)
        << c.type->GetTypeName() << " from " << c.in;
  }
}

TEST(PrincipalKindsTest, NegativeInt32IsTenBytes) {
  SquareProto square;
  square.set_value_2(-1);
  EXPECT_EQ(SerializeHex(square), "10 FF FF FF FF FF FF FF FF FF 01");

  const char kMinusOne[] = "FF FF FF FF FF FF FF FF FF 01";
  struct Case {
    const google::protobuf::MessageLite* type;
    const char* tag;
  };
  const Case cases[] = {
      {&EventProto::default_instance(), "10"},
      {&ChatProto::default_instance(), "10"},
      {&ResourceRoleProto::default_instance(), "18"},
      {&SimpleSecretLabelProto::default_instance(), "20"},
      {&SigningKeyPossessorProto::default_instance(), "08"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<google::protobuf::MessageLite> message(c.type->New());
    const std::string hex = std::string(c.tag) + " " + kMinusOne;
    EXPECT_EQ(RoundTripHex(hex, message.get()), hex) << c.type->GetTypeName();
  }
}

TEST(PrincipalKindsTest, OutOfRangeSecretTypeLeavesTheFieldAsItWas) {
  SimpleSecretLabelProto label;
  ASSERT_TRUE(label.ParseFromString(HexToBytes("08 06")));
  EXPECT_FALSE(label.has_secret_type_1());
  EXPECT_EQ(label.secret_type_1(), SimpleSecretLabelProto::INVALID);
  ASSERT_TRUE(label.ParseFromString(HexToBytes("08 02 08 06")));
  EXPECT_EQ(label.secret_type_1(), SimpleSecretLabelProto::INVITE);
  EXPECT_EQ(SerializeHex(label), "08 02 08 06");

  EXPECT_TRUE(SimpleSecretLabelProto_SecretType_IsValid(0));
  EXPECT_TRUE(SimpleSecretLabelProto_SecretType_IsValid(5));
  EXPECT_FALSE(SimpleSecretLabelProto_SecretType_IsValid(6));
  EXPECT_FALSE(SimpleSecretLabelProto_SecretType_IsValid(-1));
  EXPECT_EQ(SimpleSecretLabelProto_SecretType_Name(
                SimpleSecretLabelProto::GENERIC_SECRET),
            "GENERIC_SECRET");
  SimpleSecretLabelProto_SecretType type;
  ASSERT_TRUE(SimpleSecretLabelProto_SecretType_Parse("REKE", &type));
  EXPECT_EQ(type, SimpleSecretLabelProto::REKE);
  EXPECT_FALSE(SimpleSecretLabelProto_SecretType_Parse("reke", &type));
}

TEST(PrincipalKindsTest, TwinKindsShareBytesButNotNames) {
  EventProto event;
  event.set_text_1("e");
  event.set_value_2(-2);
  ChatProto chat;
  chat.set_text_1("e");
  chat.set_value_2(-2);
  EXPECT_EQ(event.SerializeAsString(), chat.SerializeAsString());
  EXPECT_EQ(event.GetTypeName(), "security.credentials.EventProto");
  EXPECT_EQ(chat.GetTypeName(), "security.credentials.ChatProto");

  RbacSubjectProto subject;
  subject.set_text_1("s");
  CloudPrincipalProto cloud;
  cloud.set_text_1("s");
  EXPECT_EQ(subject.SerializeAsString(), cloud.SerializeAsString());
  EXPECT_EQ(subject.GetTypeName(), "security.credentials.RbacSubjectProto");
  EXPECT_EQ(cloud.GetTypeName(), "security.credentials.CloudPrincipalProto");
}

TEST(PrincipalKindsTest, AbsentLabelReadsAsTheDefaultInstance) {
  SimpleSecretHolderProto holder;
  EXPECT_FALSE(holder.has_label());
  EXPECT_EQ(&holder.label(), &SimpleSecretLabelProto::default_instance());
  holder.mutable_label();
  EXPECT_TRUE(holder.IsInitialized());
  holder.clear_label();
  EXPECT_FALSE(holder.IsInitialized());
}

}  // namespace
}  // namespace credentials
}  // namespace security
