#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gtest/gtest.h"
#include "util/hash/hash.h"
#include "webutil/url/url.h"
#include "webutil/url/url_flags.h"

namespace {

TEST(UrlSetterTest, ComponentsAreEscapedByTheirTables) {
  URL url("http://h/");
  url.set_path("a?b#c;d");
  EXPECT_EQ(url.path_piece(), "a%3Fb%23c;d");
  EXPECT_EQ(url.AssembleString(), "http://h/a%3Fb%23c;d");
  url.set_query("");
  EXPECT_EQ(url.query_piece(), "");
  url.set_query("a=b");
  EXPECT_EQ(url.query_piece(), "?a=b");
  EXPECT_EQ(url.AssembleString(), "http://h/a%3Fb%23c;d?a=b");
  url.set_query_full("a=b");
  EXPECT_EQ(url.query_piece(), "a=b");
  EXPECT_EQ(url.AssembleString(), "http://h/a%3Fb%23c;da=b");
  url.set_params("p q");
  EXPECT_EQ(url.params_piece(), ";p%20q");
  url.set_fragment("f g");
  EXPECT_EQ(url.fragment_piece(), "#f%20g");
  url.set_fragment_full(url.fragment_piece());  // its own text
  EXPECT_EQ(url.fragment_piece(), "#f%20g");
  url.SetPathParams("/x;y;z");
  EXPECT_EQ(url.path_piece(), "/x");
  EXPECT_EQ(url.params_piece(), ";y;z");
  url.SetPathParams("/w");
  EXPECT_EQ(url.params_piece(), "");
  EXPECT_TRUE(url.is_valid());
  url.set_path(std::string("a\0b", 3));
  EXPECT_EQ(url.path_piece(), "a%00b");
  EXPECT_FALSE(url.is_valid());
}

TEST(UrlSetterTest, ProtocolMovesTheDefaultPort) {
  URL url("http://h/");
  url.set_protocol("HTTPS");
  EXPECT_EQ(url.port(), 443);
  EXPECT_EQ(url.default_port(), 443);
  EXPECT_EQ(url.AssembleString(), "https://h/");
  URL explicit_port("http://h:81/");
  explicit_port.set_protocol("https");
  EXPECT_EQ(explicit_port.port(), 81);
  EXPECT_EQ(explicit_port.AssembleString(), "https://h:81/");
  explicit_port.set_protocol("mailto");
  EXPECT_FALSE(explicit_port.is_parsed());
}

TEST(UrlSetterTest, HostsLoginsAndAuthorities) {
  URL url("http://h/");
  url.set_host("Example.COM.");
  EXPECT_EQ(url.host_piece(), "example.com");
  url.set_host("::FFFF:1.2.3.4");
  EXPECT_EQ(url.host_piece(), "::ffff:1.2.3.4");
  EXPECT_EQ(url.AssembleString(), "http://[::ffff:1.2.3.4]/");
  url.set_host("::");
  EXPECT_EQ(url.host_piece(), "::");
  url.SetHostPort("[::1]:99");
  EXPECT_EQ(url.host_piece(), "::1");
  EXPECT_EQ(url.port(), 99);
  url.SetHostPort("h:x");
  EXPECT_FALSE(url.is_valid());
  EXPECT_EQ(url.port(), 80);
  URL login("http://h/");
  login.set_login("a:b:c@d");
  EXPECT_EQ(login.login_piece(), "a:b%3Ac%40d");
  EXPECT_EQ(login.AssembleString(), "http://a:b%3Ac%40d@h/");
  URL built("http", "h:8080", "/p q");
  EXPECT_EQ(built.AssembleString(), "http://h:8080/p%20q");
  URL built_default("https", "h", "p");
  EXPECT_EQ(built_default.port(), 443);
  EXPECT_EQ(built_default.AssembleString(), "https://h/p");
  URL all("ftp", "h", 0, "/p", "t=a", "q", "f");
  EXPECT_EQ(all.AssembleString(), "ftp://h/p;t=a?q#f");
  URL authority("app://x/");
  authority.set_authority("a/b%c");
  EXPECT_EQ(authority.authority_piece(), "a%2Fb%25c");
}

TEST(UrlSetterTest, ParsedFlagFollowsNewIsParsed) {
  URL url;
  EXPECT_FALSE(url.is_parsed());
  url.set_path("/p");
  EXPECT_TRUE(url.is_parsed());
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_url_new_is_parsed, false);
  URL old;
  old.set_path("/p");
  EXPECT_FALSE(old.is_parsed());
  old.set_authority("");
  EXPECT_TRUE(old.is_parsed());
}

