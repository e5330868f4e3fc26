#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gtest/gtest.h"
#include "strings/charmap.h"
#include "webutil/url/url.h"
#include "webutil/url/url_flags.h"
#include "webutil/url/url_tables.h"

namespace {

URL UrlWithPath(absl::string_view path, absl::string_view params = "") {
  URL url("http://h/");
  url.set_path(path);
  url.set_params_full(params);
  return url;
}

TEST(UrlPathTest, CanonicalizePath) {
  const struct {
    const char* path;
    const char* params;
    const char* want_path;
    const char* want_params;
  } kCases[] = {
      {"/a/./b/../c", "", "/a/c", ""},
      {"/a/..", "", "/", ""},
      {"/../x", "", "/x", ""},
      {"/a/.", "", "/a/", ""},
      {"/a/.b/..c", "", "/a/.b/..c", ""},
      {"a/../b", "", "/b", ""},
      {"/x/", ";y/../z", "/x/z", ""},
      {"/x/", ";y/./z", "/x/", ";y/z"},
      {"/x", ";y", "/x", ";y"},
  };
  for (const auto& c : kCases) {
    URL url = UrlWithPath(c.path, c.params);
    url.CanonicalizePath();
    EXPECT_EQ(url.path_piece(), c.want_path) << c.path << c.params;
    EXPECT_EQ(url.params_piece(), c.want_params) << c.path << c.params;
    EXPECT_EQ(url.path_size(), std::strlen(url.path()));
  }
}

TEST(UrlPathTest, NormalizeAndCollapse) {
  const struct {
    const char* path;
    const char* normalized;
  } kCases[] = {
      {"/dir/index.html", "/dir/"},
      {"/index.htm", "/"},
      {"/INDEX.HTML", "/INDEX.HTML"},
      {"/xindex.html", "/xindex.html"},
      {"/a//b///c", "/a/b/c"},
      {"/r/http://x", "/r/http://x"},
      {"/r/http:///x", "/r/http:/x"},
      {"/r/http%3A//x", "/r/http%3A//x"},
      {"//a/./b/../index.html", "/a/"},
  };
  for (const auto& c : kCases) {
    URL url = UrlWithPath(c.path);
    url.NormalizePath(true);
    EXPECT_EQ(url.path_piece(), c.normalized) << c.path;
    URL untouched = UrlWithPath(c.path);
    untouched.NormalizePath(false);
    EXPECT_EQ(untouched.path_piece(), c.path);
  }
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_normalize_urls, false);
  URL url = UrlWithPath("/a//index.html");
  url.NormalizePath();
  EXPECT_EQ(url.path_piece(), "/a//index.html");
}

TEST(UrlPathTest, LightlyCanonicalizeAndVerify) {
  URL mailto("mailto:");
  EXPECT_FALSE(mailto.LightlyCanonicalizeAndVerify(false));
  URL mail("mailto:a@b");
  EXPECT_TRUE(mail.LightlyCanonicalizeAndVerify(false));
  EXPECT_FALSE(mail.LightlyCanonicalizeAndVerify(true));
  URL http("http://h/a//b/index.html#f");
  EXPECT_TRUE(http.LightlyCanonicalizeAndVerify(false));
  EXPECT_EQ(http.fragment_piece(), "");
  EXPECT_EQ(http.AssembleString(), "http://h/a/b/");
  EXPECT_FALSE(URL("http:///p").LightlyCanonicalizeAndVerify(false));
  EXPECT_FALSE(URL("/p").LightlyCanonicalizeAndVerify(false));
  URL file("file:///p");
  EXPECT_TRUE(file.LightlyCanonicalizeAndVerify(false));
  UrlOptions keep = UrlOptions::FromFlags();
  keep.keep_invalid_host = true;
  URL percent("http://h/", keep);
  percent.set_host("a b");  // kept as "a%20b", and invalid
  EXPECT_FALSE(percent.LightlyCanonicalizeAndVerify(false));
  URL long_path("http://h/" + std::string(3000, 'a'));
  EXPECT_FALSE(long_path.LightlyCanonicalizeAndVerify(false));
}

