#include "webutil/html/htmlutils.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace {

// Runs the stripper on an exact-size copy of src into a dstn-byte buffer.
std::string StripInto(absl::string_view src, int dstn, int64_t* written) {
  std::unique_ptr<char[]> source(new char[src.size() + 1]);
  std::memcpy(source.get(), src.data(), src.size());
  std::vector<char> dst(dstn + 1, '#');
  *written = HtmlUtils::ApproximateRemoveHtmlTags(
      source.get(), static_cast<int>(src.size()), dst.data(), dstn);
  return std::string(dst.data(), dstn + 1);
}

TEST(HtmlUtilsStripTest, ApproximateRemoval) {
  int64_t written = 0;
  std::string dst = StripInto("a<b>c<d", 100, &written);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(dst.substr(0, 5), std::string("ac<d\0", 5));

  dst = StripInto("a<b>c<d", 3, &written);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(dst.substr(0, 4), std::string("ac\0#", 4));

  // The text before a tag is cut where the buffer ends.
  dst = StripInto("abcdef<b>", 4, &written);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(dst.substr(0, 5), std::string("abc\0#", 5));

  dst = StripInto("abc", 0, &written);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(dst, "#");
  dst = StripInto("", 1, &written);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(dst, std::string("\0#", 2));

  EXPECT_EQ(HtmlUtils::ApproximateRemoveHtmlTags("x < y and y > z"), "x  z");
  EXPECT_EQ(HtmlUtils::ApproximateRemoveHtmlTags("<a href='>'>link</a>"),
            "'>link");
  EXPECT_EQ(HtmlUtils::ApproximateRemoveHtmlTags("a &amp; <b>b</b>"),
            "a &amp; b");
  EXPECT_EQ(HtmlUtils::ApproximateRemoveHtmlTags(""), "");
}

TEST(HtmlUtilsStripTest, InPlace) {
  char text[] = "no tags < here";
  EXPECT_EQ(HtmlUtils::ApproximateRemoveHtmlTags(text, 14, text, 10), 10);
  EXPECT_STREQ(text, "no tags < here");  // nothing moved, no NUL

  char tagged[] = "<i>in</i> place";
  EXPECT_EQ(HtmlUtils::ApproximateRemoveHtmlTags(tagged, 15, tagged, 16), 8);
  EXPECT_STREQ(tagged, "in place");
}

TEST(HtmlUtilsStripDeathTest, ProgrammingErrorsStop) {
  char dst[4];
  EXPECT_DEATH(HtmlUtils::ApproximateRemoveHtmlTags("a", -1, dst, 4),
               "Negative input size");
  EXPECT_DEATH(HtmlUtils::ApproximateRemoveHtmlTags("a", 1, dst, -1),
               "Negative destination buffer size");
  EXPECT_DEATH(HtmlUtils::ApproximateRemoveHtmlTags("a", 1, nullptr, 4),
               "dst");
}

TEST(HtmlUtilsStripTest, CleanText) {
  EXPECT_EQ(HtmlUtils::ApproximateCleanText(
                "  <p>Hello &amp;  world</p>\n"),
            "Hello & world");
  // Unicode white space (no-break space, ideographic space) is a blank.
  EXPECT_EQ(HtmlUtils::ApproximateCleanText("a&nbsp;b\xE3\x80\x80 c\t"),
            "a b c");
  // The walk ends at a NUL and at a malformed character.
  EXPECT_EQ(HtmlUtils::ApproximateCleanText(absl::string_view("ab\0cd", 5)),
            "ab");
  EXPECT_EQ(HtmlUtils::ApproximateCleanText("ok \xC0\x80 more"), "ok");
  // A three-byte character cut by the end of the text: the text before it
  // stays, nothing past the end is read.
  const std::string cut = "fine \xE2\x82";
  std::unique_ptr<char[]> exact(new char[cut.size()]);
  std::memcpy(exact.get(), cut.data(), cut.size());
  std::string out = "old";
  HtmlUtils::ApproximateCleanText(exact.get(), cut.size(), &out);
  EXPECT_EQ(out, "fine");
  EXPECT_EQ(HtmlUtils::ApproximateCleanText(""), "");
}

TEST(HtmlUtilsStripTest, ExactRemoval) {
  EXPECT_EQ(HtmlUtils::RemoveHtmlTags("<a href=\"x>y\">link</a> 1 < 2"),
            "link 1 < 2");
  EXPECT_EQ(HtmlUtils::RemoveHtmlTags("a<!-- <b> -->b<"), "ab<");
  EXPECT_EQ(HtmlUtils::RemoveHtmlTags("x <3 y"), "x <3 y");
  EXPECT_EQ(HtmlUtils::RemoveHtmlTags(""), "");
}

