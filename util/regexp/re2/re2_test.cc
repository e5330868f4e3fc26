#include "util/regexp/re2/re2.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace re2 {
namespace {

TEST(GlobalReplaceUnlessTest, LeavesExceptionsAlone) {
  std::string s = "1 12 123";
  EXPECT_EQ(GlobalReplaceUnless(&s, RE2("[0-9]+"), RE2("12"), "N"), 1);
  EXPECT_EQ(s, "N 12 123");

  s = "ab-cd ef-gh";
  EXPECT_EQ(GlobalReplaceUnless(&s, RE2("(\\w+)-(\\w+)"), RE2("ef"), "\\2+\\1"),
            1);
  EXPECT_EQ(s, "cd+ab ef-gh");
}

TEST(GlobalReplaceUnlessTest, RefusesBadRewritesAndEmptyMatches) {
  std::string s = "abc";
  EXPECT_EQ(GlobalReplaceUnless(&s, RE2("(b)"), RE2("x"), "\\2"), 0);
  EXPECT_EQ(s, "abc");

  absl::CaptureLogSink sink;
  s = "abc";
  EXPECT_EQ(GlobalReplaceUnless(&s, RE2("b*"), RE2("x"), "N"), 0);
  EXPECT_EQ(s, "abc");
  ASSERT_EQ(sink.Lines().size(), 1u);
  EXPECT_EQ(sink.Lines()[0].message, "Zero length match is disallowed");
  EXPECT_EQ(sink.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_THAT(sink.Lines()[0].file, ::testing::HasSubstr("util/regexp/re2/re2"));
}

}  // namespace
}  // namespace re2
