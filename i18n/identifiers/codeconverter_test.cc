#include "i18n/identifiers/codeconverter.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_identifiers {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// A table-driven converter over small integers; 0 is its unknown value.
class TestConverter : public CaseNormalizingStringConverter<int, int> {
 public:
  explicit TestConverter(LetterCase letter_case, bool add_unknown = true)
      : CaseNormalizingStringConverter(letter_case) {
    if (add_unknown) Add("unknown", 0);
  }
  CodeStatus GetStatusFromOther(const std::string& other) const override {
    return ContainsOther(Normalize(other)) ? VALID : UNKNOWN;
  }
  CodeStatus GetStatus(int code) const override {
    return ContainsQuillonCode(code) ? VALID : ILL_FORMED;
  }
  int GetUnknown() const override { return 0; }
};

TEST(CaseNormalizingStringConverterTest, NormalizesToItsLetterCase) {
  struct Case {
    TestConverter::LetterCase letter_case;
    const char* text;
    const char* normalized;
  };
  const Case kCases[] = {
      {TestConverter::kUpperCase, "usd", "USD"},
      {TestConverter::kUpperCase, "Ab-1", "AB-1"},
      {TestConverter::kTitleCase, "latn", "Latn"},
      {TestConverter::kTitleCase, "LATN", "Latn"},
      {TestConverter::kLowerCase, "MiXeD", "mixed"},
      {TestConverter::kTitleCase, "", ""},
  };
  for (const Case& c : kCases) {
    TestConverter converter(c.letter_case);
    EXPECT_EQ(converter.Normalize(c.text), c.normalized) << c.text;
  }
}

TEST(CaseNormalizingStringConverterTest, NonAsciiTextIsLoggedAndKept) {
  TestConverter converter(TestConverter::kUpperCase);
  absl::CaptureLogSink capture;
  EXPECT_EQ(converter.Normalize("us\xC3\xA9"), "us\xC3\xA9");
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_THAT(lines[0].message, StartsWith("Non-ASCII identifier code: "));
  EXPECT_THAT(lines[0].file, HasSubstr("i18n/identifiers/codeconverter"));

  // FromOther rejects such a text before normalising it, without a log line.
  capture.Clear();
  EXPECT_EQ(converter.FromOther("us\xC3\xA9"), 0);
  EXPECT_EQ(converter.FromOther(""), 0);
  EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST(BasicCodeConverterTest, LastAddWinsInEachDirection) {
  TestConverter converter(TestConverter::kUpperCase);
  converter.Add("one", 1);
  converter.Add("ONE", 2);
  EXPECT_EQ(converter.FromOther("One"), 2);
  EXPECT_EQ(converter.ToOther(1), "ONE");
  EXPECT_EQ(converter.ToOther(2), "ONE");
  EXPECT_TRUE(converter.ContainsOther("ONE"));
  // ContainsOther takes the stored form, unnormalised.
  EXPECT_FALSE(converter.ContainsOther("one"));
  EXPECT_TRUE(converter.ContainsQuillonCode(1));
  EXPECT_FALSE(converter.ContainsQuillonCode(3));
}

TEST(BasicCodeConverterTest, UnknownValuesMapToTheUnknownEntry) {
  TestConverter converter(TestConverter::kLowerCase);
  converter.Add("One", 1);
  EXPECT_EQ(converter.FromOther("two"), 0);
  EXPECT_EQ(converter.ToOther(7), "unknown");
  EXPECT_EQ(converter.ToOtherAsStringView(1), "one");
  EXPECT_EQ(converter.GetStatusFromOther("two"), UNKNOWN);
}

TEST(BasicCodeConverterDeathTest, TableWithoutUnknownStops) {
  TestConverter converter(TestConverter::kUpperCase, /*add_unknown=*/false);
  converter.Add("one", 1);
  EXPECT_EQ(converter.ToOther(1), "ONE");
  EXPECT_DEATH(converter.ToOther(2), "no unknown in mapping");
}

}  // namespace
}  // namespace i18n_identifiers
