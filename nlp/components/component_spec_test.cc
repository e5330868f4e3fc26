#include "nlp/components/component_spec.h"

#include <map>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::util::testing::StatusIs;

TEST(ComponentBaseSpecTest, SplitsReservedOptionsFromTheComponentsOwn) {
  const ComponentWorkerSpec spec(
      "PreprocLowercaser/lc:proportion_train=0.5:is_sequential:iteration=1:"
      "itinerary=\"upp:lc:wpm\"");
  ASSERT_OK(spec.status());
  EXPECT_EQ(spec.GetName(), "PreprocLowercaser");
  EXPECT_EQ(spec.GetShortName(), "lc");
  EXPECT_EQ(spec.GetId(), "PreprocLowercaser/lc");
  EXPECT_EQ(spec.GetOptions(), "proportion_train=0.5");
  EXPECT_EQ(spec.GetValue("proportion_train"), "0.5");
  EXPECT_TRUE(spec.HasValue("proportion_train"));
  EXPECT_FALSE(spec.HasValue("iteration"));
  EXPECT_TRUE(spec.HasReservedValue("is_sequential"));
  EXPECT_EQ(spec.GetReservedValue("is_sequential"), "");
  EXPECT_EQ(spec.GetReservedValue("iteration"), "1");
  EXPECT_EQ(spec.GetReservedValue("itinerary"), "upp:lc:wpm");
  EXPECT_EQ(spec.GetSpec(),
            "PreprocLowercaser/lc:proportion_train=0.5:is_sequential:"
            "iteration=1:itinerary=\"upp:lc:wpm\"");
  EXPECT_TRUE(spec.IsSequentialComponent());
  EXPECT_TRUE(spec.IsStartCondition());
  EXPECT_TRUE(spec.IsEndCondition());
  EXPECT_FALSE(spec.IsFinalIteration());
  EXPECT_FALSE(spec.IsFinalItinerary());
}

// Quoted values are read once; unterminated quotes are refused; the
// normalised text parses to the same options.
TEST(ComponentBaseSpecTest, NormalisedSpecReparsesToTheSameOptions) {
  const ComponentWorkerSpec quoted("T/t:k=\"a:b\"=c");
  ASSERT_OK(quoted.status());
  EXPECT_EQ(quoted.GetValue("k"), "a:b=c");

  for (const char* text : {"T/t:x=\"q:cell=evil", "T/t:cell=\"a"}) {
    EXPECT_THAT(ComponentWorkerSpec(text).status(),
                StatusIs(absl::StatusCode::kInvalidArgument))
        << text;
  }

  for (const char* text :
       {"T/t:k=\"a:b\"=c:cell=\"x:y\"", "T:a=\"\":b:c=#BINDATA#3:a\"b",
        "T/t:jobname=#BINDATA#4:\":z\"", "T/t/u:k=--a:cell=--b",
        "T/t:k=1:k=2:cell=1:cell=2", ":a=1", "T/:itinerary=\"a:T:b\""}) {
    SCOPED_TRACE(text);
    const ComponentWorkerSpec spec(text);
    ASSERT_OK(spec.status());
    const ComponentWorkerSpec again(spec.GetSpec());
    ASSERT_OK(again.status());
    EXPECT_EQ(again.GetSpec(), spec.GetSpec());
    EXPECT_EQ(again.GetId(), spec.GetId());
    EXPECT_EQ(again.GetOptions(), spec.GetOptions());
    for (const char* key : {"k", "a", "b", "c"}) {
      EXPECT_EQ(again.GetValue(key), spec.GetValue(key));
    }
    for (const char* key : {"cell", "jobname", "itinerary"}) {
      EXPECT_EQ(again.HasReservedValue(key), spec.HasReservedValue(key));
      EXPECT_EQ(again.GetReservedValue(key), spec.GetReservedValue(key));
    }
  }
  // A reserved value holding a quote keeps it through GetSpec.
  ComponentWorkerSpec spec("T/t:cell=1");
  ASSERT_OK(spec.ReplaceValue("cell", "a\":service_name=evil"));
  const ComponentWorkerSpec again(spec.GetSpec());
  EXPECT_EQ(again.GetReservedValue("cell"), "a\":service_name=evil");
  EXPECT_FALSE(again.HasReservedValue("service_name"));
}

TEST(ComponentBaseSpecTest, NamesAndIds) {
  const struct {
    std::string text, name, short_name, id, spec;
  } cases[] = {
      {"Type", "Type", "Type", "Type/Type", "Type/Type"},
      {"Type/", "Type", "Type", "Type/Type", "Type/Type"},
      {"/x", "", "x", "/x", "/x"},
      {"", "", "", "", ""},
      {"T/a/b:x", "T", "a/b", "T/a/b", "T/a/b:x"},
      {"T/t:b=:c=\"p:q\"", "T", "t", "T/t", "T/t:b:c=\"p:q\""},
  };
  for (const auto& c : cases) {
    const ComponentBaseSpec spec(c.text);
    ASSERT_OK(spec.status());
    EXPECT_EQ(spec.GetName(), c.name) << c.text;
    EXPECT_EQ(spec.GetShortName(), c.short_name) << c.text;
    EXPECT_EQ(spec.GetId(), c.id) << c.text;
    EXPECT_EQ(spec.GetSpec(), c.spec) << c.text;
  }
}

