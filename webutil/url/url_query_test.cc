#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "webutil/url/url.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::StrEq;

URL UrlKeepingEmpty(absl::string_view text) {
  UrlOptions options = UrlOptions::FromFlags();
  options.keep_empty_query_components = true;
  return URL(text, options);
}

// The list as (key, value) strings; a null value as "<null>".
std::vector<std::pair<std::string, std::string>> QueryPairs(
    const URL::QueryComponentList& list) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& component : list) {
    pairs.emplace_back(component.first,
                       component.second == nullptr ? "<null>"
                                                   : component.second);
  }
  return pairs;
}

TEST(UrlQueryTest, DecodedReads) {
  const URL url("http://h/?a=1&b=x+y%21&a=2&c");
  EXPECT_STREQ(url.GetQueryComponent("a"), "1");
  EXPECT_STREQ(url.GetNthQueryComponent("a", 1), "2");
  EXPECT_EQ(url.GetNthQueryComponent("a", 2), nullptr);
  EXPECT_STREQ(url.GetLastQueryComponent("a"), "2");
  EXPECT_STREQ(url.GetQueryComponent("b"), "x y!");
  EXPECT_STREQ(url.GetQueryComponent("c"), "");
  EXPECT_EQ(url.GetQueryComponent("d"), nullptr);
  EXPECT_STREQ(url.GetQueryComponentDefault("d", "z"), "z");
  EXPECT_EQ(url.GetOccurrencesOfQueryComponent("a"), 2);
  EXPECT_EQ(url.GetOccurrencesOfRawQueryComponent("b"), 1);
  EXPECT_STREQ(url.GetNthRawQueryComponent("b", 0), "x+y%21");

  EXPECT_STREQ(URL("http://h/?x=%00").GetQueryComponent("x"), "%00");
  EXPECT_STREQ(URL("http://h/?x=%4").GetQueryComponent("x"), "%4");
  const URL equals("http://h/?a=b=c");
  EXPECT_THAT(QueryPairs(equals.QueryComponents()),
              ElementsAre(Pair("a", "b=c")));
  EXPECT_TRUE(URL("http://h/?&&").QueryComponents().empty());
  EXPECT_TRUE(URL("http://h/?").QueryComponents().empty());
  EXPECT_TRUE(URL("http://h/").RawQueryComponents().empty());
  EXPECT_THAT(QueryPairs(UrlKeepingEmpty("http://h/?&&").RawQueryComponents()),
              ElementsAre(Pair("", "<null>"), Pair("", "<null>"),
                          Pair("", "<null>")));
  EXPECT_THAT(QueryPairs(URL("http://h/?a&b=").RawQueryComponents()),
              ElementsAre(Pair("a", ""), Pair("b", "")));
}

TEST(UrlQueryTest, TypedReads) {
  const URL url(
      "http://h/?i=12x&e=&n=-5&h=0x10&o=010&f=2.5&d=1e3&on=on&y=Yes&w=what");
  EXPECT_EQ(url.GetIntQueryComponentDefault("i", 7), 7);
  EXPECT_EQ(url.GetIntQueryComponentDefault("e", 7), 7);
  EXPECT_EQ(url.GetIntQueryComponentDefault("missing", 7), 7);
  EXPECT_EQ(url.GetIntQueryComponentDefault("n", 7), -5);
  EXPECT_EQ(url.GetIntRawQueryComponentDefault("n", 7), -5);
  EXPECT_EQ(url.GetInt64QueryComponentDefault("n", 7), -5);
  EXPECT_EQ(url.GetUint64QueryComponentDefault("h", 7), 16u);
  EXPECT_EQ(url.GetUint64QueryComponentDefault("o", 7), 8u);
  EXPECT_FLOAT_EQ(url.GetFloatQueryComponentDefault("f", 0), 2.5f);
  EXPECT_DOUBLE_EQ(url.GetDoubleQueryComponentDefault("d", 0), 1000.0);
  EXPECT_DOUBLE_EQ(url.GetDoubleQueryComponentDefault("i", 3.5), 3.5);
  EXPECT_TRUE(url.GetBoolQueryComponentDefault("on", false));
  EXPECT_TRUE(url.GetBoolQueryComponentDefault("y", false));
  EXPECT_FALSE(url.GetBoolQueryComponentDefault("w", false));
  EXPECT_TRUE(url.GetBoolQueryComponentDefault("e", true));
}

TEST(UrlQueryTest, Edits) {
  URL url("http://h/?a=1&b=2&b=3");
  url.SetQueryComponent("b", "9");
  EXPECT_STREQ(url.query(), "?a=1&b=9&b=3");
  EXPECT_STREQ(url.GetNthQueryComponent("b", 1), "3");  // caches rebuilt
  url.SetNthQueryComponent("b", 1, "8");
  EXPECT_STREQ(url.query(), "?a=1&b=9&b=8");
  url.SetNthQueryComponent("b", 5, "7");
  EXPECT_STREQ(url.query(), "?a=1&b=9&b=8&b=7");

  URL add("http://h/?a=1");
  add.SetQueryComponent("b", "9");
  EXPECT_STREQ(add.query(), "?a=1&b=9");
  add.AddIntQueryComponent("n", -4);
  add.AddQueryComponentEscaped("s", "x y&z");
  EXPECT_STREQ(add.query(), "?a=1&b=9&n=-4&s=x+y%26z");
  EXPECT_STREQ(add.GetQueryComponent("s"), "x y&z");
  add.SetUint64QueryComponent("a", 18446744073709551615u);
  add.SetInt64QueryComponent("b", -9000000000);
  add.SetIntQueryComponent("n", 3);
  add.SetQueryComponentEscaped("s", "?");
  EXPECT_STREQ(add.query(),
               "?a=18446744073709551615&b=-9000000000&n=3&s=%3F");
  EXPECT_EQ(add.AssembleString(),
            "http://h/?a=18446744073709551615&b=-9000000000&n=3&s=%3F");

  URL empty("http://h/");
  empty.AddQueryComponent("k", "v");
  EXPECT_STREQ(empty.query(), "?k=v");
  EXPECT_TRUE(empty.DeleteQueryComponent("k"));
  EXPECT_STREQ(empty.query(), "");
  EXPECT_EQ(empty.AssembleString(), "http://h/");
}

