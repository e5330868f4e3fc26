#include "util/task/status_builder.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "util/task/status.h"
#include "util/task/status_matchers.h"

namespace util {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::util::testing::StatusIs;

constexpr absl::SourceLocation kSite =
    absl::SourceLocation::DoNotInvokeDirectly(77, "x/site.cc");

TEST(StatusBuilderTest, StartersStreamIntoTheMessageAndRecordTheSite) {
  const absl::Status status = NotFoundErrorBuilder(kSite) << "t1" << "t2";
  EXPECT_THAT(status, StatusIs(absl::StatusCode::kNotFound, "t1t2"));
  const auto locations = GetSourceLocations(status);
  ASSERT_EQ(locations.size(), 1u);
  EXPECT_STREQ(locations[0].file_name(), "x/site.cc");
  EXPECT_EQ(locations[0].line(), 77u);

  const std::pair<StatusBuilder (*)(absl::SourceLocation), absl::StatusCode>
      starters[] = {{&AbortedErrorBuilder, absl::StatusCode::kAborted},
                    {&DataLossErrorBuilder, absl::StatusCode::kDataLoss},
                    {&UnauthenticatedErrorBuilder,
                     absl::StatusCode::kUnauthenticated},
                    {&UnknownErrorBuilder, absl::StatusCode::kUnknown}};
  for (const auto& [starter, code] : starters) {
    EXPECT_EQ(absl::Status(starter(kSite)).code(), code);
  }
}

TEST(StatusBuilderTest, JoinStyles) {
  const absl::Status a = absl::InternalError("a");
  EXPECT_EQ(absl::Status(StatusBuilder(a) << "b").message(), "a; b");
  EXPECT_EQ(absl::Status(StatusBuilder(a).JoinByAppending() << "b").message(),
            "ab");
  EXPECT_EQ(absl::Status(StatusBuilder(a).JoinByPrepending() << "b").message(),
            "ba");
  EXPECT_EQ(absl::Status(StatusBuilder(a)).message(), "a");
}

TEST(StatusBuilderTest, KeepsSpacePayloadsAndEarlierLocations) {
  absl::Status inner = absl::UnavailableError("down");
  inner.SetPayload("k", absl::Cord("v"));
  AddSourceLocation(&inner, kSite);
  const absl::Status outer = StatusBuilder(inner) << "retry later";
  EXPECT_THAT(outer, StatusIs(absl::StatusCode::kUnavailable, "down; retry later"));
  EXPECT_EQ(outer.GetPayload("k"), absl::Cord("v"));
  EXPECT_EQ(GetSourceLocations(outer).size(), 2u);
}

TEST(StatusBuilderTest, OkBuilderIsInert) {
  absl::CaptureLogSink capture;
  StatusBuilder builder(absl::OkStatus());
  builder.LogAt(absl::LogSeverity::kError) << "ignored";
  EXPECT_TRUE(builder.ok());
  EXPECT_TRUE(absl::Status(builder).ok());
  EXPECT_TRUE(absl::Status(StatusBuilder()).ok());
  EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST(StatusBuilderTest, LiveBuilderLogsOnEveryConversionTemporaryOnce) {
  absl::CaptureLogSink capture;
  StatusBuilder live =
      StatusBuilder(absl::InternalError("x"), kSite).LogAt(absl::LogSeverity::kWarning);
  absl::Status first = live;
  absl::Status second = live;
  EXPECT_EQ(first.message(), "x");
  EXPECT_EQ(second.message(), "x");

  StatusBuilder temporary(absl::InternalError("y"), kSite);
  absl::Status once = std::move(temporary);
  absl::Status again = std::move(temporary);  // NOLINT: finished builder
  EXPECT_EQ(once.message(), "y");
  EXPECT_TRUE(again.ok());

  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kWarning);
  EXPECT_EQ(lines[0].file, "x/site.cc");
  EXPECT_EQ(lines[0].line, 77);
  EXPECT_THAT(lines[0].message, StartsWith("INTERNAL: x"));
}

absl::Status FailEveryThird() {
  return InternalErrorBuilder().LogEveryNth(absl::LogSeverity::kInfo, 3)
         << "call";
}

absl::Status FailOnlyFirst() {
  return InternalErrorBuilder().LogEveryNth(absl::LogSeverity::kInfo, 0);
}

TEST(StatusBuilderTest, LogEveryNth) {
  // Each site counts for the life of the process.
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink capture;
    std::vector<int> logged;
    for (int call = 1; call <= 8; ++call) {
      const size_t before = capture.Lines().size();
      (void)FailEveryThird();
      if (capture.Lines().size() > before) logged.push_back(call);
    }
    EXPECT_THAT(logged, ElementsAre(1, 4, 7));

    capture.Clear();
    for (int call = 0; call < 3; ++call) (void)FailOnlyFirst();
    EXPECT_EQ(capture.Lines().size(), 1u);
  });
}