TEST(HtmlUtilsTitleTest, MeaningfulTitles) {
  struct Case {
    absl::string_view title;
    bool meaningful;
  };
  const Case cases[] = {
      {"  Untitled Document ", false},
      {"New Page 12", false},
      {"New page 1234", true},
      {"", false},
      {"   ", false},
      {"Index.HTML", false},
      {"Slide", false},
      {"Slide 10", false},
      {"Slide 100", true},
      {"Slides of the talk", true},
      {"Documento sin T\xC3\x8Dtulo", false},        // UTF-8, upper case
      {"documento sin t\xEDtulo", false},            // ISO 8859-1
      {"DOCUMENTO SIN T\xEDTULO", false},
      {"\xE9\xA6\x96\xE9\xA0\x81", false},           // 首頁
      {"\xE3\x80\x80\xE3\x80\x80", false},           // two ideographic spaces
      {"-- \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD --",
       false},
      {"\xE6\x8A\x95\xE5\xBD\xB1\xE7\x89\x87 7", false},  // 投影片 7
      {"Lingoweave release notes", true},
      {"6", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HtmlUtils::IsMeaningfulTitle(c.title.data(), c.title.size()),
              c.meaningful)
        << c.title;
  }
  EXPECT_FALSE(HtmlUtils::IsMeaningfulTitle(nullptr, 0));
}

TEST(HtmlUtilsSkipTest, TagsAndBodies) {
  auto skip = [](absl::string_view text) {
    return HtmlUtils::SkipPastTag(text.data(), text.data() + text.size()) -
           text.data();
  };
  EXPECT_EQ(skip("<script>a</script>b"), 9);
  EXPECT_EQ(skip("<style>p{}</STYLE >x"), 10);
  EXPECT_EQ(skip("<b>bold</b>"), 3);
  EXPECT_EQ(skip("x<b>"), 0);
  EXPECT_EQ(skip("< b"), 1);
  EXPECT_EQ(skip("<script>never closed"), 20);
  EXPECT_EQ(skip(""), 0);

  auto style_end = [](absl::string_view text, bool case_sensitive) {
    return HtmlUtils::SkipToStyleEndTag(
               text.data(), text.data() + text.size(), case_sensitive) -
           text.data();
  };
  EXPECT_EQ(style_end("a{}</STYLE>", false), 3);
  EXPECT_EQ(style_end("a{}</STYLE>", true), 11);
  EXPECT_EQ(style_end("</styles></style>", false), 9);

  auto script_end = [](absl::string_view text, bool case_sensitive) {
    return HtmlUtils::SkipToScriptEndTag(
               text.data(), text.data() + text.size(), case_sensitive) -
           text.data();
  };
  const absl::string_view commented = "<!-- x </script> -->y</script>";
  EXPECT_EQ(script_end(commented, false), 21);
  EXPECT_EQ(script_end("<!--\n</script>", false), 5);
  // A quote, slash or dash on the new line first keeps the comment going.
  EXPECT_EQ(script_end("<!--\n'</script>", false), 15);
  EXPECT_EQ(script_end("<!--\n-</script>", false), 15);
  EXPECT_EQ(script_end("if (a<b) x;</SCRIPT>", false), 11);
  EXPECT_EQ(script_end("x</SCRIPT></script>", true), 10);
  // A closing tag longer than the 50 bytes read is no closing tag.
  const std::string long_end =
      "</script" + std::string(50, ' ') + ">";
  EXPECT_EQ(script_end(long_end, false), static_cast<int>(long_end.size()));
  EXPECT_EQ(script_end("</scrip", false), 7);
}

bool ValidUrl(absl::string_view url, bool strict_two_part) {
  return HtmlUtils::IsValidUrl(url.data(), url.data() + url.size(),
                               strict_two_part);
}

TEST(HtmlUtilsUrlTest, Urls) {
  EXPECT_TRUE(ValidUrl("shop.example.de", true));
  EXPECT_FALSE(ValidUrl("example.uk", true));
  EXPECT_TRUE(ValidUrl("shop.example.uk", true));
  EXPECT_TRUE(ValidUrl("example.uk", false));
  EXPECT_TRUE(ValidUrl("example.de", true));
  // The strict rule is for URLs without scheme.
  EXPECT_TRUE(ValidUrl("http://example.uk/", true));
  EXPECT_TRUE(ValidUrl("  HTTPS://www.example.com:8080/a?b  ", false));
  EXPECT_TRUE(ValidUrl("www.example.com?q=1", false));
  EXPECT_FALSE(ValidUrl("www.example.zz", false));
  EXPECT_FALSE(ValidUrl("/a/b", false));

  const absl::string_view no_scheme = "example.com";
  EXPECT_FALSE(HtmlUtils::IsValidAbsoluteUrl(
      no_scheme.data(), no_scheme.data() + no_scheme.size(), false));
  EXPECT_TRUE(ValidUrl("ftp://[::1]/x", false));
  EXPECT_FALSE(ValidUrl("ftp://[1]/", false));
  EXPECT_FALSE(ValidUrl("ftp://[::g]/", false));
  EXPECT_FALSE(ValidUrl("ftp://[::1", false));
  EXPECT_TRUE(ValidUrl("ios-app://com.example/x", false));
  EXPECT_FALSE(ValidUrl("ios-app://x", false));
  EXPECT_FALSE(ValidUrl("ftp://a b.com", false));
  EXPECT_FALSE(ValidUrl("", false));

  const absl::string_view eight_bit = "http://b\xC3\xBC" "cher.example.de/";
  EXPECT_FALSE(ValidUrl(eight_bit, false));
  EXPECT_TRUE(HtmlUtils::IsValid8BitAbsoluteUrl(
      eight_bit.data(), eight_bit.data() + eight_bit.size(), false));
}

