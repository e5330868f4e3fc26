#include "platform/http_fetcher/http_response.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace platform {
namespace {

TEST(SetCookieTest, NameAndValueBeforeTheFirstSemicolon) {
  struct Case {
    const char* header;
    bool parsed;
    const char* name;
    const char* value;
  } cases[] = {
      {"NID=abc; Path=/; HttpOnly", true, "NID", "abc"},
      {"  NID =  a=b ;x=y", true, "NID", "a=b"},
      {"NID=", true, "NID", ""},
      {"NID=\"q\"", true, "NID", "\"q\""},
      {"novalue; NID=x", false, "", ""},
      {"=x", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    HTTPCookie cookie;
    ASSERT_EQ(ParseSetCookie(c.header, &cookie), c.parsed) << c.header;
    if (!c.parsed) continue;
    EXPECT_EQ(cookie.name, c.name) << c.header;
    EXPECT_EQ(cookie.value, c.value) << c.header;
  }
}

TEST(SetCookieTest, EverySetCookieFieldInOrder) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"Content-Type", "text/plain"},
      {"Set-Cookie", "NID=first"},
      {"set-cookie", "bad"},
      {"SET-COOKIE", "NID=second; Secure"},
  };
  std::vector<HTTPCookie> cookies = CookiesFromHeaderFields(fields);
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0].value, "first");
  EXPECT_EQ(cookies[1].value, "second");
}

}  // namespace
}  // namespace platform
