#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/session_cookies.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::InitialisationAfterParse;
using ::credential_testing::ParsePartialHex;
using ::credential_testing::RoundTripHex;
using ::credential_testing::RoundTripHexAs;
using ::credential_testing::SerializeHex;

const char kTenByteMinusOne[] = "FF FF FF FF FF FF FF FF FF 01";

TEST(SessionCookiesTest, RequiredFieldsAndInitialisation) {
  struct Case {
    const google::protobuf::MessageLite* type;
    const char* in;
    bool initialized;
  };
  const Case cases[] = {
      // Service cookie: every field but 2, then field 2 present but empty.
      {&VessaServiceCookieProto::default_instance(),
       "08 01 18 02 22 01 61 2A 01 62 30 01", false},
      {&VessaServiceCookieProto::default_instance(), "12 00", true},
      {&VessaSidCookieProto::default_instance(), "12 00 18 01", false},
      {&VessaSidCookieProto::default_instance(), "0A 00", true},
      // OSID cookie: a SID cookie without its field 1, with it, none at all.
      {&VessaOsidCookieProto::default_instance(), "0A 01 61 1A 02 18 01",
       false},
      {&VessaOsidCookieProto::default_instance(), "1A 02 0A 00", true},
      {&VessaOsidCookieProto::default_instance(), "0A 01 61 20 05", true},
      {&VessaOsidCookieProto::default_instance(), "", true},
      {&VessaAuxCookiesProto::default_instance(), "", true},
      {&LoggableVessaServiceCookieProto::default_instance(), "", true},
      {&LoggableVessaSidCookieProto::default_instance(), "", true},
      {&LoggableVessaOsidCookieProto::default_instance(), "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialisationAfterParse(*c.type, c.in),
              c.initialized ? "initialised" : "uninitialised")
        << c.type->GetTypeName() << " " << c.in;
  }
}

TEST(SessionCookiesTest, ByteForms) {
  struct Case {
    const google::protobuf::MessageLite* type;
    const char* in;
    const char* out;
  };
  const std::string minus_one = kTenByteMinusOne;
  const std::string service_minus_one = "08 " + minus_one + " 12 00";
  const std::string twin_minus_one = "08 " + minus_one;
  const Case cases[] = {
      // Negative int32s take ten bytes, in the cookie and in its twin.
      {&VessaServiceCookieProto::default_instance(), service_minus_one.c_str(),
       service_minus_one.c_str()},
      {&LoggableVessaServiceCookieProto::default_instance(),
       twin_minus_one.c_str(), twin_minus_one.c_str()},
      // Fields 1 to 7 arriving out of order are written in number order,
      // the SID cookie between 2 and 4.
      {&VessaOsidCookieProto::default_instance(),
       "3A 01 37 1A 03 0A 01 73 0A 01 31 32 01 36 12 01 32 20 04 2A 01 35",
       "0A 01 31 12 01 32 1A 03 0A 01 73 20 04 2A 01 35 32 01 36 3A 01 37"},
      // The twins take no text where the full cookie has one.
      {&LoggableVessaServiceCookieProto::default_instance(), "12 01 61 18 03",
       "18 03 12 01 61"},
      {&LoggableVessaSidCookieProto::default_instance(), "0A 01 61 08 07",
       "08 07 0A 01 61"},
      {&LoggableVessaOsidCookieProto::default_instance(),
       "1A 00 10 02 0A 01 61", "0A 01 61 10 02 1A 00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundTripHexAs(*c.type, c.in), c.out)
        << c.type->GetTypeName() << " " << c.in;
  }

  VessaServiceCookieProto service;
  ASSERT_TRUE(ParsePartialHex(service_minus_one, &service));
  EXPECT_EQ(service.value_1(), -1);
  LoggableVessaServiceCookieProto twin;
  ASSERT_TRUE(ParsePartialHex(twin_minus_one, &twin));
  EXPECT_EQ(twin.value_1(), -1);
}

TEST(SessionCookiesTest, EmptyAuxCookiesArePresent) {
  VessaSidCookieProto sid;
  sid.set_text_1("fake-sid");
  sid.mutable_aux_cookies();
  EXPECT_EQ(SerializeHex(sid), "0A 08 66 61 6B 65 2D 73 69 64 12 00");
  VessaSidCookieProto back;
  ASSERT_TRUE(back.ParseFromString(sid.SerializeAsString()));
  EXPECT_TRUE(back.has_aux_cookies());
  EXPECT_FALSE(back.aux_cookies().has_cookie_origin());
}

TEST(SessionCookiesTest, ValuesOutsideTheEnumsStayUnknown) {
  VessaAuxCookiesProto aux;
  EXPECT_EQ(RoundTripHex("08 02 12 01 61", &aux), "12 01 61 08 02");
  EXPECT_FALSE(aux.has_cookie_origin());
  EXPECT_EQ(aux.cookie_origin(), VessaAuxCookiesProto::STANDARD);
  // A valid value before the stray one is kept.
  EXPECT_EQ(RoundTripHex("08 01 08 02", &aux), "08 01 08 02");
  EXPECT_EQ(aux.cookie_origin(), VessaAuxCookiesProto::COUNTRY_DOMAIN);

  VessaServiceCookieProto service;
  EXPECT_EQ(RoundTripHex("30 04 12 00", &service), "12 00 30 04");
  EXPECT_FALSE(service.has_service_cookie_source());
  EXPECT_EQ(service.service_cookie_source(),
            VessaServiceCookieProto::UNSPECIFIED_SOURCE);

  LoggableVessaServiceCookieProto twin;
  EXPECT_EQ(RoundTripHex("18 04 08 01", &twin), "08 01 18 04");
  EXPECT_FALSE(twin.has_service_cookie_source());
}

TEST(SessionCookiesTest, EnumNames) {
  EXPECT_EQ(VessaAuxCookiesProto_CookieOrigin_Name(
                VessaAuxCookiesProto::COUNTRY_DOMAIN),
            "COUNTRY_DOMAIN");
  EXPECT_EQ(VessaAuxCookiesProto_CookieOrigin_Name(
                static_cast<VessaAuxCookiesProto_CookieOrigin>(2)),
            "");
  EXPECT_EQ(VessaServiceCookieProto_ServiceCookieSource_Name(
                static_cast<VessaServiceCookieProto_ServiceCookieSource>(-1)),
            "");
  for (int value = -1; value <= 4; ++value) {
    EXPECT_EQ(VessaAuxCookiesProto_CookieOrigin_IsValid(value),
              value == 0 || value == 1)
        << value;
    EXPECT_EQ(VessaServiceCookieProto_ServiceCookieSource_IsValid(value),
              value >= 0 && value <= 3)
        << value;
  }

  VessaServiceCookieProto_ServiceCookieSource source =
      VessaServiceCookieProto::CLIENT_LOGIN_TOKEN;
  EXPECT_FALSE(
      VessaServiceCookieProto_ServiceCookieSource_Parse("c18n_cookie", &source));
  EXPECT_EQ(source, VessaServiceCookieProto::CLIENT_LOGIN_TOKEN);
  ASSERT_TRUE(
      VessaServiceCookieProto_ServiceCookieSource_Parse("C18N_COOKIE", &source));
  EXPECT_EQ(source, 1);
}

}  // namespace
}  // namespace credentials
}  // namespace security
