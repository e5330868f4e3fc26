#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/data_access_reason.pb.h"
#include "credential_schemas/data_access_reason_format.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::HexToBytes;
using ::credential_testing::ParsePartialHex;
using ::credential_testing::RoundTripHex;
using ::credential_testing::RuntimeLogCapture;
using ::credential_testing::SerializeHex;

TEST(DataAccessReasonTest, OneMemberByteForms) {
  DataAccessReason reason;
  reason.set_value_1(5);
  EXPECT_EQ(SerializeHex(reason), "08 05");
  reason.set_value_16(1);
  EXPECT_EQ(SerializeHex(reason), "80 01 01");
  reason.set_text_36("a");
  EXPECT_EQ(SerializeHex(reason), "A2 02 01 61");
  reason.set_value_13(-1);
  EXPECT_EQ(SerializeHex(reason), "68 FF FF FF FF FF FF FF FF FF 01");
  EXPECT_EQ(reason.reason_case(), DataAccessReason::kValue13);
  reason.clear_reason();
  EXPECT_EQ(SerializeHex(reason), "");
}

TEST(DataAccessReasonTest, TheLastMemberToArriveWins) {
  struct Case {
    const char* in;
    const char* out;
    DataAccessReason::ReasonCase held;
  };
  const Case cases[] = {
      {"08 05 1A 01 61", "1A 01 61", DataAccessReason::kText3},
      {"1A 01 61 08 05", "08 05", DataAccessReason::kValue1},
      {"1A 01 61 1A 01 62", "1A 01 62", DataAccessReason::kText3},
      {"A2 02 00 F0 01 07", "F0 01 07", DataAccessReason::kValue30},
      // Another wire type for a member stays unknown; the member held stays.
      {"08 05 0A 01 61", "08 05 0A 01 61", DataAccessReason::kValue1},
  };
  for (const Case& c : cases) {
    DataAccessReason reason;
    EXPECT_EQ(RoundTripHex(c.in, &reason), c.out) << c.in;
    EXPECT_EQ(reason.reason_case(), c.held) << c.in;
  }
  DataAccessReason text;
  ASSERT_TRUE(ParsePartialHex("08 05 1A 01 61", &text));
  EXPECT_EQ(text.text_3(), "a");
  EXPECT_FALSE(text.has_value_1());
}

TEST(DataAccessReasonsFileTest, KeepsItsReasonsInOrder) {
  DataAccessReasonsFile file;
  file.add_data_access_reason()->set_text_9("second-kind");
  file.add_data_access_reason()->set_value_2(7);
  const std::string hex = SerializeHex(file);
  EXPECT_EQ(hex, "0A 0D 4A 0B 73 65 63 6F 6E 64 2D 6B 69 6E 64 0A 02 10 07");
  DataAccessReasonsFile back;
  ASSERT_TRUE(ParsePartialHex(hex, &back));
  ASSERT_EQ(back.data_access_reason_size(), 2);
  EXPECT_EQ(back.data_access_reason(0).text_9(), "second-kind");
  EXPECT_EQ(back.data_access_reason(1).value_2(), 7);
}

TEST(DataAccessReasonFormatValidatorTest, TextsHaveNoPresenceBoundsHave) {
  DataAccessReasonFormatValidator validator;
  validator.set_description("");
  validator.set_regex("");
  EXPECT_EQ(SerializeHex(validator), "");
  validator.mutable_min_value();
  EXPECT_EQ(SerializeHex(validator), "1A 00");
  validator.mutable_min_value()->set_value(5);
  EXPECT_EQ(SerializeHex(validator), "1A 02 08 05");
  validator.mutable_max_value()->set_value(-1);
  validator.set_regex("[0-9]+");
  EXPECT_EQ(SerializeHex(validator),
            "12 06 5B 30 2D 39 5D 2B 1A 02 08 05 22 0B 08 FF FF FF FF FF FF FF "
            "FF FF 01");

  validator.Clear();
  EXPECT_FALSE(validator.has_min_value());
  EXPECT_FALSE(validator.has_max_value());
  EXPECT_EQ(SerializeHex(validator), "");

  // Zero values on the wire are read and not written back.
  EXPECT_EQ(RoundTripHex("0A 00 1A 02 08 00", &validator), "1A 00");
  EXPECT_TRUE(validator.has_min_value());
}

TEST(DataAccessReasonFormatValidatorTest, MergeCopiesOnlyNonEmptyTexts) {
  DataAccessReasonFormatValidator target;
  target.set_description("kept");
  target.set_regex("a+");
  DataAccessReasonFormatValidator source;
  source.mutable_max_value();
  target.MergeFrom(source);
  EXPECT_EQ(target.regex(), "a+");
  EXPECT_EQ(target.description(), "kept");
  EXPECT_TRUE(target.has_max_value());
  source.set_regex("b*");
  source.mutable_max_value()->set_value(3);
  target.MergeFrom(source);
  EXPECT_EQ(target.regex(), "b*");
  EXPECT_EQ(target.max_value().value(), 3);
  // A zero bound does not overwrite a set one.
  source.mutable_max_value()->set_value(0);
  target.MergeFrom(source);
  EXPECT_EQ(target.max_value().value(), 3);
}

TEST(DataAccessReasonFormatValidatorTest, TextsMustBeUtf8) {
  DataAccessReasonFormatValidator validator;
  {
    RuntimeLogCapture capture;  // the runtime reports the bad field
    EXPECT_FALSE(validator.ParsePartialFromString(HexToBytes("12 02 C3 28")));
    EXPECT_FALSE(validator.ParsePartialFromString(HexToBytes("0A 01 FF")));
  }
  // The same bytes are fine in a text member of the proto2 reason.
  DataAccessReason text;
  EXPECT_EQ(RoundTripHex("1A 02 C3 28", &text), "1A 02 C3 28");
  EXPECT_EQ(text.text_3(), HexToBytes("C3 28"));
}

TEST(DataAccessReasonFormatValidatorTest, SerialisingBadUtf8LogsTheFieldName) {
  DataAccessReasonFormatValidator validator;
  validator.set_regex(HexToBytes("66 61 6B 65 C3 28"));  // "fake", a bad pair
  std::string bytes;
  RuntimeLogCapture capture;
  ASSERT_TRUE(validator.SerializeToString(&bytes));
  EXPECT_EQ(credential_testing::BytesToHex(bytes), "12 06 66 61 6B 65 C3 28");
  EXPECT_NE(capture.lines().find(
                "security.credentials.DataAccessReasonFormatValidator.regex"),
            std::string::npos)
      << capture.lines();
  EXPECT_EQ(capture.lines().find("fake"), std::string::npos);
  EXPECT_EQ(capture.lines().find("\xC3\x28"), std::string::npos);
}

TEST(JustificationsTest, KeepsWhatArrivesAndNamesItsKinds) {
  Justifications justifications;
  EXPECT_EQ(RoundTripHex("08 04 12 01 61", &justifications), "08 04 12 01 61");
  EXPECT_EQ(Justifications_JustificationType_Name(
                static_cast<Justifications_JustificationType>(5)),
            "");
  Justifications_JustificationType type = Justifications::BUG_ID;
  ASSERT_TRUE(Justifications_JustificationType_Parse("BREAK_GLASS", &type));
  EXPECT_EQ(type, 4);
  for (int value = -1; value <= 5; ++value) {
    EXPECT_EQ(Justifications_JustificationType_IsValid(value),
              value >= 0 && value <= 4)
        << value;
  }
}

}  // namespace
}  // namespace credentials
}  // namespace security