bool ValidDns(absl::string_view name, bool strict_two_part = false) {
  return HtmlUtils::IsValidDNSName(name.data(), name.size(), strict_two_part,
                                   false);
}

TEST(HtmlUtilsUrlTest, HostNames) {
  EXPECT_TRUE(absl::GetFlag(FLAGS_validate_tld));
  EXPECT_FALSE(absl::GetFlag(FLAGS_allow_wins_names_in_url));
  EXPECT_TRUE(ValidDns("1.2.3.4"));
  EXPECT_TRUE(ValidDns("10.0.0.99"));
  EXPECT_TRUE(ValidDns("host.nato"));
  EXPECT_TRUE(ValidDns("host.NSA"));
  EXPECT_TRUE(ValidDns("example.xn--mgbpl2fh"));
  EXPECT_TRUE(ValidDns("Example.COM"));
  EXPECT_FALSE(ValidDns("a..b.com"));
  EXPECT_FALSE(ValidDns("localhost"));
  EXPECT_FALSE(ValidDns(".example.com"));
  EXPECT_FALSE(ValidDns("example.com."));
  EXPECT_FALSE(ValidDns("exa_mple!.com"));
  EXPECT_FALSE(ValidDns("1.2.3.4.5"));
  EXPECT_FALSE(ValidDns("example.invalidtld"));
  EXPECT_FALSE(HtmlUtils::IsValidDNSName(nullptr, 0, false, false));

  absl::SetFlag(&FLAGS_validate_tld, false);
  EXPECT_TRUE(ValidDns("example.invalidtld"));
  EXPECT_FALSE(ValidDns("example.zz"));  // still not a country code
  absl::SetFlag(&FLAGS_validate_tld, true);

  EXPECT_FALSE(HtmlUtils::IsValidWINSName("12345", 5));
  EXPECT_TRUE(HtmlUtils::IsValidWINSName("PC-42", 5));
  EXPECT_FALSE(HtmlUtils::IsValidWINSName("pc.42", 5));
  EXPECT_FALSE(HtmlUtils::IsValidWINSName("", 0));
  EXPECT_FALSE(ValidUrl("http://fileserver/share", false));
  absl::SetFlag(&FLAGS_allow_wins_names_in_url, true);
  EXPECT_TRUE(ValidUrl("http://fileserver/share", false));
  absl::SetFlag(&FLAGS_allow_wins_names_in_url, false);

  EXPECT_TRUE(HtmlUtils::IsLegalHostname("", 0, false));
  EXPECT_FALSE(HtmlUtils::IsLegalHostname("b\xC3\xBC", 3, false));
  EXPECT_TRUE(HtmlUtils::IsLegalHostname("b\xC3\xBC", 3, true));
  EXPECT_TRUE(HtmlUtils::IsValidTLD("COM", false));
  EXPECT_FALSE(HtmlUtils::IsValidTLD("", false));
  const char* const idn_tld = ".XN--MGBAI9AZGQP6J";
  EXPECT_TRUE(HtmlUtils::IsValidInternationalizedCCTLD(idn_tld, idn_tld + 18));
}

