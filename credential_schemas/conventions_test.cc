// The wire rules every credential message shares, shown on the principal
// kinds: field order, unknown fields, wire-type mismatches, merging, bad
// input and missing required fields.
#include <string>

#include "credential_schemas/credential_testing.h"
#include "credential_schemas/principal_kinds.pb.h"
#include "gtest/gtest.h"

namespace security {
namespace credentials {
namespace {

using ::credential_testing::HexToBytes;
using ::credential_testing::RoundTripHex;
using ::credential_testing::RuntimeLogCapture;
using ::credential_testing::SerializeHex;

TEST(CredentialConventionsTest, NothingSetIsNoBytesAndNoBytesIsNothingSet) {
  CircleProto circle;
  EXPECT_EQ(SerializeHex(circle), "");
  circle.set_value_1(4);
  ASSERT_TRUE(circle.ParseFromString(""));
  EXPECT_FALSE(circle.has_value_1());
  EXPECT_TRUE(circle.IsInitialized());
}

TEST(CredentialConventionsTest, ByteFormsAfterParse) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"number order, unknown fields last in arrival order",
       "18 03 28 07 08 01 30 09 10 02", "08 01 10 02 18 03 28 07 30 09"},
      {"known number with another wire type stays unknown", "0A 01 41 10 02",
       "10 02 0A 01 41"},
      {"scalar arriving twice keeps the last", "08 01 08 02", "08 02"},
      {"fixed and length-delimited unknowns come back unchanged",
       "21 01 02 03 04 05 06 07 08 2D AA BB CC DD 32 00",
       "21 01 02 03 04 05 06 07 08 2D AA BB CC DD 32 00"},
      {"over-long zero varint is read as zero",
       "08 80 80 80 80 80 80 80 80 80 00", "08 00"},
  };
  for (const Case& c : cases) {
    CircleProto circle;
    EXPECT_EQ(RoundTripHex(c.in, &circle), c.out) << c.what;
  }
  CircleProto mismatch;
  ASSERT_TRUE(mismatch.ParseFromString(HexToBytes("0A 01 41")));
  EXPECT_FALSE(mismatch.has_value_1());
}

TEST(CredentialConventionsTest, SingularMessageArrivingTwiceIsMerged) {
  SimpleSecretHolderProto holder;
  EXPECT_EQ(RoundTripHex("0A 02 10 05 0A 03 1A 01 61 0A 02 10 06", &holder),
            "0A 05 10 06 1A 01 61");
  EXPECT_EQ(holder.label().value_2(), 6);
  EXPECT_EQ(holder.label().text_3(), "a");
}

TEST(CredentialConventionsTest, MalformedInputFailsAndKeepsWhatCameBefore) {
  struct Case {
    const char* what;
    const char* in;
  };
  const Case cases[] = {
      {"truncated varint", "10 07 08 FF"},
      {"varint longer than ten bytes",
       "10 07 08 FF FF FF FF FF FF FF FF FF FF 01"},
      {"length past the end", "10 07 2A 05 61"},
      {"tag 0", "10 07 00 00"},
      {"end-group tag", "10 07 0C"},
      {"start-group tag without its end", "10 07 0B 08 01"},
      {"truncated fixed64", "10 07 21 01 02"},
  };
  for (const Case& c : cases) {
    CircleProto circle;
    EXPECT_FALSE(circle.ParseFromString(HexToBytes(c.in))) << c.what;
    EXPECT_FALSE(circle.ParsePartialFromString(HexToBytes(c.in))) << c.what;
    EXPECT_EQ(circle.value_2(), 7) << c.what;
  }
}

TEST(CredentialConventionsTest, NestingBeyondTheRecursionLimitFails) {
  // Unknown groups (field 5) nested deeper than the runtime allows.
  const auto nested = [](int depth) {
    return std::string(depth, '\x2B') + std::string(depth, '\x2C');
  };
  CircleProto circle;
  EXPECT_TRUE(circle.ParseFromString(nested(50)));
  EXPECT_EQ(circle.SerializeAsString(), nested(50));
  EXPECT_FALSE(circle.ParseFromString(nested(200)));
}

TEST(CredentialConventionsTest, MissingRequiredFieldNamesTheTypeOnly) {
  SigningKeyPossessorProto possessor;
  possessor.set_value_1(3);
  possessor.set_text_3("fake-secret-QX7");
  const std::string bytes = possessor.SerializePartialAsString();
  EXPECT_EQ(SerializeHex(possessor),
            "08 03 1A 0F 66 61 6B 65 2D 73 65 63 72 65 74 2D 51 58 37");

  RuntimeLogCapture capture;
  SigningKeyPossessorProto checked;
  EXPECT_FALSE(checked.ParseFromString(bytes));
  EXPECT_EQ(checked.text_3(), "fake-secret-QX7");  // kept all that was read
  SigningKeyPossessorProto merged;
  EXPECT_FALSE(merged.MergeFromString(bytes));
  SigningKeyPossessorProto partial;
  EXPECT_TRUE(partial.ParsePartialFromString(bytes));
  EXPECT_FALSE(partial.IsInitialized());

  EXPECT_NE(capture.lines().find(
                "security.credentials.SigningKeyPossessorProto"),
            std::string::npos)
      << capture.lines();
  EXPECT_EQ(capture.lines().find("fake-secret"), std::string::npos);
  EXPECT_EQ(capture.lines().find("QX7"), std::string::npos);
}

TEST(CredentialConventionsTest, MergeCopyAndClear) {
  CircleProto a;
  ASSERT_TRUE(a.ParseFromString(HexToBytes("08 01 28 05")));
  CircleProto b;
  ASSERT_TRUE(b.ParseFromString(HexToBytes("08 09 10 02 30 06")));
  a.MergeFrom(b);
  EXPECT_EQ(SerializeHex(a), "08 09 10 02 28 05 30 06");
  a.CopyFrom(a);
  EXPECT_EQ(SerializeHex(a), "08 09 10 02 28 05 30 06");
  a.Clear();
  EXPECT_EQ(SerializeHex(a), "");
  EXPECT_FALSE(a.has_value_1());
}

}  // namespace
}  // namespace credentials
}  // namespace security
