#include "strings/util.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(StringReplaceTest, FirstOrAllNonOverlapping) {
  EXPECT_EQ(VANTRx_StringReplace("aaa", "a", "b", false), "baa");
  EXPECT_EQ(VANTRx_StringReplace("aaa", "a", "b", true), "bbb");
  EXPECT_EQ(VANTRx_StringReplace("aaaa", "aa", "a", true), "aa");
  EXPECT_EQ(VANTRx_StringReplace("abc", "", "x", true), "abc");
  EXPECT_EQ(VANTRx_StringReplace("abc", "z", "x", true), "abc");
  EXPECT_EQ(VANTRx_StringReplace("a.b.c", ".", "::", true), "a::b::c");
  std::string out = "keep:";
  VANTRx_StringReplace("xy", "y", "z", true, &out);
  EXPECT_EQ(out, "keep:xz");
  EXPECT_EQ(VANTRx_strings::GlobalReplaceSubstrings("a&b<c", {{"&", "&amp;"}, {"<", "&lt;"}}),
            "a&amp;b&lt;c");
}

TEST(ParsePrefixTest, ReportsConsumedBytes) {
  size_t consumed = 99;
  EXPECT_EQ(VANTRx_strings::ParseInt32Prefix(" 42xyz", &consumed, 10), 42);
  EXPECT_EQ(consumed, 3u);
  EXPECT_EQ(VANTRx_strings::ParseInt32Prefix("xyz", &consumed, 10), 0);
  EXPECT_EQ(consumed, 0u);
  errno = 0;
  EXPECT_EQ(VANTRx_strings::ParseInt32Prefix("3000000000", nullptr, 10), 2147483647);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(VANTRx_strings::ParseInt64Prefix("0x10!", &consumed, 0), 16);
  EXPECT_EQ(consumed, 4u);
  // Only the view's bytes are parsed.
  EXPECT_EQ(VANTRx_strings::ParseInt32Prefix(absl::string_view("1234", 2), &consumed, 10), 12);
}

TEST(StripTest, NewlinesBracketsAndTags) {
  using VANTRx_strings::StripTrailingNewline;
  std::string s = "a\r\n";
  EXPECT_TRUE(StripTrailingNewline(&s));
  EXPECT_EQ(s, "a");
  s = "a\r";
  EXPECT_FALSE(StripTrailingNewline(&s));
  EXPECT_EQ(s, "a\r");
  s = "a\n\n";
  EXPECT_TRUE(StripTrailingNewline(&s));
  EXPECT_EQ(s, "a\n");

  s = "a{b{c}d}e";
  VANTRx_strings::StripCurlyBraces(&s);
  EXPECT_EQ(s, "ad}e");
  s = "x(1)y(2";
  VANTRx_strings::StripBrackets('(', ')', &s);
  EXPECT_EQ(s, "xy(2");

  s = "a<b>c<d";
  VANTRx_strings::StripMarkupTags(&s);
  EXPECT_EQ(s, "ac");
  EXPECT_EQ(VANTRx_strings::OutputWithMarkupTagsStripped("<p>hi</p>!"), "hi!");
}

TEST(TrimTest, CharacterSets) {
  std::string s = "xxhixy";
  EXPECT_EQ(VANTRx_strings::TrimStringLeft(&s, "x"), 2u);
  EXPECT_EQ(VANTRx_strings::TrimStringRight(&s, "xy"), 2u);
  EXPECT_EQ(s, "hi");
  absl::string_view v = "--a-";
  EXPECT_EQ(VANTRx_strings::TrimStringLeft(&v, "-"), 2u);
  EXPECT_EQ(VANTRx_strings::TrimStringRight(&v, "-"), 1u);
  EXPECT_EQ(v, "a");

  s = "--a--b--";
  VANTRx_strings::TrimRunsInString(&s, "-");
  EXPECT_EQ(s, "a-b");
  s = " \ta \t b ";
  VANTRx_strings::TrimRunsInString(&s, " \t");
  EXPECT_EQ(s, "a b");

  s = "aa  bb  ";
  EXPECT_EQ(VANTRx_strings::StripDupCharacters(&s, ' ', 0), 2);
  EXPECT_EQ(s, "aa bb ");
  s = "xx,,x";
  EXPECT_EQ(VANTRx_strings::StripDupCharacters(&s, 'x', -3), 1);
  EXPECT_EQ(s, "x,,x");
  s = "xxx";
  EXPECT_EQ(VANTRx_strings::StripDupCharacters(&s, 'x', 1), 1);
  EXPECT_EQ(s, "xx");

  s = std::string("a\0b\0", 4);
  VANTRx_strings::RemoveNullsInString(&s);
  EXPECT_EQ(s, "ab");
}

