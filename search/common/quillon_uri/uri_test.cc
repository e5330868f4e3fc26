#include "search/common/quillon_uri/uri.h"

#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "util/task/status_matchers.h"

namespace search_common {
namespace quillon_uri {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::util::testing::StatusIs;

TEST(UriParseTest, HierarchicalForms) {
  ASSERT_OK_AND_ASSIGN(Uri uri, Uri::Parse("file:/a/b"));
  EXPECT_EQ(uri.scheme(), "file");
  EXPECT_EQ(uri.authority(), "");
  EXPECT_EQ(uri.encoded_path(), "/a/b");
  EXPECT_THAT(uri.path_segments(), ElementsAre("a", "b"));
  EXPECT_FALSE(uri.IsOpaque());

  ASSERT_OK_AND_ASSIGN(Uri triple, Uri::Parse("file:///a/b"));
  EXPECT_EQ(triple, uri);
  EXPECT_EQ(triple.ToString(), "file:/a/b");

  ASSERT_OK_AND_ASSIGN(Uri host, Uri::Parse("file://host/"));
  EXPECT_EQ(host.authority(), "host");
  EXPECT_THAT(host.path_segments(), ElementsAre(""));
  EXPECT_EQ(host.Path(), "/");

  ASSERT_OK_AND_ASSIGN(Uri full,
                       Uri::Parse("s://h%41/a%20b/%2F/?k=x%20y#f%23"));
  EXPECT_EQ(full.authority(), "hA");
  EXPECT_THAT(full.path_segments(), ElementsAre("a b", "/", ""));
  EXPECT_EQ(full.Path(), "/a b///");
  EXPECT_THAT(full.query_params(), ElementsAre(Pair("k", "x y")));
  EXPECT_EQ(full.GetQueryParam("k"), "x y");
  EXPECT_EQ(full.GetQueryParam("z"), absl::nullopt);
  EXPECT_EQ(full.fragment(), "f#");
  // Parsed text prints back byte for byte.
  EXPECT_EQ(full.ToString(), "s://h%41/a%20b/%2F/?k=x%20y#f%23");

  ASSERT_OK_AND_ASSIGN(Uri fragment_query, Uri::Parse("s:/a#b?c"));
  EXPECT_EQ(fragment_query.encoded_path(), "/a");
  EXPECT_THAT(fragment_query.query_params(), IsEmpty());
  EXPECT_EQ(fragment_query.fragment(), "b?c");

  ASSERT_OK_AND_ASSIGN(Uri params, Uri::Parse("s:/a?x=1&&y=2&x=3&a=&=b"));
  EXPECT_THAT(params.query_params(),
              ElementsAre(Pair("", "b"), Pair("a", ""), Pair("x", "3"),
                          Pair("y", "2")));
}

TEST(UriParseTest, OpaqueForms) {
  ASSERT_OK_AND_ASSIGN(Uri empty, Uri::Parse("x:"));
  EXPECT_TRUE(empty.IsOpaque());
  EXPECT_EQ(empty.ToString(), "x:");
  EXPECT_EQ(empty.Path(), "/");

  ASSERT_OK_AND_ASSIGN(Uri mail, Uri::Parse("mailto:a%40b#"));
  EXPECT_TRUE(mail.IsOpaque());
  EXPECT_EQ(mail.opaque_part(), "a@b");
  EXPECT_EQ(mail.ToString(), "mailto:a%40b");

  ASSERT_OK_AND_ASSIGN(Uri relative, Uri::Parse("file:model.bin#x"));
  EXPECT_EQ(relative.encoded_opaque_part(), "model.bin");
  EXPECT_EQ(relative.fragment(), "x");
}

TEST(UriParseTest, Errors) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "Empty URI"},
           {":/a", "Invalid URI (invalid scheme)"},
           {"no-colon", "Invalid URI (invalid scheme)"},
           {"1x:/a", "Invalid scheme"},
           {"a_b:/a", "Invalid scheme"},
           {"file://host", "Invalid URI (missing absolute path)"},
           {"s://h?x=1", "Invalid URI (missing absolute path)"},
           {"s:/a?", "Invalid URI (empty query)"},
           {"s:/a?#f", "Invalid URI (empty query)"},
           {"s:/a#", "Invalid URI (empty fragment)"},
           {"s:/a?x", "Invalid name,value string."},
           {"s:/a?a=b=c", "Invalid name,value string."},
           {"s:/a%2",
            "Expected two hexadecimal characters after percent sign: a%2"},
           {"s:/b/a%zz/c",
            "Invalid hexadecimal digits after percent sign: a%zz"},
           {"s:/a?k=%4",
            "Expected two hexadecimal characters after percent "
            "sign: %4"},
           {"s://%g0/", "Invalid hexadecimal digits after percent sign: %g0"},
       }) {
    EXPECT_THAT(Uri::Parse(c.text),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message))
        << c.text;
  }
}

