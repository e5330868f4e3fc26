#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/principal.pb.h"
#include "credential_schemas/principal_kinds.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::HexToBytes;
using ::credential_testing::RoundTripHex;
using ::credential_testing::SerializeHex;

TEST(PrincipalProtoTest, KindFieldsAreIndependent) {
  PrincipalProto principal;
  EXPECT_EQ(RoundTripHex("22 03 0A 01 6C 12 02 08 07", &principal),
            "12 02 08 07 22 03 0A 01 6C");
  EXPECT_TRUE(principal.has_vessa_user());
  EXPECT_TRUE(principal.has_ldap_user());
  EXPECT_TRUE(principal.IsInitialized());
}

TEST(PrincipalProtoTest, ScopeOutsideTheEnumStaysUnknown) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"08 18", "08 18"},
      {"08 1D", "08 1D"},
      {"08 FF FF FF FF FF FF FF FF FF 01", "08 FF FF FF FF FF FF FF FF FF 01"},
      // A valid scope before it is kept; the bad one follows the known fields.
      {"08 19 08 18 62 00", "08 19 62 00 08 18"},
  };
  for (const Case& c : cases) {
    PrincipalProto principal;
    EXPECT_EQ(RoundTripHex(c.in, &principal), c.out) << c.in;
  }
  PrincipalProto principal;
  ASSERT_TRUE(principal.ParseFromString(HexToBytes("08 18")));
  EXPECT_FALSE(principal.has_scope());
  ASSERT_TRUE(principal.ParseFromString(HexToBytes("08 19 08 18")));
  EXPECT_EQ(principal.scope(), PrincipalProto::BREADCRUST_SESSION);

  UserProto user;
  EXPECT_EQ(RoundTripHex("08 02", &user), "08 02");
  EXPECT_FALSE(user.has_scope());
}

TEST(PrincipalProtoTest, UndeclaredField24ComesBackLast) {
  PrincipalProto principal;
  EXPECT_EQ(RoundTripHex("C2 01 02 61 62 E2 01 00 08 01", &principal),
            "08 01 E2 01 00 C2 01 02 61 62");
}

TEST(PrincipalProtoTest, EmptyKindsAloneAreInitialised) {
  PrincipalProto principal;
  principal.mutable_all_authenticated_users();
  EXPECT_EQ(SerializeHex(principal), "62 00");
  EXPECT_TRUE(principal.IsInitialized());
  principal.Clear();
  principal.mutable_breadcrust_session();
  EXPECT_EQ(SerializeHex(principal), "CA 01 00");
  EXPECT_TRUE(principal.IsInitialized());
}

TEST(PrincipalProtoTest, IncompleteKindsMakeItUninitialised) {
  struct Case {
    const char* in;
    bool initialized;
  };
  const Case cases[] = {
      {"32 02 10 05", false},      // tamsk_user without field 1
      {"32 03 0A 01 74", true},    // tamsk_user with field 1
      {"42 02 08 01", false},      // wendral_user: field 1 is not its value
      {"42 02 40 01", true},       // wendral_user field 8
      {"4A 04 08 01 18 03", false},  // contact_group without field 2
      {"4A 04 08 01 10 02", true},
      {"BA 01 00", false},         // vidrell_user
      {"5A 00", false},            // signing_key_possessor
      {"A2 01 00 AA 01 00 B2 01 00", true},  // event, resource_role, chat
      {"D2 01 00 DA 01 00 E2 01 00", true},  // rbac_role, subject, cloud
  };
  for (const Case& c : cases) {
    PrincipalProto principal;
    ASSERT_TRUE(principal.ParsePartialFromString(HexToBytes(c.in))) << c.in;
    EXPECT_EQ(principal.IsInitialized(), c.initialized) << c.in;
  }
}

TEST(PrincipalKindsOfTheUnionTest, ByteForms) {
  WendralUserProto wendral;
  EXPECT_EQ(RoundTripHex("08 05", &wendral), "08 05");
  EXPECT_FALSE(wendral.has_value_8());
  EXPECT_FALSE(wendral.IsInitialized());

  ContactGroupProto contact;
  ASSERT_TRUE(contact.ParsePartialFromString(HexToBytes("08 01 18 03")));
  EXPECT_FALSE(contact.IsInitialized());
  contact.set_value_2(2);
  EXPECT_TRUE(contact.IsInitialized());

  BreadcrustSessionProto session;
  session.set_value_2(0x0102030405060708ULL);
  EXPECT_EQ(SerializeHex(session), "11 08 07 06 05 04 03 02 01");
  session.set_value_2(0);
  EXPECT_EQ(SerializeHex(session), "11 00 00 00 00 00 00 00 00");
  EXPECT_EQ(RoundTripHex("08 05", &session), "08 05");
  EXPECT_FALSE(session.has_value_2());
}