TEST(ComponentBaseSpecTest, DuplicatesAndIteration) {
  const ComponentBaseSpec spec("A/a:k=1:k=2:iteration=3:iteration=4");
  ASSERT_OK(spec.status());
  EXPECT_EQ(spec.GetValue("k"), "1");
  EXPECT_EQ(spec.GetReservedValue("iteration"), "4");
  EXPECT_EQ(spec.GetSpec(), "A/a:k=1:k=2:iteration=4");

  EXPECT_THAT(ComponentBaseSpec("A/a:iteration=x").status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Could not parse iteration 'x' in spec "
                       "A/a:iteration=x"));
  // An empty iteration leaves it at 0, the position of "a".
  const ComponentWorkerSpec empty_iteration(
      "A/a:iteration=:is_sequential:itinerary=a");
  ASSERT_OK(empty_iteration.status());
  EXPECT_TRUE(empty_iteration.IsStartCondition());
  // Grammar errors of the option string surface too.
  EXPECT_THAT(
      ComponentBaseSpec("A/a:=1").status(),
      StatusIs(absl::StatusCode::kInvalidArgument, "Found empty key in '=1'"));
  EXPECT_THAT(ComponentBaseSpec("A/a:m=#BINDATA#-3:abc").status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Could not parse length in '-3'"));
}

TEST(ComponentBaseSpecTest, ReservedKeysAreExact) {
  const ComponentBaseSpec spec(
      "A/a:Iteration=x:service_name6=s:client_name=c:jobname=j");
  ASSERT_OK(spec.status());
  EXPECT_EQ(spec.GetOptions(), "Iteration=x:service_name6=s");
  EXPECT_EQ(spec.GetReservedValue(ComponentBaseSpec::kClientName), "c");
  EXPECT_EQ(spec.GetSpec(),
            "A/a:Iteration=x:service_name6=s:client_name=c:jobname=j");
}

TEST(ComponentWorkerSpecTest, SequentialFlags) {
  const ComponentWorkerSpec off("A/a:is_sequential=no");
  EXPECT_FALSE(off.IsSequentialComponent());
  // Presence of the key is what the pass tests look at.
  EXPECT_FALSE(off.IsStartCondition());  // iteration 0, no itinerary (-1)
  const ComponentWorkerSpec final_pass(
      "A/a:is_sequential=no:iteration=1:itinerary=\"x:A/a::\""
      ":is_final_itinerary");
  ASSERT_OK(final_pass.status());
  EXPECT_FALSE(final_pass.IsSequentialComponent());
  EXPECT_TRUE(final_pass.IsStartCondition());
  EXPECT_TRUE(final_pass.IsEndCondition());
  EXPECT_TRUE(final_pass.IsFinalIteration());
  EXPECT_TRUE(final_pass.IsFinalItinerary());

  // Type name in one entry, id in another: first and last of them.
  const ComponentWorkerSpec both(
      "T/s:is_sequential:iteration=3:itinerary=\"x:T:y:T/s:z\"");
  ASSERT_OK(both.status());
  EXPECT_FALSE(both.IsStartCondition());
  EXPECT_TRUE(both.IsEndCondition());
  EXPECT_FALSE(both.IsFinalIteration());
}

TEST(ComponentClientSpecTest, ServiceNames) {
  const ComponentClientSpec none("C/c:x=1");
  ASSERT_OK(none.status());
  EXPECT_THAT(none.GetServiceNames(), ElementsAre("NONE"));
  EXPECT_EQ(none.GetSpec(), "C/c:x=1:service_name=NONE");

  const ComponentClientSpec named("C/c:service_name2=dict");
  EXPECT_THAT(named.GetServiceNames(), ElementsAre("dict"));

  const ComponentClientSpec only_none("C/c:service_name=NONE");
  EXPECT_THAT(only_none.GetServiceNames(), ElementsAre("NONE"));

  EXPECT_FALSE(
      ComponentClientSpec("C/c:is_sequential:iteration=00").IsStartCondition());
  EXPECT_TRUE(
      ComponentClientSpec("C/c:is_sequential:iteration=0").IsStartCondition());
  EXPECT_TRUE(
      ComponentClientSpec("C/c:is_sequential=false").IsSequentialClient());
  EXPECT_TRUE(
      ComponentServiceSpec("S/s:is_sequential=0").IsSequentialService());
  EXPECT_FALSE(ComponentServiceSpec("S/s").IsSequentialService());
}

TEST(ComponentBaseSpecTest, ReplaceValues) {
  ComponentBaseSpec spec("A/a:k=1:iteration=2:m");
  ASSERT_OK(spec.ReplaceValue("lc", "x"));
  EXPECT_EQ(spec.GetSpec(), "A/a:k=1:m:iteration=2");

  ASSERT_OK(
      spec.ReplaceValues({{"iteration", "5"}, {"m", "p:q"}, {"cell", "c"}}));
  EXPECT_EQ(spec.GetOptions(), "k=1:m=\"p:q\"");
  EXPECT_EQ(spec.GetValue("m"), "p:q");
  EXPECT_FALSE(spec.HasReservedValue("cell"));
  EXPECT_EQ(spec.GetSpec(), "A/a:k=1:m=\"p:q\":iteration=5");

  EXPECT_THAT(spec.ReplaceValue("iteration", "x"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Could not parse iteration 'x' in spec "
                       "A/a:k=1:m=\"p:q\":iteration=x"));
  EXPECT_FALSE(spec.status().ok());
}

}  // namespace
}  // namespace nlp
