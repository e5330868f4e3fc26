#include "util/task/status.h"

#include <string>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace util {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Code 7 maps to OK, every other code to INVALID_ARGUMENT.
class TestSpace : public ErrorSpaceImpl<TestSpace> {
 public:
  static std::string space_name() { return "test"; }
  static std::string code_to_string(int code) {
    return "T" + std::to_string(code);
  }
  static absl::StatusCode canonical_code(int code) {
    return code == 7 ? absl::StatusCode::kOk
                     : absl::StatusCode::kInvalidArgument;
  }
};

const ErrorSpace* TestSpaceInstance() { return TestSpace::Get(); }

constexpr absl::SourceLocation kHere =
    absl::SourceLocation::DoNotInvokeDirectly(12, "a/b.cc");

TEST(MakeStatusTest, GenericAndZeroCodes) {
  const absl::Status not_found = MakeStatus(generic_space, 5, "m", kHere);
  EXPECT_EQ(not_found.code(), absl::StatusCode::kNotFound);
  EXPECT_EQ(not_found.message(), "m");
  EXPECT_FALSE(not_found.GetPayload(status_internal::kErrorSpaceUrl));
  ASSERT_EQ(GetSourceLocations(not_found).size(), 1u);
  EXPECT_EQ(GetSourceLocations(not_found)[0].line(), 12u);

  EXPECT_TRUE(MakeStatus(TestSpaceInstance(), 0, "ignored", kHere).ok());
  EXPECT_TRUE(MakeStatus(generic_space, 0, "ignored", kHere).ok());
}

TEST(MakeStatusTest, SpaceCodeIsCarriedAsPayload) {
  const absl::Status status = MakeStatus(TestSpaceInstance(), 3, "bad", kHere);
  EXPECT_EQ(status.code(), absl::StatusCode::kInvalidArgument);
  EXPECT_TRUE(HasErrorSpace(status, TestSpaceInstance()));
  EXPECT_TRUE(HasErrorCode(status, TestSpaceInstance(), 3));
  EXPECT_FALSE(HasErrorCode(status, TestSpaceInstance(), 4));
  EXPECT_FALSE(HasErrorSpace(status, generic_space));
  EXPECT_EQ(StatusToString(status), "test::T3: bad");
  // The status library prints the payload through the installed printer.
  EXPECT_THAT(status.ToString(), HasSubstr("='test::T3'"));
}

TEST(MakeStatusTest, CanonicalOkForNonZeroCodeIsNotOk) {
  const absl::Status status = MakeStatus(TestSpaceInstance(), 7, "odd", kHere);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status_internal::CanonicalCode(status), absl::StatusCode::kOk);
  EXPECT_EQ(status_internal::RawCode(status), 0);
  EXPECT_TRUE(HasErrorCode(status, TestSpaceInstance(), 7));
  EXPECT_EQ(StatusToString(status), "test::T7: odd");

  // Rewrites keep the canonical code the caller sees.
  const absl::Status annotated = Annotate(status, "more");
  EXPECT_FALSE(annotated.ok());
  EXPECT_EQ(status_internal::CanonicalCode(annotated), absl::StatusCode::kOk);
  EXPECT_EQ(annotated.message(), "odd; more");
  EXPECT_TRUE(ToCanonical(status).ok());
}

TEST(StatusQueriesTest, OkStatusIsGenericCodeZero) {
  EXPECT_TRUE(HasErrorCode(absl::OkStatus(), TestSpaceInstance(), 0));
  EXPECT_TRUE(HasErrorSpace(absl::OkStatus(), generic_space));
  EXPECT_FALSE(HasErrorCode(absl::NotFoundError("x"), generic_space, 0));
  EXPECT_TRUE(HasErrorCode(absl::NotFoundError("x"), generic_space, 5));
}

