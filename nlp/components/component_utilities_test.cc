#include "nlp/components/component_utilities.h"

#include <set>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;
using OptionList = ComponentUtilities::OptionList;

constexpr auto kInvalid = absl::StatusCode::kInvalidArgument;

// A row gives the option list, or the error message when the string is
// malformed.
struct OptionCase {
  std::string options;
  OptionList expected;
  std::string error = "";
};

TEST(ParseOptionsTest, OptionStringTable) {
  const std::vector<OptionCase> cases = {
      {"a=1:b:c=x", {{"a", "1"}, {"b", ""}, {"c", "x"}}},
      {"a=1:a=2", {{"a", "1"}, {"a", "2"}}},
      {"a=\"x:y\":b=2", {{"a", "x:y"}, {"b", "2"}}},
      {"a=\"say \"\"hi\"\"\":b", {{"a", "say \"hi\""}, {"b", ""}}},
      {"a=\"\":b=", {{"a", ""}, {"b", ""}}},
      {"k=\"abc:d", {}, "Unterminated quote in '\"abc:d'"},
      {"k=x\"y:z=1", {}, "Unterminated quote in 'x\"y:z=1'"},
      {"k=\"a:b\"c:d", {{"k", "a:bc"}, {"d", ""}}},
      {"k=--foo=bar:z", {{"k", "--foo=bar"}, {"z", ""}}},
      {"k=\"--x\"", {{"k", "--x"}}},
      {"::a::b=::", {{"a", ""}, {"b", ""}}},
      {"", {}},
      {" a = 1 ", {{" a ", " 1 "}}},
      {"k=#BINDATA#4:a:b\"xyz:w=1", {{"k", "a:b\""}, {"w", "1"}}},
      {"k=ab#BINDATA#3:\"::cd:e", {{"k", "ab#BINDATA#3:\"::cd"}, {"e", ""}}},
      {"=x", {}, "Found empty key in '=x'"},
      {"a=1:=2", {}, "Found empty key in '=2'"},
      // Further cases.
      {"k=\"", {}, "Unterminated quote"},
      {"k=\"\"\":z", {}, "Unterminated quote"},
      {"k=#BINDATA#0:", {{"k", ""}}},
      {std::string("k=#BINDATA#3:a\0b", 16), {{"k", std::string("a\0b", 3)}}},
      {"k=#BINDATA#x:abc", {}, "Could not parse length in 'x'"},
      {"k=#BINDATA#-5:", {}, "Could not parse length in '-5'"},
      {"k=#BINDATA#-5:abc", {}, "Could not parse length in '-5'"},
      {"k=#BINDATA#+3:abc", {}, "Could not parse length in '+3'"},
      {"k=#BINDATA#99999999999:a", {}, "Could not parse length in"},
      {"k=#BINDATA#9:abc", {}, "len <= orig_len"},
      {"k=#BINDATA#3", {}, "len <= orig_len"},
  };
  for (const OptionCase& c : cases) {
    if (c.error.empty()) {
      EXPECT_THAT(ComponentUtilities::ParseOptions(c.options, ':'),
                  IsOkAndHolds(c.expected))
          << c.options;
    } else {
      EXPECT_THAT(ComponentUtilities::ParseOptions(c.options, ':'),
                  StatusIs(kInvalid, HasSubstr(c.error)))
          << c.options;
    }
  }
  // FindOptionValue takes the first of duplicates.
  const OptionList list = *ComponentUtilities::ParseOptions("a=1:a=2", ':');
  const std::string fallback = "none";
  EXPECT_EQ(ComponentUtilities::FindOptionValue("a", list, fallback), "1");
  EXPECT_EQ(ComponentUtilities::FindOptionValue("b", list, fallback), "none");

  // A malformed string leaves the caller's list alone.
  OptionList kept = {{"old", "value"}};
  EXPECT_THAT(ComponentUtilities::ParseOptionsString("=x", &kept),
              StatusIs(kInvalid));
  EXPECT_THAT(kept, ElementsAre(Pair("old", "value")));
}

TEST(ParseOptionsTest, OtherSeparators) {
  EXPECT_THAT(ComponentUtilities::ParseOptionsStringWithComma("a=x:y,b"),
              IsOkAndHolds(ElementsAre(Pair("a", "x:y"), Pair("b", ""))));
  OptionList list;
  ASSERT_OK(ComponentUtilities::ParseOptionsString("a=1:b", &list));
  EXPECT_THAT(list, ElementsAre(Pair("a", "1"), Pair("b", "")));
}

