#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/iam_request_attributes.pb.h"
#include "gtest/gtest.h"
#include "proto2/bridge/message_set.pb.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::HexToBytes;
using ::credential_testing::RoundTripHex;
using ::credential_testing::SerializeHex;

TEST(IAMRequestAttributesTest, ByteForms) {
  IAMRequestAttributes attributes;
  attributes.set_text_3("ab");
  EXPECT_EQ(SerializeHex(attributes), "1A 02 61 62");
  attributes.set_text_1("c");
  EXPECT_EQ(SerializeHex(attributes), "0A 01 63 1A 02 61 62");

  // An undeclared field 2 in any wire form comes back after field 3.
  const char* const field_2_forms[] = {"10 05", "11 01 02 03 04 05 06 07 08",
                                       "15 01 02 03 04", "12 02 78 79"};
  for (const char* field_2 : field_2_forms) {
    const std::string in = std::string(field_2) + " 1A 01 61 0A 00";
    EXPECT_EQ(RoundTripHex(in, &attributes),
              "0A 00 1A 01 61 " + std::string(field_2));
  }
}

TEST(LoggableIAMRequestAttributesTest, FieldOneIsABool) {
  struct Case {
    const char* in;
    const char* out;
    bool has_flag;
    bool flag;
  };
  const Case cases[] = {
      {"08 02", "08 01", true, true},
      {"08 80 01", "08 01", true, true},
      {"08 00", "08 00", true, false},
      // The plain message's text form does not match the bool.
      {"0A 01 61 1A 01 62", "1A 01 62 0A 01 61", false, false},
  };
  for (const Case& c : cases) {
    LoggableIAMRequestAttributes attributes;
    EXPECT_EQ(RoundTripHex(c.in, &attributes), c.out) << c.in;
    EXPECT_EQ(attributes.has_flag_1(), c.has_flag) << c.in;
    EXPECT_EQ(attributes.flag_1(), c.flag) << c.in;
  }
}

TEST(IAMRequestExtensionTest, TravelsInAMessageSet) {
  EXPECT_EQ(IAMRequestExtension::kMessageSetExtensionFieldNumber, 59329426);
  // Item group, type id 59329426, message {peer_attributes {text_3: "p"}}.
  const std::string bytes =
      HexToBytes("0B 10 92 97 A5 1C 1A 05 0A 03 1A 01 70 0C");
  proto2::bridge::MessageSet set;
  ASSERT_TRUE(set.ParseFromString(bytes));
  ASSERT_TRUE(set.HasExtension(IAMRequestExtension::message_set_extension));
  const IAMRequestExtension& item =
      set.GetExtension(IAMRequestExtension::message_set_extension);
  EXPECT_EQ(item.peer_attributes().text_3(), "p");
  EXPECT_EQ(set.SerializeAsString(), bytes);

  IAMRequestExtension empty;
  EXPECT_TRUE(empty.IsInitialized());
  empty.mutable_peer_attributes();
  EXPECT_TRUE(empty.IsInitialized());
  EXPECT_EQ(SerializeHex(empty), "0A 00");
}

}  // namespace
}  // namespace credentials
}  // namespace security