TEST(UriTest, EqualityComparesEncodedText) {
  ASSERT_OK_AND_ASSIGN(Uri encoded, Uri::Parse("s:/a%41"));
  ASSERT_OK_AND_ASSIGN(Uri plain, Uri::Parse("s:/aA"));
  EXPECT_EQ(encoded.path_segments(), plain.path_segments());
  EXPECT_NE(encoded, plain);
  ASSERT_OK_AND_ASSIGN(Uri upper, Uri::Parse("S:/a"));
  ASSERT_OK_AND_ASSIGN(Uri lower, Uri::Parse("s:/a"));
  EXPECT_NE(upper, lower);
  EXPECT_EQ(::testing::PrintToString(lower), "s:/a");
}

TEST(UriTest, ReparsingPrintedTextGivesEqualUri) {
  for (const char* text :
       {"file:///a/b", "s://h/a/?x=1#f", "mailto:a#", "fd:3", "s:/a/b%2Fc/",
        // An empty authority before a path starting with "//".
        "file:////etc/passwd", "a:////", "a:///////x", "s:////?q=1#f",
        // Accepted as they stand and printed back byte for byte.
        "s://h?x#y/p", "s://a b/\xC3\xA9", "s:/p?a=?#f#g", "m:?x#y"}) {
    ASSERT_OK_AND_ASSIGN(Uri uri, Uri::Parse(text));
    ASSERT_OK_AND_ASSIGN(Uri again, Uri::Parse(uri.ToString()));
    EXPECT_EQ(again, uri) << text;
    EXPECT_EQ(again.ToString(), uri.ToString());
  }
  ASSERT_OK_AND_ASSIGN(Uri passwd, Uri::Parse("file:////etc/passwd"));
  EXPECT_EQ(passwd.encoded_authority(), "");
  EXPECT_EQ(passwd.ToString(), "file:////etc/passwd");
}

TEST(UriBuilderTest, BuildsEncodedSegmentsAndQuery) {
  UriBuilder builder;
  builder.set_scheme("file").AddPathSegments({"models", "a b", "c#1"});
  ASSERT_OK_AND_ASSIGN(Uri uri, builder.Build());
  EXPECT_EQ(uri.ToString(), "file:/models/a%20b/c%231");
  EXPECT_THAT(uri.path_segments(), ElementsAre("models", "a b", "c#1"));
  // A second build gives an equal URI.
  ASSERT_OK_AND_ASSIGN(Uri again, builder.Build());
  EXPECT_EQ(again, uri);

  ASSERT_OK_AND_ASSIGN(Uri query, UriBuilder()
                                      .set_scheme("s")
                                      .AddPathSegment("p")
                                      .SetQueryParam("k", "x y")
                                      .SetQueryParam("j", "a-b")
                                      .SetQueryParam("gone", "1")
                                      .RemoveQueryParam("gone")
                                      .SetFragment("f g#")
                                      .Build());
  EXPECT_EQ(query.ToString(), "s:/p?j=a%2Db&k=x%20y#f%20g%23");
  EXPECT_EQ(UriBuilder::EncodeKeyValueParams({{"a b", "c/d"}, {"e", "f"}}),
            "a%20b=c/d&e=f");
}