TEST(RewriteOptionsTest, ReduceOptionsString) {
  const std::string options = "a=1:iteration=2:b=\"x:y\":c";
  EXPECT_THAT(
      ComponentUtilities::ReduceOptionsString(options, ':', {}, {"iteration"}),
      IsOkAndHolds("a=1:b=\"x:y\":c"));
  EXPECT_THAT(
      ComponentUtilities::ReduceOptionsString(options, ':', {"iteration"}, {}),
      IsOkAndHolds("iteration=2"));
  EXPECT_THAT(ComponentUtilities::ReduceOptionsString("a=\"\":b=", ':', {}, {}),
              IsOkAndHolds("a=\"\":b"));
  EXPECT_THAT(
      ComponentUtilities::ReduceOptionsString("a=\"x:y\":b=2", ':', {}, {}),
      IsOkAndHolds("a=\"x:y\":b=2"));
  // Stray separators disappear; a value with a comma gets quoted; binary
  // values stay as they are.
  EXPECT_THAT(ComponentUtilities::ReduceOptionsString(
                  "::a=p,q::k=#BINDATA#3:x,y:", ':', {}, {}),
              IsOkAndHolds("a=\"p,q\":k=#BINDATA#3:x,y"));
  EXPECT_THAT(ComponentUtilities::ReduceOptionsString("=1", ':', {}, {}),
              StatusIs(kInvalid));
}

TEST(RewriteOptionsTest, SetValuesInOptionsString) {
  EXPECT_THAT(
      ComponentUtilities::SetValuesInOptionsString(
          "a=1:b:c=\"p:q\"", ':', {{"a", "7"}, {"b", "u:v"}, {"z", "9"}}),
      IsOkAndHolds("a=7:b=\"u:v\":c=\"p:q\""));
  EXPECT_THAT(
      ComponentUtilities::SetValuesInOptionsString("a=1:c=2", ':', {{"a", ""}}),
      IsOkAndHolds("a=:c=2"));
}

TEST(RewriteOptionsTest, ReplaceStringsInValues) {
  EXPECT_THAT(ComponentUtilities::ReplaceStringsInValues(
                  "src=${src}:${src}:m=#BINDATA#6:${src}:t=x${src}y", ':',
                  {{"${src}", "en:US"}, {"${src}", "ignored"}}),
              IsOkAndHolds("src=\"en:US\":${src}:m=#BINDATA#6:${src}:"
                           "t=\"xen:USy\""));
  // The longer "from" wins at one position, and replaced text is not
  // scanned again.
  const std::map<std::string, std::string> replacements = {
      {"a", "b"}, {"ab", "X"}, {"b", "a"}};
  EXPECT_THAT(ComponentUtilities::ReplaceStringsInValues("k=abb:ab=a", ':',
                                                         replacements),
              IsOkAndHolds("k=Xa:ab=b"));
}

TEST(RewriteOptionsTest, NeedsEscaping) {
  EXPECT_FALSE(ComponentUtilities::NeedsEscaping("", ':'));
  EXPECT_FALSE(ComponentUtilities::NeedsEscaping("plain", ':'));
  EXPECT_FALSE(ComponentUtilities::NeedsEscaping("#BINDATA#1:,", ':'));
  EXPECT_FALSE(ComponentUtilities::NeedsEscaping("\"a:b\"", ':'));
  EXPECT_TRUE(ComponentUtilities::NeedsEscaping("\"\":", ':'));
  EXPECT_TRUE(ComponentUtilities::NeedsEscaping("a:b", ':'));
  EXPECT_TRUE(ComponentUtilities::NeedsEscaping("a=b", ':'));
  EXPECT_TRUE(ComponentUtilities::NeedsEscaping("a,b", ';'));
  EXPECT_FALSE(ComponentUtilities::NeedsEscaping("a:b", ';'));
}

