#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"
#include "translating/native_app/dictionary/formatstrings_testing.h"

namespace translating::native_app::mergeddict {
namespace positional_format_test {

// A scanner's reading of the text from its first byte: what it takes as
// the directive there, "" where it takes none.
template <typename Scanner>
std::string DirectiveAtStart(Scanner scanner, absl::string_view text) {
  const size_t end = scanner(text, 0);
  return std::string(text.substr(0, end));
}

TEST(PositionalScannersTest, QtDirectiveIsOneOrTwoDigitsOrTheCount) {
  const struct {
    const char* text;
    const char* directive;
  } kCases[] = {
      {"%1 file", "%1"},   {"%99 files", "%99"}, {"%100", "%10"},  {"%L1", "%L1"},
      {"%L12x", "%L12"},   {"%0", "%0"},         {"%05", "%05"},   {"%n files", "%n"},
      {"%Ln", "%Ln"},      {"%", ""},            {"%L", ""},       {"%Lx", ""},
      {"% 1", ""},         {"%%1", ""},          {"%x", ""},       {"%N", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DirectiveAtStart(format_internal::QtDirectiveEnd, c.text), c.directive) << c.text;
  }
}

TEST(PositionalScannersTest, BraceFieldWithItsSpecification) {
  const struct {
    const char* text;
    const char* directive;
  } kCases[] = {
      {"{0} files", "{0}"},
      {"{name}", "{name}"},
      {"{}", "{}"},
      {"{0:d}", "{0:d}"},
      {"{count:>5} x}", "{count:>5}"},
      {"{0.attr}", "{0.attr}"},
      {"{x[1]!r:^10}", "{x[1]!r:^10}"},
      {"{a[key].b[0]}", "{a[key].b[0]}"},
      {"{0:{width}}", "{0:{width}}"},
      {"{:{w}.{p}f}", "{:{w}.{p}f}"},
      {"{0:%Y-%m-%d %H:%M}", "{0:%Y-%m-%d %H:%M}"},
      {"{file-name}", "{file-name}"},
      {"{gr\xC3\xB6\xC3\x9F" "e}", "{gr\xC3\xB6\xC3\x9F" "e}"},
      // gettext's readings: a "}" as the fill, "{{" nested.
      {"{0:}<5}", "{0:}<5}"},
      {"{0:}<b>", "{0:}"},
      {"{0:{{}}", "{0:{{}"},
      {"{{ name }}", "{{ name }}"},
      {"{{total}} left", "{{total}}"},
      // Literal braces and text.
      {"{{", ""},
      {"{{0}}", ""},
      {"{{ literal, x", ""},
      {"{ not closed", ""},
      {"{0", ""},
      {"{0:{a:{b}}}", ""},
      {"{0.}", ""},
      {"{0[]}", ""},
      {"{x!q}", ""},
      {"{0:\nx}", ""},
      {"}", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DirectiveAtStart(format_internal::BraceFieldEnd, c.text), c.directive) << c.text;
  }
}

TEST(PositionalScannersTest, ReadNothingPastTheTextOrALongField) {
  // Each prefix of a field is read within its own bounds.
  const std::string field = "{x[1].attr!r:>{w}.{p}f}";
  for (size_t size = 0; size < field.size(); ++size) {
    const std::string prefix = field.substr(0, size);
    EXPECT_EQ(format_internal::BraceFieldEnd(prefix, 0), 0u) << prefix;
  }
  EXPECT_EQ(format_internal::BraceFieldEnd(field, 0), field.size());
  EXPECT_EQ(format_internal::QtDirectiveEnd("%", 0), 0u);
  EXPECT_EQ(format_internal::QtDirectiveEnd("x", 5), 0u);
  EXPECT_EQ(format_internal::BraceFieldEnd("{0}", 7), 0u);
  // A "{" far from its "}" opens nothing.
  const std::string long_field = "{" + std::string(1000, 'a') + "}";
  EXPECT_EQ(format_internal::BraceFieldEnd(long_field, 0), 0u);
}

}  // namespace positional_format_test
}  // namespace translating::native_app::mergeddict
