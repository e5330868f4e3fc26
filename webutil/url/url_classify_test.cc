#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gtest/gtest.h"
#include "webutil/url/hostname.h"
#include "webutil/url/url.h"
#include "webutil/url/url_flags.h"

namespace {

std::string FastHostOf(absl::string_view text) {
  int length = -1;
  const char* host = URL::FastHostName(text, &length);
  return std::string(host, static_cast<size_t>(length));
}

TEST(UrlClassifyTest, HomePages) {
  EXPECT_TRUE(URL::IsHomePage("http://h/"));
  EXPECT_FALSE(URL::IsHomePage("http://h/a/"));
  EXPECT_FALSE(URL::IsHomePage("h/"));
  EXPECT_TRUE(URL("http://h/").IsHomePage());
  EXPECT_TRUE(URL("http://h").IsHomePage());
  EXPECT_FALSE(URL("http://h/?a").IsHomePage());
  EXPECT_FALSE(URL("http://h/;p").IsHomePage());

  for (absl::string_view text : {"http://h", "http://h/Index.PHP",
                                 "http://h/", "https://u@h:80/welcome.x"}) {
    EXPECT_TRUE(URL::IsLikelyHomePage(text)) << text;
  }
  for (absl::string_view text : {"http://h/?a=1", "http://h/a/index.html",
                                 "mailto:x", "h/x", "http://h/index."}) {
    EXPECT_FALSE(URL::IsLikelyHomePage(text)) << text;
  }
  EXPECT_TRUE(URL("http://h/default.asp").IsLikelyHomePage());
  EXPECT_FALSE(URL("http://h/default.asp?x").IsLikelyHomePage());
  EXPECT_FALSE(URL("http://h/x/").IsLikelyHomePage());
}

TEST(UrlClassifyTest, InfiniteSpaces) {
  EXPECT_TRUE(URL("http://h/a/b/a/b/a/b/x").IsLikelyInfiniteSpace());
  EXPECT_FALSE(URL("http://h/a/b/c/d/e/f/g").IsLikelyInfiniteSpace());
  EXPECT_TRUE(URL("http://h/a//b/a//b/a/b/x/").IsLikelyInfiniteSpace());
  // Repeats beyond the fourteenth segment from the end are not seen.
  EXPECT_FALSE(URL("http://h/z/z/z/z/z/z/z/a/b/c/d/e/f/g/h/i/j/k/l/m/n")
                   .IsLikelyInfiniteSpace());
  {
    absl::FlagSaver saver;
    absl::SetFlag(&FLAGS_disable_infinitespace_check, true);
    EXPECT_FALSE(URL("http://h/a/b/a/b/a/b/x").IsLikelyInfiniteSpace());
  }

  const URL five("http://h/?x=0&a=1&a=2&a=3&a=4&b");
  EXPECT_FALSE(five.IsLikelyInfiniteParameterSpace());
  const URL eight("http://h/?x=0&a=1&a=2&a=3&a=4&b&a=5&a=6&a=7");
  EXPECT_TRUE(eight.IsLikelyInfiniteParameterSpace());
  EXPECT_TRUE(eight.IsLikelyInfiniteSpace());
  // Queries under 16 bytes are never judged.
  EXPECT_FALSE(URL("http://h/?&a&a&a&a&a&a").IsLikelyInfiniteParameterSpace());
  EXPECT_FALSE(URL("http://h/?&ab&ab&ab&ab&cd").IsLikelyInfiniteParameterSpace());
  EXPECT_TRUE(URL("http://h/?&ab&ab&ab&ab&ab").IsLikelyInfiniteParameterSpace());
}

TEST(UrlClassifyTest, Protocols) {
  EXPECT_TRUE(URL::HasProtocol("http://h"));
  EXPECT_TRUE(URL::HasProtocol("a://"));
  EXPECT_FALSE(URL::HasProtocol("/x://y"));
  EXPECT_FALSE(URL::HasProtocol("ab"));
  EXPECT_FALSE(URL::HasProtocol("h/x://"));
  EXPECT_TRUE(URL::HasInsecureProtocol(""));
  EXPECT_TRUE(URL::HasInsecureProtocol("javascript:x"));
  EXPECT_TRUE(URL::HasInsecureProtocol("   "));
  EXPECT_FALSE(URL::HasInsecureProtocol("  HTTPS://h"));
  EXPECT_FALSE(URL::HasInsecureProtocol("/path"));
  EXPECT_FALSE(URL::HasInsecureProtocol("Tel:123"));
  EXPECT_EQ(URL::ProtocolStrict("svn+ssh://h"), "svn+ssh");
  EXPECT_EQ(URL::ProtocolStrict("1a:b"), "");
  EXPECT_EQ(URL::ProtocolStrict("a b:c"), "");

  std::string text = "http://h/p";
  URL::StripProtocol(&text);
  EXPECT_EQ(text, "//h/p");
  text = "h/p";
  URL::StripProtocol(&text);
  EXPECT_EQ(text, "h/p");
  EXPECT_EQ(URL::StripQuery("a?b#c"), "a");
  EXPECT_EQ(URL::StripFragment("a?b#c"), "a?b");
  EXPECT_EQ(URL::StripFromCharToEnd("?x", '?'), "");
  EXPECT_EQ(URL::StripFromCharToEnd("x", '?'), "x");
}

TEST(UrlClassifyTest, FastHostName) {
  EXPECT_EQ(FastHostOf("  http://u:p@[::1]:80/x"), "::1");
  EXPECT_EQ(FastHostOf("http://h."), "h");
  EXPECT_EQ(FastHostOf("HTTPS://Www.A.com:80?x"), "Www.A.com");
  EXPECT_EQ(FastHostOf("foo://h/x"), "h");
  EXPECT_EQ(FastHostOf("http://[fe80::1]/"), "fe80::1");
  EXPECT_EQ(FastHostOf("http://a@b@c/"), "b@c");
  for (absl::string_view text : {"mailto://x", "h/x", "http://", "http://.h",
                                 "http://a..b/", ""}) {
    EXPECT_EQ(FastHostOf(text), "") << text;
  }

  int length = 0;
  const char* org = URL::FastOrgName("http://www.example.co.uk/x", &length);
  EXPECT_EQ(std::string(org, length), "example");
  EXPECT_EQ(URL::FastOrgName("mailto:x", &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(URL::HostLevelSite("http://h/a/b"), "http://h/");
  EXPECT_EQ(URL::HostLevelSite("http://h"), "");
  EXPECT_EQ(URL::HostLevelSite("h/a"), "");
}

TEST(UrlClassifyTest, ReverseHostAndExtension) {
  std::string text = "http://a.b.c:80/x";
  URL::ReverseHost(&text);
  EXPECT_EQ(text, "http://c.b.a:80/x");
  std::string out;
  URL::ReverseHost("a.b/x.y", &out);
  EXPECT_EQ(out, "b.a/x.y");
  URL::ReverseHost("http://[::1]/a.b", &out);
  EXPECT_EQ(out, "http://[::1]/a.b");

  URL url("http://a.b.c/x");
  url.ReverseHost();
  EXPECT_STREQ(url.host(), "c.b.a");

  EXPECT_STREQ(URL("http://h/a.b/c").extension(), "");
  EXPECT_STREQ(URL("http://h/a/c.tar.gz").extension(), "gz");
  EXPECT_STREQ(URL("http://h/").extension(), "");
}

TEST(UrlClassifyTest, DomainAndCountry) {
  URL url("http://www.example.co.uk./x");
  EXPECT_EQ(url.domain_piece(), "example.co.uk");
  EXPECT_STREQ(url.domain(), "example.co.uk");
  EXPECT_EQ(url.domain(), url.domain());  // cached
  EXPECT_EQ(std::string(url.country_code(), 2), "uk");
  url.set_host("a.example.de");
  EXPECT_STREQ(url.domain(), "example.de");
  EXPECT_EQ(std::string(url.country_code(), 2), "de");
  EXPECT_EQ(std::string(URL("http://h.example.com/").country_code(), 2), "us");

  webutil_url::DomainOptions strict = webutil_url::DomainOptions::Default();
  strict.unknown_tld_is_public_suffix = false;
  EXPECT_EQ(URL("http://a.b.notatld/").DomainWithOptions(strict), "");
  EXPECT_EQ(URL("http://a.b.com/").DomainWithOptions(strict), "b.com");
}

TEST(UrlClassifyTest, DomainSetterAndFingerprints) {
  URL url("http://a.example.co.uk/");
  url.set_host_keep_domain("www");
  EXPECT_STREQ(url.host(), "www.example.co.uk");
  EXPECT_STREQ(url.domain(), "example.co.uk");

  const URL a("http://a.example.co.uk/"), b("http://b.example.co.uk/");
  EXPECT_EQ(a.DomainFingerprint(), b.DomainFingerprint());
  EXPECT_NE(a.HostFingerprint(), b.HostFingerprint());
  EXPECT_NE(a.DomainFingerprint(), URL("http://a.other.co.uk/").DomainFingerprint());
}

TEST(UrlClassifyTest, IdnConversions) {
  URL url("http://xn--bcher-kva.example/");
  EXPECT_TRUE(url.HostnameIsPunycode());
  EXPECT_FALSE(url.HostnameIsUnicode());
  const char* domain_before = url.domain();
  EXPECT_STREQ(domain_before, "xn--bcher-kva.example");
  EXPECT_TRUE(url.HostnameToUnicode());
  // Escapes keep the upper-case digits every other escape of a URL has.
  EXPECT_STREQ(url.host(), "b%C3%BCcher.example");
  EXPECT_FALSE(url.HostnameIsPunycode());
  EXPECT_TRUE(url.HostnameIsUnicode());
  EXPECT_TRUE(url.HostnameToPunycode());
  EXPECT_STREQ(url.host(), "xn--bcher-kva.example");
  EXPECT_STREQ(url.domain(), "xn--bcher-kva.example");
  // Nothing to do.
  URL plain("http://h.example/");
  EXPECT_TRUE(plain.HostnameToUnicode());
  EXPECT_TRUE(plain.HostnameToPunycode());
  EXPECT_STREQ(plain.host(), "h.example");
}

}  // namespace
