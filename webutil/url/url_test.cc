#include "webutil/url/url.h"

#include <string>

#include "gtest/gtest.h"

namespace {

struct ParseCase {
  const char* text;
  bool valid;
  const char* protocol;
  const char* login;
  const char* host;
  int port;
  const char* path;
  const char* params;
  const char* query;
  const char* fragment;
};

void ExpectComponents(const URL& url, const ParseCase& c) {
  SCOPED_TRACE(c.text);
  EXPECT_EQ(url.is_valid(), c.valid);
  EXPECT_EQ(url.protocol_piece(), c.protocol);
  EXPECT_EQ(url.login_piece(), c.login);
  EXPECT_EQ(url.host_piece(), c.host);
  EXPECT_EQ(url.port(), c.port);
  EXPECT_EQ(url.path_piece(), c.path);
  EXPECT_EQ(url.params_piece(), c.params);
  EXPECT_EQ(url.query_piece(), c.query);
  EXPECT_EQ(url.fragment_piece(), c.fragment);
}

TEST(UrlParseTest, Components) {
  const ParseCase cases[] = {
      {" HTTP://Example.COM:80/a b", true, "http", "", "example.com", 80,
       "/a%20b", "", "", ""},
      {"ht\ttp://ex\nample.com/a\rb", true, "http", "", "example.com", 80,
       "/ab", "", "", ""},
      {"1abc:x", false, "", "", "", 0, "", "", "", ""},
      {"", true, "", "", "", 0, "", "", "", ""},
      {"http://", false, "http", "", "", 80, "", "", "", ""},
      {"http:///p", false, "http", "", "", 80, "/p", "", "", ""},
      {"file:///p", true, "file", "", "", 0, "/p", "", "", ""},
      {"http://user:pw:x@h/", true, "http", "user:pw%3Ax", "h", 80, "/", "",
       "", ""},
      {"http://a@b@h/", true, "http", "a%40b", "h", 80, "/", "", "", ""},
      {"http://u:@h/", true, "http", "u", "h", 80, "/", "", "", ""},
      {"http://h:65535/", true, "http", "", "h", 65535, "/", "", "", ""},
      {"http://h:65536/", false, "", "", "", 0, "", "", "", ""},
      {"http://h:8x/", false, "", "", "", 0, "", "", "", ""},
      {"http://h:0/", true, "http", "", "h", 80, "/", "", "", ""},
      {"http://[::1]:8080/", true, "http", "", "::1", 8080, "/", "", "", ""},
      {"http://[0:0::1]/", true, "http", "", "::1", 80, "/", "", "", ""},
      {"http://[zz]/", false, "", "", "", 0, "", "", "", ""},
      {"http://[::1/", false, "", "", "", 0, "", "", "", ""},
      {"http://127.1/", true, "http", "", "127.0.0.1", 80, "/", "", "", ""},
      {"http://0x7f.1/", true, "http", "", "127.0.0.1", 80, "/", "", "", ""},
      {"http://a..b/", false, "http", "", "", 80, "/", "", "", ""},
      {"http://.a/", false, "http", "", "", 80, "/", "", "", ""},
      {"http://a.b./", true, "http", "", "a.b", 80, "/", "", "", ""},
      {"http://h%2Eexample/", true, "http", "", "h.example", 80, "/", "", "",
       ""},
      {"http://h!x/", false, "", "", "", 0, "", "", "", ""},
      {"http://b\xC3\xBC" "cher.example/", true, "http", "",
       "xn--bcher-kva.example", 80, "/", "", "", ""},
      {"http://h/a%41%2f%zz", true, "http", "", "h", 80, "/aA%2F%zz", "", "",
       ""},
      {"http://h/%%41%42", true, "http", "", "h", 80, "/%25AB", "", "", ""},
      {"http://h/a%00b", false, "http", "", "h", 80, "/a%00b", "", "", ""},
      {"http://h/a;p;q?x=1?#f#g", true, "http", "", "h", 80, "/a", ";p;q",
       "?x=1?", "#f#g"},
      {"http://h/a\\b?q\xff", true, "http", "", "h", 80, "/a/b", "", "?q%FF",
       ""},
      {"nntp://h/a;b?c#d", true, "nntp", "", "h", 119, "/a;b%3Fc%23d", "", "",
       ""},
      {"gopher://h/a;b?c#d", true, "gopher", "", "h", 70, "/a;b", "", "?c%23d",
       ""},
      {"//h/p", true, "", "", "h", 0, "/p", "", "", ""},
  };
  for (const ParseCase& c : cases) {
    URL url(c.text);
    ExpectComponents(url, c);
  }
}

TEST(UrlParseTest, TextConstructorHostifiesWhereParseDoesNot) {
  URL url("a.b:80/x");
  EXPECT_TRUE(url.is_valid());
  EXPECT_EQ(url.host_piece(), "a.b");
  EXPECT_EQ(url.port(), 80);
  EXPECT_EQ(url.path_piece(), "/x");
  url.Parse("a.b:80/x");
  EXPECT_EQ(url.host_piece(), "");
  EXPECT_EQ(url.path_piece(), "a.b:80/x");

  URL with_scheme("http:h/p");
  EXPECT_EQ(with_scheme.host_piece(), "h");
  EXPECT_EQ(with_scheme.path_piece(), "/p");
  URL default_protocol("Example.com/x", "HTTP");
  EXPECT_EQ(default_protocol.protocol_piece(), "http");
  EXPECT_EQ(default_protocol.host_piece(), "example.com");
  EXPECT_EQ(default_protocol.port(), 80);
}

TEST(UrlParseTest, OpaqueProtocolsKeepASchemeSpecificPart) {
  URL url("mailto:x y%41%2f");
  EXPECT_TRUE(url.is_valid());
  EXPECT_FALSE(url.is_parsed());
  EXPECT_EQ(url.protocol_piece(), "mailto");
  EXPECT_EQ(url.scheme_specific_part_piece(), "x%20yA%2F");
  EXPECT_EQ(url.AssembleString(), "mailto:x%20yA%2F");
  URL unregistered("zz+q:a b");
  EXPECT_FALSE(unregistered.is_parsed());
  EXPECT_EQ(unregistered.scheme_specific_part_piece(), "a%20b");
}

TEST(UrlParseTest, RawAuthorityWithoutNetloc) {
  // tarsier-app has "//" but no netloc: the authority is kept raw.
  URL url("tarsier-app://U%zz@x:9/p?q#f");
  EXPECT_TRUE(url.is_valid());
  EXPECT_EQ(url.host_piece(), "");
  EXPECT_EQ(url.authority_piece(), "U%25zz@x:9");
  EXPECT_EQ(url.path_piece(), "/p");
  EXPECT_EQ(url.AssembleString(), "tarsier-app://U%25zz@x:9/p?q#f");
}

TEST(UrlParseTest, PreserveEscapedness) {
  UrlOptions options = UrlOptions::FromFlags();
  options.preserve_escapedness = true;
  URL url("http://h/a%41;p?q%41#f%41", options);
  EXPECT_TRUE(url.is_valid());
  EXPECT_EQ(url.path_piece(), "/a%41");
  EXPECT_EQ(url.params_piece(), ";p");
  EXPECT_EQ(url.query_piece(), "?q%41");
  EXPECT_EQ(url.fragment_piece(), "#f%41");
  URL bad("http://h/a%00", options);
  EXPECT_FALSE(bad.is_valid());
  URL nul(std::string("http://h/a?b\0c#d\0e", 18), options);
  EXPECT_TRUE(nul.is_valid());
  EXPECT_EQ(nul.query_piece(), absl::string_view("?b\0c", 4));
  EXPECT_EQ(nul.fragment_piece(), "#de");
}

TEST(UrlParseTest, KeepInvalidHost) {
  UrlOptions options = UrlOptions::FromFlags();
  options.keep_invalid_host = true;
  URL url("http://a..b/", options);
  EXPECT_FALSE(url.is_valid());
  EXPECT_EQ(url.host_piece(), "a..b");
  URL bad_byte("http://h!x/", options);
  EXPECT_FALSE(bad_byte.is_valid());
  EXPECT_EQ(bad_byte.host_piece(), "h!x");
}

TEST(UrlParseTest, OptionsPickTheTables) {
  UrlOptions old_maps = UrlOptions::FromFlags();
  old_maps.use_new_host_char_map = false;
  old_maps.new_path_query_escape = false;
  old_maps.fragment_char_map_version = 0;
  URL url("http://a b/%21%2B?%21[#<x>", old_maps);
  EXPECT_TRUE(url.is_valid());
  EXPECT_EQ(url.host_piece(), "a%20b");
  EXPECT_EQ(url.path_piece(), "/!%2B");
  EXPECT_EQ(url.query_piece(), "?!%5B");
  EXPECT_EQ(url.fragment_piece(), "#<x>");
  UrlOptions brovel = UrlOptions::FromFlags();
  brovel.brovel_compat_path_query_escape = true;
  EXPECT_EQ(URL("http://h/?%41'", brovel).query_piece(), "?%41%27");
  EXPECT_EQ(URL("http://h/?%41'").query_piece(), "?A'");
  UrlOptions bad_version = UrlOptions::FromFlags();
  bad_version.fragment_char_map_version = 7;  // logged, version 0 used
  EXPECT_EQ(URL("http://h/#<x>", bad_version).fragment_piece(), "#<x>");
  EXPECT_EQ(URL("http://h/#<x>").fragment_piece(), "#%3Cx%3E");
}

TEST(UrlParseTest, CustomProtocolParsesLikeHttp) {
  // Its own name: the protocol test of this binary registers "web+x".
  static const char kName[] = "web+u";
  URL::RegisterCustomProtocol({0x01CE, 0, kName});
  URL url("WEB+U://h:80/a?b#c");
  EXPECT_TRUE(url.is_valid());
  EXPECT_EQ(url.protocol_piece(), "web+u");
  EXPECT_EQ(url.default_port(), 0);
  EXPECT_EQ(url.port(), 80);
  EXPECT_EQ(url.query_piece(), "?b");
  EXPECT_EQ(url.AssembleString(), "web+u://h:80/a?b#c");
}

// Only a host read straight through (no login, escape or other byte that
// needs a second look) is refused at 256 bytes.
TEST(UrlParseTest, HostLengthIsBoundedOnTheFastPathOnly) {
  UrlOptions old_maps = UrlOptions::FromFlags();
  old_maps.use_new_host_char_map = false;
  std::string escaped;
  for (int i = 0; i < 300; ++i) escaped += "%61";
  const struct {
    std::string text;
    UrlOptions options;
    size_t host_size;  // 0: refused
  } cases[] = {
      {"http://" + std::string(255, 'a') + "/p", UrlOptions::FromFlags(), 255},
      {"http://" + std::string(256, 'a') + "/p", UrlOptions::FromFlags(), 0},
      {"http://" + std::string(300, 'a') + ":81/p", UrlOptions::FromFlags(), 0},
      {"http://u@" + std::string(300, 'a') + "/p", UrlOptions::FromFlags(),
       300},
      // Decoded to 300 'a': valid, though that text alone is not.
      {"http://" + escaped + "/p", UrlOptions::FromFlags(), 300},
      // Each '>' is written "%3e" by the old host map.
      {"http://" + std::string(101, '>') + "/p", old_maps, 303},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    URL url(c.text, c.options);
    EXPECT_EQ(url.is_valid(), c.host_size != 0);
    EXPECT_EQ(url.host_size(), c.host_size);
    EXPECT_EQ(url.protocol_piece(), c.host_size != 0 ? "http" : "");
  }
}

TEST(UrlParseTest, CopyAndMove) {
  URL url("http://u@h:81/p;q?r#s");
  URL copy(url);
  EXPECT_EQ(copy.AssembleString(), "http://u@h:81/p;q?r#s");
  URL moved(std::move(copy));
  EXPECT_EQ(moved.AssembleString(), "http://u@h:81/p;q?r#s");
  URL assigned;
  assigned = moved;
  const URL& same = assigned;
  assigned = same;
  EXPECT_EQ(assigned.HostPort(), "h:81");
  URL opaque("mailto:a@b");
  assigned = opaque;
  EXPECT_EQ(assigned.AssembleString(), "mailto:a@b");
  assigned = std::move(moved);
  EXPECT_EQ(assigned.AssembleString(), "http://u@h:81/p;q?r#s");
}

TEST(UrlParseTest, InitUrlReinitialisesInPlace) {
  URL url("http://h/p");
  url.InitURL("ftp", url.host_piece(), 0, url.path_piece(), "", "q", "");
  EXPECT_EQ(url.AssembleString(), "ftp://h/p?q");
  url.InitURL("https", url.host_piece(), url.path_piece());
  EXPECT_EQ(url.AssembleString(), "https://h/p");
  url.InitURL(URL("http://a/b/c"), "d");
  EXPECT_EQ(url.AssembleString(), "http://a/b/d");
  url.InitURL("x.example/y", "HTTP");
  EXPECT_EQ(url.AssembleString(), "http://x.example/y");
  url.Clear();
  EXPECT_TRUE(url.is_valid());
  EXPECT_EQ(url.AssembleString(), "");
}

TEST(UrlParseTest, ParseOfItsOwnText) {
  URL url("http://h/a/b");
  url.Parse(url.AssembleStringPiece());
  EXPECT_EQ(url.AssembleString(), "http://h/a/b");
  url.ParseRelative(url, "../c");
  EXPECT_EQ(url.AssembleString(), "http://h/c");
}

}  // namespace
