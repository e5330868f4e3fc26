#include "nlp/corvin/mt/decoder.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/base/registerer.h"
#include "nlp/corvin/base/thumbprint.h"
#include "nlp/corvin/mt/feature_function.h"
#include "nlp/corvin/mt/mt_graph.h"
#include "nlp/corvin/mt/search_testing.h"
#include "nlp/corvin/nlp/census.h"

namespace corvin_mt {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::SizeIs;
using testing::Feature;
using testing::MakeChart;
using testing::MakeSpec;
using testing::Option;
using testing::PhraseFeatures;

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// What the test feature functions saw, over all instances.
struct Calls {
  std::map<int, int> scores;  // per mode
  int flushes = 0;
  int exceptions = 0;
  size_t exception_states = 0;
  int finishes = 0;
  bool raise_exception = false;
};
Calls& calls() {
  static Calls* const calls = new Calls;
  return *calls;
}

// A feature function with states and batch lookup, set by the weights of
// its spec's first configuration: states, exposed states, value size,
// batch lookup (1) and the first initial state word. Its states are the
// first letter of the last target word (plus the state index); it scores
// 0 when a hypothesis is made and, with batch lookup, -0.25 per source
// word in the batch pass.
class TestFeature : public FeatureFunction {
 public:
  explicit TestFeature(const FFSpec_FF& spec) : FeatureFunction(spec) {
    const auto param = [&spec](int i, int otherwise) {
      return spec.configs_size() > 0 && spec.configs(0).weights_size() > i
                 ? static_cast<int>(spec.configs(0).weights(i))
                 : otherwise;
    };
    num_states_ = param(0, 1);
    exposed_ = param(1, num_states_);
    value_size_ = param(2, 1);
    batch_ = param(3, 0) != 0;
    initial_ = param(4, 0);
  }

  void Reset(const void* chart, uint64_t* states) override {
    for (int j = 0; j < num_states_; ++j) states[j] = initial_ + j;
  }
  FFScores GetFFScores(const uint64_t* states, const void* edge,
                       FFSpec_Mode mode, uint64_t* new_states) const override {
    ++calls().scores[mode];
    const ChartEdge& e = *static_cast<const ChartEdge*>(edge);
    FFScores scores{};
    if (mode == FFSpec::NORMAL) {
      const uint64_t letter = static_cast<unsigned char>(e.trg->words.back()[0]);
      for (int j = 0; j < num_states_; ++j) new_states[j] = letter + j;
    } else if (mode == FFSpec::BATCH && batch_) {
      scores[0] = -0.25f * (e.end - e.begin);
    }
    return scores;
  }
  int GetValueSize() const override { return value_size_; }
  void Finish(corvin_nlp::Census* census) override { ++calls().finishes; }
  std::string GetFFName() const override { return spec_.name(); }
  int GetNumStates() const override { return num_states_; }
  int GetNumExposedStates() const override { return exposed_; }
  int GetCategory() const override { return 0; }
  bool HasBatchLookup() const override { return batch_; }
  void Flush(bool* done) override {
    ++calls().flushes;
    if (calls().raise_exception) *done = true;
  }
  void Exception(std::vector<uint64_t*>* states,
                 corvin_nlp::Census* census) override {
    ++calls().exceptions;
    calls().exception_states = states->size();
  }

 private:
  int num_states_ = 1;
  int exposed_ = 1;
  int value_size_ = 1;
  bool batch_ = false;
  uint64_t initial_ = 0;
};

using Registration =
    corvin::base::RegistererWrapper<FeatureFunctionRegisterer>;
template <typename T>
using Class = corvin::base::ClassRegisterer<FeatureFunction, T, FFSpec_FF>;
const Registration feature("TestFeature", "TEST_FEATURE", "test", 0,
                           &Class<TestFeature>::Create);
const Registration feature_b("TestFeatureB", "TEST_FEATURE_B", "test", 0,
                             &Class<TestFeature>::Create);

// Sets the parameters of a test feature function in the spec.
void SetParams(DecoderSpec* spec, const std::string& name,
               std::vector<double> params) {
  for (FFSpec_FF& ff : *spec->mutable_ff_spec()->mutable_ffs()) {
    if (ff.name() != name) continue;
    FFSpec_FF::Config* config = ff.add_configs();
    for (double p : params) config->add_weights(p);
  }
}

// Reaches the steps of the search one by one.
class TestDynPro : public DynPro {
 public:
  using DynPro::DynPro;
  using DynPro::NewHyp;
  using DynPro::rift_;

