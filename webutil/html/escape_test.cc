#include "webutil/html/escape.h"

#include <cstring>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "gtest/gtest.h"
#include "webutil/html/entity_mapper.h"

namespace webutil {
namespace html {
namespace {

TEST(EscapeTest, StringForms) {
  EXPECT_EQ(EscapeString("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
  EXPECT_EQ(EscapeString("a\tb\nc\rd\ve\ff"), "a b c d e f");
  EXPECT_EQ(EscapeStringForPRE("a\tb>'"), "a\tb&gt;&#39;");
  EXPECT_EQ(EscapeStringForJavaScript("it's"), "it\\&#39;s");
  EXPECT_EQ(EscapeStringForJavaScript("\"\t"), "\\&quot;\t");
  EXPECT_EQ(EscapeString("\xc3\xa9\x80"), "\xc3\xa9\x80");

  std::string out = "old";
  EscapeString("<", 1, &out);
  EXPECT_EQ(out, "&lt;");
  EscapeStringAndAppend("&", &out);
  EXPECT_EQ(out, "&lt;&amp;");
  EscapeStringForPREAndAppend(" ", &out);
  EXPECT_EQ(out, "&lt;&amp; ");
  EscapeStringForJavaScript(absl::string_view("'"), &out);
  EXPECT_EQ(out, "\\&#39;");
  // The string forms never cut, however dense the replacements.
  EXPECT_EQ(EscapeStringForJavaScript(std::string(1000, '"')).size(), 7000u);
}

TEST(EscapeTest, BufferFormsStopAtACharacterBoundary) {
  char buf[16];
  std::memset(buf, 'z', sizeof(buf));
  EXPECT_EQ(EscapeString("abcdefgh", 8, buf, 10), 4);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(buf[5], 'z');

  std::memset(buf, 'z', sizeof(buf));
  EXPECT_EQ(EscapeString("abc", 3, buf, 0), 0);
  EXPECT_EQ(buf[0], 'z');

  // "<" needs 4 bytes but is written only while more than 6 remain.
  EXPECT_EQ(EscapeString("a<", 2, buf, 7), 1);
  EXPECT_STREQ(buf, "a");
  EXPECT_EQ(EscapeString("a<", 2, buf, 8), 5);
  EXPECT_STREQ(buf, "a&lt;");
  EXPECT_EQ(EscapeStringForJavaScript("a\"", 2, buf, 9), 8);
  EXPECT_STREQ(buf, "a\\&quot;");
  EXPECT_EQ(EscapeStringForPRE("\t", 1, buf, 16), 1);
  EXPECT_STREQ(buf, "\t");
}

TEST(EscapeTest, AllocForms) {
  EXPECT_EQ(EscapeStringAllocSize(0), 1);
  EXPECT_EQ(EscapeStringAllocSize(10), 61);
  EXPECT_EQ(EscapeStringAllocSize(357913941), 2147483647);
  EXPECT_EQ(EscapeStringAllocSize(357913942), 2147483647);
  std::unique_ptr<char[]> escaped(EscapeStringAlloc("\"\t\""));
  EXPECT_STREQ(escaped.get(), "&quot; &quot;");
  std::unique_ptr<char[]> pre(EscapeStringAllocForPRE("\"\t\""));
  EXPECT_STREQ(pre.get(), "&quot;\t&quot;");
}

TEST(EscapeTest, ShouldEscapeString) {
  for (const char* text : {"<", ">", "&", "\"", "'", "ab<"}) {
    EXPECT_TRUE(ShouldEscapeString(text)) << text;
  }
  for (const char* text : {"", "plain words\t;#", "\xc3\xa9"}) {
    EXPECT_FALSE(ShouldEscapeString(text)) << text;
  }
}

TEST(EntityMapperTest, ExactCaseSensitiveLookup) {
  EXPECT_EQ(LookupEntity("lang", 4), 0x2329);
  EXPECT_EQ(LookupEntity("rang", 4), 0x232A);
  EXPECT_EQ(LookupEntity("amacr", 5), 0x101);
  EXPECT_EQ(LookupEntity("Amacr", 5), -1);
  EXPECT_EQ(LookupEntity("QUOT", 4), '"');
  EXPECT_EQ(LookupEntity("odot", 4), 0x2299);
  EXPECT_EQ(LookupEntity("thetasym", 8), 0x3D1);
  EXPECT_EQ(LookupEntity("amp", 2), -1);  // "am"
  EXPECT_EQ(LookupEntity("a", 1), -1);
  ASSERT_NE(EntityMapper::Lookup("copy", 4), nullptr);
  EXPECT_EQ(EntityMapper::Lookup("copy", 4)->code_point, 0xA9);
  EXPECT_EQ(internal::LookupEntity("emdash", 6), 0x2014);
}

TEST(UnescapeTest, OlderDecoder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&lt;", "<"},
      {"&#60;", "<"},
      {"&#x3c;", "<"},
      {"&#X3C", "<"},
      {"a&lt", "a<"},
      {"&hellip", "&hellip"},
      {"&hellip;", "\xe2\x80\xa6"},
      {"&#150;", "\xe2\x80\x93"},
      {"&#0;", "&#0;"},
      {"&#x;", "&#x;"},
      {"&#1114112;", "\xef\xbf\xbd"},
      {"&#xD800;", "\xef\xbf\xbd"},
      {"&#x7FFFFFFF;", "\xef\xbf\xbd"},
      {"&#x80000000;", "\xef\xbf\xbd"},
      {"&#99999999999;", "\xef\xbf\xbd"},
      {"&#000065;", "A"},
      {"&#1;", " "},
      {"&#x81;", " "},
      {"&#xFDD0;", "\xef\xbf\xbd"},
      {"&lang;", "\xe2\x8c\xa9"},
      {"&LANG;", "&LANG;"},
      {"&copy2", "&copy2"},
      {"&copy 2", "\xc2\xa9 2"},
      {"&copyx", "&copyx"},
      {"&", "&"},
      {"&#6", "&#6"},
      {"x & y", "x & y"},
      {"\xc3\xa9&amp;\xe2\x82\xac", "\xc3\xa9&\xe2\x82\xac"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnescapeString(c.in), c.out) << c.in;
  }
}

TEST(UnescapeTest, FixUnicodeValueIsTheBaseLibrarys) {
  EXPECT_EQ(FixUnicodeValue(0x96), 0x2013u);
  EXPECT_EQ(FixUnicodeValue(0x0B), 0x20u);
  EXPECT_EQ(FixUnicodeValue(0x0A), 0x0Au);
  EXPECT_EQ(FixUnicodeValue(0x8D), 0x20u);
  EXPECT_EQ(FixUnicodeValue(0x1FFFE), 0xFFFDu);
  EXPECT_EQ(FixUnicodeValue(0x10FFFD), 0x10FFFDu);
}

TEST(UnescapeTest, ReadEntityAndUnescapeChar) {
  int consumed = -5;
  EXPECT_EQ(ReadEntity("x", 1, &consumed), -1);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(ReadEntity("&", 1, &consumed), -1);
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(ReadEntity("&amp;x", 6, &consumed), '&');
  EXPECT_EQ(consumed, 5);
  // The ";" lies beyond len.
  EXPECT_EQ(ReadEntity("&lang;", 5, &consumed), -1);

  char dst[4] = {'z', 'z', 'z', 'z'};
  int written = -1;
  UnescapeChar("&#x20AC;", 8, &consumed, dst, 2, &written);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(dst[0], 'z');
  UnescapeChar("&#x20AC;", 8, &consumed, dst, 3, &written);
  EXPECT_EQ(consumed, 8);
  EXPECT_EQ(written, 3);
  UnescapeChar("q", 1, &consumed, dst, 0, &written);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(written, 0);
  UnescapeChar("&q", 2, &consumed, dst, 1, &written);
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(dst[0], '&');

  const char* after = nullptr;
  const char digits[] = "00";
  EXPECT_EQ(strto32_base10(digits, digits + 2, &after), -1);
  const char nine[] = "123456789;";
  EXPECT_EQ(strto32_base10(nine, nine + 10, &after), 0xFFFD);
  EXPECT_EQ(after, nine + 9);
  const char ten[] = "2147483648";
  EXPECT_EQ(strto32_base10(ten, ten + 10, &after), 0xFFFD);
}

TEST(UnescapeTest, Html5Decoder) {
  struct Case {
    const char* in;
    const char* data;
    const char* attribute;
  } cases[] = {
      {"&notit;", "\xc2\xac" "it;", "&notit;"},
      {"&not it;", "\xc2\xac it;", "\xc2\xac it;"},
      {"&ampx", "&x", "&ampx"},
      {"&amp=", "&=", "&amp="},
      {"&amp;x", "&x", "&x"},
      {"&amp ", "& ", "& "},
      {"&NotEqualTilde;", "\xe2\x89\x82\xcc\xb8", "\xe2\x89\x82\xcc\xb8"},
      {"&foo;", "&foo;", "&foo;"},
      {"&#60;&#x3c", "<<", "<<"},
      {"&#;", "&#;", "&#;"},
      {"&#1114112;", "\xef\xbf\xbd", "\xef\xbf\xbd"},
      {"&", "&", "&"},
      {"&&lt", "&<", "&<"},
      {"&notin", "\xc2\xac" "in", "&notin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnescapeData(c.in), c.data) << c.in;
    EXPECT_EQ(UnescapeAttribute(c.in), c.attribute) << c.in;
  }
}

TEST(UnescapeTest, UnescapeDataCharSteps) {
  absl::string_view rest = "a&lt;&x";
  std::string out;
  EXPECT_FALSE(UnescapeDataChar(&rest, &out));
  EXPECT_TRUE(UnescapeDataChar(&rest, &out));
  EXPECT_EQ(rest, "&x");
  EXPECT_FALSE(UnescapeDataChar(&rest, &out));
  EXPECT_EQ(rest, "x");
  EXPECT_EQ(out, "a<&");
  rest = absl::string_view();
  EXPECT_FALSE(UnescapeDataChar(&rest, &out));
  EXPECT_EQ(out, "a<&");
}

TEST(UnescapeTest, LookupCharNameAndKeywords) {
  absl::string_view text;
  EXPECT_TRUE(LookupCharName("amp", &text));
  EXPECT_EQ(text, "&");
  EXPECT_FALSE(LookupCharName("amp;", &text));
  EXPECT_TRUE(LookupCharName("NotEqualTilde", &text));
  EXPECT_EQ(text, "\xe2\x89\x82\xcc\xb8");
  EXPECT_FALSE(LookupCharName("", &text));
  EXPECT_FALSE(LookupCharName("nosuchname", &text));

  EXPECT_TRUE(AttrIncludesKeyword("nofollow, NoIndex ", "noindex"));
  EXPECT_TRUE(AttrIncludesKeyword("a,,\tb\n", "b"));
  EXPECT_FALSE(AttrIncludesKeyword("noindexx", "noindex"));
  EXPECT_TRUE(AttrIncludesKeyword("x,", ""));
}

}  // namespace
}  // namespace html
}  // namespace webutil