TEST(UserProtoTest, DetailHoldsTheLastMember) {
  UserProto user;
  EXPECT_EQ(RoundTripHex("12 02 08 07 22 03 0A 01 6C", &user), "22 03 0A 01 6C");
  EXPECT_EQ(user.detail_case(), UserProto::kLdapUser);
  EXPECT_EQ(user.detail_case(), 4);

  // The member already held is merged into.
  EXPECT_EQ(RoundTripHex("32 03 0A 01 74 32 02 10 05", &user),
            "32 05 0A 01 74 10 05");

  ASSERT_TRUE(user.ParsePartialFromString(HexToBytes("32 02 10 05")));
  EXPECT_FALSE(user.IsInitialized());
  ASSERT_TRUE(user.ParsePartialFromString(HexToBytes("CA 01 00")));
  EXPECT_TRUE(user.IsInitialized());
}

TEST(UserProtoTest, SetAllocatedReplacesTheHeldMember) {
  UserProto user;
  user.mutable_vessa_user()->set_value_1(3);
  auto* ldap = new LdapUserProto;
  ldap->set_text_1("u");
  user.set_allocated_ldap_user(ldap);
  EXPECT_EQ(user.detail_case(), UserProto::kLdapUser);
  EXPECT_FALSE(user.has_vessa_user());
  user.set_allocated_oauth_consumer(nullptr);
  EXPECT_EQ(user.detail_case(), UserProto::DETAIL_NOT_SET);
  user.mutable_tamsk_user();
  user.clear_detail();
  EXPECT_EQ(SerializeHex(user), "");
}

TEST(PrincipalScopeTest, EnumFunctions) {
  for (int value = -1; value <= 30; ++value) {
    const bool valid = value >= 0 && value <= 28 && value != 24;
    EXPECT_EQ(PrincipalProto_PrincipalScope_IsValid(value), valid) << value;
  }
  EXPECT_EQ(PrincipalProto_PrincipalScope_Name(PrincipalProto::CLOUD_PRINCIPAL),
            "CLOUD_PRINCIPAL");
  EXPECT_EQ(PrincipalProto_PrincipalScope_Name(
                static_cast<PrincipalProto_PrincipalScope>(23)),
            "UNUSED_BREADCRUST_SESSION");
  PrincipalProto_PrincipalScope scope;
  ASSERT_TRUE(PrincipalProto_PrincipalScope_Parse("VIDRELL_USER", &scope));
  EXPECT_EQ(scope, 22);

  const int user_values[] = {0, 1, 3, 5, 12, 25};
  for (int value = -1; value <= 30; ++value) {
    bool valid = false;
    for (int user_value : user_values) valid |= value == user_value;
    EXPECT_EQ(UserProto_UserPrincipalScope_IsValid(value), valid) << value;
  }
  UserProto_UserPrincipalScope user_scope;
  ASSERT_TRUE(UserProto_UserPrincipalScope_Parse("OAUTH_CONSUMER", &user_scope));
  EXPECT_EQ(user_scope, 12);
  EXPECT_FALSE(UserProto_UserPrincipalScope_Parse("VESSA_GROUP", &user_scope));
}

TEST(PrincipalExpressionProtoTest, InitialisedWhenEveryPrincipalIs) {
  PrincipalExpressionProto expression;
  EXPECT_TRUE(expression.IsInitialized());
  expression.add_disjunction();
  EXPECT_TRUE(expression.IsInitialized());
  EXPECT_EQ(SerializeHex(expression), "0A 00");
  expression.mutable_disjunction(0)->add_principal()->mutable_vessa_group();
  EXPECT_FALSE(expression.IsInitialized());
  expression.mutable_disjunction(0)
      ->mutable_principal(0)
      ->mutable_vessa_group()
      ->set_value_1(1);
  EXPECT_TRUE(expression.IsInitialized());
  EXPECT_EQ(SerializeHex(expression), "0A 06 0A 04 1A 02 08 01");
  EXPECT_EQ(expression.disjunction(0).GetTypeName(),
            "security.credentials.PrincipalExpressionProto.PrincipalDisjunction");

  UserPrincipalProto wrapped;
  wrapped.mutable_internal_use_only()->mutable_vessa_user();
  EXPECT_FALSE(wrapped.IsInitialized());
}

}  // namespace
}  // namespace credentials
}  // namespace security