TEST(AnnotateTest, JoinsWithSeparatorOnlyWhenNeeded) {
  EXPECT_EQ(Annotate(absl::InternalError("a"), "b").message(), "a; b");
  EXPECT_EQ(Annotate(absl::InternalError(""), "b").message(), "b");
  const absl::Status s = absl::InternalError("a");
  EXPECT_EQ(Annotate(s, ""), s);
  EXPECT_TRUE(Annotate(absl::OkStatus(), "b").ok());
}

TEST(RewriteTest, SetMessageKeepsPayloadsTracesAndLocations) {
  absl::Status status = MakeStatus(TestSpaceInstance(), 3, "old", kHere);
  status.SetPayload("k", absl::Cord("v"));
  SaveStackTraceToStatus(&status, 8, 0);

  const absl::Status rewritten = SetMessage(status, "new");
  EXPECT_EQ(rewritten.code(), absl::StatusCode::kInvalidArgument);
  EXPECT_EQ(rewritten.message(), "new");
  EXPECT_TRUE(HasErrorCode(rewritten, TestSpaceInstance(), 3));
  EXPECT_EQ(rewritten.GetPayload("k"), absl::Cord("v"));
  EXPECT_EQ(GetStackTraces(rewritten), GetStackTraces(status));
  EXPECT_EQ(GetSourceLocations(rewritten).size(), 1u);

  const absl::Status stripped = StripMessage(status);
  EXPECT_EQ(stripped.message(), "");
  EXPECT_TRUE(HasErrorCode(stripped, TestSpaceInstance(), 3));
  EXPECT_FALSE(stripped.GetPayload("k").has_value());
  EXPECT_TRUE(GetSourceLocations(stripped).empty());
  EXPECT_TRUE(GetStackTraces(stripped).empty());
}

TEST(RewriteTest, SetErrorSpaceAndCodeReplacesTheSpace) {
  absl::Status status = MakeStatus(TestSpaceInstance(), 3, "m", kHere);
  status.SetPayload("k", absl::Cord("v"));
  const absl::Status generic = SetErrorSpaceAndCode(status, generic_space, 5);
  EXPECT_EQ(generic.code(), absl::StatusCode::kNotFound);
  EXPECT_FALSE(generic.GetPayload(status_internal::kErrorSpaceUrl));
  EXPECT_EQ(generic.GetPayload("k"), absl::Cord("v"));

  const absl::Status back =
      SetMessageErrorSpaceAndCode(generic, "n", TestSpaceInstance(), 4);
  EXPECT_TRUE(HasErrorCode(back, TestSpaceInstance(), 4));
  EXPECT_EQ(back.message(), "n");

  EXPECT_EQ(ToCanonical(status).code(), absl::StatusCode::kInvalidArgument);
  EXPECT_TRUE(HasErrorSpace(ToCanonical(status), generic_space));
}

TEST(RewriteTest, SetCanonicalCode) {
  absl::Status status = MakeStatus(TestSpaceInstance(), 3, "m", kHere);
  SetCanonicalCode(absl::StatusCode::kNotFound, &status);
  EXPECT_EQ(status.code(), absl::StatusCode::kNotFound);
  EXPECT_TRUE(HasErrorCode(status, TestSpaceInstance(), 3));
  EXPECT_EQ(GetSourceLocations(status).size(), 1u);

  SetCanonicalCode(absl::StatusCode::kOk, &status);  // back to the mapping
  EXPECT_EQ(status.code(), absl::StatusCode::kInvalidArgument);

  absl::Status generic = absl::NotFoundError("g");
  SetCanonicalCode(absl::StatusCode::kInternal, &generic);
  EXPECT_EQ(generic.code(), absl::StatusCode::kNotFound);

  absl::Status to_ok = MakeStatus(TestSpaceInstance(), 3, "m", kHere);
  SetCanonicalCode(absl::StatusCode::kOk, &to_ok);  // 3 maps to INVALID
  EXPECT_EQ(to_ok.code(), absl::StatusCode::kInvalidArgument);
}