TEST(RemoveCharactersTest, CountedTerminatedAndStringForms) {
  char text[] = "a-b-c";
  EXPECT_EQ(VANTRx_strings::strrm(text, '-'), 3);
  EXPECT_STREQ(text, "abc");
  char counted[] = {'x', 'y', 'x', 'z'};
  EXPECT_EQ(VANTRx_strings::memrm(counted, 4, 'x'), 2);
  EXPECT_EQ(std::string(counted, 2), "yz");
  char many[] = "a,b;c";
  EXPECT_EQ(VANTRx_strings::strrmm(many, ",;"), 3);
  EXPECT_STREQ(many, "abc");
  std::string s = "a,b;c";
  EXPECT_EQ(VANTRx_strings::strrmm(&s, ",;"), 3);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(VANTRx_strings::strrmm(&s, ""), 3);
}

TEST(ViewTestsTest, PrintWordsLinesAndWhitespace) {
  EXPECT_TRUE(VANTRx_strings::IsPrint("a ~"));
  EXPECT_FALSE(VANTRx_strings::IsPrint("a\t"));
  EXPECT_FALSE(VANTRx_strings::IsPrint("\xc3\xa9"));

  EXPECT_EQ(VANTRx_strings::ScanForFirstWord("  hi there"), "hi");
  const absl::string_view blank = " \t";
  const absl::string_view none = VANTRx_strings::ScanForFirstWord(blank);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.data(), blank.data() + 2);

  EXPECT_EQ(VANTRx_strings::FindEol("ab\r\ncd"), "\r\n");
  EXPECT_EQ(VANTRx_strings::FindEol("ab\rcd"), "\r");
  EXPECT_EQ(VANTRx_strings::FindEol("ab\ncd"), "\n");
  const absl::string_view no_eol = "abc";
  EXPECT_EQ(VANTRx_strings::FindEol(no_eol).data(), no_eol.data() + 3);

  EXPECT_TRUE(VANTRx_strings::ContainsWhitespace("a\vb"));
  EXPECT_FALSE(VANTRx_strings::ContainsWhitespace("ab"));
  EXPECT_TRUE(OnlyWhitespace(""));
  EXPECT_TRUE(OnlyWhitespace(" \r\n"));
  EXPECT_FALSE(OnlyWhitespace(" x"));
}

TEST(CStringSearchTest, BoundedPrefixSuffixAndNth) {
  const char* hay = "abcdef";
  EXPECT_EQ(strnstr(hay, "cd", 4), hay + 2);
  EXPECT_EQ(strnstr(hay, "cd", 3), nullptr);
  EXPECT_EQ(strnstr(hay, "", 0), hay);
  EXPECT_EQ(strnstr("ab\0cd", "cd", 5), nullptr);

  EXPECT_EQ(strnprefix(hay, 6, "abc", 3), hay + 3);
  EXPECT_EQ(strnprefix(hay, 2, "abc", 3), nullptr);
  EXPECT_EQ(strncaseprefix(hay, 6, "ABC", 3), hay + 3);
  EXPECT_EQ(strcasesuffix(hay, "DEF"), hay + 3);
  EXPECT_EQ(strcasesuffix(hay, "xabcdef"), nullptr);
  EXPECT_EQ(strnsuffix(hay, 6, "ef", 2), hay + 4);
  EXPECT_EQ(strnsuffix(hay, 6, "EF", 2), nullptr);
  EXPECT_EQ(strncasesuffix(hay, 6, "EF", 2), hay + 4);

  const char* list = "a,b,c";
  EXPECT_EQ(strchrnth(list, ',', 2), list + 3);
  EXPECT_EQ(strchrnth(list, ',', 3), nullptr);
  EXPECT_EQ(strchrnth(list, ',', 0), list);
  EXPECT_EQ(strchrnth(nullptr, ',', 1), nullptr);
  EXPECT_EQ(AdjustedLastPos(list, ',', 1), list + 1);
  EXPECT_EQ(AdjustedLastPos(list, ',', 5), list + 3);
  EXPECT_EQ(AdjustedLastPos(list, ';', 1), nullptr);
  EXPECT_EQ(AdjustedLastPos(nullptr, ',', 1), nullptr);

  EXPECT_TRUE(IsAscii("abc\x7f", 4));
  EXPECT_FALSE(IsAscii("ab\x80", 3));

  EXPECT_EQ(FindNth("a,b,c", ',', 2), 3u);
  EXPECT_EQ(FindNth("a,b,c", ',', 3), absl::string_view::npos);
  EXPECT_EQ(FindNth("a,b,c", ',', 0), absl::string_view::npos);
  EXPECT_EQ(ReverseFindNth("a,b,c", ',', 1), 3u);
  EXPECT_EQ(ReverseFindNth("a,b,c", ',', 2), 1u);
  EXPECT_EQ(ReverseFindNth("a,b,c", ',', 3), absl::string_view::npos);
  EXPECT_EQ(ReverseFindNth(",", ',', 1), 0u);
}

