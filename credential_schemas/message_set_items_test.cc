// The subsystem's start-up registrations: six message-set items and the
// standard-scope extension.
#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/data_access_token_logging.pb.h"
#include "credential_schemas/data_access_token_scope.pb.h"
#include "credential_schemas/end_user_credentials.pb.h"
#include "credential_schemas/iam_request_attributes.pb.h"
#include "credential_schemas/slimseal.pb.h"
#include "credential_schemas/standard_dat_scope.pb.h"
#include "credential_schemas/token_authenticators.pb.h"
#include "google/protobuf/extension_set.h"
#include "gtest/gtest.h"
#include "proto2/bridge/message_set.pb.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::HexToBytes;

TEST(CredentialRegistrationsTest, EveryNumberIsKnownForItsContainer) {
  google::protobuf::internal::GeneratedExtensionFinder message_set(
      &proto2::bridge::MessageSet::default_instance());
  for (int number :
       {17836516, 17859795, 16225877, 15869037, 16343551, 59329426}) {
    google::protobuf::internal::ExtensionInfo info;
    EXPECT_TRUE(message_set.Find(number, &info)) << number;
  }
  google::protobuf::internal::GeneratedExtensionFinder token_scope(
      &DataAccessTokenScope::default_instance());
  google::protobuf::internal::ExtensionInfo info;
  EXPECT_TRUE(token_scope.Find(17199386, &info));
  EXPECT_EQ(EndUserCredentialsProto::kMessageSetExtensionFieldNumber, 17836516);
  EXPECT_EQ(LoggableEndUserCredentialsProto::kMessageSetExtensionFieldNumber,
            17859795);
  EXPECT_EQ(DataAccessTokenLoggingParams::kMessageSetExtensionFieldNumber,
            16225877);
  EXPECT_EQ(DataAccessTokenScope::kMessageSetExtensionFieldNumber, 15869037);
}

TEST(CredentialRegistrationsTest, MessageSetItemsParseAsTheirTypes) {
  proto2::bridge::MessageSet set;
  set.MutableExtension(EndUserCredentialsProto::message_set_extension)
      ->set_access_assertion(EndUserCredentialsProto::SINGLE_USER);
  set.MutableExtension(LoggableEndUserCredentialsProto::message_set_extension)
      ->set_access_assertion(EndUserCredentialsProto::ANONYMOUS);
  set.MutableExtension(DataAccessTokenLoggingParams::message_set_extension)
      ->mutable_requester();
  set.MutableExtension(DataAccessTokenScope::message_set_extension)
      ->MutableExtension(data_access::StandardDatScopeProto::dat_scope_extension)
      ->set_text_4("d");
  set.MutableExtension(slimseal::SlimSealArgs::message_set_extension)
      ->add_mint();
  set.MutableExtension(IAMRequestExtension::message_set_extension)
      ->mutable_peer_attributes();
  const std::string bytes = set.SerializeAsString();

  proto2::bridge::MessageSet back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.GetExtension(EndUserCredentialsProto::message_set_extension)
                .access_assertion(),
            EndUserCredentialsProto::SINGLE_USER);
  EXPECT_EQ(
      back.GetExtension(LoggableEndUserCredentialsProto::message_set_extension)
          .access_assertion(),
      EndUserCredentialsProto::ANONYMOUS);
  EXPECT_TRUE(back.GetExtension(DataAccessTokenLoggingParams::message_set_extension)
                  .has_requester());
  EXPECT_EQ(back.GetExtension(DataAccessTokenScope::message_set_extension)
                .GetExtension(
                    data_access::StandardDatScopeProto::dat_scope_extension)
                .text_4(),
            "d");
  EXPECT_EQ(back.GetExtension(slimseal::SlimSealArgs::message_set_extension)
                .mint_size(),
            1);
  EXPECT_TRUE(back.GetExtension(IAMRequestExtension::message_set_extension)
                  .has_peer_attributes());
  EXPECT_EQ(back.SerializeAsString(), bytes);

  // Item group, type id 17836516, message {access_assertion: ANONYMOUS}.
  proto2::bridge::MessageSet wire;
  ASSERT_TRUE(wire.ParseFromString(HexToBytes("0B 10 E4 D3 C0 08 1A 02 18 03 0C")));
  EXPECT_EQ(wire.GetExtension(EndUserCredentialsProto::message_set_extension)
                .access_assertion(),
            EndUserCredentialsProto::ANONYMOUS);
}

TEST(CredentialRegistrationsTest, IncompleteItemsMakeTheirHoldersUninitialised) {
  TestingAuthenticatorProto testing;
  DataAccessTokenLoggingParams* params = testing.mutable_attribute()->MutableExtension(
      DataAccessTokenLoggingParams::message_set_extension);
  EXPECT_FALSE(testing.IsInitialized());
  params->mutable_requester();
  EXPECT_TRUE(testing.IsInitialized());

  proto2::bridge::MessageSet set;
  set.MutableExtension(EndUserCredentialsProto::message_set_extension)
      ->add_credential()
      ->mutable_simple_secret();
  EXPECT_FALSE(set.IsInitialized());
  EXPECT_FALSE(
      proto2::bridge::MessageSet().ParseFromString(set.SerializePartialAsString()));
}

}  // namespace
}  // namespace credentials
}  // namespace security