TEST(UrlRelativeTest, ResolvesAgainstTheBase) {
  const URL base("http://a/b/c;p?q");
  const struct {
    const char* reference;
    const char* resolved;
  } kCases[] = {
      {"g", "http://a/b/g"},
      {"?y", "http://a/b/c;p?y"},
      {"#s", "http://a/b/c;p?q#s"},
      {"//g", "http://g/"},
      {"../g", "http://a/g"},
      {";x", "http://a/b/;x"},
      {"https:g", "https://a/g"},
      {"/x/../y", "http://a/y"},
      {"", "http://a/b/c;p?q"},
      {"mailto:z", "mailto:z"},
  };
  for (const auto& c : kCases) {
    URL url(base, c.reference);
    EXPECT_EQ(url.AssembleString(), c.resolved) << c.reference;
  }
  const URL params_base("http://a:81/b;x/y");
  EXPECT_EQ(URL(params_base, "g").AssembleString(), "http://a:81/b;x/g");
  EXPECT_EQ(URL(params_base, ";z").AssembleString(), "http://a:81/b;x/;z");
  URL other_port(URL("http://a:81/b"), "https:g");
  EXPECT_EQ(other_port.AssembleString(), "https://a/g");
}

TEST(UrlAssemblyTest, FormsAndPieces) {
  EXPECT_EQ(URL("//h/p").AssembleString(), "//h/p");
  EXPECT_EQ(URL("h/p").AssembleString(), "h/p");
  EXPECT_EQ(URL("file:///p").AssembleString(), "file:///p");
  EXPECT_EQ(URL("http://[::1]:8080/").HostPort(), "[::1]:8080");
  EXPECT_EQ(URL("http://h:80/").HostPort(), "h");
  EXPECT_EQ(URL("http:///").HostPort(), "");
  URL url("http://u@h/a;b?c#d");
  EXPECT_EQ(url.PathParams(), "/a;b");
  EXPECT_EQ(url.PathParamsQueryString(), "/a;b?c");
  EXPECT_EQ(url.PathParamsQueryStringPiece(), "/a;b?c");
  EXPECT_STREQ(url.Assemble(), "http://u@h/a;b?c#d");
  URL no_path("http://h?q");
  EXPECT_EQ(no_path.PathParamsQueryString(), "/?q");
  EXPECT_EQ(no_path.AssembleString(), "http://h/?q");
}

TEST(UrlAssemblyTest, AssembleWithLimits) {
  const std::string prefix = "http://h/";
  URL long_url(prefix + std::string(2084 - prefix.size(), 'a'));
  std::string out;
  EXPECT_FALSE(long_url.AssembleWithLimits(&out));
  EXPECT_EQ(out.size(), 2084u);
  URL at_limit(prefix + std::string(2083 - prefix.size(), 'a'));
  EXPECT_TRUE(at_limit.AssembleWithLimits(&out));
  URL with_fragment(prefix + std::string(2000 - prefix.size(), 'a') + "#" +
                    std::string(99, 'f'));
  EXPECT_TRUE(with_fragment.AssembleWithLimits(&out));
  EXPECT_EQ(out.size(), 2100u);
  EXPECT_FALSE(URL("http://a..b/").AssembleWithLimits(&out));
  EXPECT_TRUE(URL("mailto:x").AssembleWithLimits(&out));
  EXPECT_EQ(out, "mailto:x");
}

TEST(UrlAssemblyTest, PathComponents) {
  URL url("http://h/a//b/");
  EXPECT_EQ(std::vector<std::string>(url.PathComponents().begin(),
                                     url.PathComponents().end()),
            (std::vector<std::string>{"a", "", "b", ""}));
  URL empty("http://h");
  EXPECT_EQ(empty.PathComponents().size(), 1u);
  EXPECT_STREQ(empty.PathComponents()[0], "");
}

TEST(UrlAssemblyTest, Fingerprints) {
  const URL url("http://h/a/");
  EXPECT_EQ(url.Fingerprint(), URL::Fingerprint("http://h/a/"));
  EXPECT_EQ(URL::Fingerprint("x"), FingerprintInterleavedImplementation("x", 1));
  EXPECT_EQ(URL::NormalizedUrlFingerprint("http://h/a//index.html"),
            url.Fingerprint());
  EXPECT_EQ(url.HostFingerprint(), URL::Fingerprint("h"));
  const URL long_url("http://h/" + std::string(1000, 'x'));
  EXPECT_EQ(long_url.Fingerprint(),
            URL::Fingerprint("http://h/" + std::string(1000, 'x')));
}

}  // namespace