TEST(UrlEscapeTest, FormStyle) {
  EXPECT_EQ(URL::EscapeURL("a b&c"), "a+b%26c");
  EXPECT_EQ(URL::UnescapeURL("a+b%26c"), "a+b&c");
  EXPECT_EQ(URL::UnescapeString("a+b%26c"), "a b&c");
  std::string text = "x y";
  URL::EscapeURL(text, &text);
  EXPECT_EQ(text, "x+y");
  URL::EscapeURL("ignored", nullptr);
  EXPECT_EQ(URL::EscapeString("plain-text_1.~"), "plain-text_1.~");
  EXPECT_EQ(URL::EscapeString(std::string("\0\x7f\xff", 3)), "%00%7F%FF");
  EXPECT_TRUE(URL::IsEscapedQuery("a+b"));
  EXPECT_TRUE(URL::IsEscapedQuery("%4a"));
  EXPECT_FALSE(URL::IsEscapedQuery("%4"));
  EXPECT_FALSE(URL::IsEscapedQuery(""));
  std::string unescaped;
  URL::UnescapeURL("%41%zz", 6, &unescaped);
  EXPECT_EQ(unescaped, "A%zz");

  char out[7];
  int written = -1;
  EXPECT_TRUE(webutil_url::EscapeString("a b&", out, 7, &written));
  EXPECT_STREQ(out, "a+b%26");
  EXPECT_EQ(written, 6);
  EXPECT_FALSE(webutil_url::EscapeString("a b&c", out, 6, &written));
  EXPECT_STREQ(out, "a+b");  // whole escapes only
  EXPECT_TRUE(URL::Escape("ab", 2, out, 3));
  EXPECT_FALSE(URL::Escape("ab", -1, out, 3));
  EXPECT_STREQ(out, "");
}

TEST(UrlEscapeTest, UnescapeStringKeepsItsAnswers) {
  std::string out = "stale";
  URL::UnescapeString("a%20b+c%2f%41", &out);
  EXPECT_EQ(out, "a b c/A");
  URL::UnescapeString("100% %4 %zz %", &out);
  EXPECT_EQ(out, "100% %4 %zz %");
  URL::UnescapeString("", &out);
  EXPECT_EQ(out, "");
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  URL::UnescapeString(URL::EscapeRFC2396(all), &out);
  EXPECT_EQ(out, all);
  std::string self = "a%41+";
  URL::UnescapeString(self, &self);
  EXPECT_EQ(self, "aA ");
}