TEST(CStringSearchTest, CaseInsensitiveSearches) {
  const char* hay = "Hello World";
  EXPECT_EQ(gstrcasestr(hay, "WORLD"), hay + 6);
  EXPECT_EQ(gstrcasestr(hay, ""), hay);
  EXPECT_EQ(gstrcasestr(hay, "worlds"), nullptr);
  EXPECT_EQ(gstrncasestr(hay, "WORLD", 11), hay + 6);
  EXPECT_EQ(gstrncasestr(hay, "WORLD", 10), nullptr);

  const char* mail = "To: Foo@Example.com";
  EXPECT_EQ(gstrncasestr_split(mail, "foo", '@', "EXAMPLE", 19), mail + 4);
  EXPECT_EQ(gstrncasestr_split(mail, "foo", '@', "EXAMPLE", 14), nullptr);
  EXPECT_EQ(gstrncasestr_split(mail, nullptr, '@', nullptr, 19), mail + 7);
  EXPECT_EQ(gstrncasestr_split(mail, "bar", '@', nullptr, 19), nullptr);
  EXPECT_EQ(gstrncasestr_split(mail, "foo", '@', "example.com", 14), nullptr);
  // The search ends at the terminator even when n is larger.
  const char* short_text = "a@b";
  EXPECT_EQ(gstrncasestr_split(short_text, "a", '@', "b", 100), short_text);
  EXPECT_EQ(gstrncasestr_split(short_text, "a", '@', "bc", 100), nullptr);

  const char* text = "Call 555-12 34 now";
  EXPECT_EQ(strcasestr_alnum(text, "51 23"), text + 7);
  EXPECT_EQ(strcasestr_alnum(text, "CALL5"), text);
  EXPECT_EQ(strcasestr_alnum(text, "--"), text);
  EXPECT_EQ(strcasestr_alnum(text, "nowx"), nullptr);
}

TEST(CStringSearchTest, CountsAndDelimitedFields) {
  EXPECT_EQ(CountSubstring("aaaa", "aa"), 3);
  EXPECT_EQ(CountSubstring("abab", "c"), 0);
  EXPECT_DEATH(CountSubstring("a", ""), "substring.length\\(\\) > 0");

  const char* list = "a,bb,c";
  EXPECT_EQ(strstr_delimited(list, "b", ','), nullptr);
  EXPECT_EQ(strstr_delimited(list, "bb", ','), list + 2);
  EXPECT_EQ(strstr_delimited(list, "a", ','), list);
  EXPECT_EQ(strstr_delimited(list, "c", ','), list + 5);
  const char* whole = "bb";
  EXPECT_EQ(strstr_delimited(whole, "bb", ','), whole);
  EXPECT_EQ(strstr_delimited(list, "", ','), list);
  EXPECT_EQ(strstr_delimited(nullptr, "a", ','), nullptr);
}