TEST(SpecificationTest, Parts) {
  EXPECT_EQ(ComponentUtilities::GetComponentName("Type:x=1"), "Type");
  EXPECT_THAT(ComponentUtilities::GetComponentShortName("Type:x=1"),
              IsOkAndHolds("Type"));
  EXPECT_EQ(ComponentUtilities::GetComponentId("Type:x=1"), "Type/Type");
  EXPECT_THAT(ComponentUtilities::GetComponentShortName("Type/a/b:x"),
              IsOkAndHolds("a/b"));
  EXPECT_EQ(ComponentUtilities::GetComponentId("Type/a/b:x"), "Type/a/b");
  EXPECT_EQ(ComponentUtilities::GetComponentOptions("Type"), "");
  EXPECT_EQ(ComponentUtilities::GetComponentOptions("T/t:a=1:b"), "a=1:b");
  EXPECT_THAT(ComponentUtilities::GetComponentShortName("Type/:x"),
              StatusIs(kInvalid,
                       "The separator '/' is not followed by a "
                       "short name in Type/:x"));
}

// Whatever value is written reads back unchanged, with either separator,
// also inside a specification list.
TEST(RewriteOptionsTest, WrittenValuesReadBack) {
  const std::vector<std::string> values = {
      "", "plain", "a\":service_name=evil", "\"a:b\"=c", "\"", "\"\"",
      "x\"y", "a:b", "a,b", "a=b", "--foo=bar", "--a:b", "--q\"",
      "#BINDATA#3:abc", "ab#BINDATA#", "#BINDATA#", std::string("\0:\xff", 3),
      "\"\":", " spaced "};
  for (const char separator : {':', ','}) {
    for (const std::string& value : values) {
      SCOPED_TRACE(testing::PrintToString(value));
      const std::string options = std::string("x=1") + separator + "y";
      ASSERT_OK_AND_ASSIGN(std::string written,
                           ComponentUtilities::SetValuesInOptionsString(
                               options, separator, {{"x", value}}));
      EXPECT_THAT(ComponentUtilities::ParseOptions(written, separator),
                  IsOkAndHolds(ElementsAre(Pair("x", value), Pair("y", ""))))
          << written;
      // Reducing keeps the values.
      ASSERT_OK_AND_ASSIGN(std::string reduced,
                           ComponentUtilities::ReduceOptionsString(
                               written, separator, {}, {"z"}));
      EXPECT_THAT(ComponentUtilities::ParseOptions(reduced, separator),
                  IsOkAndHolds(ElementsAre(Pair("x", value), Pair("y", ""))))
          << reduced;
      if (separator == ':') {
        std::vector<std::string> items;
        ASSERT_OK(ComponentUtilities::SplitArguments(
            absl::StrCat("A/a:", written, ",B/b"), ',', &items));
        EXPECT_THAT(items, ElementsAre(absl::StrCat("A/a:", written), "B/b"));
      }
    }
  }
  // The issue's case: a quote cannot end the value early.
  EXPECT_THAT(ComponentUtilities::SetValuesInOptionsString(
                  "x=1", ':', {{"x", "a\":service_name=evil"}}),
              IsOkAndHolds("x=#BINDATA#20:a\":service_name=evil"));
  // Replacing inside a quoted value works on the value.
  EXPECT_THAT(ComponentUtilities::ReplaceStringsInValues(
                  "k=\"a:${v}\"", ':', {{"${v}", "q\"r"}}),
              IsOkAndHolds("k=#BINDATA#5:a:q\"r"));
}

TEST(SpecListTest, SplitArguments) {
  std::vector<std::string> items = {"kept"};
  ASSERT_OK(ComponentUtilities::SplitArguments("A/a:x=1,B/b:y=\"p,q\",,C", ',',
                                               &items));
  EXPECT_THAT(items, ElementsAre("kept", "A/a:x=1", "B/b:y=\"p,q\"", "C"));

  items.clear();
  ASSERT_OK(ComponentUtilities::GetComponentListFromString(
      "A/a:k=#BINDATA#3:,,\",B", &items));
  EXPECT_THAT(items, ElementsAre("A/a:k=#BINDATA#3:,,\"", "B"));

  const struct {
    std::string text;
    std::string message;
  } bad[] = {
      {"A/a:k=#BINDATA#3",
       "Found invalid #BINDATA# escape in 'A/a:k=#BINDATA#3'"},
      {"A:k=#BINDATA#z:,B", "Could not parse length in 'z'"},
      {"A:k=#BINDATA#-5:,B", "Could not parse length in '-5'"},
      {"A:k=#BINDATA#5:ab",
       "Length encoding exceeds actual string "
       "'A:k=#BINDATA#5:ab'"},
      {"A:x=\"q,B", "Unterminated quote in 'A:x=\"q,B'"},
  };
  for (const auto& c : bad) {
    items.clear();
    EXPECT_THAT(ComponentUtilities::SplitArguments(c.text, ',', &items),
                StatusIs(kInvalid, c.message));
    EXPECT_THAT(items, IsEmpty());
  }

  EXPECT_THAT(ComponentUtilities::GetComponentSpecs("B/b,A/a,B/b"),
              IsOkAndHolds(ElementsAre("A/a", "B/b")));
}