  std::shared_ptr<TransHyp> Start(const Chart& chart) {
    chart_ = &chart;
    num_positions_ = static_cast<int>(chart.Backbone().size()) - 1;
    census_ = own_census_.get();
    timer_.Restart();
    std::shared_ptr<TransHyp> hyp;
    Reset(&hyp);
    return hyp;
  }
  DecoderSpec::Config* mutable_config() { return spec_.mutable_configs(0); }
};

const ChartEdge& EdgeAt(const Chart& chart, int begin, int end) {
  for (const Chart::Edge* edge : chart.Edges()) {
    if (edge->GetItem().begin == begin && edge->GetItem().end == end) {
      return edge->GetItem();
    }
  }
  ADD_FAILURE() << "no edge " << begin << ".." << end;
  return chart.end_edge();
}

std::shared_ptr<TransHyp> Hyp(const TestDynPro& dp, const ChartEdge* edge,
                              float score, Group back = nullptr) {
  std::shared_ptr<TransHyp> hyp = dp.NewHyp();
  hyp->edge = edge;
  hyp->score = score;
  hyp->back = std::move(back);
  return hyp;
}

Thresholds MinusInfinity(int n) {
  Thresholds thresholds(n + 1);
  for (ThresholdHeap& heap : thresholds) heap.push(kMinusInfinity);
  return thresholds;
}

std::vector<Option> Example(double joint_cost) {
  return {{{"a"}, {"x"}, 1}, {{"b"}, {"y"}, 1}, {{"a", "b"}, {"z"}, joint_cost}};
}

TEST(DecoderTest, BestPathOfAPhraseChart) {
  struct Case {
    double joint_cost;
    std::vector<Decoder::Phrase> path;
  };
  const Case cases[] = {
      {1.5, {{"<S>", 1}, {"z", 2}, {"</S>", 1}}},
      {2.5, {{"<S>", 1}, {"x", 1}, {"y", 1}, {"</S>", 1}}},
  };
  for (const Case& c : cases) {
    const auto chart = MakeChart({"a", "b"}, Example(c.joint_cost),
                                 PhraseFeatures());
    // Monotone: "y x" would tie with "x y".
    DecoderSpec spec = MakeSpec(PhraseFeatures());
    spec.mutable_configs(0)->set_max_jump_width(0);
    Decoder decoder(spec);
    corvin_nlp::Census census;
    decoder.Reset(*chart, &census);
    decoder.Decode();
    EXPECT_EQ(decoder.Traceback(), c.path) << c.joint_cost;
    ASSERT_THAT(decoder.final_group()->hyps, SizeIs(1));
    EXPECT_FLOAT_EQ(decoder.final_group()->front().score,
                    -std::min(c.joint_cost, 2.0));
    EXPECT_EQ(census.Get<double>("Decoder/Decode/Wall").num_cnt, 1);
    EXPECT_EQ(census.Get<double>("Decoder/Leap/CPU").num_cnt, 1);
    EXPECT_EQ(census.Get<int>("Decoder/JumpWidth").num_cnt, 1);
    EXPECT_EQ(census.Get<int>("Decoder/JumpWidth").sum_obs, 0);
    EXPECT_EQ(census.Get<unsigned int>("Decoder/NumHypsBeforePruning").num_cnt,
              1u);
    EXPECT_GT(census.Get<unsigned int>("Decoder/NumHypsBeforePruning").sum_obs,
              0u);
    EXPECT_EQ(census.Get<unsigned int>("Decoder/NumHypsAfterPruning").num_cnt,
              1u);
  }
}

TEST(DecoderTest, SentencesOneAfterAnother) {
  Decoder decoder(MakeSpec(PhraseFeatures()));
  corvin_nlp::Census census;
  for (double cost : {1.5, 2.5, 1.5}) {
    const auto chart = MakeChart({"a", "b"}, Example(cost), PhraseFeatures());
    decoder.Reset(*chart, &census);
    decoder.Decode();
    EXPECT_THAT(decoder.Traceback(),
                SizeIs(cost < 2 ? 3 : 4));
  }
  EXPECT_EQ(census.Get<double>("Decoder/Decode/CPU").num_cnt, 3);
}

TEST(DecoderTest, NoTokens) {
  const auto chart = MakeChart({}, {}, PhraseFeatures());
  Decoder decoder(MakeSpec(PhraseFeatures()));
  decoder.Reset(*chart, nullptr);
  decoder.Decode();
  EXPECT_THAT(decoder.Traceback(),
              ElementsAre(Pair("<S>", 1), Pair("</S>", 1)));
}

TEST(DecoderTest, NoCompleteHypothesisGivesAnEmptyPathAndAWarning) {
  std::vector<FF> nan_weights = PhraseFeatures();
  nan_weights[1].set_weights(0, std::numeric_limits<double>::quiet_NaN());
  struct Case {
    std::vector<FF> ffs;
    std::vector<Option> options;
  };
  const Case cases[] = {
      {nan_weights, Example(1.5)},
      // Nothing translates "b".
      {PhraseFeatures(), {{{"a"}, {"x"}, 1}}},
  };
  for (const Case& c : cases) {
    const auto chart = MakeChart({"a", "b"}, c.options, c.ffs);
    Decoder decoder(MakeSpec(c.ffs));
    absl::CaptureLogSink capture;
    decoder.Reset(*chart, nullptr);
    decoder.Decode();
    EXPECT_THAT(decoder.Traceback(), IsEmpty());
    EXPECT_THAT(capture.Messages(),
                Contains(HasSubstr("the search reached no complete hypothesis")));
    MT_Graph graph;
    decoder.Traceback(&graph);
    EXPECT_EQ(graph.Nodes().size(), 1u);
    EXPECT_TRUE(graph.Edges().empty());
  }
}

TEST(DecoderDeathTest, Misuse) {
  const auto chart = MakeChart({"a", "b"}, Example(1.5), PhraseFeatures());
  DecoderSpec spec = MakeSpec(PhraseFeatures());
  spec.mutable_configs(0)->set_single_best_decoding_only(false);
  Decoder all_paths(spec);
  all_paths.Reset(*chart, nullptr);
  all_paths.Decode();
  EXPECT_DEATH(all_paths.Traceback(),
               "config_->single_best_decoding_only\\(\\)");

  Decoder decoder(MakeSpec(PhraseFeatures()));
  decoder.Reset(*chart, nullptr);
  EXPECT_DEATH(decoder.Reset(*chart, nullptr), "stacks_.empty\\(\\)");
}

TEST(DecoderDeathTest, BadConfigurations) {
  DecoderSpec spec = MakeSpec(PhraseFeatures());
  spec.mutable_configs(0)->set_beamsize_cardinality(0);
  EXPECT_DEATH(Decoder{spec}, "0 < config.beamsize_cardinality\\(\\)");
  spec = MakeSpec(PhraseFeatures());
  *spec.add_configs() = spec.configs(0);
  EXPECT_DEATH(Decoder{spec},
               "config_map_.emplace\\(Config\\(config.label\\(\\)\\), "
               "&config\\).second");
  // The chart's features differ from the configuration's.
  const auto chart = MakeChart({"a"}, {}, {Feature("OFFLINE_PHRASE", {-1})});
  Decoder decoder(MakeSpec(PhraseFeatures()));
  EXPECT_DEATH(decoder.Reset(*chart, nullptr),
               "chart_->FFs\\(\\).size\\(\\) == ffs_.size\\(\\)");
}

TEST(DynProTest, RecombinationKeys) {
  struct Case {
    std::vector<double> params;  // states, exposed, values, batch, initial
    uint64_t key;
  };
  const Case cases[] = {
      {{1, 1, 1, 0, 0}, 0xa33011d9f669632eULL},
      {{2, 2, 1, 0, 1}, 0x1ef8ac7714fd1f44ULL},
  };
  for (const Case& c : cases) {
    const std::vector<FF> ffs = {Feature("TEST_FEATURE", {1})};
    DecoderSpec spec = MakeSpec(ffs);
    SetParams(&spec, "TEST_FEATURE", c.params);
    TestDynPro dp(spec);
    const auto chart = MakeChart({"a"}, {}, ffs);
    const std::shared_ptr<TransHyp> initial = dp.Start(*chart);
    EXPECT_EQ(dp.RecombinationKey(*initial), c.key);
  }
  // No feature functions, no state runs.
  TestDynPro dp(MakeSpec({}));
  const auto chart = MakeChart({"a"}, {}, {});
  const std::shared_ptr<TransHyp> initial = dp.Start(*chart);
  EXPECT_THAT(dp.state_runs(), IsEmpty());
  EXPECT_EQ(dp.RecombinationKey(*initial), 0u);
}

TEST(DynProTest, StateRuns) {
  const std::vector<FF> ffs = {Feature("OFFLINE_PHRASE", {-1}),
                               Feature("TEST_FEATURE", {1}),
                               Feature("TEST_FEATURE_B", {1})};
  DecoderSpec spec = MakeSpec(ffs);
  SetParams(&spec, "TEST_FEATURE", {3, 1});
  SetParams(&spec, "TEST_FEATURE_B", {2, 2});
  TestDynPro dp(spec);
  const auto chart = MakeChart({"a"}, {}, ffs);
  dp.Start(*chart);
  // The phrase feature opens an empty run; the one hiding states starts a
  // new one, which the next extends by its exposed count.
  EXPECT_THAT(dp.state_runs(), ElementsAre(Pair(0, 0), Pair(0, 3)));
  EXPECT_EQ(dp.num_states(), 5);
  EXPECT_EQ(dp.num_values(), 3);
  EXPECT_EQ(dp.ffs()[2].ptr->offset(), 2);
}

TEST(DynProTest, RecombineKeepsTheBestInFront) {
  const auto chart = MakeChart({"a"}, {{{"a"}, {"x"}, 1}}, PhraseFeatures());
  for (bool single_best : {false, true}) {
    DecoderSpec spec = MakeSpec(PhraseFeatures());
    spec.mutable_configs(0)->set_single_best_decoding_only(single_best);
    TestDynPro dp(spec);
    dp.Start(*chart);
    const ChartEdge* edge = &EdgeAt(*chart, 0, 1);
    const std::vector<bool> coverage = {true};
    Group group;
    const auto first = Hyp(dp, edge, 1);
    const auto second = Hyp(dp, edge, 1);
    const auto third = Hyp(dp, edge, 2);
    dp.Recombine(first, coverage, 1, /*reduce=*/false, &group);
    dp.Recombine(second, coverage, 1, /*reduce=*/false, &group);
    EXPECT_EQ(group->hyps.front(), first);
    EXPECT_EQ(group->cardinality, 1);
    dp.Recombine(third, coverage, 1, /*reduce=*/true, &group);
    EXPECT_EQ(group->hyps.front(), third);
    EXPECT_THAT(group->hyps, SizeIs(single_best ? 2 : 3));
  }
}

TEST(DynProTest, ExpansionKeepsBlocksAndAllowedLengths) {
  const std::vector<std::string> words = {"t0", "t1", "t2", "t3", "t4", "t5"};
  std::vector<Option> options;
  for (const std::string& w : words) options.push_back({{w}, {"x" + w}, 1});
  options.push_back({{"t3", "t4"}, {"y"}, 1});
  options.push_back({{"t3", "t4", "t5"}, {"z"}, 1});
  const auto chart = MakeChart(words, options, PhraseFeatures());
  TestDynPro dp(MakeSpec(PhraseFeatures()));
  dp.Start(*chart);
  ASSERT_EQ(dp.jump_width(), 4);

  // Covered: 0 and 2, the last phrase 2..3, position 1 open.
  const std::vector<bool> coverage = {true, false, true, false, false, false};
  auto prev = Hyp(dp, &EdgeAt(*chart, 2, 3), 0);
  prev->first_open = 1;
  Group group = std::make_shared<BackPtr>(coverage, 2);
  group->hyps.push_back(prev);
  dp.rift_.Set(&group->coverage, prev->first_open, prev->edge->end - 1);
  Stacks stacks;
  Thresholds thresholds = MinusInfinity(6);
  // Bridging at 1; at 3 the one- and two-token options (three tokens would
  // jump too far); at 4 a third block; 5 lies beyond the jump width.
  EXPECT_EQ(dp.Expand(2, coverage, group, &stacks, &thresholds), 3);
  using Cov = std::vector<bool>;
  ASSERT_EQ(stacks.size(), 2u);
  EXPECT_EQ(stacks[3].size(), 2u);
  EXPECT_EQ(stacks[3].count(Cov{true, true, true, false, false, false}), 1u);
  EXPECT_EQ(stacks[3].count(Cov{true, false, true, true, false, false}), 1u);
  EXPECT_EQ(stacks[4].size(), 1u);
  EXPECT_EQ(stacks[4].count(Cov{true, false, true, true, true, false}), 1u);
  // Bridging moves the first open position over the covered run.
  const Group& bridged =
      stacks[3][Cov{true, true, true, false, false, false}].begin()->second;
  EXPECT_EQ(bridged->front().first_open, 3);
  EXPECT_EQ(bridged->front().back, group);
  // The score carries the rest cost of what is still open.
  EXPECT_FLOAT_EQ(bridged->front().score,
                  -1 + dp.rest_cost().Estimate(bridged->coverage, 2));
}

TEST(DynProTest, CardinalityPruningKeepsTheBestAndTakesRestCostsOffNext) {
  const auto chart = MakeChart(
      {"a", "b", "c"},
      {{{"a"}, {"x"}, 1}, {{"b"}, {"y"}, 2}, {{"c"}, {"z"}, 3}},
      PhraseFeatures());
  DecoderSpec spec = MakeSpec(PhraseFeatures());
  spec.mutable_configs(0)->set_beamsize_cardinality(2);
  TestDynPro dp(spec);
  dp.Start(*chart);
  Stacks stacks;
  const float scores[] = {5, 7, 6};
  for (int i = 0; i < 3; ++i) {
    std::vector<bool> coverage(3, false);
    coverage[i] = true;
    dp.Recombine(Hyp(dp, &EdgeAt(*chart, i, i + 1), scores[i]), coverage, 1,
                 false, &stacks[1][coverage][0]);
  }
  const std::vector<bool> later = {true, true, false};
  dp.Recombine(Hyp(dp, &EdgeAt(*chart, 1, 2), 4), later, 2, false,
               &stacks[2][later][0]);

  const auto next = stacks.find(1);
  EXPECT_EQ(dp.PruneCardinality(next, next), 1);
  ASSERT_EQ(next->second.size(), 2u);
  for (const auto& [coverage, groups] : next->second) {
    const TransHyp& hyp = groups.begin()->second->front();
    const int i = hyp.edge->begin;
    ASSERT_NE(i, 0) << "the worst group survived";
    const float rest = dp.rest_cost().Estimate(coverage, hyp.edge->end);
    EXPECT_NE(rest, 0);
    EXPECT_FLOAT_EQ(hyp.score, scores[i] - rest);
  }
  EXPECT_EQ(dp.PruneCardinality(next, stacks.find(2)), 0);
  EXPECT_EQ(stacks[2][later][0]->front().score, 4);
}

TEST(DynProTest, CoveragePruning) {
  const auto chart = MakeChart({"a"}, {{{"a"}, {"x"}, 1}}, PhraseFeatures());
  DecoderSpec spec = MakeSpec(PhraseFeatures());
  spec.mutable_configs(0)->set_beamsize_coverage(2);
  TestDynPro dp(spec);
  dp.Start(*chart);
  const ChartEdge* edge = &EdgeAt(*chart, 0, 1);
  const auto fill = [&](KeyMap* groups, int count) {
    groups->clear();
    for (int i = 0; i < count; ++i) {
      dp.Recombine(Hyp(dp, edge, static_cast<float>(i)), {true}, 1, false,
                   &(*groups)[i]);
    }
  };
  KeyMap groups;
  // Within the beam and without a score margin nothing is looked at.
  fill(&groups, 2);
  EXPECT_EQ(dp.PruneCoverage(10, &groups), 0);
  fill(&groups, 4);
  EXPECT_EQ(dp.PruneCoverage(kMinusInfinity, &groups), 2);
  EXPECT_EQ(groups.count(2) + groups.count(3), 2u);
  // With a margin the threshold counts.
  dp.mutable_config()->set_beam_threshold(5);
  fill(&groups, 4);
  EXPECT_EQ(dp.PruneCoverage(3, &groups), 3);
  EXPECT_EQ(groups.count(3), 1u);
}

TEST(DynProTest, SingleBestRescoringAndFinalisation) {
  const auto chart = MakeChart({"a"}, {{{"a"}, {"x"}, 1}}, PhraseFeatures());
  for (bool single_best : {false, true}) {
    DecoderSpec spec = MakeSpec(PhraseFeatures());
    spec.mutable_configs(0)->set_single_best_decoding_only(single_best);
    TestDynPro dp(spec);
    const std::shared_ptr<TransHyp> initial = dp.Start(*chart);
    Group start = std::make_shared<BackPtr>(std::vector<bool>{false}, 0);
    start->hyps.push_back(initial);
    const ChartEdge* edge = &EdgeAt(*chart, 0, 1);
    Stacks stacks;
    stacks[0];
    for (uint64_t key = 1; key <= 3; ++key) {
      for (float score : {1.0f * key, 2.0f * key, std::nanf("")}) {
        dp.Recombine(Hyp(dp, edge, score, start), {true}, 1, false,
                     &stacks[1][{true}][key]);
      }
    }
    float threshold = kMinusInfinity;
    dp.Expand(stacks.begin(), stacks.find(1), &threshold);
    // Phrase features only: one key for all.
    KeyMap& groups = stacks[1][{true}];
    ASSERT_EQ(groups.size(), 1u);
    const Group& group = groups.begin()->second;
    EXPECT_THAT(group->hyps, SizeIs(single_best ? 1 : 6));
    EXPECT_EQ(group->front().score, 6);

    KeyMap finals;
    for (uint64_t key = 1; key <= 3; ++key) {
      dp.Recombine(Hyp(dp, edge, static_cast<float>(key), start), {true}, 1,
                   false, &finals[key]);
    }
    BackPtr final_group({}, 0);
    dp.Finalize(&finals, &final_group);
    EXPECT_TRUE(finals.empty());
    ASSERT_THAT(final_group.hyps, SizeIs(single_best ? 1 : 3));
    EXPECT_EQ(final_group.front().edge, &chart->end_edge());
    EXPECT_EQ(final_group.front().score, 3);
  }
}

TEST(DecoderTest, BatchLookupsCubePruningAndExceptions) {
  const std::vector<FF> ffs = {Feature("OFFLINE_CDEFAULT", {-100}),
                               Feature("OFFLINE_PHRASE", {-1}),
                               Feature("TEST_FEATURE", {1})};
  for (int level : {0, 3}) {
    DecoderSpec spec = MakeSpec(ffs);
    SetParams(&spec, "TEST_FEATURE", {1, 1, 1, 1});
    spec.mutable_configs(0)->set_pruning_level(level);
    const auto chart = MakeChart({"a", "b"}, Example(1.5), ffs);
    Decoder decoder(spec);
    calls() = Calls();
    calls().raise_exception = true;
    decoder.Reset(*chart, nullptr);
    decoder.Decode();
    // The batch pass charges 0.25 per source word on every path alike.
    EXPECT_THAT(decoder.Traceback(),
                ElementsAre(Pair("<S>", 1), Pair("z", 2), Pair("</S>", 1)))
        << level;
    EXPECT_FLOAT_EQ(decoder.final_group()->front().score, -1.5 - 0.5 - 0.25);
    EXPECT_GT(calls().scores[FFSpec::BATCH], 0);
    EXPECT_EQ(calls().scores[FFSpec::QUEUE] > 0, level == 3) << level;
    EXPECT_GT(calls().flushes, 0);
    EXPECT_GT(calls().exceptions, 0);
    // Two state arrays per hypothesis of the stacks handed over.
    EXPECT_EQ(calls().exception_states % 2, 0u);
    EXPECT_GT(calls().exception_states, 0u);
    EXPECT_EQ(calls().finishes, 1);
  }
  calls() = Calls();
}

TEST(DecoderTest, DifferentStatesStayApartUntilSingleBest) {
  const std::vector<FF> ffs = {Feature("OFFLINE_CDEFAULT", {-100}),
                               Feature("OFFLINE_PHRASE", {-1}),
                               Feature("TEST_FEATURE", {1})};
  // Two options for "a" whose last words differ in their first letter.
  const std::vector<Option> options = {{{"a"}, {"x"}, 1}, {{"a"}, {"w"}, 2}};
  for (bool single_best : {false, true}) {
    DecoderSpec spec = MakeSpec(ffs);
    spec.mutable_configs(0)->set_single_best_decoding_only(single_best);
    const auto chart = MakeChart({"a"}, options, ffs);
    Decoder decoder(spec);
    decoder.Reset(*chart, nullptr);
    decoder.Decode();
    const auto& finals = decoder.final_group()->hyps;
    ASSERT_THAT(finals, SizeIs(single_best ? 1 : 2));
    float best = kMinusInfinity;
    for (const auto& hyp : finals) best = std::max(best, hyp->score);
    EXPECT_FLOAT_EQ(best, -1);
    EXPECT_FLOAT_EQ(decoder.final_group()->front().score,
                    single_best ? -1 : finals.front()->score);
  }
}

TEST(DecoderTest, GraphOfAllPaths) {
  const std::vector<FF> ffs = {Feature("OFFLINE_CDEFAULT", {-100}),
                               Feature("OFFLINE_PHRASE", {-1}),
                               Feature("TEST_FEATURE", {1, 1, 1})};
  DecoderSpec spec = MakeSpec(ffs);
  SetParams(&spec, "TEST_FEATURE", {1, 1, 3});
  spec.mutable_configs(0)->set_single_best_decoding_only(false);
  const auto chart = MakeChart({"a", "b"}, Example(1.5), ffs);
  Decoder decoder(spec);
  decoder.Reset(*chart, nullptr);
  decoder.Decode();
  MT_Graph graph;
  decoder.Traceback(&graph);

  std::vector<std::string> names;
  for (const auto& [id, name] : graph.ff_map()) {
    EXPECT_EQ(id, corvin::base::Thumbprint(name.data(), name.size(), 0));
    names.push_back(name);
  }
  EXPECT_THAT(names, ::testing::UnorderedElementsAre(
                         "OFFLINE_CDEFAULT", "OFFLINE_PHRASE", "TEST_FEATURE",
                         "TEST_FEATURE/1", "TEST_FEATURE/2"));

  MT_Graph::NodeSet sources;
  MT_Graph::NodeSet sinks;
  graph.GetSourceNodes(&sources);
  graph.GetSinkNodes(&sinks);
  ASSERT_EQ(sources.size(), 1u);
  ASSERT_EQ(sinks.size(), 1u);
  const MT_Graph::Node* source = *sources.begin();
  const MT_Graph::Node* sink = *sinks.begin();
  const auto coverage_of = [](const MT_Graph::Node* node) {
    return static_cast<const MT_Node&>(node->GetItem()).coverage;
  };
  EXPECT_TRUE(coverage_of(source).empty());
  EXPECT_TRUE(coverage_of(sink).empty());
  ASSERT_EQ(source->OutEdges().size(), 1u);
  const auto& initial =
      static_cast<const MT_Edge&>(source->OutEdges()[0]->GetItem());
  EXPECT_EQ(initial.text, "<S>");
  EXPECT_EQ(coverage_of(source->OutEdges()[0]->Head()),
            std::vector<bool>({false, false}));
  ASSERT_FALSE(sink->InEdges().empty());
  for (const MT_Graph::Edge* edge : sink->InEdges()) {
    const auto& payload = static_cast<const MT_Edge&>(edge->GetItem());
    EXPECT_EQ(payload.text, "</S>");
    EXPECT_EQ(payload.chart_edge, &chart->end_edge());
  }
  bool saw_z = false;
  for (const MT_Graph::Edge* edge : graph.Edges()) {
    const auto& payload = static_cast<const MT_Edge&>(edge->GetItem());
    if (payload.text != "z") continue;
    saw_z = true;
    EXPECT_EQ(payload.span_begin, 0);
    EXPECT_EQ(payload.span_end, 2);
    EXPECT_DOUBLE_EQ(payload.score, -1.5);
    EXPECT_THAT(payload.src_phrase.words, ElementsAre("a", "b"));
    const std::string phrase_name = "OFFLINE_PHRASE";
    EXPECT_THAT(payload.ff_values.sparse(),
                Contains(Pair(corvin::base::Thumbprint(
                                  phrase_name.data(), phrase_name.size(), 0),
                              1.5)));
    EXPECT_EQ(coverage_of(edge->Head()), std::vector<bool>({true, true}));
  }
  EXPECT_TRUE(saw_z);

  // No alternatives kept: the sink alone.
  spec.mutable_configs(0)->set_max_graph_alternatives(0);
  Decoder none(spec);
  none.Reset(*chart, nullptr);
  none.Decode();
  none.Traceback(&graph);
  EXPECT_EQ(graph.Nodes().size(), 1u);
  EXPECT_TRUE(graph.Edges().empty());
  EXPECT_TRUE(none.final_group()->empty());
  // A negative count is 0.
  spec.mutable_configs(0)->set_max_graph_alternatives(-3);
  Decoder negative(spec);
  negative.Reset(*chart, nullptr);
  negative.Decode();
  negative.Traceback(&graph);
  EXPECT_EQ(graph.Nodes().size(), 1u);
}

}  // namespace
}  // namespace corvin_mt