TEST(HtmlUtilsUrlTest, CountryCodeTable) {
  int valid = 0;
  int popular = 0;
  for (char first = 'a'; first <= 'z'; ++first) {
    for (char second = 'a'; second <= 'z'; ++second) {
      const char code[] = {first, second};
      valid += HtmlUtils::IsValidCCTLD(absl::string_view(code, 2));
      popular += HtmlUtils::IsPopularSinglePartCCTLD(
          absl::string_view(code, 2));
    }
  }
  EXPECT_EQ(valid, 252);
  EXPECT_EQ(popular, 13);
  EXPECT_EQ(HtmlUtils::LookupCCTLD("DE"), 'E');
  EXPECT_EQ(HtmlUtils::LookupCCTLD("uk"), 'k');
  EXPECT_EQ(HtmlUtils::LookupCCTLD("zz"), ' ');
  EXPECT_EQ(HtmlUtils::LookupCCTLD("d"), 0);
  EXPECT_EQ(HtmlUtils::LookupCCTLD(""), 0);
  EXPECT_EQ(HtmlUtils::LookupCCTLD("d1"), 0);
  EXPECT_EQ(HtmlUtils::LookupCCTLD("jpx"), 'P');
  EXPECT_FALSE(HtmlUtils::IsValidCCTLD("d"));
  EXPECT_FALSE(HtmlUtils::IsPopularSinglePartCCTLD("d"));
}

struct FoundLink {
  bool found;
  std::string url;
  ptrdiff_t next;  // offset into the text
};

FoundLink FindLink(absl::string_view text) {
  const char* url = "unset";
  int url_len = -1;
  const char* next = nullptr;
  const bool found = HtmlUtils::ParseLinkFromText(
      text.data(), text.data() + text.size(), &url, &url_len, &next);
  return {found,
          url == nullptr ? "(null)" : std::string(url, url_len),
          next - text.data()};
}

TEST(HtmlUtilsLinkTest, QuotedLinks) {
  FoundLink link = FindLink("x = 'ftp://files.example.com/p';");
  EXPECT_TRUE(link.found);
  EXPECT_EQ(link.url, "ftp://files.example.com/p");
  EXPECT_EQ(link.next, 31);

  const absl::string_view tracked =
      "_trackPageview('ftp://files.example.com/x')";
  link = FindLink(tracked);
  EXPECT_FALSE(link.found);
  EXPECT_EQ(link.url, "(null)");
  EXPECT_EQ(link.next, static_cast<ptrdiff_t>(tracked.size()));

  // The first good one wins; a relative path is good.
  link = FindLink("a('not a url', \"/img/x.png\")");
  EXPECT_TRUE(link.found);
  EXPECT_EQ(link.url, "/img/x.png");
  // Mismatched quotes restart the candidate.
  link = FindLink("'a\"http://example.com/\"");
  EXPECT_TRUE(link.found);
  EXPECT_EQ(link.url, "http://example.com/");
  link = FindLink("\"'http://example.com/'\"");
  EXPECT_TRUE(link.found);
  EXPECT_EQ(link.url, "http://example.com/");
  // White space inside a candidate followed by more text abandons it.
  EXPECT_FALSE(FindLink("s = \"it's http://example.com/\";").found);
  // An escaped string inside a string.
  link = FindLink("document.write('<a href=\\'http://example.com/\\'>');");
  EXPECT_TRUE(link.found);
  EXPECT_EQ(link.url, "http://example.com/");
  EXPECT_EQ(link.next, 47);
  link = FindLink("_trackEvent(\\'http://example.com/\\')");
  EXPECT_FALSE(link.found);
  EXPECT_FALSE(FindLink("'http://example.com/").found);
  EXPECT_FALSE(FindLink("").found);
}

TEST(HtmlUtilsNumberTest, FontSizes) {
  struct Case {
    const char* text;
    int size;
  };
  const Case cases[] = {{"+1", 4}, {"+9", 7}, {"-2", 1}, {"5", 5},
                        {"12", 7}, {"0", 1},  {"", 3},   {" +2x", 5},
                        {"big", 3}, {"-99999999999", 1}, {nullptr, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(HtmlUtils::ParseHtmlFontSize(c.text), c.size)
        << (c.text == nullptr ? "null" : c.text);
  }
}

TEST(HtmlUtilsNumberTest, HumanizedNumbers) {
  std::string out;
  EXPECT_STREQ(HtmlUtils::HumanizeDouble(1500, 1000, "B", &out), "1.5 kB");
  EXPECT_STREQ(HtmlUtils::HumanizeDouble(1536, 1024, "B", &out), "1.5 KiB");
  EXPECT_STREQ(HtmlUtils::HumanizeDouble(1536, 7, nullptr, &out), "1.5 k");
  EXPECT_STREQ(HtmlUtils::HumanizeDouble(2.5, 0, "B", &out), "2.500000");
  EXPECT_STREQ(HtmlUtils::HumanizeUint64(999, 1000, "B", &out), "999.0 B");
  EXPECT_STREQ(HtmlUtils::HumanizeUint64(uint64_t{1} << 40, 0, "B", &out),
               "1099511627776");
  EXPECT_STREQ(HtmlUtils::HumanizeUint64(~uint64_t{0}, 0, nullptr, &out),
               "18446744073709551615");
  EXPECT_STREQ(HtmlUtils::HumanizeUint64(3 << 20, 1024, "B", &out),
               "3.0 MiB");
}

}  // namespace