TEST(SpecListTest, ReduceComponentList) {
  EXPECT_THAT(ComponentUtilities::ReduceComponentList("A/a:x=1,B/b,C/c", "c:a"),
              IsOkAndHolds("A/a:x=1,C/c"));
  // A later specification with a short name already taken is not used.
  EXPECT_THAT(ComponentUtilities::ReduceComponentList("A/a,X/a:y,B", "a::B:"),
              IsOkAndHolds("A/a,B"));
  EXPECT_THAT(
      ComponentUtilities::ReduceComponentList("A/a:x=1,B/b,C/c", "a:d"),
      StatusIs(kInvalid,
               "Could not find component specs for operations: 'd' while "
               "parsing component specs: A/a:x=1,B/b,C/c"));
}

TEST(SpecListTest, MergeComponentSets) {
  std::set<std::string> merged = {"old"};
  EXPECT_TRUE(ComponentUtilities::MergeComponentSets({"A/a", "B/b"},
                                                     {"B/b", "C/c"}, &merged));
  EXPECT_THAT(merged, ElementsAre("A/a", "B/b", "C/c"));

  absl::CaptureLogSink sink;
  merged = {"old"};
  EXPECT_FALSE(ComponentUtilities::MergeComponentSets({"A/a", "B/b"},
                                                      {"B/b:x=1"}, &merged));
  EXPECT_THAT(merged, ElementsAre("old"));
  EXPECT_FALSE(
      ComponentUtilities::MergeComponentSets({"A/a", "B/a"}, {}, &merged));
  EXPECT_THAT(merged, ElementsAre("old"));
  EXPECT_THAT(
      sink.Messages(),
      ::testing::IsSupersetOf(
          {HasSubstr("Reused short_name has different spec: b"),
           HasSubstr("Original spec: B/b"),
           HasSubstr("Offending component set: component_set2 = [\"B/b:x=1\"]"),
           HasSubstr("Double inclusion of short_name: a"),
           HasSubstr("Offending component set: component_set1 = "
                     "[\"A/a\", \"B/a\"]")}));
}

TEST(SpecListTest, HasValidComponentSpecs) {
  EXPECT_TRUE(
      ComponentUtilities::HasValidComponentSpecs({"A/a:x", "B"}, "a:B"));
  absl::CaptureLogSink sink;
  EXPECT_FALSE(ComponentUtilities::HasValidComponentSpecs(
      {"/x", "A/a:x=1", "B/a", "C/"}, "a:zz"));
  EXPECT_THAT(sink.Messages(),
              ::testing::IsSupersetOf(
                  {HasSubstr("Bad component spec: /x"),
                   HasSubstr("Bad component spec: C/"),
                   HasSubstr("Could not insert: B/a\nList of components: "
                             "component_specs = [\"/x\", \"A/a:x=1\", "
                             "\"B/a\", \"C/\"]"),
                   HasSubstr("WARNING: Did not find component spec for "
                             "operation 'zz'\nList of components: ")}));
}

TEST(SpecListTest, GetOverrideTodo) {
  EXPECT_THAT(ComponentUtilities::GetOverrideTodo("upp:lc:wpm", "lc/lower2"),
              IsOkAndHolds("upp:lower2:wpm"));
  EXPECT_THAT(ComponentUtilities::GetOverrideTodo("a::b:", ""),
              IsOkAndHolds("a:b"));
  EXPECT_THAT(ComponentUtilities::GetOverrideTodo("a:b", "a/x/y::a/z:b//w"),
              IsOkAndHolds("x/y:w"));
  for (const char* bad : {"lc", "/x", "a/"}) {
    EXPECT_THAT(
        ComponentUtilities::GetOverrideTodo("upp:lc", bad),
        StatusIs(kInvalid, std::string("Could not parse key-value list. "
                                       "Expected a string of form: "
                                       "'shortname1/replace1:shortname2/"
                                       "replace2:...' but got ") +
                               bad));
  }
}

