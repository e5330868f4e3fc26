#include "nlp/corvin/mt/restcost.h"

#include <limits>
#include <numeric>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/mt/search_testing.h"

namespace corvin_mt {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using testing::Feature;
using testing::MakeChart;
using testing::PhraseFeatures;

// Best token scores -1, -2, -0.5; a two-token option worse than its parts.
std::unique_ptr<Chart> SingleTokens() {
  return MakeChart({"a", "b", "c"},
                   {{{"a"}, {"x"}, 1},
                    {{"a"}, {"x2"}, 3},
                    {{"b"}, {"y"}, 2},
                    {{"c"}, {"z"}, 0.5},
                    {{"a", "b"}, {"w"}, 4}},
                   PhraseFeatures());
}

TEST(RestCostTest, SpansSumTheBestTokenScores) {
  const auto chart = SingleTokens();
  const SpanTable table =
      RestCost::BestSpans(DecoderSpec::Config(), *chart, Proxies());
  EXPECT_EQ(table.rows(), 5);
  EXPECT_FLOAT_EQ(table.at(0, 1), -1);
  EXPECT_FLOAT_EQ(table.at(0, 2), -3);
  EXPECT_FLOAT_EQ(table.at(0, 3), -3.5);
  EXPECT_FLOAT_EQ(table.at(1, 2), -2.5);
  EXPECT_FLOAT_EQ(table.at(3, 1), 0);  // the end edge
  EXPECT_EQ(table.at(1, 4), -std::numeric_limits<float>::infinity());

  RestCost rest;
  rest.Reset(DecoderSpec::Config(), *chart, Proxies());
  // Differences of the suffix sums -3.5, -2.5, -0.5 and the end edge's 0.
  EXPECT_THAT(rest.r(), ElementsAre(FloatEq(-1), FloatEq(-2), FloatEq(-0.5),
                                    FloatEq(0)));
  EXPECT_EQ(rest.w(), 0);
}

TEST(RestCostTest, ProxiesAddToEdgeScores) {
  const auto chart = SingleTokens();
  Proxies proxies;
  for (const Chart::Edge* edge : chart->Edges()) {
    if (edge->GetItem().trg->words[0] == "x2") proxies[&edge->GetItem()] = 5;
  }
  const SpanTable table =
      RestCost::BestSpans(DecoderSpec::Config(), *chart, proxies);
  EXPECT_FLOAT_EQ(table.at(0, 1), 2);
}

TEST(RestCostTest, OffGivesZeros) {
  const auto chart = SingleTokens();
  DecoderSpec::Config config;
  config.set_use_rest_cost(false);
  *config.add_ffs() = Feature("SMTSearchFeatureFunction_Monotonicity", {-1});
  RestCost rest;
  rest.Reset(config, *chart, Proxies());
  EXPECT_THAT(rest.r(), ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(rest.w(), 0);
  EXPECT_EQ(rest.Estimate({false, true, false}, 2), 0);
}

TEST(RestCostTest, MonotonicityWeightIsNeverPositive) {
  const auto chart = SingleTokens();
  for (const auto& [weight, expected] :
       {std::pair<double, float>{0.5, 0}, {-0.25, -0.25}}) {
    DecoderSpec::Config config;
    *config.add_ffs() = Feature("OFFLINE_PHRASE", {-1});
    *config.add_ffs() =
        Feature("SMTSearchFeatureFunction_Monotonicity", {weight});
    RestCost rest;
    rest.Reset(config, *chart, Proxies());
    EXPECT_EQ(rest.w(), expected);
  }
}

TEST(RestCostTest, EstimatesAddStretchesAndJumps) {
  const auto chart = SingleTokens();
  DecoderSpec::Config config;
  *config.add_ffs() = Feature("SMTSearchFeatureFunction_Monotonicity", {-0.25});
  RestCost rest;
  rest.Reset(config, *chart, Proxies());
  // Open 1..3 right after the last phrase: no jump.
  EXPECT_FLOAT_EQ(rest.Estimate({true, false, false}, 1), -2.5);
  // Open 0 (a jump of 2 back from 2), then 2 (a jump of 1 from 1).
  EXPECT_FLOAT_EQ(rest.Estimate({false, true, false}, 2),
                  -0.25 * 2 + -1 + -0.25 * 1 + -0.5);
  EXPECT_FLOAT_EQ(rest.Estimate({true, true, true}, 3), 0);
}

TEST(RestCostDeathTest, RepeatedFeatureNamesStop) {
  const auto chart = SingleTokens();
  DecoderSpec::Config config;
  *config.add_ffs() = Feature("OFFLINE_PHRASE", {-1});
  *config.add_ffs() = Feature("OFFLINE_PHRASE", {-1});
  RestCost rest;
  EXPECT_DEATH(rest.Reset(config, *chart, Proxies()),
               "s2f.emplace\\(ff.name\\(\\), &ff\\).second");
}

}  // namespace
}  // namespace corvin_mt
