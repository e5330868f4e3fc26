#include <memory>
#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/token_authenticators.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::HexToBytes;
using ::credential_testing::InitialisationAfterParse;
using ::credential_testing::RoundTripHexAs;
using ::credential_testing::RuntimeLogCapture;
using ::credential_testing::SerializeHex;

TEST(TokenAuthenticatorsTest, RequiredFieldsAndInitialisation) {
  struct Case {
    const google::protobuf::MessageLite* type;
    const char* in;
    bool initialized;
  };
  const Case cases[] = {
      {&GatepassRequestProto::default_instance(), "0A 01 61 12 01 62", false},
      {&GatepassRequestProto::default_instance(), "0A 00 12 00 1A 00", true},
      {&GatepassRequestProto::default_instance(),
       "0A 00 12 00 22 00 2A 00 32 00", false},
      {&LoggableGatepassRequestProto::default_instance(), "", false},
      {&LoggableGatepassRequestProto::default_instance(), "0A 00", true},
      {&WendralAuthTokenProto::default_instance(), "", false},
      {&WendralAuthTokenProto::default_instance(), "0A 00", true},
      {&InternalSsoTicketProto::default_instance(), "", false},
      {&InternalSsoTicketProto::default_instance(), "0A 00", true},
      {&LdapGroupMembershipProto::default_instance(), "10 01", false},
      {&LdapGroupMembershipProto::default_instance(), "0A 00", true},
      // The label alone makes the secret initialised, whatever field 2 holds.
      {&SimpleSecretProto::default_instance(), "12 01 61", false},
      {&SimpleSecretProto::default_instance(), "0A 00", true},
      {&CapTokenProto::default_instance(), "", true},
      {&LoggableServiceControlTokenProto::default_instance(), "", true},
      {&TestingAuthenticatorProto::default_instance(), "08 01 12 00", true},
      {&OrvelRoleProto::default_instance(), "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialisationAfterParse(*c.type, c.in),
              c.initialized ? "initialised" : "uninitialised")
        << c.type->GetTypeName() << " " << c.in;
  }
}

TEST(TokenAuthenticatorsTest, EveryGroupMembershipMustBeComplete) {
  LoggableInternalSsoTicketProto ticket;
  ticket.add_item_9()->set_text_1("g1");
  ticket.add_item_9()->set_flag_2(true);
  ticket.add_item_9()->set_text_1("g3");
  EXPECT_FALSE(ticket.IsInitialized());
  EXPECT_FALSE(ticket.ParseFromString(ticket.SerializePartialAsString()));
  ticket.mutable_item_9()->DeleteSubrange(1, 1);
  EXPECT_TRUE(ticket.IsInitialized());
  EXPECT_EQ(SerializeHex(ticket), "4A 04 0A 02 67 31 4A 04 0A 02 67 33");
}

TEST(TokenAuthenticatorsTest, SimpleSecretWithAnEmptyLabel) {
  SimpleSecretProto secret;
  secret.mutable_label();
  EXPECT_EQ(SerializeHex(secret), "0A 00");
  EXPECT_TRUE(secret.IsInitialized());
  secret.clear_label();
  secret.set_text_2("fake-secret");
  EXPECT_FALSE(secret.IsInitialized());
}

TEST(TokenAuthenticatorsTest, ByteForms) {
  struct Case {
    const google::protobuf::MessageLite* type;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      // Only field 8 is declared: field 1 stays unknown, after it.
      {&LoggableServiceControlTokenProto::default_instance(),
       "0A 01 61 42 01 62", "42 01 62 0A 01 61"},
      // Bools arriving as 2 are written as 1.
      {&LoggableInternalSsoTicketProto::default_instance(), "08 02", "08 01"},
      {&LdapGroupMembershipProto::default_instance(), "10 02 0A 00",
       "0A 00 10 01"},
      // Repeated strings keep their order and their empty elements.
      {&GatepassRequestProto::default_instance(),
       "32 01 62 32 00 32 01 61 0A 00 12 00 1A 00",
       "0A 00 12 00 1A 00 32 01 62 32 00 32 01 61"},
      {&LoggableInternalSsoTicketProto::default_instance(),
       "52 00 52 01 7A 52 00", "52 00 52 01 7A 52 00"},
      {&LoggableServiceControlTokenProto::default_instance(),
       "42 01 79 42 00 42 01 78", "42 01 79 42 00 42 01 78"},
      {&LoggableInternalSsoTicketProto::default_instance(),
       "40 FF FF FF FF FF FF FF FF FF 01 28 05 08 00",
       "08 00 28 05 40 FF FF FF FF FF FF FF FF FF 01"},
      {&TestingAuthenticatorProto::default_instance(), "12 00 08 07",
       "08 07 12 00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundTripHexAs(*c.type, c.in), c.out)
        << c.type->GetTypeName() << " " << c.in;
  }
}

TEST(TokenAuthenticatorsTest, MessagesWithoutFieldsKeepWhatArrives) {
  WendralAuthTokenProto token;
  token.set_text_1("fake-token");
  token.mutable_unknown_fields()->append(HexToBytes("10 05 1D 01 02 03 04"));
  const std::string bytes = token.SerializeAsString();
  const google::protobuf::MessageLite* const field_less[] = {
      &LoggableWendralAuthTokenProto::default_instance(),
      &LoggableVessaExternalAuthenticatorProto::default_instance(),
      &OrvelRoleProto::default_instance(),
      &LoggableSimpleSecretProto::default_instance(),
  };
  for (const google::protobuf::MessageLite* type : field_less) {
    std::unique_ptr<google::protobuf::MessageLite> message(type->New());
    EXPECT_EQ(SerializeHex(*message), "") << type->GetTypeName();
    ASSERT_TRUE(message->ParseFromString(bytes)) << type->GetTypeName();
    EXPECT_EQ(message->SerializeAsString(), bytes) << type->GetTypeName();
  }
}

TEST(TokenAuthenticatorsTest, MissingFieldLogNamesTheTypeNotTheSecrets) {
  GatepassRequestProto request;
  request.set_text_1("fake-secret-KP4");
  request.set_text_2("fake-secret-ZT9");
  const std::string bytes = request.SerializePartialAsString();

  RuntimeLogCapture capture;
  GatepassRequestProto checked;
  EXPECT_FALSE(checked.ParseFromString(bytes));
  EXPECT_NE(capture.lines().find("security.credentials.GatepassRequestProto"),
            std::string::npos)
      << capture.lines();
  for (const char* secret : {"fake-secret", "KP4", "ZT9"}) {
    EXPECT_EQ(capture.lines().find(secret), std::string::npos) << secret;
  }
  GatepassRequestProto partial;
  EXPECT_TRUE(partial.ParsePartialFromString(bytes));
  EXPECT_EQ(partial.text_2(), "fake-secret-ZT9");
}

}  // namespace
}  // namespace credentials
}  // namespace security