TEST(CStringTest, SepDupWordsAndIdentifiers) {
  char buffer[] = "a,b;c";
  char* cursor = buffer;
  EXPECT_STREQ(gstrsep(&cursor, ",;"), "a");
  EXPECT_STREQ(gstrsep(&cursor, ",;"), "b");
  EXPECT_STREQ(gstrsep(&cursor, ",;"), "c");
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(gstrsep(&cursor, ",;"), nullptr);

  std::unique_ptr<char[]> copy(strdup_with_new("abc"));
  EXPECT_STREQ(copy.get(), "abc");
  copy.reset(strndup_with_new("abcdef", 2));
  EXPECT_STREQ(copy.get(), "ab");
  EXPECT_EQ(strdup_with_new(nullptr), nullptr);

  const char* end = nullptr;
  const char* text = "  word  rest";
  EXPECT_EQ(ScanForFirstWord(text, &end), text + 2);
  EXPECT_EQ(end, text + 6);
  EXPECT_EQ(ScanForFirstWord("   ", &end), nullptr);
  EXPECT_EQ(ScanForFirstWord(nullptr, &end), nullptr);
  EXPECT_DEATH(ScanForFirstWord(text, nullptr), "end_ptr != nullptr.*Precondition violated");

  const char* ident = "_a1 b";
  EXPECT_EQ(AdvanceIdentifier(ident), ident + 3);
  EXPECT_EQ(AdvanceIdentifier("1a"), nullptr);
  EXPECT_TRUE(IsIdentifier("_a1"));
  EXPECT_FALSE(IsIdentifier("_a1 "));
  EXPECT_FALSE(IsIdentifier(""));
  absl::string_view view = "abc+d";
  EXPECT_TRUE(AdvanceIdentifier(&view));
  EXPECT_EQ(view, "+d");
  EXPECT_FALSE(AdvanceIdentifier(&view));
  EXPECT_TRUE(IsIdentifier(absl::string_view("x_9")));
  EXPECT_FALSE(IsIdentifier(absl::string_view()));
}

TEST(CStringTest, UniformInsertString) {
  std::string s = "abcdef";
  UniformInsertString(&s, 2, "-");
  EXPECT_EQ(s, "ab-cd-ef");
  s = "abcde";
  UniformInsertString(&s, 2, "::");
  EXPECT_EQ(s, "ab::cd::e");
  s = "ab";
  UniformInsertString(&s, 2, "-");
  EXPECT_EQ(s, "ab");
  UniformInsertString(&s, 0, "-");
  UniformInsertString(&s, 1, "");
  EXPECT_EQ(s, "ab");
}

TEST(SuccessorTest, PrefixImmediateAndSeparator) {
  std::string s = "ab\xff";
  PrefixSuccessor(&s);
  EXPECT_EQ(s, "ac");
  s = "\xff\xff";
  PrefixSuccessor(&s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(ImmediateSuccessor("ab"), std::string("ab\0", 3));

  std::string separator;
  FindShortestSeparator("abcdefg", "abzz", &separator);
  EXPECT_EQ(separator, "abd");
  FindShortestSeparator("abc", "abd", &separator);
  EXPECT_EQ(separator, "abc");
  FindShortestSeparator("ab", "abc", &separator);
  EXPECT_EQ(separator, "ab");
  FindShortestSeparator("a\xff" "b", "b", &separator);
  EXPECT_EQ(separator, "a\xff" "b");
  FindShortestSeparator("abcd", "abdb", &separator);
  EXPECT_EQ(separator, "abd");
  FindShortestSeparator("abc1", "abd", &separator);
  EXPECT_EQ(separator, "abc1");  // "abd" is not below the limit
}

TEST(SafeSnprintfTest, ZeroWhenCut) {
  char buffer[4];
  EXPECT_EQ(SafeSnprintf(buffer, sizeof(buffer), "%d", 123), 3);
  EXPECT_STREQ(buffer, "123");
  EXPECT_EQ(SafeSnprintf(buffer, sizeof(buffer), "%d", 1234), 0);
}

TEST(GetlineTest, ReadsUpToTheDelimiter) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  fputs("one\ntwo;x", file);
  rewind(file);
  std::string line;
  EXPECT_TRUE(GetlineFromStdioFile(file, &line, '\n'));
  EXPECT_EQ(line, "one");
  EXPECT_TRUE(GetlineFromStdioFile(file, &line, ';'));
  EXPECT_EQ(line, "two");
  EXPECT_FALSE(GetlineFromStdioFile(file, &line, '\n'));
  EXPECT_EQ(line, "x");
  EXPECT_FALSE(GetlineFromStdioFile(file, &line, '\n'));
  EXPECT_EQ(line, "");
  fclose(file);
}

}  // namespace