TEST(BinEscapedSpecTest, ElidesBinaryValues) {
  EXPECT_THAT(ComponentUtilities::BinEscapedSpec("X/x:m=#BINDATA#3:abc:k=1"),
              IsOkAndHolds("X/x:m=#BINDATA#<...>:k=1"));
  EXPECT_THAT(ComponentUtilities::BinEscapedSpec("plain"),
              IsOkAndHolds("plain"));
  // A prefix inside a payload is payload.
  EXPECT_THAT(ComponentUtilities::BinEscapedSpec(
                  "a=#BINDATA#12:#BINDATA#1:x,b=#BINDATA#1:y"),
              IsOkAndHolds("a=#BINDATA#<...>,b=#BINDATA#<...>"));
  EXPECT_THAT(ComponentUtilities::BinEscapedSpec("a=#BINDATA#3"),
              StatusIs(kInvalid, "Found invalid #BINDATA# escape in '3'"));
  EXPECT_THAT(ComponentUtilities::BinEscapedSpec("a=#BINDATA#-2:xyz"),
              StatusIs(kInvalid, "Could not parse length in '-2'"));
  EXPECT_THAT(ComponentUtilities::BinEscapedSpec("a=1:b=#BINDATA#9:xyz"),
              StatusIs(kInvalid,
                       "Length encoding exceeds actual string "
                       "'#BINDATA#9:xyz'"));
}

TEST(VariablesTest, FindsWellFormedReferences) {
  std::set<std::string> all = {"earlier"};
  EXPECT_THAT(ComponentUtilities::GetVariables(
                  "a=${src}-${trg}:b=\"${1x}\":c=${open", &all),
              IsOkAndHolds(ElementsAre("src", "trg")));
  EXPECT_THAT(all, ElementsAre("earlier", "src", "trg"));
  EXPECT_THAT(ComponentUtilities::GetVariables("a=${x_y-2}${}${a b}:${k}"),
              IsOkAndHolds(ElementsAre("x_y-2")));
  EXPECT_THAT(ComponentUtilities::HasVariables("a=${v}"), IsOkAndHolds(true));
  EXPECT_THAT(ComponentUtilities::HasVariables("a=$v"), IsOkAndHolds(false));
  EXPECT_THAT(ComponentUtilities::HasVariables("=${v}"), StatusIs(kInvalid));
}

TEST(SplitEscapedStringUsingTest, Flags) {
  const std::string text = "a,\"b,c\",,\"say \"\"hi\"\"\",\"\"";
  EXPECT_THAT(ComponentUtilities::SplitEscapedStringUsing(text, ",", false,
                                                          false, false),
              ElementsAre("a", "\"b,c\"", "", "\"say \"\"hi\"\"\"", "\"\""));
  EXPECT_THAT(
      ComponentUtilities::SplitEscapedStringUsing(text, ",", true, true, true),
      ElementsAre("a", "b,c", "say \"hi\"", "\""));
  EXPECT_THAT(
      ComponentUtilities::SplitEscapedStringUsing(text, ",", true, false, true),
      ElementsAre("a", "b,c", "say \"\"hi\"\"", "\"\""));
  EXPECT_THAT(
      ComponentUtilities::SplitEscapedStringUsing("", ",", false, false, false),
      IsEmpty());
  EXPECT_THAT(ComponentUtilities::SplitEscapedStringUsing("a;b c", "; ", false,
                                                          false, false),
              ElementsAre("a", "b", "c"));

  absl::CaptureLogSink sink;
  std::vector<std::string> pieces = {"x"};
  ComponentUtilities::SplitEscapedStringUsing("a,\"b,c", ",", &pieces, false,
                                              false, false);
  EXPECT_THAT(pieces, ElementsAre("x", "a", "\"b,c"));
  EXPECT_THAT(
      sink.Messages(),
      ::testing::Contains(HasSubstr("Unclosed quotation in 'a,\"b,c'")));
}

}  // namespace
