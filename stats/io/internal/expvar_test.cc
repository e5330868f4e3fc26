#include "stats/io/internal/expvar.h"

#include <locale>
#include <cstdint>
#include <limits>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stats/io/internal/expvar_testing.h"

namespace {

using expvar_testing::FixedTextList;

std::string QuotedText(absl::string_view text) {
  IOBuffer out(1024, 16, 0);
  ExportedVariableList::PrintQuotedString(text, &out);
  return out.ToString();
}

TEST(ExportedVariableListTest, CanonicalNamesAndBaseNames) {
  struct Case {
    const char* name;
    const char* canonical;
  } cases[] = {
      {"a{x=1}b", "ab{x=1}"},
      {"req{method=get}_count", "req_count{method=get}"},
      {"a{x=1}", "a{x=1}"},
      {"ab", "ab"},
      {"a}b{c", "a}b{c"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportedVariableList::CanonicalizeName(c.name), c.canonical)
        << c.name;
  }
  EXPECT_EQ(ExportedVariableList::DropLabels("ab{x=1}"), "ab");
  EXPECT_EQ(ExportedVariableList::DropLabels("ab"), "ab");
  FixedTextList list("a{x=1}b");
  EXPECT_EQ(list.name(), "ab{x=1}");
  EXPECT_EQ(list.base_name(), "ab");
  EXPECT_EQ(list.id(), -1);
}

TEST(ExportedVariableListTest, HiddenNames) {
  EXPECT_TRUE(FixedTextList("hidden_stats").hidden());
  EXPECT_TRUE(FixedTextList("hidden").hidden());
  EXPECT_FALSE(FixedTextList("hidde").hidden());
  EXPECT_FALSE(FixedTextList("Hidden_x").hidden());
}

TEST(ExportedVariableListTest, DocstringsNeedTheMarker) {
  absl::CaptureLogSink capture;
  EXPECT_EQ(FixedTextList("v", "", "plain").docstring(), nullptr);
  EXPECT_EQ(FixedTextList("v", "", "").docstring(), nullptr);
  EXPECT_EQ(FixedTextList("v", "", nullptr).docstring(), nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(capture.Lines()[0].message,
            "/varz docstrings should be created with the EV_DOC macro.  "
            "Ignoring v: \"plain\"");
  EXPECT_STREQ(FixedTextList("v", "", "\x01" "p.cc:3: text").docstring(),
               "p.cc:3: text");
}

TEST(ExportedVariableListTest, PrintQuotedString) {
  struct Case {
    std::string text;
    const char* printed;
  } cases[] = {
      {"abc", "abc"},
      {"a b", "\"a b\""},
      {"line1\nline2", "\"line1 line2\""},
      {"a\n\n\"b", "\"a b\""},
      {"abc\n", "\"abc \""},
      {"\"\"", ""},
      {"a\"b", "ab"},
      {"", ""},
      {"\ta", "\"\ta\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedText(c.text), c.printed) << c.text;
  }
  IOBuffer out(1024, 16, 0);
  ExportedVariableList::PrintQuotedString(static_cast<const char*>(nullptr),
                                          &out);
  EXPECT_EQ(out.ToString(), "(null)");
}

TEST(ExportedVariableListTest, PrintQuotedStringCanKeepLineFeeds) {
  absl::SetFlag(&FLAGS_expvar_retain_newlines_in_varz_output, true);
  EXPECT_EQ(QuotedText("line1\nline2"), "\"line1\nline2\"");
  EXPECT_EQ(QuotedText("a\n\"b"), "\"a\nb\"");
  absl::SetFlag(&FLAGS_expvar_retain_newlines_in_varz_output, false);
}

TEST(ExportedVariableListTest, NumberWriters) {
  IOBuffer out(1024, 16, 0);
  WriteExportedValue<double>(&out, 0.1);
  out.Append(" ");
  WriteExportedValue<double>(&out, 1e20);
  out.Append(" ");
  WriteExportedValue<double>(&out, 1.0 / 3);
  out.Append(" ");
  WriteExportedValue<float>(&out, 2.5f);
  out.Append(" ");
  WriteExportedValue<long>(&out, std::numeric_limits<long>::min());  // NOLINT
  out.Append(" ");
  WriteExportedValue<unsigned int>(&out, 4294967295u);
  out.Append(" ");
  WriteExportedValue<int>(&out, -7);
  EXPECT_EQ(out.ToString(),
            "0.1 1e+20 0.333333333333 2.5 -9223372036854775808 4294967295 -7");
}

// Groups digits in threes, as many real locales do.
class ThreeDigitGroups : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(ExportedVariableListTest, IntegersIgnoreTheGlobalLocale) {
  const std::locale saved =
      std::locale::global(std::locale(std::locale::classic(),
                                      new ThreeDigitGroups));
  IOBuffer out(1024, 16, 0);
  WriteExportedValue<long>(&out, 1234567);  // NOLINT
  out.Append(" ");
  WriteExportedValue<unsigned int>(&out, 7654321u);
  std::locale::global(saved);
  EXPECT_EQ(out.ToString(), "1234567 7654321");
}

TEST(ExportedVariableListDeathTest, DestroyOfAnUnregisteredList) {
  FixedTextList list("never_registered");
  EXPECT_DEATH(list.Destroy(), "Destroy\\(\\) called twice, maybe an ODR "
                               "problem. ");
}

TEST(ExportedVariableListTest, InitializeAndDestroy) {
  FixedTextList list("registered_once");
  EXPECT_GE(list.Initialize(), 0);
  list.Destroy();
  EXPECT_EQ(list.id(), -1);
}

}  // namespace
