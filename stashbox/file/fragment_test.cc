#include "stashbox/file/fragment.h"

#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;
using ::util::testing::StatusIs;

// A compact text of the parsed structure, independent of ToString:
// key[name{k:v,...};...] joined with " | ".
std::string Describe(const Fragment& fragment) {
  std::string text;
  for (const Param& param : fragment.params()) {
    if (!text.empty()) text += " | ";
    text += param.key() + "[";
    for (const ParamValue& value : param.values()) {
      text += value.name() + "{";
      for (const SubParam& sub : value.sub_params()) {
        text += sub.first + ":" + sub.second + ",";
      }
      text += "};";
    }
    text += "]";
  }
  return text;
}

TEST(FragmentParseTest, Accepted) {
  const struct {
    const char* text;
    const char* structure;
  } kCases[] = {
      {"", "[]"},
      {"a&b", "a[] | b[]"},
      {"a=1&&b=2", "a[1{};] | [] | b[2{};]"},
      {"a=x=y", "a[x=y{};]"},
      {"a=x(k=1,m)", "a[x{k:1,m:,};]"},
      {"a=%41", "a[A{};]"},
      {"a=(k=1)", "a[{k:1,};]"},
      {"a=x(k=(,m=a=b)", "a[x{k:(,m:a=b,};]"},
      {"a=x)", "a[x){};]"},
      {"%26k=v%2Bw(%3D=%29)", "&k[v+w{=:),};]"},
      {"transform=t1(level=9)+t2&mode=r", "transform[t1{level:9,};t2{};] | "
                                          "mode[r{};]"},
  };
  for (const auto& c : kCases) {
    absl::StatusOr<Fragment> fragment = Fragment::Parse(c.text);
    ASSERT_OK(fragment) << c.text;
    EXPECT_EQ(Describe(*fragment), c.structure) << c.text;
  }
}

TEST(FragmentParseTest, Refused) {
  const struct {
    const char* text;
    const char* message;
  } kCases[] = {
      {"a=1&a=2", "Repeated param key: a"},
      {"%61&a", "Repeated param key: a"},
      {"a=", "Param value empty"},
      {"a=x+", "Param value empty"},
      {"a=x++y", "Param value empty"},
      {"a=x(k=1", "Mismatched parens in param value"},
      {"a=x(k=1)y", "Unexpected char after closing parens"},
      {"a=x(k=1))", "Unexpected char after closing parens"},
      {"a=x()", "SubParameter missing key: "},
      {"a=x(=5)", "SubParameter missing key: =5"},
      {"a=x(k=1,k=2)", "Duplicate subparam key: k in x"},
      {"a=x%2", "Expected two hexadecimal characters after percent sign: x%2"},
      {"a%zz=1", "Invalid hexadecimal digits after percent sign: a%zz"},
      {"a=x%2(k)", "Expected two hexadecimal characters after percent sign: "
                   "x%2"},
      {"a=x(k=%2)", "Expected two hexadecimal characters after percent sign: "
                    "%2"},
      // Only the first ")" closes the list, and it must end the value.
      {"a=x(k=(1))", "Unexpected char after closing parens"},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(Fragment::Parse(c.text),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message))
        << c.text;
  }
}