absl::Status FailAtMostEveryTenSeconds() {
  return InternalErrorBuilder().LogAtMostEvery(absl::LogSeverity::kInfo,
                                               absl::Seconds(10));
}

TEST(StatusBuilderTest, LogAtMostEveryPeriod) {
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink capture;
    for (int call = 0; call < 5; ++call) (void)FailAtMostEveryTenSeconds();
    EXPECT_EQ(capture.Lines().size(), 1u);
  });
}

TEST(StatusBuilderTest, SeverityIsNormalised) {
  absl::CaptureLogSink capture;
  (void)absl::Status(InternalErrorBuilder().LogAt(static_cast<absl::LogSeverity>(7)));
  (void)absl::Status(InternalErrorBuilder().LogAt(static_cast<absl::LogSeverity>(-1)));
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[1].severity, absl::LogSeverity::kInfo);
}

TEST(StatusBuilderTest, VerboseLoggingFollowsTheFilesLevel) {
  absl::CaptureLogSink capture;
  (void)absl::Status(InternalErrorBuilder().LogVerbose(2));
  absl::SetVLogLevel("status_builder_test", 2);
  (void)absl::Status(InternalErrorBuilder().LogVerbose(2));
  absl::SetVLogLevel("status_builder_test", 0);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].verbosity, 2);
}

TEST(StatusBuilderTest, StackTraceAndSinks) {
  absl::CaptureLogSink registered;
  class Private : public absl::LogSink {
   public:
    void Send(const absl::LogEntry& entry) override {
      texts.push_back(std::string(entry.text_message()));
    }
    std::vector<std::string> texts;
  } private_sink;

  (void)absl::Status(InternalErrorBuilder().AttachStackTrace() << "traced");
  (void)absl::Status(InternalErrorBuilder()
                         .LogAt(absl::LogSeverity::kError)
                         .SendLogToSink(&private_sink, false)
                     << "private");
  const auto lines = registered.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kInfo);
  EXPECT_THAT(lines[0].message, HasSubstr("traced\nStack trace:\n"));
  ASSERT_EQ(private_sink.texts.size(), 1u);
  EXPECT_THAT(private_sink.texts[0], HasSubstr("private"));
}

TEST(StatusBuilderTest, WithAdaptorsAndStreamOutput) {
  StatusBuilder builder(absl::AbortedError("stop"), kSite);
  builder.With(status_macros::ReturnVoid());
  EXPECT_FALSE(builder.With(status_macros::internal_return::ReturnImpl<bool>{false}));

  std::ostringstream out;
  out << builder;
  EXPECT_EQ(out.str(), "generic::aborted: stop");
}

TEST(StatusBuilderTest, ErrnoBuilderRecordsBothSites) {
  const absl::Status status =
      ErrnoToCanonicalStatusBuilder(ENOENT, "open", kSite) << "model";
  EXPECT_EQ(status.code(), absl::StatusCode::kNotFound);
  EXPECT_THAT(std::string(status.message()), StartsWith("open: "));
  const auto locations = GetSourceLocations(status);
  ASSERT_EQ(locations.size(), 2u);
  EXPECT_EQ(locations[0].line(), 20u);
  EXPECT_EQ(locations[1].line(), 77u);
}

TEST(StatusBuilderDeathTest, FatalSeverityEndsTheProcess) {
  EXPECT_DEATH((void)absl::Status(InternalErrorBuilder().LogAt(
                   absl::LogSeverity::kFatal) << "fatal builder"),
               "INTERNAL: fatal builder");
}

}  // namespace
}  // namespace util
