#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/data_access_token_scope.pb.h"
#include "credential_schemas/standard_dat_scope.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace data_access {
namespace {

using ::credential_testing::ParsePartialHex;
using ::credential_testing::RoundTripHex;
using ::credential_testing::RoundTripHexAs;
using ::credential_testing::SerializeHex;
using ::security::credentials::DataAccessTokenScope;

TEST(DataAccessTokenScopeTest, StandardScopeTravelsAsItsExtension) {
  EXPECT_EQ(StandardDatScopeProto::kDatScopeExtensionFieldNumber, 17199386);
  DataAccessTokenScope scope;
  EXPECT_FALSE(scope.HasExtension(StandardDatScopeProto::dat_scope_extension));
  EXPECT_EQ(&scope.GetExtension(StandardDatScopeProto::dat_scope_extension),
            &StandardDatScopeProto::default_instance());
  scope.MutableExtension(StandardDatScopeProto::dat_scope_extension)
      ->set_text_2("s");
  EXPECT_EQ(SerializeHex(scope), "D2 91 CE 41 03 12 01 73");

  DataAccessTokenScope back;
  ASSERT_TRUE(back.ParseFromString(scope.SerializeAsString()));
  ASSERT_TRUE(back.HasExtension(StandardDatScopeProto::dat_scope_extension));
  EXPECT_EQ(back.GetExtension(StandardDatScopeProto::dat_scope_extension)
                .text_2(),
            "s");
  EXPECT_TRUE(back.unknown_fields().empty());
  back.ClearExtension(StandardDatScopeProto::dat_scope_extension);
  EXPECT_EQ(SerializeHex(back), "");
}

TEST(DataAccessTokenScopeTest, UndeclaredNumbersComeBackLast) {
  DataAccessTokenScope scope;
  // Field 2, unregistered field 1000, the extension, then field 1.
  EXPECT_EQ(RoundTripHex("10 05 C0 3E 01 D2 91 CE 41 00 0A 00", &scope),
            "0A 00 D2 91 CE 41 00 10 05 C0 3E 01");
  EXPECT_EQ(scope.scope_size(), 1);
  EXPECT_TRUE(scope.HasExtension(StandardDatScopeProto::dat_scope_extension));
}

TEST(StandardDatScopeTest, Field5IsReadEitherWayAndWrittenPacked) {
  StandardDatScopeProto standard;
  EXPECT_EQ(RoundTripHex("28 01 2A 02 02 03 28 04", &standard),
            "2A 04 01 02 03 04");
  ASSERT_EQ(standard.value_5_size(), 4);
  EXPECT_EQ(standard.value_5(3), 4);
  standard.clear_value_5();
  EXPECT_EQ(SerializeHex(standard), "");
  standard.add_value_5(-1);
  EXPECT_EQ(SerializeHex(standard), "2A 0A FF FF FF FF FF FF FF FF FF 01");
}

TEST(DataScopeMessagesTest, ByteForms) {
  struct Case {
    const google::protobuf::MessageLite* type;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      // A user type outside the enum stays unknown, after the known fields.
      {&UserDataScopeProto::default_instance(), "30 03 10 01", "10 01 30 03"},
      {&UserDataScopeProto::default_instance(), "30 02 2A 01 61",
       "30 02 2A 01 61"},
      {&UserDataScopeProto::default_instance(), "20 02 10 02", "10 01 20 01"},
      {&DataScopeProto::default_instance(),
       "10 01 1A 01 61 25 01 02 03 04 08 07", "08 07 10 01 1A 01 61 25 01 02 03 04"},
      {&DataScopeProto::default_instance(), "30 02 2A 02 08 09 3A 00",
       "2A 02 08 09 30 01 3A 00"},
      {&DocumentIdProto::default_instance(), "10 03 0A 01 64", "0A 01 64 10 03"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundTripHexAs(*c.type, c.in), c.out)
        << c.type->GetTypeName() << " " << c.in;
  }
  UserDataScopeProto user;
  ASSERT_TRUE(ParsePartialHex("30 03", &user));
  EXPECT_FALSE(user.has_prod_user_type_6());
  EXPECT_EQ(user.prod_user_type_6(), USER_TYPE_UNSPECIFIED);
  EXPECT_EQ(&user.principal_id(),
            &security::credentials::PrincipalProto::default_instance());
}

TEST(DataScopeMessagesTest, AnIncompletePrincipalReachesTheTokenScope) {
  DataAccessTokenScope scope;
  StandardDatScopeProto* standard =
      scope.MutableExtension(StandardDatScopeProto::dat_scope_extension);
  UserDataScopeProto* user = standard->add_item_1();
  user->add_item_3()->add_item_5();
  EXPECT_TRUE(scope.IsInitialized());
  user->mutable_principal_id()->mutable_vessa_user();
  EXPECT_FALSE(user->IsInitialized());
  EXPECT_FALSE(standard->IsInitialized());
  EXPECT_FALSE(scope.IsInitialized());
  EXPECT_FALSE(DataAccessTokenScope().ParseFromString(
      scope.SerializePartialAsString()));
  user->mutable_principal_id()->mutable_vessa_user()->set_value_1(1);
  EXPECT_TRUE(scope.IsInitialized());
}

TEST(DataScopeMessagesTest, ProdUserTypeFunctions) {
  for (int value = -1; value <= 3; ++value) {
    EXPECT_EQ(ProdUserType_IsValid(value), value >= 0 && value <= 2) << value;
  }
  EXPECT_EQ(ProdUserType_Name(USER_TYPE_NON_PERSON), "USER_TYPE_NON_PERSON");
  EXPECT_EQ(ProdUserType_Name(static_cast<ProdUserType>(3)), "");
  ProdUserType type = USER_TYPE_UNSPECIFIED;
  ASSERT_TRUE(ProdUserType_Parse("USER_TYPE_PERSON", &type));
  EXPECT_EQ(type, 1);
}

}  // namespace
}  // namespace data_access
}  // namespace security