TEST(FragmentTest, PrintsParsesBackAndBuilds) {
  const char kText[] = "transform=t1(level=9)+t2&mode=r";
  absl::StatusOr<Fragment> fragment = Fragment::Parse(kText);
  ASSERT_OK(fragment);
  EXPECT_EQ(fragment->ToString(), kText);
  absl::StatusOr<Fragment> again = Fragment::Parse(fragment->ToString());
  ASSERT_OK(again);
  EXPECT_TRUE(*again == *fragment);

  const Fragment::Builder builder(*fragment);
  EXPECT_TRUE(builder.Build() == *fragment);
  EXPECT_TRUE(builder == Fragment::Builder(*again));
  EXPECT_TRUE(Param::Builder(fragment->params()[0]).Build() ==
              fragment->params()[0]);

  absl::optional<absl::Span<const ParamValue>> mode =
      fragment->FindParam("mode");
  ASSERT_TRUE(mode.has_value());
  ASSERT_EQ(mode->size(), 1u);
  EXPECT_EQ((*mode)[0].name(), "r");
  absl::optional<absl::Span<const ParamValue>> transform =
      fragment->FindParam("transform");
  ASSERT_TRUE(transform.has_value());
  EXPECT_THAT(FindSubParam("level", (*transform)[0].sub_params()),
              Optional(absl::string_view("9")));
  EXPECT_EQ(FindSubParam("level", (*transform)[1].sub_params()),
            absl::nullopt);
  EXPECT_EQ(fragment->FindParam("missing"), absl::nullopt);

  std::ostringstream printed;
  PrintTo(fragment->params()[0], &printed);
  printed << " ";
  PrintTo((*transform)[0], &printed);
  EXPECT_EQ(printed.str(), "transform.2 t1.1");
}

TEST(FragmentTest, TextForms) {
  // An empty sub-parameter value prints as the key alone and reads back.
  absl::StatusOr<Fragment> fragment = Fragment::Parse("a=x(k=,m)+y&b");
  ASSERT_OK(fragment);
  EXPECT_EQ(fragment->ToString(), "a=x(k,m)+y&b");
  absl::StatusOr<Fragment> again = Fragment::Parse(fragment->ToString());
  ASSERT_OK(again);
  EXPECT_TRUE(*again == *fragment);

  EXPECT_EQ(Fragment({}).ToString(), "");
  EXPECT_EQ(ParamValue("x", {}).ToString(), "x");
  // Nothing is encoded on the way out.
  EXPECT_EQ(Param("k&", {ParamValue("v+", {{"s", "a,b"}})}).ToString(),
            "k&=v+(s=a,b)");
}

TEST(FragmentTest, BuildersEditAndCompare) {
  ParamValue::Builder gzip;
  gzip.set_name("gzip").AddSubParam({"level", "9"});
  Param::Builder transform;
  transform.set_key("transform").AddValue(gzip).AddValue(
      ParamValue::Builder().set_name("crc"));
  Fragment::Builder builder;
  builder.AddParam(transform).AddParam(Param::Builder().set_key("mode"));
  EXPECT_EQ(builder.Build().ToString(), "transform=gzip(level=9)+crc&mode");

  // Copies were added: editing the originals changes nothing built.
  gzip.set_name("zstd");
  transform.set_key("other");
  EXPECT_EQ(builder.Build().ToString(), "transform=gzip(level=9)+crc&mode");

  // The finders give the stored builders, for editing in place.
  ASSERT_NE(builder.FindParam("transform"), nullptr);
  ParamValue::Builder* found = builder.FindParam("transform")->FindValue("crc");
  ASSERT_NE(found, nullptr);
  found->AddSubParam({"bits", "32"});
  EXPECT_EQ(builder.FindParam("nothing"), nullptr);
  EXPECT_EQ(builder.FindParam("mode")->FindValue("crc"), nullptr);
  EXPECT_EQ(builder.Build().ToString(),
            "transform=gzip(level=9)+crc(bits=32)&mode");

  // Builders take no care of duplicates; Parse refuses them.
  builder.AddParam(Param::Builder().set_key("mode"));
  EXPECT_EQ(builder.Build().ToString(),
            "transform=gzip(level=9)+crc(bits=32)&mode&mode");

  EXPECT_TRUE(ParamValue::Builder().set_name("a").AddSubParam({"k", ""}) ==
              ParamValue::Builder(ParamValue("a", {{"k", ""}})));
  EXPECT_FALSE(ParamValue::Builder().set_name("a") ==
               ParamValue::Builder().set_name("a").AddSubParam({"k", ""}));
  EXPECT_FALSE(Param("k", {}) == Param("k", {ParamValue("", {})}));
  EXPECT_FALSE(Fragment({Param("a", {}), Param("b", {})}) ==
               Fragment({Param("b", {}), Param("a", {})}));
}

}  // namespace
}  // namespace stashbox