TEST(UriBuilderTest, EditsExistingUri) {
  ASSERT_OK_AND_ASSIGN(Uri dir, Uri::Parse("file://h/a/?q=1#frag"));
  ASSERT_OK_AND_ASSIGN(Uri child, UriBuilder(dir).AddPathSegment("b").Build());
  EXPECT_EQ(child.ToString(), "file://h/a/b?q=1#frag");

  ASSERT_OK_AND_ASSIGN(Uri parent,
                       UriBuilder(child).RemoveLastPathSegment().Build());
  EXPECT_EQ(parent.ToString(), "file://h/a?q=1#frag");

  ASSERT_OK_AND_ASSIGN(Uri appended, UriBuilder(child)
                                         .AppendToLastPathSegment(".bin")
                                         .SetQueryParam("r", "2")
                                         .Build());
  EXPECT_EQ(appended.ToString(), "file://h/a/b.bin?q=1&r=2#frag");

  ASSERT_OK_AND_ASSIGN(Uri root, Uri::Parse("file:/a"));
  ASSERT_OK_AND_ASSIGN(Uri emptied,
                       UriBuilder(root).RemoveLastPathSegment().Build());
  EXPECT_TRUE(emptied.IsOpaque());
  EXPECT_EQ(emptied.ToString(), "file:");
}

TEST(UriBuilderTest, BuildReportsErrors) {
  EXPECT_THAT(UriBuilder().Build(),
              StatusIs(absl::StatusCode::kInvalidArgument, "Empty scheme"));
  EXPECT_THAT(UriBuilder().set_scheme("1s").Build(),
              StatusIs(absl::StatusCode::kInvalidArgument, "Invalid scheme"));
  // A stored path that does not parse is kept and reported by Build, even
  // after segment edits.
  EXPECT_THAT(
      UriBuilder()
          .set_scheme("s")
          .set_encoded_path("/a%2")
          .AddPathSegment("b")
          .Build(),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Expected two hexadecimal characters after percent sign: a%2"));
  EXPECT_THAT(UriBuilder()
                  .set_scheme("s")
                  .set_encoded_query("x")
                  .SetQueryParam("a", "b")
                  .Build(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Invalid name,value string."));

  // Components whose text would not parse back, or would parse as another
  // URI, are refused.
  struct Refused {
    UriBuilder builder;
    const char* message;
  };
  const std::string kNoPath = "Invalid URI (missing absolute path)";
  const std::string kDelimiter = "Invalid URI (delimiter inside a component)";
  for (const auto& [builder, message] : std::vector<std::pair<UriBuilder, std::string>>{
           {UriBuilder().set_scheme("s").SetAuthority("host"), kNoPath},
           {UriBuilder().set_scheme("s").set_encoded_path("a/b"), kNoPath},
           {UriBuilder().set_scheme("s").set_encoded_query("a=b"), kNoPath},
           {UriBuilder().set_scheme("s").set_encoded_authority("h/x")
                .set_encoded_path("/p"), kDelimiter},
           {UriBuilder().set_scheme("s").set_encoded_path("/p?a=b"), kDelimiter},
           {UriBuilder().set_scheme("s").set_encoded_path("/p#f"), kDelimiter},
           {UriBuilder().set_scheme("s").set_encoded_path("/p")
                .set_encoded_query("a=b#c"), kDelimiter}}) {
    UriBuilder copy = builder;
    EXPECT_THAT(copy.Build(),
                StatusIs(absl::StatusCode::kInvalidArgument, message));
  }
  // An opaque URI keeps no opaque part in the builder: a query makes it
  // hierarchical without a path, which is refused rather than printed as
  // "mailto:?subject=x" (an opaque part "?subject=x").
  ASSERT_OK_AND_ASSIGN(Uri mail, Uri::Parse("mailto:someone@example.com"));
  EXPECT_THAT(UriBuilder(mail).SetQueryParam("subject", "x").Build(),
              StatusIs(absl::StatusCode::kInvalidArgument, kNoPath));
}

// Whatever the builder accepts prints as a text that parses back to it.
TEST(UriBuilderTest, BuiltUrisParseBack) {
  std::vector<UriBuilder> builders = {
      UriBuilder().set_scheme("s").SetAuthority("h?x#y").AddPathSegment("a"),
      UriBuilder().set_scheme("file").set_encoded_path("//etc/passwd"),
      UriBuilder().set_scheme("s").AddPathSegments({"", "", "a?b#c"}),
      UriBuilder().set_scheme("s").AddPathSegment("p").SetQueryParam("a#", "?&="),
      UriBuilder().set_scheme("mailto").SetFragment("#x")};
  for (UriBuilder& builder : builders) {
    ASSERT_OK_AND_ASSIGN(Uri uri, builder.Build());
    ASSERT_OK_AND_ASSIGN(Uri again, Uri::Parse(uri.ToString()));
    EXPECT_EQ(again, uri) << uri.ToString();
  }
}

}  // namespace
}  // namespace quillon_uri
}  // namespace search_common
