#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/loggable_authenticator.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::InitialisationAfterParse;
using ::credential_testing::ParsePartialHex;
using ::credential_testing::RoundTripHex;

TEST(LoggableAuthenticatorProtoTest, ParsedForms) {
  const struct {
    const char* what;
    const char* in;
    const char* out;
  } cases[] = {
      {"field 12 is unknown", "62 01 61 08 03", "08 03 62 01 61"},
      {"a later member replaces the earlier one", "12 02 08 01 5A 02 10 05",
       "5A 02 10 05"},
      {"a kind outside the enum comes back after the oneof", "08 10 5A 00",
       "5A 00 08 10"},
      {"the two-byte tag of member 16", "82 01 02 0A 00", "82 01 02 0A 00"},
  };
  for (const auto& c : cases) {
    LoggableAuthenticatorProto authenticator;
    EXPECT_EQ(RoundTripHex(c.in, &authenticator), c.out) << c.what;
  }

  LoggableAuthenticatorProto osid;
  ASSERT_TRUE(ParsePartialHex("12 02 08 01 5A 02 10 05", &osid));
  EXPECT_EQ(osid.authenticator_case(),
            LoggableAuthenticatorProto::kLoggableVessaOsidCookie);
  EXPECT_EQ(osid.loggable_vessa_osid_cookie().value_2(), 5);
  EXPECT_FALSE(osid.has_loggable_vessa_service_cookie());
  ASSERT_TRUE(ParsePartialHex("08 10", &osid));
  EXPECT_FALSE(osid.has_authenticator_type());
}

TEST(LoggableAuthenticatorProtoTest, InitialisedUnlessTheHeldTwinIsNot) {
  const struct {
    const char* what;
    const char* in;
    bool initialized;
  } cases[] = {
      {"Gatepass twin without field 1", "22 00", false},
      {"Gatepass twin with field 1", "22 02 0A 00", true},
      {"sign-on twin with an incomplete membership", "32 02 4A 00", false},
      {"token twin with an incomplete requester", "3A 04 5A 02 12 00", false},
      {"testing authenticator", "42 00", true},
      {"mint with an incomplete requester", "52 06 2A 04 1A 02 12 00", false},
      {"mint", "52 00", true},
      {"service cookie twin", "12 00", true},
      {"Wendral twin", "2A 00", true},
      {"big seal", "82 01 00", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InitialisationAfterParse(LoggableAuthenticatorProto::default_instance(), c.in),
              c.initialized ? "initialised" : "uninitialised")
        << c.what;
  }
}

}  // namespace
}  // namespace credentials
}  // namespace security