TEST(UrlEscapeTest, RfcEscapesKeepExistingEscapes) {
  EXPECT_EQ(URL::EscapeRFC3986("a b~"), "a%20b~");
  EXPECT_EQ(URL::EscapeRFC2396("a;b"), "a%3Bb");
  EXPECT_EQ(URL::EscapeRFC2396("aZ09-_.!~*'()"), "aZ09-_.!~*'()");
  using Escape = std::string (*)(absl::string_view);
  for (const Escape escape : {static_cast<Escape>(&URL::EscapeRFC2396),
                              static_cast<Escape>(&URL::EscapeRFC3986)}) {
    EXPECT_EQ(escape("%41%2f"), "%41%2F");
    EXPECT_EQ(escape("100%"), "100%25");
  }
  std::string out = "old";
  EXPECT_TRUE(URL::EscapeRFC2396("", &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(URL::EscapeRFC2396("a", nullptr));
  out = "a b";
  EXPECT_TRUE(URL::EscapeRFC3986(out, &out));
  EXPECT_EQ(out, "a%20b");

  char area[8];
  EXPECT_TRUE(URL::EscapeRFC2396("a b", 3, area, 8));
  EXPECT_STREQ(area, "a%20b");
  EXPECT_FALSE(URL::EscapeRFC2396("a b c", 5, area, 8));
  EXPECT_STREQ(area, "a%20b%2");
  EXPECT_FALSE(URL::EscapeRFC2396("a", 1, area, -1));
  EXPECT_FALSE(URL::EscapeRFC2396("a", -1, area, 8));
  EXPECT_STREQ(area, "");
}

TEST(UrlEscapeTest, SelectiveUnescapes) {
  const std::string text = "%41%0a%e9%7f";
  char out[16];
  const int len = static_cast<int>(text.size());
  EXPECT_TRUE(URL::Unescape(text.data(), len, out, sizeof(out)));
  EXPECT_EQ(std::string(out), "A\n\xe9\x7f");
  EXPECT_TRUE(URL::Unescape7BitASCII(text.data(), len, out, sizeof(out)));
  EXPECT_EQ(std::string(out), "A\n%E9\x7f");
  EXPECT_TRUE(URL::UnescapeNon7BitASCII(text.data(), len, out, sizeof(out)));
  EXPECT_EQ(std::string(out), "%41%0A\xe9%7F");
  EXPECT_TRUE(
      URL::Unescape7BitPrintableASCII(text.data(), len, out, sizeof(out)));
  EXPECT_EQ(std::string(out), "A%0A%E9%7F");
  EXPECT_EQ(URL::Unescape7BitPrintableASCII(text), "A%0A%E9%7F");
  EXPECT_EQ(URL::Unescape(text), "A\n\xe9\x7f");
  EXPECT_EQ(URL::Escape8bit("a\xe9"), "a%E9");
  EXPECT_EQ(URL::Unescape8bit("%e9%41"), "\xe9%41");
  EXPECT_TRUE(URL::EscapeNon7BitASCII("a\xe9", 2, out, sizeof(out)));
  EXPECT_STREQ(out, "a%E9");
  EXPECT_TRUE(URL::ContainsNon7BitASCII("a\xe9", 2));
  EXPECT_FALSE(URL::ContainsNon7BitASCII("a\xe9", 1));
  EXPECT_EQ(URL::EscapeAndUnescape("a/%41", webutil_url::kAuthorityEscape,
                                   webutil_url::kNothingCharmap),
            "a%2F%41");
  std::string munged = "%41%42";
  URL::StringMungeEscapes(munged, &munged, webutil_url::kNothingCharmap,
                          webutil_url::kEverythingCharmap);
  EXPECT_EQ(munged, "AB");
}

TEST(UrlEscapeTest, EscapeOrDefault) {
  EXPECT_EQ(URL::EscapeOrDefault("ab cd", "dflt", 4), "dflt");
  EXPECT_EQ(URL::EscapeOrDefault("ab cd", "dflt", 5), "ab+cd");
  EXPECT_EQ(URL::EscapeOrDefault("a&", "dflt", 4), "a%26");
  EXPECT_EQ(URL::EscapeOrDefault("ab", "dflt", 0), "");
  EXPECT_EQ(URL::EscapeOrDefault("", "dflt", 3), "");
}

std::string UnescapeForm(const std::string& text) {
  std::string copy = text;
  URL::UnescapeHtmlFormValueString(&copy);
  return copy;
}

TEST(UrlHtmlFormValueTest, DecimalReferences) {
  EXPECT_EQ(UnescapeForm("x&#233;y"), "x\xC3\xA9y");
  for (const char* kept : {"&#xe9;", "&#;", "&#56832;", "&#233", "&#1a;",
                           "&#99999999999;", "&#55357;",
                           "&#55357;&#056832;"}) {
    EXPECT_EQ(UnescapeForm(kept), kept);
  }
  EXPECT_EQ(UnescapeForm("&#55357;&#56832;"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(UnescapeForm("&#55357;&#233;"), "&#55357;\xC3\xA9");
  EXPECT_EQ(UnescapeForm("&#150;"), "\xE2\x80\x93");
  EXPECT_EQ(UnescapeForm("&#1;"), " ");
  EXPECT_EQ(UnescapeForm("&&#65;&#66;"), "&AB");
}

TEST(UrlHtmlFormValueTest, IndexMap) {
  char text[] = "a&#233;b";
  int map[8];
  const int n = URL::UnescapeHtmlFormValueWithIndexMap(text, 8, map);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::string(text, n), "a\xC3\xA9" "b");
  EXPECT_EQ(std::vector<int>(map, map + n), (std::vector<int>{0, 1, 1, 7}));
}

TEST(UrlHtmlFormValueTest, ReadsNothingPastTheLength) {
  // Heap copies of exactly `len` bytes, so the address sanitizer sees any
  // read beyond them.
  const std::string text = "&#55357;&#56832;";
  for (int len = 0; len <= static_cast<int>(text.size()); ++len) {
    std::unique_ptr<char[]> buffer(new char[len == 0 ? 1 : len]);
    std::memcpy(buffer.get(), text.data(), len);
    const int n = URL::UnescapeHtmlFormValue(buffer.get(), len);
    if (len < static_cast<int>(text.size())) {
      EXPECT_EQ(std::string(buffer.get(), n), text.substr(0, len));
    } else {
      EXPECT_EQ(std::string(buffer.get(), n), "\xF0\x9F\x98\x80");
    }
  }
  std::unique_ptr<char[]> digits(new char[6]);
  std::memcpy(digits.get(), "&#5535", 6);
  EXPECT_EQ(URL::UnescapeHtmlFormValue(digits.get(), 6), 6);
}

}  // namespace
