#include <cstring>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/escaping.h"

namespace VANTRx_strings {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Unescaped {
  std::string text;
  std::vector<std::string> log;
};

// Runs UnescapeCEscapeSequences into a separate buffer and in place, checks
// that both agree, and returns the text and the log lines.
Unescaped Unescape(const std::string& source) {
  absl::CaptureLogSink capture;
  std::vector<char> out(source.size() + 1, 'Z');
  const long n = UnescapeCEscapeSequences(source.c_str(), out.data());
  EXPECT_EQ(out[n], '\0');
  Unescaped result{std::string(out.data(), n), capture.Messages()};
  for (const auto& line : capture.Lines()) {
    EXPECT_EQ(line.file, "strings/escaping");
    EXPECT_EQ(line.severity, absl::LogSeverity::kError);
  }
  std::vector<char> in_place(source.begin(), source.end());
  in_place.push_back('\0');
  const long m = UnescapeCEscapeSequences(in_place.data(), in_place.data());
  EXPECT_EQ(std::string(in_place.data(), m), result.text) << source;
  return result;
}

TEST(UnescapeCEscapeSequencesTest, DecodesEscapesInPlaceToo) {
  const Unescaped u = Unescape("a\\x41\\101\\u00e9");
  EXPECT_EQ(u.text, "aAA\xC3\xA9");
  EXPECT_THAT(u.log, IsEmpty());
  EXPECT_EQ(Unescape("\\a\\b\\f\\n\\r\\t\\v\\\\\\?\\'\\\"").text,
            "\a\b\f\n\r\t\v\\?'\"");
  EXPECT_EQ(Unescape("\\U0001F600\\0x").text, std::string("\xF0\x9F\x98\x80\0x", 6));
  EXPECT_EQ(Unescape("\\1234").text, "S4");  // at most three octal digits
}

TEST(UnescapeCEscapeSequencesTest, LogsEachBadSequenceAndGoesOn) {
  const struct {
    const char* source;
    const char* text;
    const char* message;
  } kCases[] = {
      {"a\\400b", "ab", "Value of \\400 exceeds 8 bits"},
      {"\\q!", "!", "Unknown escape sequence: \\q"},
      {"\\U12345678", "78", "Value of \\U123456 exceeds Unicode limit (0x10FFFF)"},
      {"\\uD800z", "z", "surrogate character (0xD800-DFFF): \\uD800"},
      {"\\U0000DFFF", "", "surrogate character (0xD800-DFFF): \\U0000DFFF"},
      {"\\u12g", "g", "\\u must be followed by 4 hex digits: \\u12"},
      {"\\U1234", "", "\\U must be followed by 8 hex digits: \\U1234"},
      {"a\\x", "a", "String cannot end with \\x"},
      {"\\xg", "g", "\\x cannot be followed by a non-hex digit: \\xg"},
      {"\\x100", "", "Value of \\x100 exceeds 8 bits"},
      // A long run saturates instead of wrapping into a small byte.
      {"\\x10000000000000000041!", "!",
       "Value of \\x10000000000000000041 exceeds 8 bits"},
      {"ab\\", "ab", "String cannot end with \\: ab\\"},
  };
  for (const auto& c : kCases) {
    const Unescaped u = Unescape(c.source);
    EXPECT_EQ(u.text, c.text) << c.source;
    EXPECT_THAT(u.log, ElementsAre(c.message)) << c.source;
  }
}

TEST(UnescapeCEscapeStringTest, SizesTheResult) {
  std::string dest = "old";
  EXPECT_EQ(UnescapeCEscapeString("x\\ty", &dest), 3);
  EXPECT_EQ(dest, "x\ty");
  EXPECT_EQ(UnescapeCEscapeString("\\101\\102"), "AB");
  std::string same = "\\x41\\x42";
  EXPECT_EQ(UnescapeCEscapeString(same, &same), 2);
  EXPECT_EQ(same, "AB");
  EXPECT_DEATH(UnescapeCEscapeString("a", nullptr), "dest");
}

TEST(CEscapingTest, NullTerminatedStringKeepsZeroEscapes) {
  const struct {
    const char* source;
    const char* text;
  } kCases[] = {
      {"a\\0b", "a\\0b"},        {"\\101", "A"},
      {"\\000\\x00\\u0000", "\\000\\x00\\u0000"},
      {"\\U00000000!", "\\U00000000!"},
      {"\\\\0", "\\0"},  // an escaped backslash, then a digit
      {"\\x0041", "A"},
  };
  for (const auto& c : kCases) {
    std::string out;
    std::string error;
    EXPECT_TRUE(CUnescapeForNullTerminatedString(c.source, &out, &error))
        << c.source << ": " << error;
    EXPECT_EQ(out, c.text);
  }
  // The array form, in place.
  char buffer[] = "x\\0\\x41";
  long len = -1;
  EXPECT_TRUE(CUnescapeForNullTerminatedString(buffer, buffer, &len, nullptr));
  EXPECT_EQ(std::string(buffer, len), "x\\0A");
}

TEST(CEscapingTest, NullTerminatedStringReportsAbseilErrors) {
  std::string out = "kept";
  std::string error;
  EXPECT_FALSE(CUnescapeForNullTerminatedString("\\400", &out, &error));
  EXPECT_EQ(error, "Value of \\400 exceeds 0xff");
  EXPECT_EQ(out, "kept");
  EXPECT_FALSE(CUnescapeForNullTerminatedString("a\\", &out, &error));
  EXPECT_FALSE(error.empty());
  // Abseil would wrap these digits around to 0 and write a NUL.
  EXPECT_FALSE(CUnescapeForNullTerminatedString("\\x100000000", &out, &error));
  EXPECT_EQ(error, "Value of \\x100000000 exceeds 0xff");
  std::string escaped;
  CEscapeAndAppend("a\n\"", &escaped);
  EXPECT_EQ(escaped, "a\\n\\\"");
}

TEST(BackslashTest, EscapeUnescapeAndFind) {
  std::string out = ">";
  BackslashEscape("a,b\\,c", ',', &out);
  EXPECT_EQ(out, ">a\\,b\\\\,c");
  out.clear();
  BackslashEscape("a;b,c", ztl::Charmap(",;"), &out);
  EXPECT_EQ(out, "a\\;b\\,c");

  out.clear();
  BackslashUnescape("a\\,b\\\\c\\", ',', &out);
  EXPECT_EQ(out, "a,b\\\\c\\");
  out.clear();
  BackslashUnescape("a\\\\b\\;", ztl::Charmap("\\;"), &out);
  EXPECT_EQ(out, "a\\b;");

  const size_t npos = absl::string_view::npos;
  EXPECT_EQ(BackslashUnescapedFind("a\\,b,c", ','), 4u);
  EXPECT_EQ(BackslashUnescapedFind("a\\,b", ','), npos);
  EXPECT_EQ(BackslashUnescapedFind("ab\\\\\\c", '\\'), 4u);
  EXPECT_EQ(BackslashUnescapedFind("ab\\\\c", '\\'), npos);
  EXPECT_EQ(BackslashUnescapedFind("ab\\", '\\'), 2u);
  EXPECT_EQ(BackslashUnescapedFind("a\\,b;", ztl::Charmap(",;")), 4u);
  const ztl::Charmap with_backslash("\\,");
  EXPECT_EQ(BackslashUnescapedFind("\\,\\,x", with_backslash), npos);
  EXPECT_EQ(BackslashUnescapedFind("\\,a,", with_backslash), 3u);
  EXPECT_EQ(BackslashUnescapedFind("\\\\,", with_backslash), 2u);
  EXPECT_EQ(BackslashUnescapedFind("\\a", with_backslash), 0u);
}

TEST(MimeTest, QuotedPrintableAndQEncoding) {
  EXPECT_EQ(QuotedPrintableUnescape("a=3Db=\r\nc=\nd=zz"), "a=bcdzz");
  EXPECT_EQ(QuotedPrintableUnescape("x=4a=4"), "xJ4");
  EXPECT_EQ(QuotedPrintableUnescape("=\rq"), "\rq");
  EXPECT_EQ(QuotedPrintableUnescape(absl::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(QEncodingUnescape("a_b=3F"), "a b?");
  EXPECT_EQ(QEncodingUnescape("a=\nb=\r\nc"), "a\nbc");
}

TEST(FileNameTest, EscapesAndUnescapes) {
  std::string out = "p/";
  EscapeFileName("a/b c", &out);
  EXPECT_EQ(out, "p/a~b%20c");
  out.clear();
  EscapeFileName("Az09-._~\xFF", &out);
  EXPECT_EQ(out, "Az09-._%7e%ff");
  out.clear();
  UnescapeFileName("a~b%20c%2", &out);
  EXPECT_EQ(out, "a/b c%2");
  out.clear();
  UnescapeFileName("%7E%ffz%g1", &out);
  EXPECT_EQ(out, "~\xFFz\x01");
}

TEST(ShellEscapeTest, QuotesOnlyWhenNeeded) {
  EXPECT_EQ(ShellEscape("abc"), "abc");
  EXPECT_EQ(ShellEscape("a/b:c,d@e=f+g"), "a/b:c,d@e=f+g");
  EXPECT_EQ(ShellEscape("a b"), "'a b'");
  EXPECT_EQ(ShellEscape(""), "''");
  EXPECT_EQ(ShellEscape("it's $x"), "\"it's \\$x\"");
  EXPECT_EQ(ShellEscape("'\"\\`"), "\"'\\\"\\\\\\`\"");
}

TEST(CleanStringLineEndingsTest, Cases) {
  const struct {
    std::string in;
    bool auto_end;
    std::string out;
  } kCases[] = {
      {"a\r\nb\rc\n", false, "a\nb\nc\n"},
      {"a", true, "a\n"},
      {"a", false, "a"},
      {"", true, ""},
      {"a\r", false, "a\n"},
      {"a\r", true, "a\n"},
      {"\r\r\n\n", false, "\n\n\n"},
      // Long runs without line endings move in blocks.
      {"0123456789abcdef\r\n0123456789abcdef\rxyz", true,
       "0123456789abcdef\n0123456789abcdef\nxyz\n"},
      {std::string("0123456789\x01\r", 12) + "abcdefghijkl", false,
       std::string("0123456789\x01\n", 12) + "abcdefghijkl"},
  };
  for (const auto& c : kCases) {
    std::string s = c.in;
    CleanStringLineEndings(&s, c.auto_end);
    EXPECT_EQ(s, c.out) << c.in;
    std::string appended;
    CleanStringLineEndings(c.in, &appended, c.auto_end);
    EXPECT_EQ(appended, c.out);
    appended = "x";
    CleanStringLineEndings(c.in, &appended, c.auto_end);
    EXPECT_EQ(appended, "x" + c.out);
  }
}

TEST(EscapeStrForCSVTest, FitsOrRefusesWithoutOverrun) {
  char dest[8];
  std::memset(dest, '#', sizeof(dest));
  EXPECT_EQ(EscapeStrForCSV("a\"b", dest, 5), 4);
  EXPECT_STREQ(dest, "a\"\"b");
  std::memset(dest, '#', sizeof(dest));
  EXPECT_EQ(EscapeStrForCSV("a\"b", dest, 4), -1);
  EXPECT_EQ(std::string(dest, sizeof(dest)), std::string(8, '#'));
  EXPECT_EQ(EscapeStrForCSV("", dest, 1), 0);
  EXPECT_EQ(EscapeStrForCSV("", dest, 0), -1);
}

TEST(CharmapTest, HoldsExactlyItsBytes) {
  constexpr ztl::Charmap kSet("a\xFF");
  EXPECT_TRUE(kSet.contains('a'));
  EXPECT_TRUE(kSet.contains(0xFF));
  EXPECT_FALSE(kSet.contains('b'));
  EXPECT_FALSE(kSet.contains(0));
  EXPECT_TRUE(ztl::Charmap().IsZero());
  EXPECT_TRUE(ztl::Charmap("\0x", 2).contains(0));
  int members = 0;
  for (int b = 0; b < 256; ++b) members += escape_file_name_exceptions.contains(b);
  EXPECT_EQ(members, 2 + 10 + 26 + 1 + 26);
}

}  // namespace
}  // namespace VANTRx_strings