TEST(CopyPayloadsTest, SourceTracesGoFirst) {
  absl::Status source = absl::InternalError("s");
  SaveStackTraceToStatus(&source, 4, 0);
  source.SetPayload("k", absl::Cord("1"));
  absl::Status destination = absl::InternalError("d");
  SaveStackTraceToStatus(&destination, 2, 0);
  const auto destination_traces = GetStackTraces(destination);

  CopyPayloads(&destination, source);
  const auto traces = GetStackTraces(destination);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0], GetStackTraces(source)[0]);
  EXPECT_EQ(traces[1], destination_traces[0]);
  EXPECT_EQ(destination.GetPayload("k"), absl::Cord("1"));
}

TEST(StatusToStringTest, Forms) {
  EXPECT_EQ(StatusToString(absl::OkStatus()), "OK");
  EXPECT_EQ(StatusToString(absl::NotFoundError("")), "generic::not_found: ");
  absl::Status status = absl::InternalError("x");
  status.SetPayload("k", absl::Cord(std::string("\x01\x02", 2)));
  AddSourceLocation(&status, kHere);  // reserved payloads never print
  EXPECT_EQ(StatusToString(status), "generic::internal: x [k='\\x01\\x02']");

  SaveStackTraceToStatus(&status, 4, 0);
  EXPECT_THAT(StatusToString(status),
              StartsWith("generic::internal: x [k='\\x01\\x02']\n== STACK ==\n"
                         "    @ 0x"));
}

TEST(ErrorSpacePayloadTest, ParsesHandWrittenForms) {
  using status_internal::ParseErrorSpacePayload;
  // A negative code takes five varint bytes.
  absl::Status negative = MakeStatus(TestSpaceInstance(), -2, "n", kHere);
  const std::string bytes(*negative.GetPayload(status_internal::kErrorSpaceUrl));
  EXPECT_EQ(bytes, std::string("\x08\xFE\xFF\xFF\xFF\x0F\x12\x04test", 12));
  EXPECT_EQ(ParseErrorSpacePayload(absl::Cord(bytes)).code(), -2);

  const auto empty = ParseErrorSpacePayload(absl::Cord());
  EXPECT_FALSE(empty.has_space());
  EXPECT_EQ(empty.code(), 2);

  const auto no_code = ParseErrorSpacePayload(absl::Cord("\x12\x01x\x7f"));
  EXPECT_EQ(no_code.GetErrorSpaceName(), "x");
  EXPECT_EQ(no_code.code(), 2);

  // Lengths past the end and truncated varints do not read out of bounds.
  const auto truncated = ParseErrorSpacePayload(absl::Cord("\x08\x05\x12\x09" "ab"));
  EXPECT_EQ(truncated.code(), 5);
  EXPECT_EQ(truncated.GetErrorSpaceName(), "ab");
  EXPECT_EQ(ParseErrorSpacePayload(absl::Cord("\x08\x80")).code(), 2);
}

TEST(ErrorSpacePayloadTest, UnknownSpaceNameStillRendersAndRewrites) {
  absl::Status status = absl::InvalidArgumentError("m");
  status.SetPayload(status_internal::kErrorSpaceUrl,
                    absl::Cord(std::string("\x08\x07\x12\x05ghost", 9)));
  EXPECT_EQ(StatusToString(status), "ghost::7: m");
  const absl::Status annotated = Annotate(status, "more");
  EXPECT_EQ(annotated.code(), absl::StatusCode::kInvalidArgument);
  EXPECT_EQ(StatusToString(annotated), "ghost::7: m; more");
}

TEST(MessageSetPayloadTest, PresenceAndBytes) {
  absl::Status status = absl::InternalError("x");
  EXPECT_FALSE(HasPayload(status));
  status.SetPayload(status_internal::kMessageSetUrl, absl::Cord("abc"));
  EXPECT_TRUE(HasPayload(status));
  EXPECT_EQ(InternalGetMessageSetPayloadString(status), "abc");
  EXPECT_EQ(StatusToString(status), "generic::internal: x");
}

}  // namespace
}  // namespace util