TEST(UrlQueryTest, Deletes) {
  URL url("http://h/?b=1&a&b");
  EXPECT_EQ(url.DeleteAllQueryComponents("b"), 2);
  EXPECT_STREQ(url.query(), "?a=");
  URL keeping = UrlKeepingEmpty("http://h/?b=1&a&b");
  EXPECT_EQ(keeping.DeleteAllQueryComponents("b"), 2);
  EXPECT_STREQ(keeping.query(), "?a");

  URL rebuilt("http://h/?a&&b=");
  EXPECT_FALSE(rebuilt.DeleteNthQueryComponent("z", 0));
  EXPECT_STREQ(rebuilt.query(), "?a=&b=");
  URL kept = UrlKeepingEmpty("http://h/?a&&b=");
  EXPECT_FALSE(kept.DeleteNthQueryComponent("z", 0));
  EXPECT_STREQ(kept.query(), "?a&&b=");

  URL nth("http://h/?x=1&x=2&x=3");
  EXPECT_TRUE(nth.DeleteNthQueryComponent("x", 1));
  EXPECT_STREQ(nth.query(), "?x=1&x=3");
  EXPECT_FALSE(nth.DeleteNthQueryComponent("x", -1));
}

TEST(UrlQueryTest, Reassemble) {
  URL url("http://h/?a=1&b=2");
  URL::QueryComponentList own = url.RawQueryComponents();
  std::swap(own[0], own[1]);
  url.ReassembleFromRawQueryComponents(own);
  EXPECT_STREQ(url.query(), "?b=2&a=1");
  // The URL's own list.
  url.ReassembleFromRawQueryComponents(url.RawQueryComponents());
  EXPECT_STREQ(url.query(), "?b=2&a=1");
  URL keeping = UrlKeepingEmpty("http://h/");
  keeping.ReassembleFromRawQueryComponents({{"k", nullptr}, {"v", "1 2"}});
  EXPECT_STREQ(keeping.query(), "?k&v=1%202");
  keeping.ReassembleFromRawQueryComponents({});
  EXPECT_STREQ(keeping.query(), "");
}

TEST(UrlQueryTest, MetaExpansion) {
  URL url("http://h/?meta=a%3D1%26b%3D2&c=3");
  url.QueryComponentsHandleMeta();
  EXPECT_THAT(QueryPairs(url.QueryComponents()),
              ElementsAre(Pair("a", "1"), Pair("b", "2"), Pair("c", "3")));
  URL self("http://h/?meta=meta");
  self.QueryComponentsHandleMeta();
  EXPECT_THAT(QueryPairs(self.QueryComponents()),
              ElementsAre(Pair("meta", "")));
  // Nested: each run decodes once more.
  URL nested("http://h/?meta=meta%3Dx%253D1");
  nested.QueryComponentsHandleMeta();
  EXPECT_THAT(QueryPairs(nested.QueryComponents()),
              ElementsAre(Pair("x", "1")));
  URL none("http://h/?a=1");
  none.QueryComponentsHandleMeta();
  EXPECT_THAT(QueryPairs(none.QueryComponents()), ElementsAre(Pair("a", "1")));
}

TEST(UrlQueryTest, StaticSplitter) {
  char text[] = "k1:v+1;k2:%41%;;k3";
  char out[sizeof(text)];
  URL::QueryComponentList list;
  URL::QueryComponents(out, sizeof(text), text, &list, ';', ':', true, true);
  EXPECT_THAT(QueryPairs(list), ElementsAre(Pair("k1", "v 1"), Pair("k2", "A%"),
                                            Pair("k3", "")));
  // In place, no key/value separator, nothing decoded.
  char same[] = "a=b,c+d";
  list.clear();
  URL::QueryComponents(same, sizeof(same), same, &list, ',', '\0', false,
                       false);
  EXPECT_THAT(QueryPairs(list), ElementsAre(Pair("a=b", ""), Pair("c+d", "")));
}

TEST(UrlQueryTest, CachesFollowTheQuery) {
  URL url("http://h/?a=1");
  EXPECT_STREQ(url.GetQueryComponent("a"), "1");
  url.set_query("a=2");
  EXPECT_STREQ(url.GetQueryComponent("a"), "2");
  url.InitURL("http://h/?a=3");
  EXPECT_STREQ(url.GetQueryComponent("a"), "3");
  URL moved(std::move(url));
  EXPECT_STREQ(moved.GetQueryComponent("a"), "3");
  url.InitURL("http://h/?a=4&b=5");
  EXPECT_STREQ(url.GetQueryComponent("b"), "5");
  URL copy(moved);
  EXPECT_STREQ(copy.GetQueryComponent("a"), "3");
}

}  // namespace
