#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"
#include "translating/native_app/dictionary/formatstrings_testing.h"

namespace translating::native_app::mergeddict {
namespace {

// Each scanner's reading of the text from its first byte: the directive
// it reads ("" where none opens there).
struct ScannerCase {
  const char* text;
  const char* directive;
};

std::string ReadBy(size_t (*scanner)(absl::string_view, size_t), absl::string_view text) {
  const size_t end = scanner(text, 0);
  EXPECT_LE(end, text.size()) << text;
  return std::string(text.substr(0, end));
}

size_t CWithSpace(absl::string_view text, size_t at) {
  return format_internal::CDirectiveEnd(text, at, /*space_flag=*/true);
}
size_t CWithoutSpace(absl::string_view text, size_t at) {
  return format_internal::CDirectiveEnd(text, at, /*space_flag=*/false);
}

TEST(PrintfScannerTest, ReadsCDirectivesAsGlibcAndGettextDo) {
  const ScannerCase kCases[] = {
      {"%%", "%%"},
      {"%5%", "%5%"},
      {"%d files", "%d"},
      {"%1$s of %2$s", "%1$s"},
      {"%-+#0'Id", "%-+#0'Id"},
      {"%*.*f", "%*.*f"},
      {"%1$*2$.*3$ld", "%1$*2$.*3$ld"},
      {"%hhu", "%hhu"},
      {"%lld%", "%lld"},
      {"%Lf", "%Lf"},
      {"%qd", "%qd"},
      {"%jd %zu %Zd %td", "%jd"},
      {"%lhlqd", "%lhlqd"},  // gettext takes any run of sizes
      {"%m.", "%m"},
      {"%C%S", "%C"},
      {"%a %A %p %n", "%a"},
      {"%<PRIu64> bytes", "%<PRIu64>"},
      {"%-5<PRIdLEAST8>", "%-5<PRIdLEAST8>"},
      {"%<PRIxFAST32>", "%<PRIxFAST32>"},
      {"%<PRIXMAX>%<PRIoPTR>", "%<PRIXMAX>"},
      {"%l<PRIu64>", ""},
      {"%<PRIu128>", ""},
      {"%<PRIs64>", ""},
      {"%<PRIu64", ""},
      {"%0$d", ""},
      {"%*0$d", ""},
      {"%*5d", ""},
      {"%**d", ""},
      {"%.5$d", ""},
      {"%@", ""},
      {"%b", ""},
      {"%", ""},
      {"%1$", ""},
      {"%5.", ""},
      {"%ll", ""},
      {"% d", ""},
      {"50% off", ""},
  };
  for (const ScannerCase& c : kCases) {
    EXPECT_EQ(ReadBy(CWithoutSpace, c.text), c.directive) << c.text;
  }
  EXPECT_EQ(ReadBy(CWithSpace, "% d"), "% d");
  EXPECT_EQ(ReadBy(CWithSpace, "50% off"), "");
  EXPECT_EQ(ReadBy(CWithSpace, "% off"), "% o");
  EXPECT_EQ(ReadBy(CWithSpace, "%  -5d"), "%  -5d");
  EXPECT_EQ(format_internal::CDirectiveEnd("a %s b", 2, false), 4u);
  EXPECT_EQ(format_internal::CDirectiveEnd("a %s b", 1, false), 0u);
}

TEST(PrintfScannerTest, ReadsPythonNamedDirectives) {
  const ScannerCase kCases[] = {
      {"%(name)s", "%(name)s"},
      {"%(count)d files", "%(count)d"},
      {"%(a)-5.3f", "%(a)-5.3f"},
      {"%(a) #0x", "%(a) #0x"},
      {"%(a)ld", "%(a)ld"},
      {"%(a)r", "%(a)r"},
      {"%(a)%", "%(a)%"},
      {"%(two words)s", "%(two words)s"},
      {"%(f(x))s", "%(f(x))s"},  // gettext balances the parentheses
      {"%()s", "%()s"},
      {"%(a)*d", ""},
      {"%(a)lld", ""},
      {"%(a)a", ""},
      {"%(a)", ""},
      {"%(a", ""},
      {"%(f(x)s", ""},
      {"%s", ""},
      {"%", ""},
  };
  for (const ScannerCase& c : kCases) {
    EXPECT_EQ(ReadBy(format_internal::PythonNamedDirectiveEnd, c.text), c.directive) << c.text;
  }
  // A stray "%(" is not followed through a long text.
  const std::string long_name = "%(" + std::string(10000, 'x') + ")s";
  EXPECT_EQ(format_internal::PythonNamedDirectiveEnd(long_name, 0), 0u);
}

TEST(PrintfScannerTest, ReadsShellVariablesAsGettextDoes) {
  const ScannerCase kCases[] = {
      {"$HOME", "$HOME"},
      {"${HOME}", "${HOME}"},
      {"$_a1-b", "$_a1"},
      {"$file.txt", "$file"},
      {"${a_1}x", "${a_1}"},
      {"$1", ""},
      {"${1}", ""},
      {"$$", ""},
      {"$?", ""},
      {"${}", ""},
      {"${a", ""},
      {"${a-b}", ""},
      {"${a }", ""},
      {"$", ""},
      {"$\xc3\xa9", ""},
  };
  for (const ScannerCase& c : kCases) {
    EXPECT_EQ(ReadBy(format_internal::ShVariableEnd, c.text), c.directive) << c.text;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
